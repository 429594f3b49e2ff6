#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <random>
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
using tolvo::testing::sort_paths;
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
            (std::vector<std::string>{"a-link", "b", "b/g.txt", "one", "one/h.txt", "two"}));
  EXPECT_EQ(listed(options(t.path(), "*", true, true, false)), (std::vector<std::string>{"b/g.txt", "one/h.txt"}));
}

// Whether the system can look at the entry at `path` by that path.
bool opens(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

// "" when the lists are equal, else where they first differ, with long paths cut short.
std::string difference(const std::vector<std::string>& got, const std::vector<std::string>& want) {
  const auto shown = [](const std::string& p) {
    return p.size() <= 80 ? p : p.substr(0, 30) + "..." + p.substr(p.size() - 40);
  };
  for (std::size_t i = 0; i < std::max(got.size(), want.size()); ++i) {
    if (i < got.size() && i < want.size() && got[i] == want[i]) continue;
    return "at " + std::to_string(i) + " of " + std::to_string(got.size()) + ": got " +
           (i < got.size() ? shown(got[i]) : "nothing") + ", want " + (i < want.size() ? shown(want[i]) : "nothing");
  }
  return "";
}

TEST_F(ListDir, FilesInsideTheTreeAreListedWhereTheyAre) {
  // f1 ... f42 side by side, each holding x<i>.txt and a link to the next; a link at the top leads to
  // f1. By the links, f<i> lies i links deep, past what the system follows from f41 on; by its own
  // path, one level down. Also with link names so long that the chain of them passes the longest path.
  for (const std::string& link_name : {std::string("A"), std::string(200, 'L')}) {
    TempFolder t;
    constexpr int count = 42;
    for (int i = 1; i <= count; ++i) {
      const std::string f = "f" + std::to_string(i);
      t.folder(f);
      t.file(f + "/x" + std::to_string(i) + ".txt");
      t.link(f + "/" + link_name, "../f" + std::to_string(i + 1));
    }
    t.link(link_name, "f1");
    std::vector<std::string> expected;
    for (int i = 1; i <= count; ++i) expected.push_back("f" + std::to_string(i) + "/x" + std::to_string(i) + ".txt");
    sort_paths(expected);
    auto entries = list_dir(options(t.path(), std::nullopt, true));
    ASSERT_TRUE(entries) << entries.error();
    EXPECT_EQ(difference(relative(*entries, t.path()), expected), "") << "links named with " << link_name.size();
    std::size_t closed = 0;
    for (const ListEntry& e : *entries) closed += !opens(e.path);
    EXPECT_EQ(closed, 0u) << "entries that do not open, links named with " << link_name.size();

    // With the folders too, each link is an entry of its own, never opened.
    auto with_folders = list_dir(options(t.path(), "*", true, true, true));
    ASSERT_TRUE(with_folders) << with_folders.error();
    EXPECT_EQ(with_folders->size(), 1 + 3 * count);
  }
}

TEST_F(ListDir, AFolderFirstReachedAtTheReadLimitIsStillWalked) {
  // Folders are read down to 64 levels below the listed one. b is met first (in path order) as a link
  // 64 levels down, where its own folder c would lie past that limit; b itself lies one level down.
  tmp.folder("root/b/c");
  tmp.file("root/b/c/f.txt");
  for (const int levels : {62, 63}) {
    std::string deep = "root";
    for (int i = 0; i < levels; ++i) deep += "/a";
    tmp.folder(deep);
    std::string up;
    for (int i = 0; i < levels; ++i) up += "../";
    const std::string link = tmp.link(deep + "/z", up + "b");
    EXPECT_EQ(listed(options(tmp / "root", std::nullopt, true)), std::vector<std::string>{"b/c/f.txt"}) << levels;
    std::filesystem::remove_all(tmp / "root/a");
  }
}

TEST_F(ListDir, ALinkBesideItsFolderLeavesTheFolderItsFiles) {
  tmp.folder("fotos");
  tmp.file("fotos/a.jpg");
  tmp.file("fotos/b.jpg");
  tmp.link("atajo", "fotos");
  EXPECT_EQ(listed(options(tmp.path(), std::nullopt, true)), (std::vector<std::string>{"fotos/a.jpg", "fotos/b.jpg"}));
  EXPECT_EQ(listed(options(tmp.path(), "*", true, true, true)),
            (std::vector<std::string>{"atajo", "fotos", "fotos/a.jpg", "fotos/b.jpg"}));
}

TEST_F(ListDir, AFolderReachedOnlyThroughLinksTakesTheFirstPathThatOpens) {
  // Outside the listed tree: g1 ... g45 in a chain of links, g<i> lying i links deep along the chain,
  // and a second way to g44 by one link whose name sorts after the chain's. Along the chain only g1 ...
  // g40 can be opened; g44 and g45 can by the second way, g41 ... g43 by none, so they are not read.
  TempFolder outside;
  constexpr int count = 45;
  for (int i = 1; i <= count; ++i) {
    const std::string g = "g" + std::to_string(i);
    outside.folder(g);
    outside.file(g + "/y" + std::to_string(i) + ".txt");
    outside.link(g + "/A", "../g" + std::to_string(i + 1));
  }
  tmp.link("A", outside / "g1");
  tmp.link("z", outside / "g44");
  auto entries = list_dir(options(tmp.path(), std::nullopt, true));
  ASSERT_TRUE(entries) << entries.error();
  std::vector<std::string> expected;
  for (int i = 1; i <= 40; ++i) {
    std::string below;
    for (int k = 0; k < i; ++k) below += "A/";
    expected.push_back(below + "y" + std::to_string(i) + ".txt");
  }
  expected.push_back("z/A/y45.txt");
  expected.push_back("z/y44.txt");
  sort_paths(expected);
  EXPECT_EQ(difference(relative(*entries, tmp.path()), expected), "");
  for (const ListEntry& e : *entries) EXPECT_TRUE(opens(e.path)) << e.path;
}

TEST_F(ListDir, EveryFileOfATreeOfLinksIsListedOnceWhereItOpens) {
  // Random trees of folders, files and links to folders (inside the tree, and to a second tree outside
  // that only links reach): each file is listed exactly once, a file inside the listed tree under its
  // own path, a file outside under a path through links that the system opens.
  for (const unsigned seed : {1u, 2u, 3u}) {
    TempFolder inside, outside;
    std::mt19937 random(seed);
    const auto pick = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(random); };
    std::vector<std::string> folders_in{""}, folders_out{""};
    std::map<std::pair<dev_t, ino_t>, std::string> files;  // the file, its own path
    const auto grow = [&](TempFolder& root, std::vector<std::string>& folders, int n) {
      for (int i = 0; i < n; ++i) {
        const std::string& parent = folders[pick(folders.size())];
        if (std::count(parent.begin(), parent.end(), '/') >= 20) continue;
        folders.push_back(parent + "d" + std::to_string(i) + "/");
        root.folder(folders.back());
      }
      for (std::size_t i = 0; i < folders.size(); ++i) {
        const std::string file = root / (folders[i] + "x" + std::to_string(i) + ".txt");
        root.file(folders[i] + "x" + std::to_string(i) + ".txt");
        struct stat st;
        ASSERT_EQ(stat(file.c_str(), &st), 0);
        files[{st.st_dev, st.st_ino}] = file;
      }
    };
    grow(inside, folders_in, 250);
    grow(outside, folders_out, 50);
    for (int i = 0; i < 900; ++i) {
      const std::string& at = folders_in[pick(folders_in.size())];
      const bool out = pick(4) == 0;
      const std::vector<std::string>& targets = out ? folders_out : folders_in;
      const std::string target = (out ? outside : inside) / targets[pick(targets.size())];
      inside.link(at + "l" + std::to_string(i), target);
    }
    // Every folder of the second tree is also one link away from the top of the first, so that a path
    // the system opens leads to each.
    for (std::size_t i = 0; i < folders_out.size(); ++i) inside.link("o" + std::to_string(i), outside / folders_out[i]);
    // Some folders of the second tree are also reached by links from its own folders.
    for (int i = 0; i < 30; ++i) {
      const std::string& at = folders_out[pick(folders_out.size())];
      outside.link(at + "m" + std::to_string(i), outside / folders_out[pick(folders_out.size())]);
    }
    const std::string report = tolvo::testing::in_child(
        [&] {
          auto entries = list_dir(options(inside.path(), std::nullopt, true));
          if (!entries) return entries.error();
          std::map<std::pair<dev_t, ino_t>, int> seen;
          // Each kind of fault: how often, and its first case.
          std::map<std::string, std::pair<int, std::string>> faults;
          const auto fault = [&](const std::string& kind, const std::string& example) {
            auto& [n, first] = faults[kind];
            if (n++ == 0) first = example.size() <= 160 ? example : "..." + example.substr(example.size() - 160);
          };
          for (const ListEntry& e : *entries) {
            struct stat st;
            if (stat(e.path.c_str(), &st) != 0) {
              fault("does not open", e.path);
              continue;
            }
            const auto id = std::make_pair(st.st_dev, st.st_ino);
            ++seen[id];
            const auto own = files.find(id);
            if (own == files.end())
              fault("not a file of the trees", e.path);
            else if (own->second.rfind(inside.path() + "/", 0) == 0 && own->second != e.path)
              fault("not listed under its own path", e.path);
          }
          for (const auto& [id, path] : files) {
            const int n = seen.contains(id) ? seen[id] : 0;
            if (n != 1) fault("listed " + std::to_string(n) + " times", path);
          }
          auto sorted = *entries;
          sort_entries_by_path(sorted);
          for (std::size_t i = 0; i < sorted.size(); ++i)
            if (sorted[i].path != (*entries)[i].path) fault("out of path order", sorted[i].path);
          std::string out;
          for (const auto& [kind, seen_fault] : faults)
            out += kind + ": " + std::to_string(seen_fault.first) + ", first " + seen_fault.second + "\n";
          return out;
        },
        {.seconds = 20});
    EXPECT_EQ(report, "") << "seed " << seed;
  }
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
