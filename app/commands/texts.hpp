#pragma once
// Every text of the command layer that can reach the user, in one place (the engine's are in
// util/texts.hpp, in the same namespace).
//
// The Spanish texts are the program's own messages. The English ones (the handler's refusals, the
// system-shaped failures of a path or a write, the runner's) are kept word for word: the page's
// command protocol has always shown them unchanged, and callers may match them.
#include <string>
#include <string_view>

namespace tolvo::texts {

// --- The commands' own messages ---------------------------------------------------------------
inline constexpr std::string_view target_exists = "el destino ya existe";
inline constexpr std::string_view nothing_to_undo = "no hay renombrados que deshacer";
std::string not_a_folder(std::string_view path);  // no es un directorio válido: PATH

// --- Failures shaped like the system's --------------------------------------------------------
// A path holding a NUL byte cannot be handed to the system.
inline constexpr std::string_view nul_in_path = "file name contained an unexpected NUL byte";
// A write that took no byte.
inline constexpr std::string_view short_write = "failed to write whole buffer";

// --- The handler's refusals -------------------------------------------------------------------
// invalid args `KEY` for command `COMMAND`: INNER
std::string invalid_args(std::string_view key, std::string_view command, std::string_view inner);
// command COMMAND missing required key KEY
std::string missing_key(std::string_view command, std::string_view key);
// JSON error: MESSAGE, for an answer that could not be written
std::string json_error(std::string_view writer_message);

// --- The command runner -----------------------------------------------------------------------
// A line that is not a call.
inline constexpr std::string_view expected_call = "expected {\"cmd\": NAME, \"args\": OBJECT}";

}  // namespace tolvo::texts
