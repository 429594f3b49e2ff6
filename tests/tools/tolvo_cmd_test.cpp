// The command runner as a real process, fed through a pipe: lines that arrive in small pieces, long
// sessions, and a call that runs out of memory.
#include <gtest/gtest.h>

#include <boost/json/parse.hpp>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <string>

#include "commands/dispatch.hpp"
#include "support/temp_folder.hpp"

namespace {

using tolvo::testing::TempFolder;

struct RunnerOptions {
  int input_pipe_bytes = 0;        // the capacity of the input pipe (0: the system's)
  rlim_t address_space_limit = 0;  // RLIMIT_AS of the process (0: none)
};

// One tolvo-cmd process with its standard input and output on pipes.
class Runner {
 public:
  explicit Runner(RunnerOptions options = {}) {
    ::signal(SIGPIPE, SIG_IGN);  // a runner that died is seen in its answers, not as this test's end
    int in[2], out[2];
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    if (options.input_pipe_bytes > 0 && ::fcntl(in[1], F_SETPIPE_SZ, options.input_pipe_bytes) < 0)
      throw std::runtime_error("F_SETPIPE_SZ failed");
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(in[0], STDIN_FILENO);
      ::dup2(out[1], STDOUT_FILENO);
      if (options.address_space_limit > 0) {
        const rlimit limit{options.address_space_limit, options.address_space_limit};
        if (::setrlimit(RLIMIT_AS, &limit) != 0) ::_exit(126);
      }
      ::execl(TOLVO_CMD, TOLVO_CMD, static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    to_ = in[1];
    from_ = out[0];
  }
  Runner(const Runner&) = delete;
  Runner& operator=(const Runner&) = delete;
  ~Runner() {
    if (to_ >= 0) ::close(to_);
    if (from_ >= 0) ::close(from_);
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }

  pid_t pid() const { return pid_; }

  // Writes `text` in pieces of at most `piece` bytes, one write each.
  bool send(std::string_view text, std::size_t piece = std::string_view::npos) {
    while (!text.empty()) {
      const std::string_view part = text.substr(0, piece);
      const ssize_t n = ::write(to_, part.data(), part.size());
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      text.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
  }

  // The next answer line without its newline, or none at the end of the output.
  std::optional<std::string> answer() {
    for (;;) {
      if (const std::size_t end = buffered_.find('\n'); end != std::string::npos) {
        std::string line = buffered_.substr(0, end);
        buffered_.erase(0, end + 1);
        return line;
      }
      char chunk[65536];
      const ssize_t n = ::read(from_, chunk, sizeof chunk);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return std::nullopt;
      buffered_.append(chunk, static_cast<std::size_t>(n));
    }
  }

  // Closes the input and returns the process's exit status as waitpid gives it.
  int finish() {
    ::close(to_);
    to_ = -1;
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    return status;
  }

  // The number of mappings in the process's address space now.
  std::size_t mappings() const {
    std::ifstream maps("/proc/" + std::to_string(pid_) + "/maps");
    std::size_t lines = 0;
    for (std::string line; std::getline(maps, line);) ++lines;
    return lines;
  }

 private:
  pid_t pid_ = -1;
  int to_ = -1, from_ = -1;
  std::string buffered_;
};

// The runner's answer line for a call handled in this process.
std::string expected_line(std::string_view name, const std::string& args) {
  tolvo::AppState state;
  auto answer = tolvo::dispatch_command(name, boost::json::parse(args), state);
  return std::string(answer->ok ? "{\"ok\":" : "{\"err\":") + answer->json + "}";
}

std::string file_record(const std::string& dir, const std::string& name, const std::string& ext) {
  return R"({"dir":")" + dir + R"(","name":")" + name + R"(","ext":")" + ext +
         R"(","size":0,"created":null,"modified":null,"accessed":null,"attributes":"","type_desc":"",)"
         R"("crc32":null,"regexp_matches":[]})";
}

std::string preview_args(const std::string& rule, const std::string& files) {
  return R"({"config":{"name":{"rules":[)" + rule + R"(]},"extension":{"rules":[]},"options":{},"mask":null},)"
         R"("files":[)" + files + "]}";
}

std::string repeated(std::string_view text, std::size_t times) {
  std::string out;
  out.reserve(text.size() * times);
  for (std::size_t i = 0; i < times; ++i) out += text;
  return out;
}

TEST(TolvoCmd, ALongNonAsciiLineArrivingInSmallPiecesIsReadWhole) {
  TempFolder dir;
  std::string euros = repeated("€", 200000);
  const std::string files = file_record(dir.path(), "a", "txt") + "," + file_record(dir.path(), "ba", "");
  const std::string args =
      preview_args(R"({"kind":"replace_text","find":"a","to":")" + euros + R"(","match_case":true})", files);
  const std::string line = R"({"cmd":"preview","args":)" + args + "}\n";
  ASSERT_GT(line.size(), 600000u);

  // A one-page pipe, so that every read of the runner gets at most a page and many of the
  // three-byte characters are cut across two reads.
  Runner runner({.input_pipe_bytes = 4096});
  ASSERT_TRUE(runner.send(line, 4096));
  ASSERT_TRUE(runner.send("{\"cmd\":\"undo\",\"args\":{}}\n", 7));
  EXPECT_EQ(runner.answer(), expected_line("preview", args));
  EXPECT_EQ(runner.answer(), R"({"err":"no hay renombrados que deshacer"})");
  EXPECT_EQ(runner.finish(), 0);
}

TEST(TolvoCmd, ALongSessionKeepsItsMappingsFlat) {
  Runner runner;
  const std::string undo = "{\"cmd\":\"undo\",\"args\":{}}\n";
  const std::string refused = R"({"err":"no hay renombrados que deshacer"})";
  // Each call of the batch takes several blocks of its arena.
  TempFolder dir;
  std::string files;
  for (int i = 0; i < 12000; ++i) files += (i ? "," : "") + file_record(dir.path(), "archivo " + std::to_string(i), "jpg");
  const std::string preview = R"({"cmd":"preview","args":)" +
                              preview_args(R"({"kind":"insert_before","text":"<N> "})", files) + "}\n";
  ASSERT_GT(preview.size(), 2u << 20);
  auto round = [&](int calls) {
    for (int i = 0; i < calls; ++i) {
      ASSERT_TRUE(runner.send(i % 50 == 0 ? preview : undo));
      const auto got = runner.answer();
      ASSERT_TRUE(got.has_value()) << "no answer to call " << i;
      if (i % 50 != 0) ASSERT_EQ(*got, refused);
      else ASSERT_TRUE(got->starts_with(R"({"ok":{"items":[)")) << got->substr(0, 200);
    }
  };
  round(100);
  const std::size_t before = runner.mappings();
  round(2000);
  const std::size_t after = runner.mappings();
  EXPECT_LT(after, before + 20) << "mappings grew from " << before << " to " << after;
  EXPECT_EQ(runner.finish(), 0);
}

TEST(TolvoCmd, ACallThatRunsOutOfMemoryIsRefusedAndTheNextIsAnswered) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer reserves its shadow memory beyond any small address-space limit";
#endif
  TempFolder dir;
  // Each "a" of the name becomes a megabyte: the new name alone would take two gigabytes.
  const std::string args = preview_args(
      R"({"kind":"replace_text","find":"a","to":")" + std::string(1 << 20, 'x') + R"(","match_case":true})",
      file_record(dir.path(), std::string(2048, 'a'), "txt"));
  Runner runner({.address_space_limit = rlim_t{1} << 30});
  ASSERT_TRUE(runner.send(R"({"cmd":"preview","args":)" + args + "}\n"));
  EXPECT_EQ(runner.answer(), R"({"err":"memoria insuficiente para esta orden"})");
  ASSERT_TRUE(runner.send("{\"cmd\":\"undo\",\"args\":{}}\n"));
  EXPECT_EQ(runner.answer(), R"({"err":"no hay renombrados que deshacer"})");
  // A small preview after it is answered as usual.
  const std::string small = preview_args(R"({"kind":"case","mode":"upper"})", file_record(dir.path(), "b", "txt"));
  ASSERT_TRUE(runner.send(R"({"cmd":"preview","args":)" + small + "}\n"));
  EXPECT_EQ(runner.answer(), expected_line("preview", small));
  EXPECT_EQ(runner.finish(), 0);
}

}  // namespace
