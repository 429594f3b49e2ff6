/*
 * Makes the per-run key from 16 bytes of getrandom, spelt as two lower-case hex digits a byte, and
 * compares a given key with the expected one.
 */
#include "shell/run_key.hpp"

#include <sys/random.h>

#include <cerrno>

#include "shell/texts.hpp"
#include "util/os_error.hpp"

namespace tolvo::shell {

Result<std::string> make_run_key() {
  unsigned char bytes[16];
  std::size_t got = 0;
  while (got < sizeof bytes) {
    ssize_t n = getrandom(bytes + got, sizeof bytes - got, 0);
    // A read cut short by a signal is retried, and short reads add up until all 16 bytes are in.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return fail(texts::no_random_source(os_error_text(errno)));
    got += static_cast<std::size_t>(n);
  }
  static constexpr char digits[] = "0123456789abcdef";
  std::string key;
  for (unsigned char b : bytes) {
    // High half of the byte first: byte 0xa7 gives "a7".
    key += digits[b >> 4];
    key += digits[b & 15];
  }
  return key;
}

bool keys_match(std::string_view expected, std::string_view given) {
  if (expected.empty() || expected.size() != given.size()) return false;
  unsigned char diff = 0;
  for (std::size_t i = 0; i < expected.size(); ++i) diff |= static_cast<unsigned char>(expected[i] ^ given[i]);
  return diff == 0;
}

}  // namespace tolvo::shell
