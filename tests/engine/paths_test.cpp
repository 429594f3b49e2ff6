#include <gtest/gtest.h>

#include <string>

#include "model/paths.hpp"

namespace {

using namespace tolvo;

int sign(int n) { return (n > 0) - (n < 0); }

TEST(PathOrder, ComponentsCompareByRankThenBytes) {
  struct Row {
    std::string a, b;
    int order;  // the sign of compare_paths(a, b)
  } rows[] = {
      // A root, then ".", then "..", then any name, whatever their bytes ("-" is below ".").
      {"/x", "./x", -1},
      {"./x", "../x", -1},
      {"../x", "-x", -1},
      {"a/../b", "a/-", -1},
      {"a/./b", "a/-", 1},  // "." inside a path is no component: a/b against a/-
      {"./a", "a", -1},     // a leading "." is one
      // Within names: bytes as unsigned values, a prefix first; a folder before its contents,
      // its contents before the next name of its parent.
      {"/r/a", "/r/a/b", -1},
      {"/r/a/b", "/r/a.txt", -1},
      {"/r/B", "/r/a", -1},
      {"/r/10.jpg", "/r/9.jpg", -1},
      {"/r/a", std::string("/r/\xc3\xa1"), -1},
      {"", "a", -1},
      // Separators count for nothing.
      {"/r//a/", "/r/a", 0},
      {"a/./b", "a/b", 0},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(sign(compare_paths(r.a, r.b)), r.order) << r.a << " vs " << r.b;
    EXPECT_EQ(sign(compare_paths(r.b, r.a)), -r.order) << r.b << " vs " << r.a;
  }
}

TEST(PathEquality, ByComponentsWithAHashThatAgrees) {
  struct Row {
    std::string a, b;
    bool equal;
  } rows[] = {
      {"/r/a", "/r//a/", true}, {"/r/./a", "/r/a", true}, {"//r/a", "/r/a", true},
      {"./a", "a", false},      {"a/../b", "b", false},   {"/r/a", "r/a", false},
      {"/r/a", "/r/A", false},  {"", ".", false},         {"", "/", false},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(paths_equal(r.a, r.b), r.equal) << r.a << " vs " << r.b;
    if (r.equal) {
      EXPECT_EQ(path_hash(r.a), path_hash(r.b)) << r.a << " vs " << r.b;
    }
  }
}

}  // namespace
