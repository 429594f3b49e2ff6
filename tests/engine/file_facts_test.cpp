/*
 * Tests file_info_from_path, which reads a path's own metadata without following a final link and
 * splits its last component into name and extension. It also tests file_time_date_parts,
 * collect_regexp_matches and Regex. Most tests create real files in a TempFolder, set their mode
 * or times, and check the FileInfo. One runs in a child process under a seccomp filter that
 * refuses statx, so the fallback path is exercised. The table tests compare exact inputs against
 * hand-computed results.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <string>
#include <vector>

#include "fs/file_facts.hpp"
#include "support/child_process.hpp"
#include "support/temp_folder.hpp"

namespace {

using namespace tolvo;
using tolvo::testing::TempFolder;

DateTimeParts date(std::int32_t y, std::uint32_t mo, std::uint32_t d, std::uint32_t h, std::uint32_t mi,
                   std::uint32_t s, std::uint32_t ms, std::uint32_t dow) {
  return {y, mo, d, h, mi, s, ms, dow};
}

void set_times(const std::string& path, std::int64_t seconds, long nanoseconds) {
  const timespec times[2] = {{seconds, nanoseconds}, {seconds, nanoseconds}};
  // Both access and modification times are set. AT_SYMLINK_NOFOLLOW makes a link get the times
  // itself.
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
}

// The split is at the last dot, unless that dot ends the name. .bashrc therefore has an empty
// name, and name plus extension always rebuild the file name. The contents "12345" give size 5.
// Type, CRC and regexp matches stay empty.
TEST(FileInfoFromPath, SplitsTheNameSoThatItRebuildsThePath) {
  TempFolder tmp;
  struct Case {
    const char* file;
    const char* name;
    const char* ext;
  } cases[] = {
      {"report.final.pdf", "report.final", "pdf"},
      {"Makefile", "Makefile", ""},
      {"a..b", "a.", "b"},
      {".bashrc", "", "bashrc"},
      // A final dot stays in the name, so the name and the extension still name this file.
      {"archive.", "archive.", ""},
      {"a..", "a..", ""},
      {"...", "...", ""},
      {"año.ñu", "año", "ñu"},
  };
  for (const Case& c : cases) {
    const std::string path = tmp.file(c.file, "12345");
    const FileInfo info = file_info_from_path(path);
    EXPECT_EQ(info.dir, tmp.path()) << c.file;
    EXPECT_EQ(info.name, c.name) << c.file;
    EXPECT_EQ(info.ext, c.ext) << c.file;
    EXPECT_EQ(full_file_name(info), c.file);
    EXPECT_EQ(file_path(info), path);
    EXPECT_EQ(info.size, 5u) << c.file;
    EXPECT_TRUE(info.modified && info.accessed) << c.file;
    EXPECT_EQ(info.type_desc, "");
    EXPECT_FALSE(info.crc32);
    EXPECT_TRUE(info.regexp_matches.empty());
  }
}

// "/" and "" have no name and give the folder ".", and "/tmp/.." gives /tmp. The root still has
// metadata to read.
TEST(FileInfoFromPath, PathsWithoutAPlainLastComponent) {
  struct Case {
    const char* path;
    const char* dir;
  } cases[] = {
      {"/", "."},
      {"", "."},
      {"/tmp/..", "/tmp"},
  };
  for (const Case& c : cases) {
    const FileInfo info = file_info_from_path(c.path);
    EXPECT_EQ(info.dir, c.dir) << c.path;
    EXPECT_EQ(info.name, "") << c.path;
    EXPECT_EQ(info.ext, "") << c.path;
    EXPECT_EQ(info.attributes, "") << c.path;  // no "H" without a name
  }
  EXPECT_TRUE(file_info_from_path("/").modified);
  // A bare relative name has the empty folder text, so joining gives the name back.
  const FileInfo bare = file_info_from_path("no-such-file.txt");
  EXPECT_EQ(bare.dir, "");
  EXPECT_EQ(file_path(bare), "no-such-file.txt");
}

// R appears only when no one has write permission: 0444 and 0000 get it, while 0464
// (group-writable) does not. H marks a name starting with a dot, including "...".
TEST(FileInfoFromPath, Attributes) {
  TempFolder tmp;
  struct Case {
    const char* file;
    mode_t mode;
    const char* attributes;
  } cases[] = {
      {"ro.txt", 0444, "R"},  {"rw.txt", 0644, ""},       {"group-writable", 0464, ""}, {"none", 0000, "R"},
      {".hidden", 0644, "H"}, {".hidden-ro", 0444, "RH"}, {"...", 0644, "H"},
  };
  for (const Case& c : cases) {
    const std::string path = tmp.file(c.file);
    ASSERT_EQ(chmod(path.c_str(), c.mode), 0);
    EXPECT_EQ(file_info_from_path(path).attributes, c.attributes) << c.file;
  }
}

TEST(FileInfoFromPath, ALinkIsDescribedByItsOwnMetadata) {
  TempFolder tmp;
  const std::string target = tmp.file("target.txt", "0123456789abcdef");
  ASSERT_EQ(chmod(target.c_str(), 0444), 0);
  const std::string link = tmp.link("link.lnk", target);
  const FileInfo info = file_info_from_path(link);
  // The link's own size is the length of the target path it stores.
  EXPECT_EQ(info.size, target.size());
  EXPECT_EQ(info.attributes, "");  // a link's own mode is 0777
  EXPECT_EQ(info.name, "link");
  EXPECT_EQ(info.ext, "lnk");
  // A dangling link has metadata of its own too.
  EXPECT_EQ(file_info_from_path(tmp.link("dangling", "nowhere")).size, 7u);
}

// A missing file, a path cut by a NUL byte and a path below a regular file all fail to stat. They
// give size 0, no times and no attributes, yet the folder is still split from the text.
TEST(FileInfoFromPath, UnreadableMetadataGivesPartialFacts) {
  TempFolder tmp;
  const std::string real = tmp.file("a", "contents");
  for (const std::string& path : {tmp / ".gone.txt", real + std::string("\0.txt", 5), real + "/below"}) {
    const FileInfo info = file_info_from_path(path);
    EXPECT_EQ(info.size, 0u);
    EXPECT_FALSE(info.created || info.modified || info.accessed);
    EXPECT_EQ(info.attributes, "");  // not even "H"
    EXPECT_EQ(info.dir, path == real + "/below" ? real : tmp.path());
  }
  // The NUL path keeps its name: it is not the file before the NUL.
  EXPECT_EQ(file_info_from_path(real + std::string("\0.txt", 5)).name, std::string("a\0", 2));
}

TEST(FileInfoFromPath, NameThatIsNotUtf8) {
  TempFolder tmp;
  const std::string path = tmp.file("\xff\xfeok.t\xc3xt", "x");
  const FileInfo info = file_info_from_path(path);
  // Each invalid byte becomes U+FFFD in the name and the extension, while the size is still read
  // from the raw path.
  EXPECT_EQ(info.name, "\uFFFD\uFFFDok");
  EXPECT_EQ(info.ext, "t\uFFFDxt");
  EXPECT_EQ(info.dir, tmp.path());
  EXPECT_EQ(info.size, 1u);
}

TEST(FileInfoFromPath, DatesInUtc) {
  TempFolder tmp;
  const std::string path = tmp.file("IMG_0001.JPG");
  set_times(path, 1715936621, 250'999'999);
  const FileInfo info = file_info_from_path(path);
  // 250999999 ns gives 250 ms, because the remainder is dropped, not rounded. The weekday is 5, a
  // Friday.
  EXPECT_EQ(info.modified, date(2024, 5, 17, 9, 3, 41, 250, 5));
  EXPECT_EQ(info.accessed, date(2024, 5, 17, 9, 3, 41, 250, 5));
  // The kernel's pseudo files have no birth time; their other times are there.
  const FileInfo proc = file_info_from_path("/proc/version");
  EXPECT_FALSE(proc.created);
  EXPECT_TRUE(proc.modified && proc.accessed);
}

TEST(FileInfoFromPath, WithoutStatxFallsBackToLstat) {
  TempFolder tmp;
  const std::string path = tmp.file("f.txt", "abc");
  set_times(path, 86'400, 0);
  // The child loads the system call number, returns ENOSYS for statx and allows everything else.
  // PR_SET_NO_NEW_PRIVS must come first, or an unprivileged process may not install the filter.
  const std::string report = tolvo::testing::in_child([&] {
    // A kernel without statx: every statx call fails with ENOSYS.
    sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_statx, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | ENOSYS),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    sock_fprog program{static_cast<unsigned short>(std::size(filter)), filter};
    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 || prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0)
      return std::string("no seccomp filter");
    const FileInfo info = file_info_from_path(path);
    return std::to_string(info.size) + (info.created ? " created" : " -") +
           (info.modified == date(1970, 1, 2, 0, 0, 0, 0, 5) ? " modified" : " -") +
           (info.accessed ? " accessed" : " -");
  });
  // The lstat path has no birth time. 86400 seconds is 1970-01-02, a Friday.
  EXPECT_EQ(report, "3 - modified accessed");
}

// Negative seconds and nanoseconds of a full second or more give no date. Milliseconds drop the
// rest, so 1999999 ns gives 1 ms. 4 days after the epoch is a Monday. The range ends with year
// 262142.
TEST(FileTimeDateParts, Table) {
  struct Case {
    std::int64_t seconds;
    std::uint32_t nanoseconds;
    std::optional<DateTimeParts> parts;
  } cases[] = {
      {0, 0, date(1970, 1, 1, 0, 0, 0, 0, 4)},
      {-1, 0, std::nullopt},
      {-86'400, 0, std::nullopt},
      {0, 999'999'999, date(1970, 1, 1, 0, 0, 0, 999, 4)},
      {0, 1'000'000'000, std::nullopt},
      {59, 1'999'999, date(1970, 1, 1, 0, 0, 59, 1, 4)},
      {4 * 86'400, 0, date(1970, 1, 5, 0, 0, 0, 0, 1)},
      {951'782'400 + 86'399, 0, date(2000, 2, 29, 23, 59, 59, 0, 2)},
      {951'782'400 + 86'400, 0, date(2000, 3, 1, 0, 0, 0, 0, 3)},
      {1'715'936'621, 250'000'000, date(2024, 5, 17, 9, 3, 41, 250, 5)},
      // The last second of the year 262142, and the one after it.
      {8'210'266'876'799, 0, date(262142, 12, 31, 23, 59, 59, 0, 1)},
      {8'210'266'876'800, 0, std::nullopt},
      {INT64_MAX, 999'999'999, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(file_time_date_parts(c.seconds, c.nanoseconds), c.parts) << c.seconds;
}

// The groups of every match are collected in order. A group outside the match adds nothing, and an
// empty group adds "". For (a*) on "baaa": "" at 0, then "aaa" from 1, and the empty match at 4 is
// skipped because the previous match ended there.
TEST(CollectRegexpMatches, Table) {
  struct Case {
    const char* expression;
    const char* name;
    std::vector<std::string> matches;
  } cases[] = {
      {R"((\d+)-(\d+))", "a1-2b33-44", {"1", "2", "33", "44"}},
      {"(a)|(b)", "ab", {"a", "b"}},
      {"(a)|b", "ab", {"a"}},  // a group outside the match contributes nothing
      {"a+", "aaa", {}},       // no groups
      {"(x)", "abc", {}},      // no match
      {"", "abc", {}},
      {"(a)(x?)", "aa", {"a", "", "a", ""}},  // a group that matched nothing contributes ""
      // Empty matches count, but not one right where the previous match ended.
      {"(a*)", "baaa", {"", "aaa"}},
      {"(a*?)", "aa", {"", "", ""}},
      {R"((\d*))", "1a", {"1", ""}},
      {"(x*)", "ñé", {"", "", ""}},  // empty matches step a whole character
      {R"((\w+))", "año-ñu", {"año", "ñu"}},
      {"(?i)(img)_", "IMG_1 img_2", {"IMG", "img"}},
      {"^IMG_(\\d+)", "IMG_0001.jpg", {"0001"}},
  };
  for (const Case& c : cases) {
    const auto regex = Regex::compile(c.expression);
    ASSERT_TRUE(regex) << c.expression;
    EXPECT_EQ(collect_regexp_matches(*regex, c.name), c.matches) << c.expression << " on " << c.name;
  }
}

TEST(Regex, RefusedPatternsAndSearch) {
  // Unbalanced brackets, a reversed count, invalid UTF-8 and a repeated group name all fail to
  // compile.
  for (const char* bad : {"[", "(", "a{2,1}", "\xff", "(?<n>a)(?<n>b)"}) EXPECT_FALSE(Regex::compile(bad)) << bad;
  const auto regex = Regex::compile("^IMG_");
  ASSERT_TRUE(regex);
  EXPECT_TRUE(regex->search("IMG_0001.jpg"));
  EXPECT_FALSE(regex->search("img_0001.jpg"));
  // Search finds the pattern anywhere unless '^' anchors it, and it respects case.
  EXPECT_FALSE(regex->search("x IMG_"));
  const auto anywhere = Regex::compile(R"(\d{2})");
  ASSERT_TRUE(anywhere);
  EXPECT_TRUE(anywhere->search("ab12"));
  EXPECT_FALSE(anywhere->search("a1b2"));
  // A runaway pattern is stopped by the engine's limits and reads as no match, not a hang.
  const auto runaway = Regex::compile("(a*)*b");
  ASSERT_TRUE(runaway);
  EXPECT_FALSE(runaway->search(std::string(40, 'a')));
}

}  // namespace
