#pragma once
// Runs a piece of a test in a child process: to drop root's rights, to set limits that must not hold
// for the test program itself, or so that a call that hangs ends the child instead of the suite.
#include <grp.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>

namespace tolvo::testing {

struct ChildLimits {
  unsigned seconds = 20;   // then the child is ended by SIGALRM
  bool as_nobody = false;  // run as the user nobody, so that permissions hold even for root
};

// The text that `body` returned in the child, or a text that starts with "child " when the child could
// not run it, ended by a signal or failed to report.
inline std::string in_child(const std::function<std::string()>& body, ChildLimits limits = {}) {
  int fds[2];
  if (::pipe(fds) != 0) return "child not started: pipe failed";
  const pid_t child = ::fork();
  if (child < 0) return "child not started: fork failed";
  if (child == 0) {
    ::close(fds[0]);
    ::alarm(limits.seconds);
    if (limits.as_nobody && ::geteuid() == 0 &&
        (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0))
      ::_exit(2);
    const std::string report = body();
    const bool sent = ::write(fds[1], report.data(), report.size()) == static_cast<ssize_t>(report.size());
    ::_exit(sent ? 0 : 3);
  }
  ::close(fds[1]);
  std::string report;
  char buffer[4096];
  for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;) report.append(buffer, static_cast<std::size_t>(n));
  ::close(fds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  if (WIFSIGNALED(status))
    return "child ended by signal " + std::to_string(WTERMSIG(status)) +
           (WTERMSIG(status) == SIGALRM ? " (out of time)" : "");
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "child failed: " + std::to_string(status);
  return report;
}

}  // namespace tolvo::testing
