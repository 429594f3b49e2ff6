// tolvo-cmd: runs the page's commands from standard input, one JSON line each:
//   {"cmd": NAME, "args": OBJECT}
// and prints one line per call: {"ok":ANSWER} or {"err":TEXT}. One AppState serves the whole run,
// so `apply` followed by `undo` works as it does in the window.
#include <boost/json/stream_parser.hpp>
#include <unistd.h>

#include <cerrno>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>

#include "commands/dispatch.hpp"
#include "json/arena.hpp"

namespace {

void run_call(const boost::json::value* call, tolvo::AppState& state) {
  const boost::json::object* object = call ? call->if_object() : nullptr;
  const boost::json::value* name = object ? object->if_contains("cmd") : nullptr;
  if (!name || !name->is_string()) {
    std::cout << "{\"err\":" << tolvo::error_text_to_invoke_error("expected {\"cmd\": NAME, \"args\": OBJECT}")
              << "}\n";
    return;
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
}

}  // namespace

int main() {
  std::ios::sync_with_stdio(false);
  tolvo::AppState state;
  // Each line is parsed as it is read, piece by piece, so that a preview's line of tens of megabytes
  // is never held whole. As in the window, a call's arguments live in one arena for the length of
  // the call.
  static char piece[1 << 20];
  std::optional<tolvo::json::ArgumentArena> arena;
  boost::json::stream_parser parser;
  bool blank = true, broken = false;
  auto start_line = [&] {
    arena.emplace();
    parser.reset(arena->resource());
    blank = true;
    broken = false;
  };
  start_line();
  for (;;) {
    const ssize_t n = ::read(STDIN_FILENO, piece, sizeof piece);
    if (n < 0 && errno == EINTR) continue;
    const bool at_end = n <= 0;
    std::string_view data(piece, at_end ? 0 : static_cast<std::size_t>(n));
    for (;;) {
      const std::size_t end_of_line = data.find('\n');
      const std::string_view part = data.substr(0, end_of_line);
      if (blank && part.find_first_not_of(" \t\r") != std::string_view::npos) blank = false;
      boost::system::error_code ec;
      if (!broken && !part.empty()) parser.write(part.data(), part.size(), ec);
      if (ec) broken = true;
      if (end_of_line == std::string_view::npos && !at_end) break;  // the line goes on in the next piece
      if (!blank) {
        if (!broken) parser.finish(ec);
        std::optional<boost::json::value> call;
        if (!broken && !ec) call = parser.release();
        run_call(call ? &*call : nullptr, state);
        std::cout.flush();
      }
      start_line();
      if (end_of_line == std::string_view::npos) return 0;
      data.remove_prefix(end_of_line + 1);
    }
  }
}
