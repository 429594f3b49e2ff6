#pragma once
// Every text of the shell that can reach the user, in one place: its refusals of page calls, the
// dialog service's, and the failures of its run (the engine's texts are in util/texts.hpp).
//
// They are English, but for the commands' own memory refusal, which the shell gives too. All are
// kept word for word: the page receives a refusal as its call's rejection and shows or matches it as
// it comes (the page's protocol), and start-up reports a failed run as it is.
#include <boost/json/kind.hpp>

#include <string>
#include <string_view>

#include "util/texts.hpp"

namespace tolvo::shell::texts {

// --- Refusals of a page call ------------------------------------------------------------------
inline constexpr std::string_view wrong_key = "call refused: it does not carry this run's bridge key";
// A script message that is not the bridge's object.
inline constexpr std::string_view not_a_bridge_call = "call refused: not a call of the bridge";

// invalid arguments for `NAME`: WHY
inline std::string invalid_arguments(std::string_view name, std::string_view why) {
  std::string text = "invalid arguments for `";
  text += name;
  text += "`: ";
  text += why;
  return text;
}
// invalid arguments for `NAME`: not valid JSON (MESSAGE)
inline std::string not_json(std::string_view name, std::string_view parser_message) {
  return invalid_arguments(name, "not valid JSON (" + std::string(parser_message) + ")");
}
// invalid arguments for `NAME`: expected a JSON object, found null (a boolean, a number, ...)
inline std::string not_an_object(std::string_view name, boost::json::kind found) {
  std::string_view kind = "a value";
  switch (found) {
    case boost::json::kind::null: kind = "null"; break;
    case boost::json::kind::bool_: kind = "a boolean"; break;
    case boost::json::kind::int64:
    case boost::json::kind::uint64:
    case boost::json::kind::double_: kind = "a number"; break;
    case boost::json::kind::string: kind = "a string"; break;
    case boost::json::kind::array: kind = "an array"; break;
    case boost::json::kind::object: kind = "an object"; break;
  }
  return invalid_arguments(name, "expected a JSON object, found " + std::string(kind));
}

// shell call `CALL` is not allowed: no such service call, or not granted to the calling window.
inline std::string shell_call_not_allowed(std::string_view call) {
  std::string text = "shell call `";
  text += call;
  text += "` is not allowed";
  return text;
}

// Command NAME not found: a name that the program's handler declined.
inline std::string declined_text(std::string_view name) {
  std::string text = "Command ";
  text += name;
  text += " not found";
  return text;
}

// A call whose answer was dropped without being given, so that no promise in the page waits for ever.
inline constexpr std::string_view dropped = "the call was dropped without an answer";
using tolvo::texts::out_of_memory;

// --- The dialog service -----------------------------------------------------------------------
// invalid argument `KEY` for a dialog: expected a text
inline std::string dialog_argument_not_text(std::string_view key) {
  return "invalid argument `" + std::string(key) + "` for a dialog: expected a text";
}
inline constexpr std::string_view chosen_path_not_utf8 = "the chosen path is not valid UTF-8";

// --- The page scheme and the window -----------------------------------------------------------
// The body of the answer to a request for anything the scheme does not serve.
inline constexpr std::string_view not_found = "not found";
inline constexpr std::string_view icon_size_mismatch = "the icon's pixel data does not match its size";

// --- Failures of the shell's run --------------------------------------------------------------
// cannot read the system's random source: SYSTEM ERROR (the run's key)
inline std::string no_random_source(std::string_view system_error) {
  return "cannot read the system's random source: " + std::string(system_error);
}
inline constexpr std::string_view no_display = "cannot initialise GTK: no display";
inline std::string display_not_opened(std::string_view display) {
  return "cannot initialise GTK: cannot open display " + std::string(display);
}
inline std::string invalid_identifier(std::string_view identifier) {
  return "invalid application identifier " + std::string(identifier);
}
// When the desktop session gives no reason of its own.
inline constexpr std::string_view not_registered = "cannot register the application";
inline std::string setup_failed(std::string_view hook_error) {
  return "the application's set-up failed: " + std::string(hook_error);
}
inline std::string loop_status(int status) { return "the event loop ended with status " + std::to_string(status); }

}  // namespace tolvo::shell::texts
