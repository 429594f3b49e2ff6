#pragma once
#include <string>

namespace tolvo {

// The one rendering of a failed system call: the system's description, then " (os error N)",
// for example "Permission denied (os error 13)".
std::string os_error_text(int err);

// A path holding a NUL byte cannot be handed to the system; this is its failure text.
inline constexpr const char* nul_in_path_text = "file name contained an unexpected NUL byte";

}  // namespace tolvo
