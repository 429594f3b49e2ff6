#pragma once
#include <string>
#include <string_view>

#include "model/tag_context.hpp"
#include "util/result.hpp"

namespace tolvo {

// Replaces every template tag of a rule text by its output for one file.
Result<std::string> expand_tags(std::string_view text, const TagContext& context, bool is_extension);

}  // namespace tolvo
