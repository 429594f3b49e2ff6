#include "commands/export.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "util/os_error.hpp"

namespace tolvo {
namespace {

std::string joined_lines(const std::vector<std::string>& lines) {
  std::string text;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i) text += '\n';
    text += lines[i];
  }
  if (!text.empty()) text += '\n';
  return text;
}

Result<void> write_all(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = ::write(fd, text.data(), text.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail(os_error_text(errno));
    }
    if (n == 0) return fail("failed to write whole buffer");
    text.remove_prefix(static_cast<std::size_t>(n));
  }
  return {};
}

}  // namespace

Result<std::uint64_t> export_lines(const std::string& path, const std::vector<std::string>& lines) {
  const std::string text = joined_lines(lines);
  if (path.find('\0') != std::string::npos) return fail(nul_in_path_text);
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return fail(os_error_text(errno));
  const Result<void> written = write_all(fd, text);
  // A close that reports an error may mean the text never reached the disk.
  const int close_error = ::close(fd) == 0 ? 0 : errno;
  if (!written) return fail(written.error());
  if (close_error != 0 && close_error != EINTR) return fail(os_error_text(close_error));
  return lines.size();
}

}  // namespace tolvo
