/*
 * Tests build_plan, which turns a list of FileInfo records and a RenameConfig into PlanItems, each
 * a source path, a target path and a status: Ready, Skipped, TargetExists or Error. A status
 * depends both on the other items' targets and on what already exists on disk. The BuildPlan
 * fixture owns a fresh TempFolder: made() creates a file there and returns its record, info() only
 * builds a record, and at() joins a name to the folder path. PrintTo makes gtest failures show
 * items readably.
 */
#include <gtest/gtest.h>

#include "support/plans.hpp"
#include "support/temp_folder.hpp"

namespace tolvo {
// Readable failures.
void PrintTo(const PlanItem& item, std::ostream* os) {
  // These tags are indexed by status.index(), so their order must match the order of alternatives
  // in PlanStatus.
  static const char* const tags[] = {"ready", "skipped", "target_exists", "error"};
  *os << "{" << ::testing::PrintToString(item.source) << " -> " << ::testing::PrintToString(item.target) << " "
      << tags[item.status.index()];
  // Only Error carries a message, so only Error prints one.
  if (const Error* e = std::get_if<Error>(&item.status)) *os << " " << ::testing::PrintToString(e->message);
  *os << "}";
}
}  // namespace tolvo

namespace {

using namespace tolvo;
using tolvo::testing::build_plan;
using tolvo::testing::TempFolder;

// Only name rules are set; extension rules and options keep their defaults.
RenameConfig name_rules(std::vector<Rule> rules) {
  RenameConfig config;
  config.name.rules = std::move(rules);
  return config;
}

class BuildPlan : public ::testing::Test {
 protected:
  // Each test gets its own folder, so files made in one test never affect another.
  TempFolder dir;

  std::string at(const std::string& name) const { return dir / name; }
  // With an empty sub, the record's folder is the test folder itself. Nothing is created on disk,
  // which lets rows name folders that do not exist.
  FileInfo info(const std::string& name, const std::string& ext, const std::string& sub = "") const {
    FileInfo f;
    f.dir = sub.empty() ? dir.path() : dir / sub;
    f.name = name;
    f.ext = ext;
    return f;
  }
  // A record for a file made on disk now.
  FileInfo made(const std::string& name, const std::string& ext, const std::string& contents = "") const {
    // The dot is added only for a non-empty extension, so made("b", "") creates a file named plain
    // "b".
    dir.file(ext.empty() ? name : name + "." + ext, contents);
    return info(name, ext);
  }
};

TEST_F(BuildPlan, EmptyListGivesEmptyPlan) {
  // An empty list gives no items, whether or not any rule is active.
  EXPECT_TRUE(build_plan({}, RenameConfig{}).items.empty());
  EXPECT_TRUE(build_plan({}, name_rules({Case{CaseMode::Upper}})).items.empty());
}

TEST_F(BuildPlan, NoRuleAtAll) {
  // With no rule active every file gets the same error, and its target is the file's folder rather
  // than a new name.
  const Plan plan = build_plan({made("a", "txt"), made("b", "")}, RenameConfig{});
  const Error no_rules{"no hay reglas activas"};
  EXPECT_EQ(plan.items, (std::vector<PlanItem>{{at("a.txt"), dir.path(), no_rules}, {at("b"), dir.path(), no_rules}}));
}

TEST_F(BuildPlan, StatusesAgainstEachOtherAndTheDisk) {
  dir.file("taken.txt");
  dir.file("taken");  // what a path cut at its NUL byte would name
  dir.link("dangling.txt", "nowhere");
  dir.link("link-to-file.txt", "taken.txt");
  dir.folder("other");
  dir.file("other/X.txt");
  dir.file("other/c.txt");
  dir.file("Z.txt");
  // Each row compares the whole item list, so order, target text and status all count. The rows
  // show the rules. The first item to claim a target is Ready, or TargetExists if the disk already
  // has it, and later claimants are Skipped. A target equal to its source by components is
  // Skipped. Two files swapping names are both TargetExists because the disk is checked as it
  // stands. A dangling link leaves its name free.
  struct Row {
    const char* what;
    std::vector<FileInfo> files;
    RenameConfig config;
    std::vector<PlanItem> items;
  } rows[] = {
      {"already upper case: the target is the source",
       {made("ABC", "txt")},
       name_rules({Case{CaseMode::Upper}}),
       {{at("ABC.txt"), at("ABC.txt"), Skipped{}}}},
      {"a duplicate target is skipped",
       {made("p", "txt"), made("q", "txt"), made("r", "txt")},
       name_rules({ReplaceWith{"same"}}),
       {{at("p.txt"), at("same.txt"), Ready{}},
        {at("q.txt"), at("same.txt"), Skipped{}},
        {at("r.txt"), at("same.txt"), Skipped{}}}},
      {"a duplicate of a taken target is skipped too",
       {made("p", "txt"), made("q", "txt")},
       name_rules({ReplaceWith{"taken"}}),
       {{at("p.txt"), at("taken.txt"), TargetExists{}}, {at("q.txt"), at("taken.txt"), Skipped{}}}},
      {"two files that swap names",
       {made("2", "txt"), made("1", "txt")},
       name_rules({ReplaceWith{"<N>"}}),
       {{at("2.txt"), at("1.txt"), TargetExists{}}, {at("1.txt"), at("2.txt"), TargetExists{}}}},
      {"a dangling link is free, a link to a file is not",
       {made("d", "txt"), made("k", "txt")},
       name_rules({ReplaceText{"d", "dangling"}, ReplaceText{"k", "link-to-file"}}),
       {{at("d.txt"), at("dangling.txt"), Ready{}}, {at("k.txt"), at("link-to-file.txt"), TargetExists{}}}},
      {"a change of letter case only",
       {made("mixed", "txt")},
       name_rules({Case{CaseMode::Upper}}),
       {{at("mixed.txt"), at("MIXED.txt"), Ready{}}}},
      {"./a is a by components",
       {made("a", "txt")},
       name_rules({ReplaceWith{"./a"}}),
       {{at("a.txt"), dir.path() + "/./a.txt", Skipped{}}}},
      {"the extension emptied leaves no dot",
       {made("a", "txt")},
       [] {
         // An immediately invoked lambda builds a config with only an extension rule.
         RenameConfig c;
         c.extension.rules = {ReplaceWith{""}};
         return c;
       }(),
       {{at("a.txt"), at("a"), Ready{}}}},
      {"the name emptied keeps the extension",
       {made("a", "x")},
       name_rules({ReplaceWith{""}}),
       {{at("a.x"), at(".x"), Ready{}}}},
      {"name and extension emptied give the folder with a slash",
       {made("a", "x")},
       [] {
         // Emptying both name and extension leaves the folder plus a slash, which exists on disk,
         // hence TargetExists.
         RenameConfig c;
         c.name.rules = {ReplaceWith{""}};
         c.extension.rules = {ReplaceWith{""}};
         return c;
       }(),
       {{at("a.x"), dir.path() + "/", TargetExists{}}}},
      {"a new name that begins with a slash leaves the folder",
       {made("a", "txt")},
       name_rules({ReplaceWith{dir.path() + "/sub/b"}}),
       {{at("a.txt"), at("sub/b.txt"), Ready{}}}},
      {"a new name with a slash reaches into a subfolder",
       {made("a", "txt")},
       name_rules({ReplaceWith{"other/c"}}),
       {{at("a.txt"), at("other/c.txt"), TargetExists{}}}},
      {"each target is asked for in its own folder, folders taking turns",
       {info("x", "txt", "other"), made("y", "txt"), info("z", "txt", "other"), info("w", "txt", "gone"),
        info("v", "txt", "taken.txt"), made("z", "txt")},
       name_rules({Case{CaseMode::Upper}}),
       {{at("other/x.txt"), at("other/X.txt"), TargetExists{}},
        {at("y.txt"), at("Y.txt"), Ready{}},
        {at("other/z.txt"), at("other/Z.txt"), Ready{}},
        {at("gone/w.txt"), at("gone/W.txt"), Ready{}},
        {at("taken.txt/v.txt"), at("taken.txt/V.txt"), Ready{}},
        {at("z.txt"), at("Z.txt"), TargetExists{}}}},
      {"claimed targets are compared by components",
       {made("p", "txt"), made("q", "txt")},
       name_rules({ReplaceText{"p", "x"}, ReplaceText{"q", ".//x"}}),
       {{at("p.txt"), at("x.txt"), Ready{}}, {at("q.txt"), dir.path() + "/.//x.txt", Skipped{}}}},
      {"a name that ends in a dot keeps it",
       {made("archive.", "")},
       name_rules({Case{CaseMode::Upper}}),
       {{at("archive."), at("ARCHIVE."), Ready{}}}},
      {"a NUL byte is never cut short",
       {info(std::string("taken\0q", 7), "txt")},
       name_rules({ReplaceText{"q", "r"}}),
       {{at(std::string("taken\0q.txt", 11)), at(std::string("taken\0r.txt", 11)), Ready{}}}},
  };
  // c.what labels the failing row in the output.
  for (const Row& c : rows) EXPECT_EQ(build_plan(c.files, c.config).items, c.items) << c.what;
}

TEST_F(BuildPlan, CountersAndErrors) {
  // Each new name is the old name, then the <EN> result, then "-", the counter, "-", and a text
  // line. For example, x1 becomes x11-1-i0.
  RenameConfig config = name_rules({InsertAfter{"<EN>"}, InsertAfter{"-<N>-<T>"}});
  // by_path keeps one counter per folder, with folders compared as written, so "a/b" and "a/b/"
  // count apart.
  config.options.autonumber.by_path = true;
  // The text line used is picked by the item's position in the list, not by the folder counter:
  // items 0, 2 and 3 get i0, i2 and i3.
  config.options.text_lines = {"i0", "i1", "i2", "i3", "i4"};
  // "a/b" and "a/b/" are two folders for the counters.
  const Plan plan = build_plan(
      {info("x1", "", "a/b"), info("99999999999999999999", "", "a/b"), info("y2", "", "a/b/"), info("z3", "", "a/b")},
      config);
  ASSERT_EQ(plan.items.size(), 4u);
  EXPECT_EQ(plan.items[0].target, at("a/b/x11-1-i0"));
  // A number too large to hold gives an Error, and the target falls back to the folder.
  EXPECT_EQ(plan.items[1], (PlanItem{at("a/b/99999999999999999999"), at("a/b"), Error{"número fuera de rango"}}));
  EXPECT_EQ(plan.items[2].target, at("a/b/y22-1-i2"));
  // z3 gets counter 3 in "a/b": the failed item before it still took 2.
  EXPECT_EQ(plan.items[3].target, at("a/b/z33-3-i3"));
}

TEST_F(BuildPlan, AFailingExtensionDropsTheNewName) {
  RenameConfig config = name_rules({Case{CaseMode::Upper}});
  config.extension.rules = {InsertAfter{"<NOPE>"}};
  // The failing extension rule drops the upper-cased name as well: the item becomes one Error with
  // the folder as its target.
  const Plan plan = build_plan({made("a", "txt")}, config);
  EXPECT_EQ(plan.items, (std::vector<PlanItem>{{at("a.txt"), dir.path(), Error{"TAG desconocido: <NOPE>"}}}));
}

TEST_F(BuildPlan, ChecksumsOnlyWhenTheJobSaysCRC32) {
  dir.folder("folder");
  auto files = [&] {
    // "check" holds 123456789, whose CRC-32 is CBF43926. "empty" has no bytes and gives 00000000.
    // The folder gives no checksum at all, so its tag comes out empty.
    std::vector<FileInfo> list = {made("check", "", "123456789"), made("empty", ""), info("folder", "")};
    // Preset to 255 as if it came from the caller, so a row shows whether this value or a fresh
    // reading is used.
    for (FileInfo& f : list) f.crc32 = 255;  // as received
    return list;
  };
  // Names expected when the checksum is read from disk.
  const std::vector<std::string> read = {"check-CBF43926", "empty-00000000", "folder-"};
  // Names expected when the received 255 is used as it is.
  const std::vector<std::string> as_received = {"check-000000FF", "empty-000000FF", "folder-000000FF"};
  struct Row {
    const char* what;
    RenameConfig config;
    // A reference to one of the two name lists above, which outlive the rows.
    const std::vector<std::string>& names;
  } rows[] = {
      {"the tag in upper case", name_rules({InsertAfter{"-<CRC32>"}}), read},
      {"the tag in lower case only", name_rules({InsertAfter{"-<crc32>"}}), as_received},
      {"in the mask",
       [] {
         RenameConfig c = name_rules({InsertAfter{"-<crc32>"}});
         c.mask = "*CRC32*";
         return c;
       }(),
       read},
      {"in a find text", name_rules({ReplaceText{"CRC32", "x"}, InsertAfter{"-<crc32>"}}), read},
      {"in the text lines",
       [] {
         RenameConfig c = name_rules({InsertAfter{"-<crc32>"}});
         c.options.text_lines = {"a CRC32 b"};
         return c;
       }(),
       read},
  };
  for (const Row& c : rows) {
    // files() builds a fresh list for each row; only the first row creates the files on disk.
    const Plan plan = build_plan(files(), c.config);
    ASSERT_EQ(plan.items.size(), c.names.size()) << c.what;
    for (std::size_t i = 0; i < c.names.size(); ++i) EXPECT_EQ(plan.items[i].target, at(c.names[i])) << c.what;
  }
}

}  // namespace
