// tolvo-cmd: runs the page's commands from standard input, one JSON line each:
//   {"cmd": NAME, "args": OBJECT}
// and prints one line per call: {"ok":ANSWER} or {"err":TEXT}. One AppState serves the whole run,
// so `apply` followed by `undo` works as it does in the window.
#include <boost/json/parse.hpp>

#include <iostream>
#include <string>

#include "commands/dispatch.hpp"
#include "json/arena.hpp"

int main() {
  std::ios::sync_with_stdio(false);
  tolvo::AppState state;
  std::string line;
  while (std::getline(std::cin, line)) {
    if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
    boost::system::error_code ec;
    // As in the window, the arguments live in one arena for the length of the call; the line itself
    // is not needed once parsed.
    tolvo::json::ArgumentArena arena;
    boost::json::value call = boost::json::parse(line, ec, arena.resource());
    std::string().swap(line);
    const boost::json::object* object = ec ? nullptr : call.if_object();
    const boost::json::value* name = object ? object->if_contains("cmd") : nullptr;
    if (!name || !name->is_string()) {
      std::cout << "{\"err\":" << tolvo::error_text_to_invoke_error("expected {\"cmd\": NAME, \"args\": OBJECT}")
                << "}\n";
      continue;
    }
    static const boost::json::value no_args = boost::json::object();
    const boost::json::value* args = object->if_contains("args");
    const std::string command(name->get_string());
    auto answer = tolvo::dispatch_command(command, args ? *args : no_args, state);
    if (!answer)
      std::cout << "{\"err\":" << tolvo::error_text_to_invoke_error(tolvo::command_not_found_text(command)) << "}\n";
    else if (answer->ok)
      std::cout << "{\"ok\":" << answer->json << "}\n";
    else
      std::cout << "{\"err\":" << answer->json << "}\n";
    std::cout.flush();
  }
}
