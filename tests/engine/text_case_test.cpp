/*
 * Checks that to_upper and to_lower use Unicode's full, untailored mappings: one letter may become
 * several, sigma depends on its position in the word, and no Turkish rule applies.
 */
#include <gtest/gtest.h>

#include "text/case.hpp"

namespace {

TEST(TextCase, FullMappingsWithoutTailoring) {
  using tolvo::text::to_lower;
  using tolvo::text::to_upper;
  EXPECT_EQ(to_upper("straße"), "STRASSE");
  EXPECT_EQ(to_upper("ﬁ"), "FI");
  EXPECT_EQ(to_lower("ΟΔΟΣ"), "\u03bf\u03b4\u03bf\u03c2");  // word-final sigma
  EXPECT_EQ(to_lower("ΣΑ"), "\u03c3\u03b1");
  EXPECT_EQ(to_lower("\u0130"), "i\u0307");  // no Turkish rule
  EXPECT_EQ(to_lower("*.JPG"), "*.jpg");
  EXPECT_EQ(to_lower(""), "");
}

}  // namespace
