#include "plans/plan_builder.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <memory_resource>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "codec/rename_config_json.hpp"
#include "fs/crc32.hpp"
#include "model/paths.hpp"
#include "model/tag_context.hpp"
#include "rules/pipeline.hpp"
#include "util/fd.hpp"
#include "util/texts.hpp"

namespace tolvo {
namespace {

struct TextHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

// Hands out each folder's next 1-based count. Lists come grouped by folder, so the folder of the
// previous file is remembered and the map is searched only when the folder changes.
class FolderCounters {
 public:
  std::uint64_t next(const std::string& dir) {
    if (!last_ || last_dir_ != dir) {
      auto [it, inserted] = counters_.try_emplace(dir, 1);
      last_ = &it->second;
      last_dir_ = it->first;
    }
    return (*last_)++;
  }

 private:
  std::unordered_map<std::string, std::uint64_t, TextHash, std::equal_to<>> counters_;
  std::uint64_t* last_ = nullptr;
  std::string_view last_dir_;  // the key in the map, which stays put while the map lives
};

// Whether something exists at the path, following links. A path holding a NUL byte cannot be asked
// for; like any failed query it counts as free, and the rename then refuses it.
bool entry_exists(const std::string& path) {
  if (path.find('\0') != std::string::npos) return false;
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

// Asks whether targets exist by their name within their folder, the folder opened once for each run of
// files in it: the system then looks up one component per target instead of walking the whole path
// again. The answer is the one entry_exists gives for the joined path; a name that is not a single
// plain component, or a folder that cannot be opened, is asked for by the whole path.
class TargetProbe {
 public:
  bool exists(const std::string& dir, const std::string& name, const std::string& target) {
    const bool plain = !name.empty() && name.find_first_of(std::string_view("/\0", 2)) == std::string::npos;
    if (!plain || !open_folder(dir)) return entry_exists(target);
    struct stat st;
    return ::fstatat(folder_.get(), name.c_str(), &st, 0) == 0;
  }

 private:
  // Whether `dir` is open, opening it when it differs from the last one. The empty folder, where
  // the probe starts, is never opened.
  bool open_folder(const std::string& dir) {
    if (dir == dir_) return folder_.get() >= 0;
    folder_ = Fd();
    dir_ = dir;
    if (!dir.empty() && dir.find('\0') == std::string::npos)
      folder_ = Fd(::open(dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    return folder_.get() >= 0;
  }

  std::string dir_;
  Fd folder_;  // the one of `dir_`, or none when it could not be opened
};

// "CRC32" anywhere in the written job, in any of its texts, asks for the checksums. The job is written
// whole and searched so that every text counts (the mask, the find texts and the text lines included)
// and none can be left out by a list of fields to look at.
bool asks_for_checksums(const RenameConfig& config) {
  return rename_config_to_json(config).find("CRC32") != std::string::npos;
}

// The new full name of one file, or the first error of its rules.
Result<std::string> new_file_name(const RenameConfig& config, const TagContext& context) {
  const FileInfo& file = context.file;
  const auto& name_rules = config.name.rules;
  const auto& ext_rules = config.extension.rules;
  if (name_rules.empty() && ext_rules.empty()) return fail(std::string(texts::no_active_rules));
  std::string name = name_rules.empty() ? file.name : TRY(apply_rules(name_rules, false, context));
  std::string ext = ext_rules.empty() ? file.ext : TRY(apply_rules(ext_rules, true, context));
  return full_file_name(name, ext);
}

}  // namespace

// One item that each file reuses. The claimed targets are kept as copies in an arena of their own,
// so no item needs to outlive its file.
struct PlanBuilder::State {
  State(const RenameConfig& job, std::size_t count)
      : config(job), checksums(asks_for_checksums(job)), claimed(&claimed_storage) {
    claimed.reserve(count);
  }

  // Whether `target` was free among the targets claimed so far; it is claimed from now on.
  bool claim(std::string_view target) {
    char* kept = static_cast<char*>(claimed_storage.allocate(target.size(), 1));
    std::copy(target.begin(), target.end(), kept);
    return claimed.insert(std::string_view(kept, target.size())).second;
  }

  const RenameConfig& config;
  const bool checksums;
  std::uint64_t index = 0;
  PlanItem item;
  FolderCounters counters;
  TargetProbe probe;
  // The claimed targets' text and the set's nodes live as long as the build and go all at once.
  std::pmr::monotonic_buffer_resource claimed_storage;
  std::pmr::unordered_set<std::string_view, PathHash, PathEqual> claimed;
};

PlanBuilder::PlanBuilder(const RenameConfig& config, std::size_t count)
    : state_(std::make_unique<State>(config, count)) {}

PlanBuilder::~PlanBuilder() = default;

const PlanItem& PlanBuilder::add(FileInfo& file) {
  State& s = *state_;
  PlanItem& item = s.item;
  if (s.checksums) file.crc32 = file_crc32(file_path(file));
  const TagContext context{file, s.config.options, s.index++, s.counters.next(file.dir)};
  auto new_name = new_file_name(s.config, context);
  item.source = file_path(file);
  if (!new_name) {
    item.target = file.dir;
    item.status = Error{std::move(new_name).error()};
    return item;
  }
  item.target = folder_join(file.dir, *new_name);
  if (paths_equal(item.target, item.source) || !s.claim(item.target))
    item.status = Skipped{};
  else if (s.probe.exists(file.dir, *new_name, item.target))
    item.status = TargetExists{};
  else
    item.status = Ready{};
  return item;
}

}  // namespace tolvo
