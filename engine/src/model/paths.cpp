/*
 * Compares, hashes, orders and splits slash-separated paths by their components rather than their
 * bytes. Components yields "/" first for an absolute path, then each part, skipping empty parts
 * and any "." that is not the first part; ".." is kept, never resolved. paths_equal, path_hash and
 * compare_paths all walk the same components, so "a//b/./c/" and "a/b/c" compare equal and hash
 * alike, while "./a" and "a" differ.
 */
#include "model/paths.hpp"

#include <functional>

namespace tolvo {
namespace {

// Walks the components of a path without allocating. The root is reported as "/".
class Components {
 public:
  explicit Components(std::string_view path) : path_(path) {
    // All leading slashes are consumed here, so "//a" and "/a" share the one root component.
    if (!path_.empty() && path_[0] == '/') {
      root_ = true;
      while (pos_ < path_.size() && path_[pos_] == '/') ++pos_;
    }
  }

  // Next component, or false at the end.
  bool next(std::string_view& out) {
    if (root_) {
      root_ = false;
      first_ = false;
      out = "/";
      return true;
    }
    while (pos_ < path_.size()) {
      const std::size_t start = pos_;
      while (pos_ < path_.size() && path_[pos_] != '/') ++pos_;
      const std::string_view part = path_.substr(start, pos_ - start);
      while (pos_ < path_.size() && path_[pos_] == '/') ++pos_;
      const bool was_first = first_;
      first_ = false;
      if (part.empty()) continue;
      if (part == "." && !was_first) continue;
      out = part;
      return true;
    }
    return false;
  }

 private:
  std::string_view path_;
  std::size_t pos_ = 0;
  bool root_ = false;
  bool first_ = true;
};

// The rank puts the root before "." before ".." before ordinary names when paths are ordered.
int rank(std::string_view component) {
  if (component == "/") return 0;
  if (component == ".") return 1;
  if (component == "..") return 2;
  return 3;
}

}  // namespace

std::string folder_join(std::string_view folder, std::string_view name) {
  // An absolute name replaces the folder. An empty folder gives the name alone, with no slash
  // added.
  if (!name.empty() && name[0] == '/') return std::string(name);
  std::string out;
  out.reserve(folder.size() + 1 + name.size());
  out += folder;
  if (!folder.empty() && folder.back() != '/') out += '/';
  out += name;
  return out;
}

bool paths_equal(std::string_view a, std::string_view b) {
  if (a == b) return true;
  Components ia(a), ib(b);
  std::string_view ca, cb;
  for (;;) {
    const bool more_a = ia.next(ca);
    const bool more_b = ib.next(cb);
    if (more_a != more_b) return false;
    if (!more_a) return true;
    if (ca != cb) return false;
  }
}

std::size_t path_hash(std::string_view path) {
  std::size_t h = 0xcbf29ce484222325ull;
  Components it(path);
  std::string_view c;
  while (it.next(c)) h = (h ^ std::hash<std::string_view>{}(c)) * 0x100000001b3ull;
  return h;
}

int compare_paths(std::string_view a, std::string_view b) {
  Components ia(a), ib(b);
  std::string_view ca, cb;
  for (;;) {
    const bool more_a = ia.next(ca);
    const bool more_b = ib.next(cb);
    // A path that is a component prefix of the other sorts first.
    if (!more_a || !more_b) return static_cast<int>(more_a) - static_cast<int>(more_b);
    const int ra = rank(ca), rb = rank(cb);
    // "/x" against "a": "/" has rank 0 and "a" rank 3, so absolute paths sort before relative
    // ones.
    if (ra != rb) return ra - rb;
    // std::string_view compares chars through char_traits<char>, which compares as unsigned char.
    const int c = ca.compare(cb);
    if (c != 0) return c;
  }
}

SplitPath split_path(std::string_view path) {
  std::size_t end = path.size();
  // Trailing separators and trailing "." components inside the path do not count.
  for (;;) {
    while (end > 1 && path[end - 1] == '/') --end;
    if (end >= 2 && path[end - 1] == '.' && path[end - 2] == '/') {
      end -= 2;
      if (end == 0) end = 1;  // "/." is the root
      continue;
    }
    break;
  }
  const std::string_view trimmed = path.substr(0, end);
  // An empty path, or the root alone, has no last component, and the false says so.
  if (trimmed.empty() || trimmed == "/") return {{}, {}, false};
  const std::size_t slash = trimmed.rfind('/');
  const std::size_t start = slash == std::string_view::npos ? 0 : slash + 1;
  std::string_view last = trimmed.substr(start);
  std::size_t parent_end = start;
  while (parent_end > 1 && trimmed[parent_end - 1] == '/') --parent_end;
  const std::string_view parent = trimmed.substr(0, parent_end);
  // "x/.." keeps the parent "x" but an empty last component, since "." and ".." name no entry.
  if (last == "." || last == "..") last = {};
  return {parent, last, true};
}

}  // namespace tolvo
