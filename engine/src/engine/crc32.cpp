// CRC-32 of a file's contents, for the checksum tag.
#include <fcntl.h>
#include <libdeflate.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <memory>

#include "engine/plan_builder.hpp"

namespace tolvo {
namespace {

// Small enough to stay in the second-level cache between the copy out of the page cache and the
// checksum over it, which is what keeps the pass close to the speed of a plain read.
constexpr std::size_t piece_size = 128 * 1024;

class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

}  // namespace

std::optional<std::uint32_t> file_crc32(const std::string& path) {
  // A name cut short at a NUL byte would name another file.
  if (path.find('\0') != std::string::npos) return std::nullopt;
  // O_NONBLOCK: opening a FIFO that has no writer must not wait for one. It has no effect on the
  // reads of a regular file, the only kind read here.
  const Fd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (fd.get() < 0) return std::nullopt;
  struct stat st;
  if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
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
