#include "commands/export.hpp"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <optional>

#include "commands/texts.hpp"
#include "util/fd.hpp"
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
    if (n == 0) return fail(std::string(texts::short_write));
    text.remove_prefix(static_cast<std::size_t>(n));
  }
  return {};
}

// Closes the written file; a close that reports an error may mean the text never reached the disk.
Result<void> close_written(Fd& fd) {
  const int err = fd.close();
  if (err == 0 || err == EINTR) return {};
  return fail(os_error_text(err));
}

// A hidden name for the new file that nothing else picks; a clash is still possible, and retried.
std::string temporary_name() {
  std::uint64_t bits = 0;
  if (::getrandom(&bits, sizeof bits, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof bits)) {
    static std::uint64_t counter = 0;
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    bits ^= (static_cast<std::uint64_t>(now.tv_sec) << 32) ^ static_cast<std::uint64_t>(now.tv_nsec) ^
            (static_cast<std::uint64_t>(::getpid()) << 20) ^ ++counter * 0x9E3779B97F4A7C15u;
  }
  char name[40];
  std::snprintf(name, sizeof name, ".tolvo-export-%016llx", static_cast<unsigned long long>(bits));
  return name;
}

// Fills the new file, flushes it to the disk and closes it. `mode` is given for a regular file that
// is replaced, whose permissions the new one keeps.
Result<void> fill_new_file(Fd& fd, std::string_view text, std::optional<mode_t> mode) {
  if (mode && ::fchmod(fd.get(), *mode) != 0) return fail(os_error_text(errno));
  TRY(write_all(fd.get(), text));
  // The rename must not reach the disk before the text does. A file system that cannot sync says EINVAL.
  if (::fsync(fd.get()) != 0 && errno != EINVAL) return fail(os_error_text(errno));
  return close_written(fd);
}

// Writes the text into a new file in the folder and renames it over `name`. Whatever stood at the name
// (a file, a link, a FIFO) is replaced, never opened or followed; until the rename it is left whole,
// and a failure removes the new file.
Result<void> replace_with_new_file(int folder, const std::string& name, std::string_view text,
                                   std::optional<mode_t> mode) {
  std::string temp;
  Fd fd;
  for (int attempt = 1; fd.get() < 0; ++attempt) {
    temp = temporary_name();
    fd = Fd(::openat(folder, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (fd.get() < 0 && (errno != EEXIST || attempt == 100)) return fail(os_error_text(errno));
  }
  Result<void> done = fill_new_file(fd, text, mode);
  if (done && ::renameat(folder, temp.c_str(), folder, name.c_str()) != 0) done = fail(os_error_text(errno));
  if (!done) ::unlinkat(folder, temp.c_str(), 0);
  return done;
}

// A device at the name is written as it stands, as it always was: replacing it would remove a device
// node. (A socket cannot be opened, and says so.) It is opened without following a link and without
// waiting in the open, then checked, so that an entry changed since it was looked at is not written.
Result<void> write_device(int folder, const std::string& name, std::string_view text) {
  Fd fd(::openat(folder, name.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (fd.get() < 0) return fail(os_error_text(errno));
  struct stat st;
  if (::fstat(fd.get(), &st) != 0) return fail(os_error_text(errno));
  if (!S_ISCHR(st.st_mode) && !S_ISBLK(st.st_mode)) return fail(os_error_text(ENXIO));
  const int flags = ::fcntl(fd.get(), F_GETFL);
  if (flags < 0 || ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK) != 0) return fail(os_error_text(errno));
  TRY(write_all(fd.get(), text));
  return close_written(fd);
}

}  // namespace

Result<std::uint64_t> export_lines(const std::string& path, const std::vector<std::string>& lines) {
  const std::string text = joined_lines(lines);
  if (path.find('\0') != std::string::npos) return fail(std::string(texts::nul_in_path));

  const std::size_t slash = path.rfind('/');
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  if (name.empty()) {
    // No file name: the path names a folder, or nothing.
    struct stat st;
    if (path.empty()) return fail(os_error_text(ENOENT));
    if (::stat(path.c_str(), &st) != 0) return fail(os_error_text(errno));
    return fail(os_error_text(EISDIR));
  }
  const Fd folder(
      ::open(slash == std::string::npos ? "." : path.substr(0, slash + 1).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (folder.get() < 0) return fail(os_error_text(errno));

  struct stat old;
  std::optional<mode_t> mode;
  if (::fstatat(folder.get(), name.c_str(), &old, AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno != ENOENT) return fail(os_error_text(errno));
  } else if (S_ISDIR(old.st_mode)) {
    return fail(os_error_text(EISDIR));
  } else if (S_ISCHR(old.st_mode) || S_ISBLK(old.st_mode) || S_ISSOCK(old.st_mode)) {
    TRY(write_device(folder.get(), name, text));
    return lines.size();
  } else if (S_ISREG(old.st_mode)) {
    // A file that could not be written in place is not replaced either.
    if (::faccessat(folder.get(), name.c_str(), W_OK, AT_EACCESS | AT_SYMLINK_NOFOLLOW) != 0)
      return fail(os_error_text(errno));
    mode = old.st_mode & 0777;
  }
  TRY(replace_with_new_file(folder.get(), name, text, mode));
  return lines.size();
}

}  // namespace tolvo
