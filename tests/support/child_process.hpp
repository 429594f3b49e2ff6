#pragma once
// Runs a piece of a test in a child process: to drop root's rights, to set limits or filters that must
// not hold for the test program itself, to run a program with its input and output on pipes, or so
// that a call that hangs or runs away ends the child instead of the suite.
#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstddef>
#include <functional>
#include <string>

namespace tolvo::testing {

struct ChildLimits {
  unsigned seconds = 20;         // then the child is ended by SIGALRM (0: no limit)
  std::size_t memory_bytes = 0;  // the child's address space at most (0: no limit), so that a runaway
                                 // fails fast; not under AddressSanitizer, whose shadow needs far more
  bool as_nobody = false;        // run as the user nobody, so that permissions hold even for root
};

// A child process that runs `body` while the test goes on. Its report is the text that `body`
// returned, or a text that starts with "child " when the child could not run it, was ended by a
// signal or failed to report. A body that replaces the process (exec) reports the empty text when the
// program it became ends with status 0. A child not waited for is killed when this goes.
class Child {
 public:
  explicit Child(const std::function<std::string()>& body, ChildLimits limits = {}) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
      failure_ = "child not started: pipe failed";
      return;
    }
    pid_ = ::fork();
    if (pid_ < 0) {
      ::close(fds[0]);
      ::close(fds[1]);
      failure_ = "child not started: fork failed";
      return;
    }
    if (pid_ == 0) {
      ::close(fds[0]);
      ::alarm(limits.seconds);
#if !defined(__SANITIZE_ADDRESS__)
      if (limits.memory_bytes > 0) {
        const rlimit most{limits.memory_bytes, limits.memory_bytes};
        if (::setrlimit(RLIMIT_AS, &most) != 0) ::_exit(4);
      }
#endif
      if (limits.as_nobody && ::geteuid() == 0 &&
          (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0))
        ::_exit(2);
      // Nothing may leave the body but its report: an exception let through would go on running the
      // test program in the child.
      try {
        const std::string report = body();
        const bool sent = ::write(fds[1], report.data(), report.size()) == static_cast<ssize_t>(report.size());
        ::_exit(sent ? 0 : 3);
      } catch (...) {
        ::_exit(threw);
      }
    }
    ::close(fds[1]);
    from_child_ = fds[0];
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  ~Child() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    if (from_child_ >= 0) ::close(from_child_);
  }

  pid_t pid() const { return pid_; }

  // Waits for the child to end and gives its report.
  std::string report() {
    if (pid_ <= 0) return failure_;
    std::string report;
    char buffer[4096];
    for (ssize_t n; (n = ::read(from_child_, buffer, sizeof buffer)) > 0;)
      report.append(buffer, static_cast<std::size_t>(n));
    ::close(from_child_);
    from_child_ = -1;
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    if (WIFSIGNALED(status))
      return "child ended by signal " + std::to_string(WTERMSIG(status)) +
             (WTERMSIG(status) == SIGALRM ? " (out of time)" : "");
    if (WIFEXITED(status) && WEXITSTATUS(status) == threw) return "child ended by an exception";
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "child failed: " + std::to_string(status);
    return report;
  }

 private:
  static constexpr int threw = 5;  // the child's exit status when its body threw

  pid_t pid_ = -1;
  int from_child_ = -1;
  std::string failure_;
};

// Runs `body` in a child and waits for its report.
inline std::string in_child(const std::function<std::string()>& body, ChildLimits limits = {}) {
  return Child(body, limits).report();
}

}  // namespace tolvo::testing
