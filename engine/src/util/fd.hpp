#pragma once
// A file descriptor that is closed when it goes out of scope.
#include <unistd.h>

#include <cerrno>

#include <utility>

namespace tolvo {

class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  Fd(Fd&& other) noexcept : fd_(other.release()) {}
  Fd& operator=(Fd&& other) noexcept {
    if (this != &other) {
      if (fd_ >= 0) ::close(fd_);
      fd_ = other.release();
    }
    return *this;
  }

  int get() const { return fd_; }
  // Hands the descriptor to a new owner (fdopendir, for one), which closes it from then on.
  int release() { return std::exchange(fd_, -1); }
  // Closes it now: 0, or the error number of a close that failed (which may mean that what was
  // written never reached the disk).
  int close() {
    const int fd = release();
    return fd < 0 || ::close(fd) == 0 ? 0 : errno;
  }

 private:
  int fd_;
};

}  // namespace tolvo
