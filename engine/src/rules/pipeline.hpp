#pragma once
#include <string>
#include <vector>

#include "model/rename_config.hpp"
#include "model/tag_context.hpp"
#include "util/result.hpp"

namespace tolvo {

// The new name (or extension, with `is_extension`) of one file; the first tag error instead.
Result<std::string> apply_rules(const std::vector<Rule>& rules, bool is_extension, const TagContext& context);

}  // namespace tolvo
