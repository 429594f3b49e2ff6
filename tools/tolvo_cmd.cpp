// tolvo-cmd: runs the page's commands from standard input, one JSON line each:
//   {"cmd": NAME, "args": OBJECT}
// and prints one line per call: {"ok":ANSWER} or {"err":TEXT}. One AppState serves the whole run,
// so `apply` followed by `undo` works as it does in the window.
#include <unistd.h>

#include <cerrno>
#include <iostream>
#include <new>
#include <string>
#include <string_view>

#include "commands/dispatch.hpp"
#include "commands/file_size_limit.hpp"
#include "commands/texts.hpp"
#include "json/arena.hpp"
#include "shell/texts.hpp"
#include "util/texts.hpp"

namespace {

namespace bj = boost::json;

// Written as it stands, so that the refusal itself needs no memory.
constexpr std::string_view out_of_memory_line = "{\"err\":\"memoria insuficiente para esta orden\"}\n";
static_assert(out_of_memory_line.find(tolvo::texts::out_of_memory) != std::string_view::npos);

// Each refusal's text is built before anything of its line is written, so that running out of
// memory while building it still leaves one whole line.
void run_call(const bj::value* call, tolvo::AppState& state) {
  const bj::object* object = call ? call->if_object() : nullptr;
  const bj::value* name = object ? object->if_contains("cmd") : nullptr;
  if (!name || !name->is_string()) {
    const std::string refusal = tolvo::error_text_to_invoke_error(tolvo::texts::expected_call);
    std::cout << "{\"err\":" << refusal << "}\n";
    return;
  }
  static const bj::value no_args = bj::object();
  const bj::value* args = object->if_contains("args");
  const std::string command(name->get_string());
  auto answer = tolvo::dispatch_command(command, args ? *args : no_args, state);
  if (!answer) {
    const std::string refusal = tolvo::error_text_to_invoke_error(tolvo::shell::texts::declined_text(command));
    std::cout << "{\"err\":" << refusal << "}\n";
  } else if (answer->ok)
    std::cout << "{\"ok\":" << answer->json << "}\n";
  else
    std::cout << "{\"err\":" << answer->json << "}\n";
}

// One whole line: parsed in one piece (Boost.JSON's stream parser mishandles a character cut across
// two of its writes) into an arena that lives for the length of the call, as in the window.
void answer_line(std::string_view line, tolvo::AppState& state) {
  if (line.find_first_not_of(" \t\r") == std::string_view::npos) return;
  try {
    tolvo::json::ArgumentArena arena;
    boost::system::error_code ec;
    const bj::value call = arena.parse(line, ec);
    run_call(ec ? nullptr : &call, state);
  } catch (const std::bad_alloc&) {
    std::cout << out_of_memory_line;
  }
  std::cout.flush();
}

}  // namespace

int main() {
  tolvo::treat_file_size_signal_as_write_error();
  std::ios::sync_with_stdio(false);
  tolvo::AppState state;
  // Memory follows the longest line, never the whole input: a line is held only until it is answered.
  static char piece[1 << 20];
  std::string line;
  bool too_long = false;  // the line could not be held; it is refused when it ends
  auto end_line = [&] {
    if (too_long)
      (std::cout << out_of_memory_line).flush();
    else
      answer_line(line, state);
    too_long = false;
    line.clear();
    if (line.capacity() > sizeof piece) std::string().swap(line);
  };
  for (;;) {
    const ssize_t n = ::read(STDIN_FILENO, piece, sizeof piece);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (too_long || !line.empty()) end_line();
      return 0;
    }
    std::string_view data(piece, static_cast<std::size_t>(n));
    for (;;) {
      const std::size_t end_of_line = data.find('\n');
      if (!too_long) {
        try {
          line.append(data.substr(0, end_of_line));
        } catch (const std::bad_alloc&) {
          too_long = true;
          std::string().swap(line);
        }
      }
      if (end_of_line == std::string_view::npos) break;  // the line goes on in the next piece
      end_line();
      data.remove_prefix(end_of_line + 1);
    }
  }
}
