#pragma once
// The application description of Tolvo, fixed when the program is built.
#include "shell/context.hpp"

namespace tolvo {

inline constexpr const char* app_identifier = "io.tolvo.Tolvo";

// Assembles the description around the embedded page files. Fails only when memory runs out.
shell::Context build_app_context(shell::PageFiles pages);

}  // namespace tolvo
