#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "commands/list_dir.hpp"
#include "fs/file_facts.hpp"
#include "support/child_process.hpp"
#include "support/path_order.hpp"
#include "support/temp_folder.hpp"
#include "text/utf8.hpp"

namespace {

using namespace tolvo;
using tolvo::testing::sort_entries_by_path;
using tolvo::testing::TempFolder;

ListOptions options(const std::string& path, std::optional<std::string> mask, bool recursive = false,
                    bool include_files = true, bool include_dirs = false) {
  return {path, std::move(mask), recursive, include_files, include_dirs};
}

// The entries' paths relative to `root`, in listing order.
std::vector<std::string> relative(const std::vector<ListEntry>& entries, const std::string& root) {
  std::vector<std::string> out;
  for (const ListEntry& e : entries) {
    EXPECT_EQ(e.path.rfind(root + "/", 0), 0u) << e.path;
    out.push_back(e.path.substr(root.size() + 1));
  }
  return out;
}

std::vector<std::string> listed(const ListOptions& o) {
  auto entries = list_dir(o);
  EXPECT_TRUE(entries) << entries.error();
  return entries ? relative(*entries, o.path) : std::vector<std::string>{};
}

// Runs `body` in a child process as the user nobody, so that permissions hold even when the tests run
// as root; returns the text the child reported.
std::string as_nobody(const std::function<std::string()>& body) {
  return tolvo::testing::in_child(body, {.as_nobody = true});
}

class ListDir : public ::testing::Test {
 protected:
  TempFolder tmp;
};

TEST_F(ListDir, MaskModes) {
  for (const char* f : {"fotos", "IMG_9"}) tmp.folder(f);
  for (const char* f : {"Makefile", ".bashrc", "IMG_0001.jpg", "img_0002.jpg", "PHOTO.Jpg", "photo.jpg", "a.txt.bak"})
    tmp.file(f);
  struct Case {
    std::optional<std::string> mask;
    std::vector<std::string> names;  // with the regexp matches after "=" for non-empty lists
  } cases[] = {
      {std::nullopt, {".bashrc", "IMG_0001.jpg", "PHOTO.Jpg", "a.txt.bak", "img_0002.jpg", "photo.jpg"}},
      {"*",
       {".bashrc", "IMG_0001.jpg", "IMG_9", "Makefile", "PHOTO.Jpg", "a.txt.bak", "fotos", "img_0002.jpg",
        "photo.jpg"}},
      {"", {}},
      {":",
       {".bashrc", "IMG_0001.jpg", "IMG_9", "Makefile", "PHOTO.Jpg", "a.txt.bak", "fotos", "img_0002.jpg",
        "photo.jpg"}},
      {R"(:^IMG_(\d+))", {"IMG_0001.jpg=0001", "IMG_9"}},  // a folder gets no matches
      {":(?i)^img", {"IMG_0001.jpg", "IMG_9", "img_0002.jpg"}},
      {":[", {}},
      {"*.JPG", {"IMG_0001.jpg", "PHOTO.Jpg", "img_0002.jpg", "photo.jpg"}},
      {"?????.jpg", {"PHOTO.Jpg", "photo.jpg"}},
      {"*.txt", {}},
      {"*.*.*", {"a.txt.bak"}},
  };
  for (const Case& c : cases) {
    auto entries = list_dir(options(tmp.path(), c.mask, false, true, true));
    ASSERT_TRUE(entries) << entries.error();
    std::vector<std::string> names;
    for (const ListEntry& e : *entries) {
      std::string name = full_file_name(e.info);
      for (const std::string& m : e.info.regexp_matches) name += "=" + m;
      names.push_back(name);
    }
    EXPECT_EQ(names, c.names) << c.mask.value_or("null");
  }
}

TEST_F(ListDir, WildcardsLowerCaseBothSidesFully) {
  for (const char* f : {"ÁRBOL.TXT", "İx", "ix", "\xff.txt"}) tmp.file(f);
  EXPECT_EQ(listed(options(tmp.path(), "árbol.*")), std::vector<std::string>{"ÁRBOL.TXT"});
  EXPECT_EQ(listed(options(tmp.path(), "ÁRBOL.txt")), std::vector<std::string>{"ÁRBOL.TXT"});
  // İ lower-cases to i and a combining dot: two characters.
  EXPECT_EQ(listed(options(tmp.path(), "i?x")), std::vector<std::string>{"İx"});
  EXPECT_EQ(listed(options(tmp.path(), "İX")), std::vector<std::string>{"İx"});
  // An invalid byte is one U+FFFD to the mask.
  auto entries = list_dir(options(tmp.path(), "?.txt"));
  ASSERT_TRUE(entries);
  ASSERT_EQ(entries->size(), 1u);
  EXPECT_EQ((*entries)[0].path, tmp / "\xff.txt");
  EXPECT_EQ((*entries)[0].info.name, "\uFFFD");
}

TEST_F(ListDir, RecursionAndWhatIsIncluded) {
  tmp.folder("sub/deeper");
  for (const char* f : {"b.txt", "a.txt", "sub/c.txt", "sub/deeper/d.txt"}) tmp.file(f);
  struct Case {
    std::optional<std::string> mask;
    bool recursive, files, dirs;
    std::vector<std::string> paths;
  } cases[] = {
      {"*", true, true, true, {"a.txt", "b.txt", "sub", "sub/c.txt", "sub/deeper", "sub/deeper/d.txt"}},
      {std::nullopt, true, true, true, {"a.txt", "b.txt", "sub/c.txt", "sub/deeper/d.txt"}},
      {"*", false, true, false, {"a.txt", "b.txt"}},
      {"*", false, true, true, {"a.txt", "b.txt", "sub"}},
      {"*", true, true, false, {"a.txt", "b.txt", "sub/c.txt", "sub/deeper/d.txt"}},
      {"*", true, false, true, {"sub", "sub/deeper"}},
      {"*", true, false, false, {}},
      {"d*", true, true, true, {"sub/deeper", "sub/deeper/d.txt"}},  // "sub" fails the mask but is walked
  };
  for (const Case& c : cases)
    EXPECT_EQ(listed(options(tmp.path(), c.mask, c.recursive, c.files, c.dirs)), c.paths)
        << c.recursive << c.files << c.dirs;

  // Each entry's facts are those of its own path.
  auto entries = list_dir(options(tmp.path(), "*", true, true, true));
  ASSERT_TRUE(entries);
  for (const ListEntry& e : *entries) {
    EXPECT_EQ(e.info, file_info_from_path(e.path)) << e.path;
    EXPECT_EQ(file_path(e.info), e.path);
  }
}

TEST_F(ListDir, PathOrderIsByComponents) {
  tmp.folder("a");
  for (const char* f : {"a/b", "a.txt", "B", "10.jpg", "9.jpg", "a-"}) tmp.file(f);
  EXPECT_EQ(listed(options(tmp.path(), "*", true, true, true)),
            (std::vector<std::string>{"10.jpg", "9.jpg", "B", "a", "a/b", "a-", "a.txt"}));

  // Bytes below "/" ("-", "." and controls) and above 0x7F, folders among files of the same stem: the
  // listing's order is the component-wise sort of its paths.
  for (const char* f : {"a/-", "a/b/c", "a-/x", "a./y", "a b", "\x01", "é", "\xff", "A", "a.b/z"}) {
    std::filesystem::create_directories((std::filesystem::path(tmp / "t") / f).parent_path());
    tmp.file("t/" + std::string(f));
  }
  auto all = list_dir(options(tmp.path(), "*", true, true, true));
  ASSERT_TRUE(all);
  std::vector<ListEntry> resorted(all->rbegin(), all->rend());
  sort_entries_by_path(resorted);
  ASSERT_EQ(resorted.size(), all->size());
  for (std::size_t i = 0; i < all->size(); ++i) EXPECT_EQ((*all)[i].path, resorted[i].path) << i;

  // Stable: paths equal by components keep their order.
  std::vector<ListEntry> entries(5);
  const char* paths[] = {"/r/a", "/r//a", "/r/B", "/r/./a", "/q"};
  for (std::size_t i = 0; i < entries.size(); ++i) {
    entries[i].path = paths[i];
    entries[i].info.size = i;
  }
  sort_entries_by_path(entries);
  std::vector<std::uint64_t> order;
  for (const ListEntry& e : entries) order.push_back(e.info.size);
  EXPECT_EQ(order, (std::vector<std::uint64_t>{4, 2, 0, 1, 3}));
}

TEST_F(ListDir, FolderPathAsReceived) {
  const std::string file = tmp.file("f.txt");
  tmp.folder("sub");
  auto slash = list_dir(options(tmp.path() + "/", "*"));
  ASSERT_TRUE(slash);
  ASSERT_EQ(slash->size(), 1u);
  EXPECT_EQ((*slash)[0].path, file);
  EXPECT_EQ((*slash)[0].info.dir, tmp.path());

  // A link to a folder is a folder to list.
  const std::string link = tmp.link("linked", tmp.path());
  EXPECT_EQ(listed(options(link, "*")), std::vector<std::string>{"f.txt"});

  for (const std::string& bad : {file, tmp / "missing", std::string(), file + "/"}) {
    auto r = list_dir(options(bad, "*"));
    ASSERT_FALSE(r) << bad;
    EXPECT_EQ(r.error(), "no es un directorio válido: " + bad);
  }
  // An empty folder, or one where nothing qualifies: no entries and no error.
  EXPECT_TRUE(list_dir(options(tmp.folder("empty"), "*", true))->empty());
  EXPECT_TRUE(list_dir(options(tmp.path(), "*.none", true))->empty());
}

TEST_F(ListDir, LinksToFoldersAndDanglingLinks) {
  TempFolder elsewhere;
  elsewhere.file("h.txt");
  tmp.link("there", elsewhere.path());
  tmp.link("dead.lnk", "nowhere");
  EXPECT_EQ(listed(options(tmp.path(), "*", true, true, true)),
            (std::vector<std::string>{"dead.lnk", "there", "there/h.txt"}));
  auto entries = list_dir(options(tmp.path(), "there", false, false, true));
  ASSERT_TRUE(entries);
  ASSERT_EQ(entries->size(), 1u);
  EXPECT_EQ((*entries)[0].info.size, elsewhere.path().size());  // the link itself, not its target
}

TEST_F(ListDir, LinkLoopsAreNotFollowedAgain) {
  tmp.file("f.txt");
  tmp.folder("a");
  tmp.file("a/g.txt");
  tmp.link("a/up", tmp.path());
  tmp.link("a/self", ".");
  // A walk that followed the loops would run down to the depth limit along every mix of the two links:
  // the child gives up after a few seconds, with its memory bounded, instead of the suite.
  const auto listed_bounded = [&](const std::string& folder) {
    return tolvo::testing::in_child(
        [&] {
          std::string out;
          for (const std::string& p : listed(options(folder, "*", true, true, true))) out += p + "\n";
          return out;
        },
        {.seconds = 5, .memory_bytes = std::size_t{1} << 30});
  };
  EXPECT_EQ(listed_bounded(tmp.path()), "a\na/g.txt\na/self\na/up\nf.txt\n");
  // Listed from inside the loop, the link up is a folder like any other until it leads back.
  EXPECT_EQ(listed_bounded(tmp / "a"), "g.txt\nself\nup\nup/a\nup/f.txt\n");
}

TEST_F(ListDir, EachFolderIsWalkedOnce) {
  // L0 ... L16, each holding a file and two links, x and y, to the next: 2^16 paths lead to the last
  // file, 2^17 - 1 to files in all. The first path in path order to a folder walks it; any other is
  // listed as an entry.
  constexpr int levels = 16;
  for (int i = 0; i <= levels; ++i) {
    const std::string level = "L" + std::to_string(i);
    tmp.folder(level);
    tmp.file(level + "/f");
    if (i == levels) continue;
    // Made in the order opposite to the names, so that the result cannot come from the order made.
    tmp.link(level + "/y", "../L" + std::to_string(i + 1));
    tmp.link(level + "/x", "../L" + std::to_string(i + 1));
  }
  std::string expected;
  for (int i = 0; i <= levels; ++i) {
    std::string below;
    for (int k = 0; k < i; ++k) below += "x/";
    expected += below + "f\n";
    if (i < levels) expected += below + "x\n";
  }
  // The y links, each listed after everything below the x beside it: the deepest first.
  for (int i = levels - 1; i >= 0; --i) {
    std::string below;
    for (int k = 0; k < i; ++k) below += "x/";
    expected += below + "y\n";
  }
  // A listing that walked every path would take long and much memory: a child gives up after a while.
  const std::string report = tolvo::testing::in_child(
      [&] {
        std::string out;
        for (const std::string& p : listed(options(tmp / "L0", "*", true, true, true))) out += p + "\n";
        return out;
      },
      {.seconds = 10});
  EXPECT_EQ(report.substr(0, 200), expected.substr(0, 200));
  EXPECT_EQ(report.size(), expected.size());
  EXPECT_TRUE(report == expected);

  // The first path in path order takes the walk, also a link whose name sorts before its folder's.
  TempFolder outside;
  outside.file("h.txt");
  TempFolder t;
  t.folder("b");
  t.file("b/g.txt");
  t.link("a-link", "b");
  t.link("one", outside.path());
  t.link("two", outside.path());
  EXPECT_EQ(listed(options(t.path(), "*", true, true, true)),
            (std::vector<std::string>{"a-link", "a-link/g.txt", "b", "one", "one/h.txt", "two"}));
  EXPECT_EQ(listed(options(t.path(), "*", true, true, false)), (std::vector<std::string>{"a-link/g.txt", "one/h.txt"}));
}

TEST_F(ListDir, DepthLimit) {
  std::string folder = tmp.path();
  for (int level = 1; level <= 70; ++level) {
    folder += "/d";
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    tmp.file(folder.substr(tmp.path().size() + 1) + "/f");
  }
  tmp.file("f");
  auto entries = list_dir(options(tmp.path(), "*", true, true, true));
  ASSERT_TRUE(entries) << entries.error();
  std::size_t folders = 0, files = 0, deepest = 0;
  for (const std::string& p : relative(*entries, tmp.path())) {
    const std::size_t levels = static_cast<std::size_t>(std::count(p.begin(), p.end(), '/')) + 1;
    deepest = std::max(deepest, levels);
    (p.back() == 'f' ? files : folders)++;
  }
  // The listed folder's own level counts as 0: folders down to 64 are read, so entries reach level 65.
  EXPECT_EQ(deepest, 65u);
  EXPECT_EQ(folders, 65u);
  EXPECT_EQ(files, 65u);
}

TEST_F(ListDir, FoldersThatCannotBeRead) {
  ASSERT_EQ(chmod(tmp.path().c_str(), 0755), 0);
  tmp.folder("ok");
  tmp.file("ok/x.txt");
  const std::string locked = tmp.folder("locked");
  tmp.file("locked/y.txt");
  const std::string blind = tmp.folder("blind");  // readable, but its entries cannot be looked at
  tmp.file("blind/z.txt", "abc");
  tmp.folder("blind/inner");  // a folder that cannot be looked at counts as a file
  ASSERT_EQ(chmod(locked.c_str(), 0000), 0);
  ASSERT_EQ(chmod(blind.c_str(), 0444), 0);
  const std::string report = as_nobody([&] {
    // A temporary folder below one that nobody may not enter (TMPDIR under /root) proves nothing.
    if (access(tmp.path().c_str(), X_OK) != 0) return std::string("unreachable");
    std::string out;
    auto recursive = list_dir(options(tmp.path(), "*", true, true, true));
    out += recursive ? "listed" : recursive.error();
    // Without recursion no subfolder is opened.
    auto flat = list_dir(options(tmp.path(), "*", false, true, true));
    for (const ListEntry& e : flat.value_or(std::vector<ListEntry>{})) out += "|" + full_file_name(e.info);
    auto inside = list_dir(options(blind, "*", true, true, true));
    for (const ListEntry& e : inside.value_or(std::vector<ListEntry>{}))
      out +=
          "|" + full_file_name(e.info) + " " + std::to_string(e.info.size) + (e.info.modified ? " dated" : " undated");
    auto root = list_dir(options(locked, "*"));
    out += "|" + (root ? std::string("listed") : root.error());
    return out;
  });
  if (report == "unreachable") GTEST_SKIP() << "the user nobody cannot reach " << tmp.path();
  EXPECT_EQ(report,
            "Permission denied (os error 13)|blind|locked|ok|inner 0 undated|z.txt 0 undated|"
            "Permission denied (os error 13)");
}

bool reference_match(std::u32string_view p, std::u32string_view s) {
  if (p.empty()) return s.empty();
  if (p[0] == U'*') {
    for (std::size_t k = s.size() + 1; k-- > 0;)
      if (reference_match(p.substr(1), s.substr(s.size() - k))) return true;
    return false;
  }
  return !s.empty() && (p[0] == U'?' || p[0] == s[0]) && reference_match(p.substr(1), s.substr(1));
}

TEST(MatchWildcard, Table) {
  struct Case {
    const char32_t* mask;
    const char32_t* name;
    bool match;
  } cases[] = {
      {U"*.txt", U"a.txt", true},
      {U"*.txt", U"x.y.txt", true},
      {U"*.txt", U"a.txt.bak", false},
      {U"?.jpg", U"a.jpg", true},
      {U"?.jpg", U"ab.jpg", false},
      {U"", U"", true},
      {U"", U"a", false},
      {U"*", U"", true},
      {U"*.*", U"fotos", false},
      {U"*.*", U".bashrc", true},
      {U"*", U"*?", true},
      {U"a*", U"*", false},
      {U"[a].txt", U"a.txt", false},
      {U"[a].txt", U"[a].txt", true},
      {U"\\*", U"\\x", true},
      {U"ñ?", U"ñü", true},
      {U"a*b*c", U"aXbYbZc", true},
      {U"a*b*c", U"aXbYc_", false},
  };
  for (const Case& c : cases) EXPECT_EQ(match_wildcard(c.mask, c.name), c.match) << text::to_utf8(c.mask);
}

TEST(MatchWildcard, AgreesWithTheRecursiveDefinition) {
  // Every mask over {a, b, ?, *} up to 5 characters against every name over {a, b} up to 6.
  const std::u32string mask_chars = U"ab?*", name_chars = U"ab";
  auto all = [](const std::u32string& alphabet, std::size_t longest) {
    std::vector<std::u32string> out{U""};
    for (std::size_t i = 0; i < out.size(); ++i)
      if (out[i].size() < longest)
        for (char32_t c : alphabet) out.push_back(out[i] + c);
    return out;
  };
  const auto masks = all(mask_chars, 5), names = all(name_chars, 6);
  std::size_t disagreements = 0;
  for (const auto& m : masks)
    for (const auto& n : names)
      if (match_wildcard(m, n) != reference_match(m, n)) ++disagreements;
  EXPECT_EQ(disagreements, 0u);
}

TEST(MatchWildcard, ManyStarsStayFast) {
  std::u32string mask;
  for (int i = 0; i < 40; ++i) mask += U"*a";
  mask += U"*b";
  const std::u32string name(5000, U'a');
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(match_wildcard(mask, name));
  EXPECT_TRUE(match_wildcard(mask, name + U"b"));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
}

}  // namespace
