#pragma once
// Tolvo's start: registers its pieces with the shell, builds the application description on a
// thread of its own and hands both to the shell.
#include <cstddef>
#include <span>
#include <string>

#include "shell/app.hpp"
#include "util/result.hpp"

namespace tolvo {

// Runs the program until its window closes. Every start-up failure ends the process with
// `startup_failure_status` (startup_texts.hpp).
void run();

// The shell's generic handler, served by the command layer; `AppState` comes from the shell's store.
bool handle_page_call(shell::Invoke& call);

// The set-up hook: gives the window "main" the embedded 128 by 128 icon in place of the default one.
Result<void> set_main_window_icon(shell::App& app);

// The embedded PNG decoded into RGBA rows (8 bits a channel), or "icono de ventana inválido: ...".
struct DecodedIcon {
  int width = 0;
  int height = 0;
  std::string rgba;
};
Result<DecodedIcon> decode_window_icon(std::span<const unsigned char> png);

// Runs `build_app_context` on a thread with a stack of `stack_bytes` and waits for it.
inline constexpr std::size_t context_stack_bytes = 8 * 1024 * 1024;
Result<shell::Context> build_context_on_thread(shell::PageFiles pages, std::size_t stack_bytes = context_stack_bytes);

}  // namespace tolvo
