#pragma once
#include <vector>

#include "model/file_info.hpp"
#include "model/srt_plan.hpp"
#include "util/result.hpp"

namespace tolvo {

// Pairs the k-th subtitle with the k-th other file, in path order. Touches no file.
Result<SrtPlan> build_srt_plan(const std::vector<FileInfo>& files);

}  // namespace tolvo
