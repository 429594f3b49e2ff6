#include "commands/list_dir.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <unordered_set>

#include "commands/texts.hpp"
#include "fs/file_facts.hpp"
#include "fs/regex.hpp"
#include "json/read.hpp"
#include "model/paths.hpp"
#include "text/ascii.hpp"
#include "text/case.hpp"
#include "text/utf8.hpp"
#include "util/fd.hpp"
#include "util/os_error.hpp"

namespace tolvo {
namespace {

// Folders deeper than this below the listed one are listed but not read.
constexpr int max_depth = 64;

// The mask of one listing, prepared once: the lower-cased wildcard characters, or the compiled
// expression (none when it does not compile, and then nothing matches).
class Mask {
 public:
  Mask(std::string_view effective, bool regex_mode) : regex_mode_(regex_mode) {
    if (regex_mode_)
      regex_ = Regex::compile(effective.substr(1));
    else
      wildcard_ = text::decode_lossy(text::to_lower(effective));
  }

  const Regex* regex() const { return regex_ ? &*regex_ : nullptr; }

  // `name` is valid UTF-8.
  bool test(std::string_view name) {
    if (regex_mode_) return regex_ && regex_->search(name);
    lower_name(name);
    return match_wildcard(wildcard_, name_chars_);
  }

 private:
  // Most names are ASCII, whose full lower-case mapping is A-Z to a-z alone.
  void lower_name(std::string_view name) {
    name_chars_.clear();
    for (const char c : name) {
      if (static_cast<unsigned char>(c) >= 0x80) {
        name_chars_ = text::to_u32(text::to_lower(name));
        return;
      }
      name_chars_.push_back(static_cast<char32_t>(text::ascii_lower(c)));
    }
  }

  bool regex_mode_;
  std::optional<Regex> regex_;
  std::u32string wildcard_;
  std::u32string name_chars_;  // reused from name to name
};

struct FolderId {
  dev_t dev;
  ino_t ino;
  bool operator==(const FolderId&) const = default;
};

struct FolderIdHash {
  std::size_t operator()(const FolderId& id) const {
    return std::hash<ino_t>{}(id.ino) ^ (std::hash<dev_t>{}(id.dev) * 0x9E3779B97F4A7C15u);
  }
};

struct DirClose {
  void operator()(DIR* d) const { closedir(d); }
};
using Folder = std::unique_ptr<DIR, DirClose>;

// One listing's walk down the tree.
//
// The answer is in path order. Within one folder every path is the folder's path joined with one
// plain name, so comparing by components comes down to comparing those names by their bytes, and a
// folder's own entry and everything below it sort as one block right after the names before it. So
// each folder's names are put in order before any of them is handled, and a walk down in that order
// finds the entries in path order.
//
// Links can lead to one folder by many paths: back up the tree (a loop), or several side by side,
// which multiplies the paths with every level. Each folder is therefore read once per listing:
// - a folder of the listed tree, reached from the listed folder without a link, is read under that
//   path, so that its files show where they are. The walk first goes down the tree without entering
//   any link, and notes each link to a folder where it meets it;
// - then, in path order, each noted link is entered when the folder it leads to has not been read,
//   and everything below it is walked in the same way, entering any link met on the way at once:
//   whatever a link leads to that has not been read is read under the first path in path order that
//   the system can open. A path through links can be one that it cannot: more links than it follows
//   in one path, or a path longer than it takes. Such a path is passed over, for a later one;
// - any other path to a folder read already is listed like any folder, but not entered.
// A folder is counted as read only where its names were read: a folder met past the depth limit can
// still be read by a path that reaches it higher up. The blocks found behind the noted links are put
// in after the links' own places.
class Walk {
 public:
  Walk(const ListOptions& options, Mask& mask, std::vector<ListEntry>& entries)
      : options_(options), mask_(mask), entries_(&entries) {}

  // Marks the folder open as `fd` as read; false when this listing has read it already. A folder
  // whose identity cannot be read is read.
  bool first_visit(const Fd& fd) {
    struct stat st;
    if (fstat(fd.get(), &st) != 0) return true;
    return walked_.insert({st.st_dev, st.st_ino}).second;
  }

  // Lists the folder open as `opened` whose path is `path` (the listed one, at depth 0), then what
  // its links lead to.
  Result<void> walk_tree(Fd opened, const std::string& path) {
    first_visit(opened);
    TRY(walk_folder(std::move(opened), path, 0, false));
    if (links_.empty()) return {};

    std::vector<ListEntry>& tree = *entries_;
    std::vector<ListEntry> behind;
    std::vector<std::pair<std::size_t, std::size_t>> blocks;  // (where in the tree's list, end in `behind`)
    entries_ = &behind;
    for (const NotedLink& link : links_) {
      const std::size_t begin = behind.size();
      if (Result<bool> read = enter_link(link.path, link.depth); !read) return fail(std::move(read).error());
      if (behind.size() != begin) blocks.emplace_back(link.place, behind.size());
    }
    entries_ = &tree;
    if (blocks.empty()) return {};
    std::vector<ListEntry> merged;
    merged.reserve(tree.size() + behind.size());
    std::size_t from_tree = 0, from_behind = 0;
    for (const auto& [place, end] : blocks) {
      std::move(tree.begin() + from_tree, tree.begin() + place, std::back_inserter(merged));
      std::move(behind.begin() + from_behind, behind.begin() + end, std::back_inserter(merged));
      from_tree = place;
      from_behind = end;
    }
    std::move(tree.begin() + from_tree, tree.end(), std::back_inserter(merged));
    tree = std::move(merged);
    return {};
  }

 private:
  static constexpr std::size_t none = static_cast<std::size_t>(-1);

  // A link to a folder met on the way down the tree: where its folder's block goes in the list.
  struct NotedLink {
    std::string path;
    int depth;
    std::size_t place;
  };

  // Reads the folder open as `opened` whose path is `path`, at `depth`. `through_links` tells that
  // the path holds a link: then every link below is entered at once.
  Result<void> walk_folder(Fd opened, const std::string& path, int depth, bool through_links) {
    // From here on the folder's handle owns the descriptor and closes it; a folder that could not be
    // made of it leaves it with `opened`, which closes it.
    const int fd = opened.get();
    Folder folder(fdopendir(fd));
    if (!folder) return fail(os_error_text(errno));
    opened.release();
    std::vector<std::string> names;
    for (;;) {
      errno = 0;
      const dirent* entry = readdir(folder.get());
      if (!entry) {
        if (errno != 0) return fail(os_error_text(errno));
        break;
      }
      if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
        names.emplace_back(entry->d_name);
    }
    // Names compare as unsigned bytes, a prefix first; stable, should a folder changed while it was
    // read name an entry twice.
    std::ranges::stable_sort(names);
    // Every entry of this folder has the same `dir`: the folder's path as the parent of its entries.
    const std::string dir(split_path(folder_join(path, "x")).parent);
    for (const std::string& name : names) TRY(add_entry(fd, path, dir, name, depth, through_links));
    return {};
  }

  // Reads the folder at `path`, a path through links, at `depth`, unless it has been read or the
  // system cannot open it by that path; whether it was read.
  Result<bool> enter_link(const std::string& path, int depth) {
    Fd child(open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (child.get() < 0) {
      // Too many links in the path, or a path too long: not a path for its files.
      if (errno == ELOOP || errno == ENAMETOOLONG) return false;
      return fail(os_error_text(errno));
    }
    if (!first_visit(child)) return false;
    TRY(walk_folder(std::move(child), path, depth, true));
    return true;
  }

  Result<void> add_entry(int fd, const std::string& path, const std::string& dir, const std::string& name, int depth,
                         bool through_links) {
    std::string entry_path = folder_join(path, name);
    const std::string tested = text::to_valid_utf8(name);
    // One call describes the entry itself: what it is (a link needs a second look, following it)
    // and, for a file, its facts. An entry whose metadata cannot be read is a file.
    auto metadata = read_entry_metadata(fd, name.c_str());
    bool is_folder = false, is_link = false;
    if (metadata && S_ISLNK(metadata->mode)) {
      struct stat st;
      is_folder = fstatat(fd, name.c_str(), &st, 0) == 0 && S_ISDIR(st.st_mode);
      is_link = true;
    } else if (metadata) {
      is_folder = S_ISDIR(metadata->mode);
    }
    const bool passed = mask_.test(tested);

    if (!is_folder) {
      if (options_.include_files && passed) {
        ListEntry listed{std::move(entry_path), file_info_from_metadata(dir, name, metadata)};
        if (const Regex* regex = mask_.regex()) listed.info.regexp_matches = collect_regexp_matches(*regex, tested);
        entries_->push_back(std::move(listed));
      }
      return {};
    }
    const bool descend = options_.recursive && depth < max_depth;
    if (is_link && !through_links) {
      // Entered once the whole tree has been read, by what it leads to that is left.
      if (options_.include_dirs && passed)
        entries_->push_back({entry_path, file_info_from_metadata(dir, name, metadata)});
      if (descend) links_.push_back({std::move(entry_path), depth + 1, entries_->size()});
      return {};
    }
    // The folder's own entry comes before everything below it; it is filled in after the walk.
    std::size_t slot = none;
    if (options_.include_dirs && passed) {
      slot = entries_->size();
      entries_->emplace_back();
    }
    bool walked = false;
    if (descend && through_links) {
      walked = TRY(enter_link(entry_path, depth + 1));
    } else if (descend) {
      Fd child(openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
      if (child.get() < 0) return fail(os_error_text(errno));
      if (first_visit(child)) {
        TRY(walk_folder(std::move(child), entry_path, depth + 1, false));
        walked = true;
      }
    }
    if (slot != none) {
      // A folder's facts are those after its walk, as they stand once it has been read.
      if (walked) metadata = read_entry_metadata(fd, name.c_str());
      (*entries_)[slot] = {std::move(entry_path), file_info_from_metadata(dir, name, metadata)};
    }
    return {};
  }

  const ListOptions& options_;
  Mask& mask_;
  std::vector<ListEntry>* entries_;                    // where entries go: the tree's list, or the blocks behind links
  std::unordered_set<FolderId, FolderIdHash> walked_;  // the folders read so far, the listed one too
  std::vector<NotedLink> links_;                       // in path order
};

}  // namespace

Result<ListOptions> list_options_from_json(const boost::json::value& v) {
  auto r = TRY(json::Record::open(v, "ListOptions", 5));
  ListOptions o;
  o.path = TRY(r.required("path", json::read_path));
  o.mask = TRY(r.optional("mask", json::read_string));
  o.recursive = TRY(r.required("recursive", json::read_bool));
  o.include_files = TRY(r.required("include_files", json::read_bool));
  o.include_dirs = TRY(r.required("include_dirs", json::read_bool));
  TRY(r.done());
  return o;
}

Result<std::vector<ListEntry>> list_dir(const ListOptions& options) {
  const std::string& path = options.path;
  auto invalid = [&] { return fail(texts::not_a_folder(path)); };
  // A path holding a NUL names nothing that can exist; the system must never see its prefix.
  if (path.find('\0') != std::string::npos) return invalid();
  struct stat st;
  if (stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return invalid();

  const std::string effective = options.mask.value_or("*.*");
  const bool regex_mode = !effective.empty() && effective[0] == ':';
  Mask mask(effective, regex_mode);

  Fd listed(open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (listed.get() < 0) return fail(os_error_text(errno));
  std::vector<ListEntry> entries;
  Walk walk(options, mask, entries);
  TRY(walk.walk_tree(std::move(listed), path));
  return entries;
}

bool match_wildcard(std::u32string_view mask, std::u32string_view name) {
  // Greedy stars with one saved position: on a mismatch only the latest "*" needs to take one more
  // character, since any earlier star's extra reach is covered by the latest one. O(mask x name).
  constexpr std::size_t none = std::u32string_view::npos;
  std::size_t m = 0, n = 0, star = none, resume = 0;
  while (n < name.size()) {
    if (m < mask.size() && mask[m] == U'*') {
      star = m++;
      resume = n;
    } else if (m < mask.size() && (mask[m] == U'?' || mask[m] == name[n])) {
      ++m;
      ++n;
    } else if (star != none) {
      m = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  while (m < mask.size() && mask[m] == U'*') ++m;
  return m == mask.size();
}

}  // namespace tolvo
