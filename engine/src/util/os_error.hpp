#pragma once
#include <string>

namespace tolvo {

// The one rendering of a failed system call: the system's description, then " (os error N)",
// for example "Permission denied (os error 13)".
std::string os_error_text(int err);

}  // namespace tolvo
