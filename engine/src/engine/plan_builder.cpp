#include "engine/plan_builder.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory_resource>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "engine/paths.hpp"
#include "engine/rename_config_json.hpp"
#include "engine/tag_context.hpp"
#include "rules/pipeline.hpp"

namespace tolvo {
namespace {

constexpr std::string_view no_rules_text = "no hay reglas activas";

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
  TargetProbe() = default;
  TargetProbe(const TargetProbe&) = delete;
  TargetProbe& operator=(const TargetProbe&) = delete;
  ~TargetProbe() { close_folder(); }

  bool exists(const std::string& dir, const std::string& name, const std::string& target) {
    const bool plain = !name.empty() && name.find_first_of(std::string_view("/\0", 2)) == std::string::npos;
    if (!plain || !open_folder(dir)) return entry_exists(target);
    struct stat st;
    return ::fstatat(fd_, name.c_str(), &st, 0) == 0;
  }

 private:
  // Whether `dir` is open, opening it when it differs from the last one.
  bool open_folder(const std::string& dir) {
    if (opened_ && dir == dir_) return fd_ >= 0;
    close_folder();
    dir_ = dir;
    opened_ = true;
    if (!dir.empty() && dir.find('\0') == std::string::npos)
      fd_ = ::open(dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    return fd_ >= 0;
  }

  void close_folder() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

  std::string dir_;
  bool opened_ = false;
  int fd_ = -1;
};

bool asks_for_checksums(const RenameConfig& config) {
  return rename_config_to_json(config).find("CRC32") != std::string::npos;
}

// The new full name of one file, or the first error of its rules.
Result<std::string> new_file_name(const RenameConfig& config, const TagContext& context) {
  const FileInfo& file = context.file;
  const auto& name_rules = config.name.rules;
  const auto& ext_rules = config.extension.rules;
  if (name_rules.empty() && ext_rules.empty()) return fail(std::string(no_rules_text));
  std::string name = name_rules.empty() ? file.name : TRY(apply_rules(name_rules, false, context));
  std::string ext = ext_rules.empty() ? file.ext : TRY(apply_rules(ext_rules, true, context));
  return full_file_name(name, ext);
}

// Builds the plan one file at a time, in list order. The claimed targets are views of the strings held
// by the plan's items, which never move: the items are reserved whole for `count` files up front and
// no more than that are ever added.
class PlanBuilder {
 public:
  PlanBuilder(const RenameConfig& config, std::size_t count)
      : config_(config), checksums_(asks_for_checksums(config)), count_(count), claimed_(&claimed_nodes_) {
    plan_.items.reserve(count);
    claimed_.reserve(count);
  }

  bool full() const { return plan_.items.size() == count_; }

  void add(FileInfo& file) {
    if (checksums_) file.crc32 = file_crc32(file_path(file));
    const std::uint64_t index = plan_.items.size();
    const TagContext context{file, config_.options, index, counters_.next(file.dir)};
    auto new_name = new_file_name(config_, context);
    PlanItem& item = plan_.items.emplace_back();
    item.source = file_path(file);
    if (!new_name) {
      item.target = file.dir;
      item.status = Error{std::move(new_name).error()};
      return;
    }
    item.target = folder_join(file.dir, *new_name);
    if (paths_equal(item.target, item.source) || !claimed_.insert(item.target).second)
      item.status = Skipped{};
    else if (probe_.exists(file.dir, *new_name, item.target))
      item.status = TargetExists{};
    else
      item.status = Ready{};
  }

  Plan finish() && { return std::move(plan_); }

 private:
  const RenameConfig& config_;
  const bool checksums_;
  const std::size_t count_;
  Plan plan_;
  FolderCounters counters_;
  TargetProbe probe_;
  // The set's nodes live as long as the plan's build and go all at once.
  std::pmr::monotonic_buffer_resource claimed_nodes_;
  std::pmr::unordered_set<std::string_view, PathHash, PathEqual> claimed_;
};

}  // namespace

Plan build_plan(std::vector<FileInfo> files, RenameConfig config) {
  PlanBuilder builder(config, files.size());
  for (FileInfo& file : files) builder.add(file);
  return std::move(builder).finish();
}

Result<Plan> build_plan(std::size_t count, const FileSource& next_file, const RenameConfig& config) {
  PlanBuilder builder(config, count);
  FileInfo file;  // one slot for all: its strings' storage is reused from file to file
  while (!builder.full()) {
    TRY_VOID(next_file(file));
    builder.add(file);
  }
  return std::move(builder).finish();
}

}  // namespace tolvo
