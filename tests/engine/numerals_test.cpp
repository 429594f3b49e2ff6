/*
 * Tests three functions that turn a number into text. radix_numeral writes a value in a base up to
 * 36 with a zero fill held at a bound of 128. excel_numeral uses letters with no zero digit.
 * alphabet_numeral writes positionally over the characters of a caller's alphabet, with each UTF-8
 * character counting as one digit.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "tags/numerals.hpp"

namespace {

using tolvo::alphabet_numeral;
using tolvo::excel_numeral;
using tolvo::radix_numeral;

constexpr std::uint64_t u64_max = std::numeric_limits<std::uint64_t>::max();

// zero_fill sets a minimum width of zero_fill + 1. For example, 7 with fill 2 becomes "007", while
// 100 with fill 2 is already three digits and stays "100". Digits above 9 are lower-case letters,
// so 255 in base 16 is "ff".
TEST(RadixNumeral, DigitsAndZeroFill) {
  struct Case {
    std::uint64_t value;
    std::uint32_t radix, zero_fill;
    const char* expected;
  } cases[] = {
      {0, 10, 0, "0"},
      {0, 10, 3, "0000"},
      {7, 10, 2, "007"},
      {10, 10, 2, "010"},
      {100, 10, 2, "100"},
      {1000, 10, 2, "1000"},
      {255, 16, 0, "ff"},
      {5, 2, 0, "101"},
      {35, 36, 0, "z"},
      {36, 36, 0, "10"},
      {u64_max, 10, 0, "18446744073709551615"},
      {u64_max, 2, 0, "1111111111111111111111111111111111111111111111111111111111111111"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(radix_numeral(c.value, c.radix, c.zero_fill), c.expected) << c.value << " radix " << c.radix;
}

// A zero fill from the job's options is not bounded by the tag parser; one name must stay small.
TEST(RadixNumeral, HugeZeroFillIsHeldAtTheBound) {
  // A fill of 128 is honoured, giving 129 characters, and 4e9 is held at 128 zeros in front of the
  // single digit.
  EXPECT_EQ(radix_numeral(7, 10, 128).size(), 129u);
  EXPECT_EQ(radix_numeral(7, 10, 4'000'000'000u), std::string(128, '0') + "7");
}

// No digit stands for zero, so 0 gives "". Worked example for 27: subtract 1 to get 26, and 26 %
// 26 = 0 gives the letter A; 26 / 26 = 1, minus 1 is 0, which gives another A, so the result is
// "AA". Likewise 702 is "ZZ" and 703 is "AAA".
TEST(ExcelNumeral, BijectiveLetters) {
  struct Case {
    std::uint64_t value;
    const char* expected;
  } cases[] = {{0, ""}, {1, "A"}, {26, "Z"}, {27, "AA"}, {52, "AZ"}, {53, "BA"}, {702, "ZZ"}, {703, "AAA"}};
  for (const Case& c : cases) EXPECT_EQ(excel_numeral(c.value), c.expected) << c.value;
  // The largest u64 needs 14 letters, all from A to Z.
  const std::string largest = excel_numeral(u64_max);
  EXPECT_EQ(largest.size(), 14u);
  EXPECT_EQ(largest.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ"), std::string::npos);
}

// The value minus one, with 0 treated like 1, is written in base N, where N is the alphabet's
// length. Example with "xy": 5 - 1 = 4, which is binary 100, so the result is "yxx". With "αβγ", 4
// - 1 = 3 = 10 in base 3, giving "βα". An empty alphabet gives "".
TEST(AlphabetNumeral, PositionalOverCharacters) {
  const std::string letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  struct Case {
    std::uint64_t value;
    std::string alphabet;
    const char* expected;
  } cases[] = {
      {1, letters, "A"}, {26, letters, "Z"}, {27, letters, "BA"}, {0, letters, "A"}, {1, "xy", "x"}, {2, "xy", "y"},
      {3, "xy", "yx"},   {4, "xy", "yy"},    {5, "xy", "yxx"},    {0, "AB", "A"},    {1, "AB", "A"}, {3, "AB", "BA"},
      {0, "", ""},       {u64_max, "", ""},  {3, "αβγ", "γ"},     {4, "αβγ", "βα"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(alphabet_numeral(c.value, c.alphabet), c.expected) << c.value << " " << c.alphabet;
}

// Base 1 has no positional form: the character is repeated, once per value, up to the bound.
TEST(AlphabetNumeral, OneCharacterAlphabetEnds) {
  // With one character both 0 and 1 give a single "z", n gives n copies, and u64_max is held at
  // 128 copies.
  EXPECT_EQ(alphabet_numeral(0, "z"), "z");
  EXPECT_EQ(alphabet_numeral(1, "z"), "z");
  EXPECT_EQ(alphabet_numeral(3, "ñ"), "ñññ");
  EXPECT_EQ(alphabet_numeral(128, "z"), std::string(128, 'z'));
  EXPECT_EQ(alphabet_numeral(u64_max, "z"), std::string(128, 'z'));
}

}  // namespace
