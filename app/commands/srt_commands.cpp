#include "commands/srt_commands.hpp"

#include <sys/stat.h>

#include <algorithm>

#include "commands/batch.hpp"
#include "plans/srt_pairing.hpp"

namespace tolvo {
namespace {

// Asked afresh, following links. A failed query (gone, unreadable, a NUL byte in the name) keeps
// the record.
bool is_folder_now(const FileInfo& file) {
  const std::string path = file_path(file);
  if (path.find('\0') != std::string::npos) return false;
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

std::vector<FileInfo> drop_directories(std::vector<FileInfo> files) {
  std::erase_if(files, is_folder_now);
  return files;
}

Result<SrtPlan> plan_srt(std::vector<FileInfo> files) { return build_srt_plan(drop_directories(std::move(files))); }

Result<RenameLog> apply_srt_plan(AppState& state, std::vector<FileInfo> files) {
  const SrtPlan plan = TRY(plan_srt(std::move(files)));
  return run_batch(state, [&](RenameLog& log) {
    for (const auto& [source, target] : plan.moves) rename_entry(source, target, log);
  });
}

}  // namespace tolvo
