#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <fstream>
#include <future>
#include <random>
#include <thread>

#include "fs/crc32.hpp"
#include "support/child_process.hpp"
#include "support/temp_folder.hpp"

namespace {

using namespace tolvo;
using tolvo::testing::TempFolder;

// Bit by bit, straight from the definition (reflected 0xEDB88320, register and result inverted).
std::uint32_t reference_crc(const std::string& bytes) {
  std::uint32_t crc = 0xFFFFFFFF;
  for (unsigned char c : bytes) {
    crc ^= c;
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

// file_crc32 on its own thread, so that a call that blocks fails the test instead of hanging it.
std::optional<std::uint32_t> crc_within_seconds(const std::string& path, const std::string& fifo_to_release = "") {
  auto result = std::async(std::launch::async, [&] { return file_crc32(path); });
  if (result.wait_for(std::chrono::seconds(5)) == std::future_status::timeout) {
    ADD_FAILURE() << "file_crc32 blocked on " << path;
    if (!fifo_to_release.empty()) ::close(::open(fifo_to_release.c_str(), O_WRONLY | O_NONBLOCK));
  }
  return result.get();
}

TEST(FileCrc32, RegularFiles) {
  TempFolder dir;
  EXPECT_EQ(file_crc32(dir.file("check.txt", "123456789")), 0xCBF43926u);
  EXPECT_EQ(file_crc32(dir.file("empty")), 0u);

  // Several read pieces, and a length that is no multiple of any of them.
  std::string big(3 * 1024 * 1024 + 12345, '\0');
  std::mt19937 random(7);
  for (char& c : big) c = static_cast<char>(random());
  EXPECT_EQ(file_crc32(dir.file("big.bin", big)), reference_crc(big));

  // Links are followed.
  EXPECT_EQ(file_crc32(dir.link("to-check", "check.txt")), 0xCBF43926u);
}

TEST(FileCrc32, NothingToReadGivesNone) {
  TempFolder dir;
  dir.file("a", "x");
  const std::string missing = dir / "missing";
  const std::string cut_at_nul = dir / std::string("a\0b", 3);  // "a" exists, "a\0b" names nothing
  for (const std::string& path : {dir.folder("sub"), missing, dir.link("dangling", "missing"), cut_at_nul})
    EXPECT_EQ(file_crc32(path), std::nullopt) << path;
}

TEST(FileCrc32, SpecialFilesGiveNoneWithoutBlocking) {
  TempFolder dir;
  const std::string fifo = dir / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_EQ(crc_within_seconds(fifo, fifo), std::nullopt);
  EXPECT_EQ(crc_within_seconds(dir.link("to-fifo", "fifo"), fifo), std::nullopt);
  // A device that would give bytes without end.
  EXPECT_EQ(crc_within_seconds("/dev/zero"), std::nullopt);
  EXPECT_EQ(crc_within_seconds(dir.link("to-zero", "/dev/zero")), std::nullopt);
}

// Waits until the process waits in the open of a FIFO for the other end (at most 5 s: a system that
// does not tell where a process waits gets a short sleep instead).
void wait_until_waiting_for_partner(pid_t pid) {
  const std::string wchan = "/proc/" + std::to_string(pid) + "/wchan";
  for (int i = 0; i < 500; ++i) {
    std::string where;
    std::ifstream(wchan) >> where;
    if (where == "wait_for_partner") return;
    if (where.empty()) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
}

// Opening a FIFO, even without waiting, would release a writer waiting for a reader; its text would
// then be lost when the descriptor is closed unread.
TEST(FileCrc32, AWriterWaitingAtAFifoKeepsItsText) {
  TempFolder dir;
  const std::string fifo = dir / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string link = dir.link("to-fifo", "fifo");
  const std::string text = "the writer's whole text\n";
  tolvo::testing::Child writer([&] {
    ::signal(SIGPIPE, SIG_IGN);
    const int fd = ::open(fifo.c_str(), O_WRONLY | O_CLOEXEC);  // waits for a reader
    const bool whole = fd >= 0 && ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    return std::string(whole ? "written whole" : "not written whole");
  });
  wait_until_waiting_for_partner(writer.pid());
  EXPECT_EQ(crc_within_seconds(fifo), std::nullopt);
  EXPECT_EQ(crc_within_seconds(link), std::nullopt);

  // Now the reader: without waiting for a writer, so that one already gone gives an empty text.
  const int fd = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  std::string received;
  for (;;) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 5000) <= 0) break;
    char buffer[256];
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n > 0)
      received.append(buffer, static_cast<std::size_t>(n));
    else if (n == 0 || errno != EAGAIN)
      break;
  }
  ::close(fd);
  EXPECT_EQ(received, text);
  EXPECT_EQ(writer.report(), "written whole");
}

}  // namespace
