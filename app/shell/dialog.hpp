#pragma once
// The dialog service: a message box, an OK/Cancel question and a file or folder picker, each shown
// without a nested loop and answered when the user responds.
#include "shell/app.hpp"

namespace tolvo::shell {

// The service calls a window may be granted.
inline constexpr std::string_view dialog_calls[] = {"dialog.message", "dialog.confirm", "dialog.open"};

Extension dialog_service();

}  // namespace tolvo::shell
