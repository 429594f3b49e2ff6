#pragma once
// The application description of Tolvo, fixed when the program is built.
#include "shell/context.hpp"

namespace tolvo {

// Assembles the description around the embedded page files. Fails only when memory runs out.
shell::Context build_app_context(shell::PageFiles pages);

}  // namespace tolvo
