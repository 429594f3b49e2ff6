#include "commands/file_size_limit.hpp"

#include <signal.h>

namespace tolvo {
namespace {

void on_file_size_signal(int) {}

}  // namespace

void treat_file_size_signal_as_write_error() {
  struct sigaction action {};
  action.sa_handler = on_file_size_signal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  // Cannot fail: the signal can be caught and the handler is valid.
  ::sigaction(SIGXFSZ, &action, nullptr);
}

}  // namespace tolvo
