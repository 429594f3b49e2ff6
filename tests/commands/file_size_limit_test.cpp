// A write past the file-size limit once the program has set up its handling of the limit's signal: the
// write fails as an error and the process goes on, while a program it starts ends by the signal as it
// would have without the handling.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "commands/export.hpp"
#include "commands/file_size_limit.hpp"
#include "support/child_process.hpp"
#include "support/temp_folder.hpp"

namespace {

using tolvo::testing::in_child;
using tolvo::testing::TempFolder;

// How a program ended that writes 8,192 bytes into `path` through its standard output.
std::string how_a_started_program_ends(const std::string& path) {
  const pid_t pid = ::fork();
  if (pid < 0) return "fork failed";
  if (pid == 0) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0 || ::dup2(fd, STDOUT_FILENO) < 0) ::_exit(120);
    ::execlp("head", "head", "-c", "8192", "/dev/zero", static_cast<char*>(nullptr));
    ::_exit(121);
  }
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid) return "waitpid failed";
  if (WIFSIGNALED(status)) return "signal " + std::to_string(WTERMSIG(status));
  return "status " + std::to_string(WEXITSTATUS(status));
}

TEST(FileSizeLimit, AWritePastItFailsAsAnErrorAndAStartedProgramStillEndsByTheSignal) {
  TempFolder dir;
  const std::string list = dir.file("preview.txt", "the old list");
  const std::string report = in_child([&] {
    tolvo::treat_file_size_signal_as_write_error();
    const rlimit limit{4096, 4096};
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return std::string("no limit");
    auto exported = tolvo::export_lines(list, std::vector<std::string>(400, "nombre de archivo 0001"));
    return (exported ? std::to_string(*exported) : exported.error()) + "; " +
           how_a_started_program_ends(dir / "started");
  });
  EXPECT_EQ(report, "File too large (os error 27); signal " + std::to_string(SIGXFSZ));
  EXPECT_EQ(TempFolder::contents(list), "the old list");
}

}  // namespace
