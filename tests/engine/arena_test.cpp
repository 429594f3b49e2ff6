#include <gtest/gtest.h>

#include <boost/json/parse.hpp>

#include <string>

#include "json/arena.hpp"
#include "support/mappings.hpp"

namespace {

// Every arena gives back all that it mapped: a long session of calls must not leave one mapping
// behind per block until the system refuses to map more.
TEST(ArgumentArena, ReleasesEveryMappingItTook) {
  auto use_arena = [] {
    tolvo::json::ArgumentArena arena;
    // Enough for several blocks of growing size, and one request larger than any block so far.
    for (int i = 0; i < 6; ++i) arena.resource()->allocate(std::size_t{3} << 20, 16);
    arena.resource()->allocate(std::size_t{40} << 20, 64);
  };
  use_arena();
  const std::size_t before = tolvo::testing::mapping_count();
  for (int i = 0; i < 300; ++i) use_arena();
  EXPECT_LT(tolvo::testing::mapping_count(), before + 10) << "before: " << before;
}

TEST(ArgumentArena, HoldsAValueThatSpansManyBlocks) {
  tolvo::json::ArgumentArena arena;
  std::string text = "[";
  for (int i = 0; i < 200000; ++i) text += (i ? ",\"" : "\"") + std::to_string(i) + " una cadena bastante larga\"";
  text += "]";
  const boost::json::value v = boost::json::parse(text, arena.resource());
  ASSERT_EQ(v.as_array().size(), 200000u);
  EXPECT_EQ(v.as_array()[199999].as_string(), "199999 una cadena bastante larga");
}

}  // namespace
