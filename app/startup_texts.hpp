#pragma once
// Every text that start-up writes, and the status it ends with when the program cannot start (the
// shell's own texts are in shell/texts.hpp).
//
// The texts and the status 101 are kept exactly: whoever starts the program (a desktop, a script, the
// tests) tells a failed start by the status 101 and reads the texts on standard error as they are, and
// "the application state is missing" reaches the page as a call's rejection (the page's protocol).
#include <string>
#include <string_view>

namespace tolvo {

// The exit status of every start-up failure.
inline constexpr int startup_failure_status = 101;

namespace texts {

// Before each line that start-up writes to standard error.
inline constexpr std::string_view failure_prefix = "tolvo: ";

// icono de ventana inválido: DECODER'S TEXT
inline std::string invalid_window_icon(std::string_view why) {
  return "icono de ventana inválido: " + std::string(why);
}
// When the decoder gives no reason of its own, or the image is not 8 bits a channel with alpha.
inline constexpr std::string_view no_icon_image = "no image";
inline constexpr std::string_view icon_not_rgba = "not 8-bit RGBA";

// The thread that builds the application description: its creation, the wait for it, and a build that
// failed on it (two lines: the thread's own failure, then what failed).
inline std::string context_thread_not_created(std::string_view system_error) {
  return "unable to create thread with 8MiB stack: " + std::string(system_error);
}
inline std::string context_thread_not_joined(std::string_view system_error) {
  return "failed to wait for the context thread: " + std::string(system_error);
}
inline std::string context_thread_failed(std::string_view thread_failure) {
  return "the context thread failed: " + std::string(thread_failure) + "\n" + std::string(failure_prefix) +
         "the generated application description failed during its creation";
}

// error al ejecutar Tolvo: SHELL'S TEXT, when the shell's run fails after its own start-up.
inline std::string run_failed(std::string_view shell_error) {
  return "error al ejecutar Tolvo: " + std::string(shell_error);
}

// A page call while the shell keeps no application state.
inline constexpr std::string_view state_missing = "the application state is missing";

}  // namespace texts
}  // namespace tolvo
