#pragma once
#include <cstdint>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "model/file_info.hpp"
#include "model/plan.hpp"
#include "model/rename_config.hpp"
#include "util/result.hpp"

namespace tolvo {

// The body of `preview`: one item per file, in list order. Never fails as a whole.
Plan build_plan(std::vector<FileInfo> files, RenameConfig config);

// Fills the slot with the next file of the list, or fails.
using FileSource = std::function<Result<void>(FileInfo& slot)>;
// Takes each item as soon as it is built; the item is only valid during the call.
using ItemSink = std::function<void(const PlanItem& item)>;

// The same over a list of `count` files handed over one at a time, each item handed on as it is
// built, so that neither the list nor the plan is ever held whole; the first failure of `next_file`
// is the result.
Result<void> build_plan(std::size_t count, const FileSource& next_file, const RenameConfig& config,
                        const ItemSink& take);

}  // namespace tolvo
