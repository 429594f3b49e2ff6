#pragma once
// The one command handler: every call of the page comes through here.
#include <boost/json/value.hpp>

#include <optional>
#include <string>
#include <string_view>

#include "commands/app_state.hpp"

namespace tolvo {

// How a handled call is answered: resolved with a JSON text, or rejected with a JSON value (the
// error text as a JSON string).
struct Answer {
  bool ok;
  std::string json;
};

// Runs the command `name` with the arguments object `args`. None when the name is not one of the
// seven commands (declined): the caller answers with its own refusal, as the shell does. A call that
// runs out of memory is rejected with texts::out_of_memory.
std::optional<Answer> dispatch_command(std::string_view name, const boost::json::value& args, AppState& state);

// The rejection value for an error text: the text as a JSON string.
std::string error_text_to_invoke_error(std::string_view text);

}  // namespace tolvo
