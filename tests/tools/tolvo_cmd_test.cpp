// The command runner as a real process, fed through a pipe: lines that arrive in small pieces, long
// sessions, a call that runs out of memory, and an export under a file-size limit.
#include <gtest/gtest.h>

#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "commands/dispatch.hpp"
#include "support/child_process.hpp"
#include "support/mappings.hpp"
#include "support/temp_folder.hpp"

namespace {

using tolvo::testing::TempFolder;

struct RunnerOptions {
  int input_pipe_bytes = 0;             // the capacity of the input pipe (0: the system's)
  std::size_t address_space_limit = 0;  // the process's address space at most (0: no limit)
  rlim_t file_size_limit = 0;           // the largest file the process may write (0: no limit)
};

// One tolvo-cmd process with its standard input and output on pipes.
class Runner {
 public:
  explicit Runner(RunnerOptions options = {}) : process_(start(options)) {
    ::close(child_in_);
    ::close(child_out_);
  }
  Runner(const Runner&) = delete;
  Runner& operator=(const Runner&) = delete;
  ~Runner() {
    if (to_ >= 0) ::close(to_);
    if (from_ >= 0) ::close(from_);
  }

  pid_t pid() const { return process_.pid(); }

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

  // Closes the input and waits for the runner to end: the empty text when it ended with status 0,
  // else what became of it.
  std::string finish() {
    ::close(to_);
    to_ = -1;
    return process_.report();
  }

  // The number of mappings in the process's address space now.
  std::size_t mappings() const { return tolvo::testing::mapping_count(std::to_string(pid())); }

 private:
  // Makes the pipes and starts the process, its ends of them as its standard input and output.
  tolvo::testing::Child start(const RunnerOptions& options) {
    ::signal(SIGPIPE, SIG_IGN);  // a runner that died is seen in its answers, not as this test's end
    int in[2], out[2];
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    if (options.input_pipe_bytes > 0 && ::fcntl(in[1], F_SETPIPE_SZ, options.input_pipe_bytes) < 0)
      throw std::runtime_error("F_SETPIPE_SZ failed");
    child_in_ = in[0];
    child_out_ = out[1];
    to_ = in[1];
    from_ = out[0];
    return tolvo::testing::Child(
        [&] {
          ::dup2(child_in_, STDIN_FILENO);
          ::dup2(child_out_, STDOUT_FILENO);
          if (options.file_size_limit > 0) {
            const rlimit most{options.file_size_limit, options.file_size_limit};
            if (::setrlimit(RLIMIT_FSIZE, &most) != 0) return std::string("setrlimit failed");
          }
          ::execl(TOLVO_CMD, TOLVO_CMD, static_cast<char*>(nullptr));
          return std::string("exec failed");
        },
        {.seconds = 0, .memory_bytes = options.address_space_limit});
  }

  int child_in_ = -1, child_out_ = -1;  // the runner's ends, closed here once it has them
  int to_ = -1, from_ = -1;
  std::string buffered_;
  tolvo::testing::Child process_;  // last, so that it is started after the pipes are made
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
  return R"({"config":{"name":{"rules":[)" + rule +
         R"(]},"extension":{"rules":[]},"options":{},"mask":null},)"
         R"("files":[)" +
         files + "]}";
}

// The names in the folder, in order.
std::vector<std::string> names_in(const TempFolder& dir) {
  std::vector<std::string> names;
  for (const auto& [name, contents] : dir.entries()) names.push_back(name);
  return names;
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
  EXPECT_EQ(runner.finish(), "");
}

TEST(TolvoCmd, LinesThatAreNoCallAndNamesThatAreNoCommandAreRefused) {
  Runner runner;
  ASSERT_TRUE(runner.send("{\"cmd\":\"Undo\",\"args\":{}}\n{\"cmd\":\"list_dir \"}\n"));
  EXPECT_EQ(runner.answer(), R"({"err":"Command Undo not found"})");
  EXPECT_EQ(runner.answer(), R"({"err":"Command list_dir  not found"})");
  for (const char* line : {"[]", "{\"cmd\":3}", "{\"args\":{}}", "not json"}) {
    ASSERT_TRUE(runner.send(std::string(line) + "\n"));
    EXPECT_EQ(runner.answer(), R"({"err":"expected {\"cmd\": NAME, \"args\": OBJECT}"})") << line;
  }
  EXPECT_EQ(runner.finish(), "");
}

TEST(TolvoCmd, ALongSessionKeepsItsMappingsFlat) {
  Runner runner;
  const std::string undo = "{\"cmd\":\"undo\",\"args\":{}}\n";
  const std::string refused = R"({"err":"no hay renombrados que deshacer"})";
  // Each call of the batch takes several blocks of its arena.
  TempFolder dir;
  std::string files;
  for (int i = 0; i < 12000; ++i)
    files += (i ? "," : "") + file_record(dir.path(), "archivo " + std::to_string(i), "jpg");
  const std::string preview =
      R"({"cmd":"preview","args":)" + preview_args(R"({"kind":"insert_before","text":"<N> "})", files) + "}\n";
  ASSERT_GT(preview.size(), 2u << 20);
  auto round = [&](int calls) {
    for (int i = 0; i < calls; ++i) {
      ASSERT_TRUE(runner.send(i % 50 == 0 ? preview : undo));
      const auto got = runner.answer();
      ASSERT_TRUE(got.has_value()) << "no answer to call " << i;
      if (i % 50 != 0)
        ASSERT_EQ(*got, refused);
      else
        ASSERT_TRUE(got->starts_with(R"({"ok":{"items":[)")) << got->substr(0, 200);
    }
  };
  round(100);
  const std::size_t before = runner.mappings();
  round(2000);
  const std::size_t after = runner.mappings();
  EXPECT_LT(after, before + 20) << "mappings grew from " << before << " to " << after;
  EXPECT_EQ(runner.finish(), "");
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
  Runner runner({.address_space_limit = std::size_t{1} << 30});
  ASSERT_TRUE(runner.send(R"({"cmd":"preview","args":)" + args + "}\n"));
  EXPECT_EQ(runner.answer(), R"({"err":"memoria insuficiente para esta orden"})");
  ASSERT_TRUE(runner.send("{\"cmd\":\"undo\",\"args\":{}}\n"));
  EXPECT_EQ(runner.answer(), R"({"err":"no hay renombrados que deshacer"})");
  // A small preview after it is answered as usual.
  const std::string small = preview_args(R"({"kind":"case","mode":"upper"})", file_record(dir.path(), "b", "txt"));
  ASSERT_TRUE(runner.send(R"({"cmd":"preview","args":)" + small + "}\n"));
  EXPECT_EQ(runner.answer(), expected_line("preview", small));
  EXPECT_EQ(runner.finish(), "");
}

TEST(TolvoCmd, AnExportPastTheFileSizeLimitIsRefusedAndTheRunnerGoesOnWithItsRecord) {
  TempFolder dir;
  dir.file("foto.jpg", "the photo");
  const std::string old_list = dir.file("preview.txt", "the old list\n");
  Runner runner({.file_size_limit = 4096});
  auto ok_value = [&](const std::string& line) {
    EXPECT_TRUE(runner.send(line + "\n"));
    const auto got = runner.answer();
    EXPECT_TRUE(got && got->starts_with(R"({"ok":)")) << got.value_or("no answer");
    return got && got->starts_with(R"({"ok":)") ? boost::json::parse(*got).at("ok") : boost::json::value();
  };

  // A real rename, whose record the undo below needs.
  const boost::json::value listed = ok_value(R"({"cmd":"list_dir","args":{"opts":{"path":")" + dir.path() +
                                             R"(","mask":"*.jpg","recursive":false,"include_files":true,)"
                                             R"("include_dirs":false}}})");
  ASSERT_TRUE(listed.is_array() && listed.as_array().size() == 1) << listed;
  const boost::json::value plan =
      ok_value(R"({"cmd":"preview","args":{"config":{"name":{"rules":[{"kind":"case","mode":"upper"}]},)"
               R"("extension":{"rules":[]},"options":{}},"files":[)" +
               boost::json::serialize(listed.at(0).at("info")) + "]}}");
  ASSERT_FALSE(ok_value(R"({"cmd":"apply","args":{"p":)" + boost::json::serialize(plan) + "}}").is_null());
  ASSERT_TRUE(TempFolder::has(dir / "FOTO.jpg"));

  // About 8,000 bytes: the first write takes the 4,096 the limit allows, the next one fails.
  std::string lines;
  for (int i = 0; i < 350; ++i)
    lines += std::string(i ? "," : "") + "\"nombre de archivo " + std::to_string(1000 + i) + "\"";
  ASSERT_TRUE(runner.send(R"({"cmd":"export_txt","args":{"path":")" + old_list + R"(","lines":[)" + lines + "]}}\n"));
  EXPECT_EQ(runner.answer(), "{\"err\":\"File too large (os error 27)\"}");
  EXPECT_EQ(names_in(dir), (std::vector<std::string>{"FOTO.jpg", "preview.txt"}));
  EXPECT_EQ(TempFolder::contents(old_list), "the old list\n");

  ASSERT_TRUE(runner.send("{\"cmd\":\"undo\",\"args\":{}}\n"));
  EXPECT_EQ(runner.answer(),
            R"({"ok":{"moves":[[")" + (dir / "FOTO.jpg") + R"(",")" + (dir / "foto.jpg") + R"("]],"failures":[]}})");
  EXPECT_EQ(names_in(dir), (std::vector<std::string>{"foto.jpg", "preview.txt"}));
  EXPECT_EQ(runner.finish(), "");
}

}  // namespace
