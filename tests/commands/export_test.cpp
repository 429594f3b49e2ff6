#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>

#include "commands/export.hpp"
#include "support/child_process.hpp"
#include "support/temp_folder.hpp"

namespace {

using namespace tolvo;
using tolvo::testing::in_child;
using tolvo::testing::TempFolder;

// The names in a folder, sorted: what an export left there, temporary files included.
std::vector<std::string> names_in(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(folder)) names.push_back(e.path().filename());
  std::ranges::sort(names);
  return names;
}

// The export's answer as one text: the count, or the error.
std::string exported(const std::string& path, const std::vector<std::string>& lines) {
  auto count = export_lines(path, lines);
  return count ? std::to_string(*count) : count.error();
}

mode_t mode_of(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 ? st.st_mode : 0;
}

TEST(ExportLines, LineFeedsAndCounts) {
  struct Case {
    std::vector<std::string> lines;
    std::string written;
  } cases[] = {
      {{}, ""},
      {{""}, ""},
      {{"", ""}, "\n\n"},
      {{"a", "b"}, "a\nb\n"},
      {{"año 1.txt", "", "c\r"}, "año 1.txt\n\nc\r\n"},
  };
  TempFolder dir;
  const std::string path = dir / "preview.txt";
  for (const Case& c : cases) {
    dir.file("preview.txt", "old contents, longer than any case");
    auto count = export_lines(path, c.lines);
    ASSERT_TRUE(count.has_value()) << count.error();
    EXPECT_EQ(*count, c.lines.size());
    EXPECT_EQ(TempFolder::contents(path), c.written);
  }
  // A name without a folder is taken from the working folder.
  const std::string here = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  const std::string relative = exported("plain.txt", {"r"});
  std::filesystem::current_path(here);
  EXPECT_EQ(relative, "1");
  EXPECT_EQ(TempFolder::contents(dir / "plain.txt"), "r\n");
  EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"plain.txt", "preview.txt"}));
}

TEST(ExportLines, NewFileTakesTheCreationMask) {
  TempFolder dir;
  const mode_t old_mask = ::umask(022);
  auto count = export_lines(dir / "new.txt", {"x"});
  ::umask(old_mask);
  ASSERT_TRUE(count.has_value());
  struct stat st;
  ASSERT_EQ(::stat((dir / "new.txt").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0644u);
}

// Whatever stands at the name, a new regular file takes its place: a link is not followed, a FIFO is
// not opened (which would wait for a reader for ever).
TEST(ExportLines, WhatStandsAtTheNameIsReplacedNeverFollowed) {
  TempFolder outside;
  const std::string precious = outside.file("precious.txt", "precious");
  const std::string elsewhere = outside.folder("folder");
  struct Case {
    const char* what;
    std::function<void(const std::string&)> make;
  } cases[] = {
      {"nothing", [](const std::string&) {}},
      {"a file", [](const std::string& p) { std::ofstream(p) << "old"; }},
      {"a link to a file", [&](const std::string& p) { std::filesystem::create_symlink(precious, p); }},
      {"a dangling link", [](const std::string& p) { std::filesystem::create_symlink("nowhere", p); }},
      {"a link to a folder", [&](const std::string& p) { std::filesystem::create_symlink(elsewhere, p); }},
      {"a FIFO", [](const std::string& p) { ::mkfifo(p.c_str(), 0644); }},
      {"a link to a FIFO",
       [&](const std::string& p) {
         ::mkfifo((outside / "fifo").c_str(), 0644);
         std::filesystem::create_symlink(outside / "fifo", p);
       }},
  };
  for (const Case& c : cases) {
    TempFolder dir;
    const std::string path = dir / "preview.txt";
    c.make(path);
    EXPECT_EQ(in_child([&] { return exported(path, {"a", "b"}); }, {.seconds = 5}), "2") << c.what;
    // Only a regular file is read back: opening a FIFO left there would wait for ever.
    const bool regular = S_ISREG(mode_of(path));
    EXPECT_TRUE(regular) << c.what;
    if (regular) {
      EXPECT_EQ(TempFolder::contents(path), "a\nb\n") << c.what;
    }
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"preview.txt"}) << c.what;
  }
  EXPECT_EQ(TempFolder::contents(precious), "precious");
  EXPECT_TRUE(names_in(elsewhere).empty());
  EXPECT_TRUE(S_ISFIFO(mode_of(outside / "fifo")));
}

TEST(ExportLines, AReplacedFileKeepsItsPermissions) {
  TempFolder dir;
  const std::string path = dir / "preview.txt";
  std::vector<mode_t> modes = {0600, 0640, 0604, 0755};
  if (::geteuid() == 0) modes.push_back(0444);  // only root may replace what it may not write
  for (const mode_t mode : modes) {
    dir.file("preview.txt", "old");
    ASSERT_EQ(::chmod(path.c_str(), mode), 0);
    EXPECT_EQ(exported(path, {"x"}), "1") << std::oct << mode;
    EXPECT_EQ(mode_of(path) & 07777, mode) << std::oct << mode;
    EXPECT_EQ(TempFolder::contents(path), "x\n");
  }
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"preview.txt"});
}

TEST(ExportLines, AFileThatMayNotBeWrittenIsNotReplaced) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
  TempFolder dir;
  // The user nobody may make files in the folder, but not write the file that is there.
  ASSERT_EQ(::chmod(dir.path().c_str(), 0777), 0);
  const std::string path = dir.file("preview.txt", "root's");
  ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
  const std::string report = in_child(
      [&] {
        if (::access(dir.path().c_str(), W_OK | X_OK) != 0) return std::string("unreachable");
        return exported(path, {"x"});
      },
      {.as_nobody = true});
  if (report == "unreachable") GTEST_SKIP() << "the user nobody cannot reach " << dir.path();
  EXPECT_EQ(report, "Permission denied (os error 13)");
  EXPECT_EQ(TempFolder::contents(path), "root's");
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"preview.txt"});
}

TEST(ExportLines, Refusals) {
  TempFolder dir;
  dir.file("a", "keep");
  dir.folder("sub");
  struct Case {
    std::string path;
    const char* error;
  } cases[] = {
      {dir / "missing/preview.txt", "No such file or directory (os error 2)"},
      {dir / "a/preview.txt", "Not a directory (os error 20)"},
      {dir.path(), "Is a directory (os error 21)"},
      {dir / "sub", "Is a directory (os error 21)"},
      {dir / "sub/", "Is a directory (os error 21)"},
      {dir / "sub/.", "Is a directory (os error 21)"},
      {dir / "missing/", "No such file or directory (os error 2)"},
      {"", "No such file or directory (os error 2)"},
  };
  for (const Case& c : cases) EXPECT_EQ(exported(c.path, {"x"}), c.error) << c.path;
  // Nothing was made or changed.
  EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"a", "sub"}));
  EXPECT_TRUE(names_in(dir / "sub").empty());
  EXPECT_EQ(TempFolder::contents(dir / "a"), "keep");
}

TEST(ExportLines, AFailedWriteLeavesTheOldFileWhole) {
  TempFolder dir;
  const std::string path = dir.file("preview.txt", "the old list");
  // A file-size limit makes the write stop part-way: a few bytes are taken, then EFBIG.
  const std::string report = in_child([&] {
    ::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{5, 5};
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return std::string("no limit");
    return exported(path, {"a longer new list", "of two lines"});
  });
  EXPECT_EQ(report, "File too large (os error 27)");
  EXPECT_EQ(TempFolder::contents(path), "the old list");
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"preview.txt"});
}

TEST(ExportLines, ADeviceIsWrittenNotReplaced) {
  // A device that accepts no byte: the failure is the device's, and the device stays. The node is made
  // here where possible, so that a fault cannot replace the system's own /dev/full.
  TempFolder dir;
  std::string full = dir / "full";
  if (::mknod(full.c_str(), S_IFCHR | 0666, ::makedev(1, 7)) != 0) {
    if (::access("/dev", W_OK) == 0) GTEST_SKIP() << "no device node can be made here";
    full = "/dev/full";
  }
  EXPECT_EQ(exported(full, {"x"}), "No space left on device (os error 28)");
  EXPECT_TRUE(S_ISCHR(mode_of(full)));
  if (full != "/dev/full") {
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"full"});
  }
}

}  // namespace
