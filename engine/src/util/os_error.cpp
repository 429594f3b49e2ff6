#include "util/os_error.hpp"

#include <cstring>

namespace tolvo {

std::string os_error_text(int err) {
  char buffer[256];
  // GNU strerror_r returns the text, which may or may not live in the buffer.
  const char* description = strerror_r(err, buffer, sizeof buffer);
  std::string text = description;
  text += " (os error ";
  text += std::to_string(err);
  text += ')';
  return text;
}

}  // namespace tolvo
