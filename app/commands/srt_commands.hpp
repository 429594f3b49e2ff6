#pragma once
// The subtitle commands.
#include <vector>

#include "commands/app_state.hpp"
#include "model/file_info.hpp"
#include "model/srt_plan.hpp"
#include "util/result.hpp"

namespace tolvo {

// The records in order, without those that are folders on disk now (links followed).
std::vector<FileInfo> drop_directories(std::vector<FileInfo> files);

// The body of `srt_plan`.
Result<SrtPlan> plan_srt(std::vector<FileInfo> files);

// The body of `srt_apply`: plans again and renames, then records the batch.
Result<RenameLog> apply_srt_plan(AppState& state, std::vector<FileInfo> files);

}  // namespace tolvo
