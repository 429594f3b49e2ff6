#pragma once
#include <string>
#include <string_view>

#include "model/rename_config.hpp"

namespace tolvo {

// The text in the letter case of `mode`: upper, lower (with the final sigma), title case (a capital
// after each white space, "-", "." or "_", the rest lower-cased one character at a time) or a capital
// first letter with the rest untouched.
std::string apply_case(std::string_view text, CaseMode mode);

}  // namespace tolvo
