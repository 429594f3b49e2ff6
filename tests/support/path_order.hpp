#pragma once
// Path order for tests: a listing comes in this order by the way it walks, and a test sorts with this
// to check that it does.
#include <algorithm>
#include <string>
#include <vector>

#include "commands/list_dir.hpp"
#include "model/paths.hpp"

namespace tolvo::testing {

// Stable, by path component by component.
inline void sort_entries_by_path(std::vector<ListEntry>& entries) {
  std::ranges::stable_sort(entries,
                           [](const ListEntry& a, const ListEntry& b) { return compare_paths(a.path, b.path) < 0; });
}

// Paths, by path component by component.
inline void sort_paths(std::vector<std::string>& paths) {
  std::ranges::sort(paths, [](const std::string& a, const std::string& b) { return compare_paths(a, b) < 0; });
}

}  // namespace tolvo::testing
