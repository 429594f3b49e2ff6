#include "commands/list_dir.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <numeric>

#include "engine/file_facts.hpp"
#include "engine/paths.hpp"
#include "engine/regex.hpp"
#include "json/read.hpp"
#include "text/case.hpp"
#include "text/utf8.hpp"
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
      name_chars_.push_back(static_cast<char32_t>(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c));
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

struct DirClose {
  void operator()(DIR* d) const { closedir(d); }
};

// Every entry found, in the order found. It grows in fixed chunks, so nothing it holds is ever moved
// until the answer is put in order.
class EntryStore {
 public:
  std::size_t add(ListEntry entry) {
    if (size_ % chunk == 0) chunks_.emplace_back().reserve(chunk);
    chunks_.back().push_back(std::move(entry));
    return size_++;
  }
  ListEntry& operator[](std::size_t i) { return chunks_[i / chunk][i % chunk]; }

 private:
  static constexpr std::size_t chunk = 4096;
  std::vector<std::vector<ListEntry>> chunks_;
  std::size_t size_ = 0;
};

// One listing's walk down the tree.
//
// The answer is in path order. Within one folder every path is the folder's path joined with one
// plain name, so comparing by components comes down to comparing those names by their bytes, and a
// folder's own entry and everything below it sort as one block right after the names before it. Each
// folder therefore sorts only its own names and hands up the places of its entries in order, which is
// the order of the component-wise sort without comparing whole paths.
class Walk {
 public:
  Walk(const ListOptions& options, Mask& mask, EntryStore& store) : options_(options), mask_(mask), store_(store) {}

  // Lists the folder open as `fd` (taken over) whose path is `path`, at `depth`; appends the places of
  // its entries, in path order, to `order`.
  Result<void> walk_folder(int fd, const std::string& path, int depth, std::vector<std::size_t>& order) {
    std::unique_ptr<DIR, DirClose> folder(fdopendir(fd));
    if (!folder) {
      const int err = errno;
      close(fd);
      return fail(os_error_text(err));
    }
    struct stat self;
    const bool known = fstat(fd, &self) == 0;
    if (known) ancestors_.push_back({self.st_dev, self.st_ino});
    auto result = read_entries(folder.get(), fd, path, depth, order);
    if (known) ancestors_.pop_back();
    return result;
  }

 private:
  static constexpr std::size_t none = static_cast<std::size_t>(-1);

  // A name of the folder that gave entries: its own, and those below it (a span of `below`).
  struct Child {
    std::string name;
    std::size_t entry = none;
    std::size_t begin = 0, end = 0;
  };

  Result<void> read_entries(DIR* folder, int fd, const std::string& path, int depth, std::vector<std::size_t>& order) {
    // Every entry of this folder has the same `dir`: the folder's path as the parent of its entries.
    const std::string dir(split_path(folder_join(path, "x")).parent);
    std::vector<Child> children;
    std::vector<std::size_t> below;
    for (;;) {
      errno = 0;
      const dirent* entry = readdir(folder);
      if (!entry) {
        if (errno != 0) return fail(os_error_text(errno));
        break;
      }
      const char* name = entry->d_name;
      if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;

      std::string entry_path = folder_join(path, name);
      const std::string tested = text::to_valid_utf8(name);
      // One call describes the entry itself: what it is (a link needs a second look, following it)
      // and, for a file, its facts. An entry whose metadata cannot be read is a file.
      auto metadata = read_entry_metadata(fd, name);
      bool is_folder = false;
      if (metadata && S_ISLNK(metadata->mode)) {
        struct stat st;
        is_folder = fstatat(fd, name, &st, 0) == 0 && S_ISDIR(st.st_mode);
      } else if (metadata) {
        is_folder = S_ISDIR(metadata->mode);
      }
      const bool passed = mask_.test(tested);

      Child child{name};
      child.begin = below.size();
      bool walked = false;
      if (is_folder && options_.recursive && depth < max_depth) {
        const int child_fd = openat(fd, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (child_fd < 0) return fail(os_error_text(errno));
        if (is_ancestor(child_fd)) {
          // A link back up the tree: listing it again would repeat the walk until the depth limit.
          close(child_fd);
        } else {
          TRY_VOID(walk_folder(child_fd, entry_path, depth + 1, below));
          walked = true;
        }
      }
      child.end = below.size();

      if (is_folder) {
        // A folder's facts are those after its walk, as they stand once it has been read.
        if (options_.include_dirs && passed) {
          if (walked) metadata = read_entry_metadata(fd, name);
          child.entry = store_.add({std::move(entry_path), file_info_from_metadata(dir, name, metadata)});
        }
      } else if (options_.include_files && passed) {
        ListEntry listed{std::move(entry_path), file_info_from_metadata(dir, name, metadata)};
        if (const Regex* regex = mask_.regex()) listed.info.regexp_matches = collect_regexp_matches(*regex, tested);
        child.entry = store_.add(std::move(listed));
      }
      if (child.entry != none || child.end > child.begin) children.push_back(std::move(child));
    }

    // Names compare as unsigned bytes, a prefix first; stable, should a folder changed while it was
    // read name an entry twice.
    std::ranges::stable_sort(children, {}, [](const Child& c) { return std::string_view(c.name); });
    for (const Child& c : children) {
      if (c.entry != none) order.push_back(c.entry);
      order.insert(order.end(), below.begin() + static_cast<std::ptrdiff_t>(c.begin),
                   below.begin() + static_cast<std::ptrdiff_t>(c.end));
    }
    return {};
  }

  bool is_ancestor(int fd) const {
    struct stat st;
    if (fstat(fd, &st) != 0) return false;
    return std::ranges::find(ancestors_, FolderId{st.st_dev, st.st_ino}) != ancestors_.end();
  }

  const ListOptions& options_;
  Mask& mask_;
  EntryStore& store_;
  std::vector<FolderId> ancestors_;  // the folders being walked, the listed one first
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
  TRY_VOID(r.done());
  return o;
}

Result<std::vector<ListEntry>> list_dir(const ListOptions& options) {
  const std::string& path = options.path;
  auto invalid = [&] { return fail("no es un directorio válido: " + path); };
  // A path holding a NUL names nothing that can exist; the system must never see its prefix.
  if (path.find('\0') != std::string::npos) return invalid();
  struct stat st;
  if (stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return invalid();

  const std::string effective = options.mask.value_or("*.*");
  const bool regex_mode = !effective.empty() && effective[0] == ':';
  Mask mask(effective, regex_mode);

  const int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return fail(os_error_text(errno));
  EntryStore store;
  std::vector<std::size_t> order;
  Walk walk(options, mask, store);
  TRY_VOID(walk.walk_folder(fd, path, 0, order));
  std::vector<ListEntry> entries;
  entries.reserve(order.size());
  for (const std::size_t i : order) entries.push_back(std::move(store[i]));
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

void sort_entries_by_path(std::vector<ListEntry>& entries) {
  // Moving places instead of whole entries keeps the sort cheap.
  std::vector<std::size_t> order(entries.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::ranges::stable_sort(order, [&](std::size_t a, std::size_t b) {
    return compare_paths(entries[a].path, entries[b].path) < 0;
  });
  std::vector<ListEntry> sorted;
  sorted.reserve(entries.size());
  for (const std::size_t i : order) sorted.push_back(std::move(entries[i]));
  entries = std::move(sorted);
}

}  // namespace tolvo
