#pragma once
// The shell's refusal of a call whose name the program's handler declined. The command runner, which
// stands in for the shell, refuses with it too.
#include <string>
#include <string_view>

namespace tolvo::shell {

inline std::string declined_text(std::string_view name) {
  std::string text = "Command ";
  text += name;
  text += " not found";
  return text;
}

}  // namespace tolvo::shell
