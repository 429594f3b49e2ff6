#include "fs/crc32.hpp"

#include <fcntl.h>
#include <libdeflate.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <memory>

#include "util/fd.hpp"

namespace tolvo {
namespace {

// Small enough to stay in the second-level cache between the copy out of the page cache and the
// checksum over it, which is what keeps the pass close to the speed of a plain read.
constexpr std::size_t piece_size = 128 * 1024;

// Whether /proc/self/fd reopens this process's descriptors: only the kernel's process file system
// does, and a path there that led anywhere else could be opened with any side effect.
bool proc_reopens() {
  static const bool reopens = [] {
    struct statfs fs;
    return ::statfs("/proc/self/fd", &fs) == 0 && fs.f_type == PROC_SUPER_MAGIC;
  }();
  return reopens;
}

// Opens the regular file at `path`, following links, for reading; anything else is never opened. An
// O_PATH descriptor runs no open of a device or a FIFO (a FIFO's waiting writer would be released and
// then lose its text; a tape would rewind), so the entry is looked at through it first and reopened
// through /proc only when it is a regular file. The reopening names that very inode, whatever has
// happened to the path meanwhile; without /proc nothing is opened.
Fd open_regular_file(const std::string& path) {
  if (!proc_reopens()) return Fd();
  const Fd where(::open(path.c_str(), O_PATH | O_CLOEXEC));
  if (where.get() < 0) return Fd();
  struct stat seen;
  if (::fstat(where.get(), &seen) != 0 || !S_ISREG(seen.st_mode)) return Fd();
  char self[32];
  std::snprintf(self, sizeof self, "/proc/self/fd/%d", where.get());
  Fd fd(::open(self, O_RDONLY | O_NOCTTY | O_CLOEXEC));
  struct stat opened;
  if (fd.get() < 0 || ::fstat(fd.get(), &opened) != 0 || opened.st_dev != seen.st_dev || opened.st_ino != seen.st_ino)
    return Fd();
  return fd;
}

}  // namespace

std::optional<std::uint32_t> file_crc32(const std::string& path) {
  // A name cut short at a NUL byte would name another file.
  if (path.find('\0') != std::string::npos) return std::nullopt;
  const Fd fd = open_regular_file(path);
  if (fd.get() < 0) return std::nullopt;
  ::posix_fadvise(fd.get(), 0, 0, POSIX_FADV_SEQUENTIAL);

  // One buffer per thread, made on first use and reused for every file after it.
  thread_local const std::unique_ptr<std::byte[]> buffer(new std::byte[piece_size]);
  std::uint32_t crc = 0;
  for (;;) {
    const ssize_t n = ::read(fd.get(), buffer.get(), piece_size);
    if (n == 0) return crc;
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::nullopt;
    }
    crc = libdeflate_crc32(crc, buffer.get(), static_cast<std::size_t>(n));
  }
}

}  // namespace tolvo
