#include <gtest/gtest.h>

#include <sys/stat.h>

#include "commands/export.hpp"
#include "support/temp_folder.hpp"

namespace {

using namespace tolvo;
using tolvo::testing::TempFolder;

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

TEST(ExportLines, Failures) {
  TempFolder dir;
  dir.file("a", "keep");
  struct Case {
    std::string path;
    const char* error;
  } cases[] = {
      {dir / "missing/preview.txt", "No such file or directory (os error 2)"},
      {dir.path(), "Is a directory (os error 21)"},
      {dir / std::string("a\0b", 3), "file name contained an unexpected NUL byte"},
  };
  for (const Case& c : cases) EXPECT_EQ(export_lines(c.path, {"x"}).error(), c.error) << c.path;
  EXPECT_EQ(TempFolder::contents(dir / "a"), "keep");  // the name cut at the NUL byte was not written
  // A device that accepts no byte.
  EXPECT_EQ(export_lines("/dev/full", {"x"}).error(), "No space left on device (os error 28)");
}

}  // namespace
