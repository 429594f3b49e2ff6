#pragma once
// Paths as byte strings: the folder join, equality by components and the listing's path order.
// Nothing here consults the file system.
#include <cstddef>
#include <string>
#include <string_view>

namespace tolvo {

// The folder text, then "/" unless it is empty or already ends with "/", then the name; a name
// that begins with "/" replaces the folder text.
std::string folder_join(std::string_view folder, std::string_view name);

// Equality by components, no link resolved. A leading "/" is one root component; empty parts and "."
// parts are dropped, except a "." that is the first part of a relative path; ".." is kept as it is.
bool paths_equal(std::string_view a, std::string_view b);

// A hash that agrees with paths_equal.
std::size_t path_hash(std::string_view path);

struct PathHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view p) const { return path_hash(p); }
};
struct PathEqual {
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const { return paths_equal(a, b); }
};

// The listing's order: component by component, each pair by unsigned bytes (a shorter prefix first);
// a root sorts before ".", "." before "..", ".." before a name; a path whose components are a leading
// part of another's comes first. Returns <0, 0 or >0.
int compare_paths(std::string_view a, std::string_view b);

// Last component of a path, and the path without it and the separators before it:
// "/home/u/a.txt" -> "/home/u", "a.txt"; "/a" -> "/", "a"; "a.txt" -> "", "a.txt".
// A path that has no parent (empty, or a root) gives has_parent false.
struct SplitPath {
  std::string_view parent;
  std::string_view last;  // empty when the last component is no plain name ("/", ".", "..")
  bool has_parent;
};
SplitPath split_path(std::string_view path);

}  // namespace tolvo
