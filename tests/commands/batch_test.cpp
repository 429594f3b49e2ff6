/*
 * Tests apply_plan and undo_last_batch on real files in a temporary folder. A batch renames only
 * Ready items, in plan order, and records its moves and failures in state.last_batch. Undo replays
 * that record backward, and neither call replaces a path that is taken. Each failure pairs a path
 * with either the text "el destino ya existe" or the system's error text.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include "commands/batch.hpp"
#include "support/temp_folder.hpp"

namespace {

using namespace tolvo;
using tolvo::testing::TempFolder;
using Pairs = std::vector<PathPair>;

const std::string exists = "el destino ya existe";
// The os_error_text rendering of ENOENT.
const std::string no_such_file = "No such file or directory (os error 2)";

// A plan item with the Ready status, the only kind apply_plan renames.
PlanItem ready(std::string source, std::string target) { return {std::move(source), std::move(target), Ready{}}; }

class Batch : public ::testing::Test {
 protected:
  TempFolder dir;
  AppState state;

  // Full path of a name inside the temporary folder.
  std::string at(const std::string& name) const { return dir / name; }
};

TEST_F(Batch, ApplyThenUndoLastFirstThenUndoAgain) {
  dir.file("a", "A");
  dir.file("c", "C");
  const RenameLog applied = apply_plan(Plan{{ready(at("a"), at("b")), ready(at("c"), at("d"))}}, state);
  EXPECT_EQ(applied.moves, (Pairs{{at("a"), at("b")}, {at("c"), at("d")}}));
  EXPECT_TRUE(applied.failures.empty());
  EXPECT_EQ(TempFolder::contents(at("b")), "A");
  EXPECT_EQ(TempFolder::contents(at("d")), "C");
  ASSERT_TRUE(state.last_batch.has_value());
  EXPECT_EQ(*state.last_batch, applied);

  auto undone = undo_last_batch(state);
  ASSERT_TRUE(undone.has_value());
  // Undo walks the record from its last move to its first and swaps each pair: d goes back to c
  // first, then b to a.
  EXPECT_EQ(undone->moves, (Pairs{{at("d"), at("c")}, {at("b"), at("a")}}));
  EXPECT_TRUE(undone->failures.empty());
  EXPECT_EQ(TempFolder::contents(at("a")), "A");
  EXPECT_EQ(TempFolder::contents(at("c")), "C");
  EXPECT_EQ(*state.last_batch, applied);  // undo leaves the record alone

  // The same record again: every from path is taken now, and nothing moves.
  auto again = undo_last_batch(state);
  ASSERT_TRUE(again.has_value());
  EXPECT_TRUE(again->moves.empty());
  // When the old name is taken, the failure names that occupied path, even though the source (d,
  // b) is also missing.
  EXPECT_EQ(again->failures, (Pairs{{at("c"), exists}, {at("a"), exists}}));
  EXPECT_EQ(TempFolder::contents(at("a")), "A");
  EXPECT_EQ(TempFolder::contents(at("c")), "C");
  EXPECT_EQ(*state.last_batch, applied);
}

TEST_F(Batch, NothingToUndo) {
  EXPECT_EQ(undo_last_batch(state).error(), "no hay renombrados que deshacer");
  EXPECT_FALSE(state.last_batch.has_value());
}

TEST_F(Batch, OnlyReadyItemsAreRenamedAndAnEmptyBatchIsRecorded) {
  for (const char* name : {"s", "t", "e", "x"}) dir.file(name, name);
  // The first batch gives last_batch a move from x to y, and the second batch replaces that
  // record.
  apply_plan(Plan{{ready(at("x"), at("y"))}}, state);
  const RenameLog log = apply_plan(Plan{{{at("s"), at("s2"), Skipped{}},
                                         {at("t"), at("t2"), TargetExists{}},
                                         {at("e"), dir.path(), Error{"no hay reglas activas"}}}},
                                   state);
  // Skipped, TargetExists and Error items are neither moved nor reported as failures, so the log
  // stays empty.
  EXPECT_EQ(log, RenameLog{});
  for (const char* name : {"s", "t", "e"}) EXPECT_TRUE(TempFolder::has(at(name))) << name;
  EXPECT_EQ(state.last_batch, RenameLog{});
  // The batch before can no longer be undone.
  EXPECT_EQ(undo_last_batch(state), RenameLog{});
  EXPECT_TRUE(TempFolder::has(at("y")));
}

TEST_F(Batch, OccupiedTargetsAreNeverReplaced) {
  dir.file("a", "a");
  dir.file("b", "b");
  dir.file("c", "c");
  dir.file("d", "d");
  dir.folder("f/sub");
  dir.file("late", "created after the preview");  // a file that appeared at a ready item's target
  dir.link("dangling", "nowhere");                // counted as free by the preview
  const RenameLog log = apply_plan(Plan{{ready(at("a"), at("late")), ready(at("b"), at("dangling")),
                                         ready(at("c"), at("f")), ready(at("d"), at("e"))}},
                                   state);
  EXPECT_EQ(log.moves, (Pairs{{at("d"), at("e")}}));
  // A file made later, a dangling link and a folder all count as taken, and each failure names
  // that target path; the source stays put.
  EXPECT_EQ(log.failures, (Pairs{{at("late"), exists}, {at("dangling"), exists}, {at("f"), exists}}));
  EXPECT_EQ(TempFolder::contents(at("late")), "created after the preview");
  EXPECT_EQ(std::filesystem::read_symlink(at("dangling")), "nowhere");
  EXPECT_TRUE(std::filesystem::is_directory(at("f/sub")));
  for (const char* name : {"a", "b", "c"}) EXPECT_EQ(TempFolder::contents(at(name)), name);
}

TEST_F(Batch, SystemErrorsNameTheFileWhereItIs) {
  dir.file("a", "a");
  dir.file("b", "b");
  const RenameLog log = apply_plan(
      Plan{{ready(at("gone"), at("g")), ready(at("a"), at("no/such/folder/a")), ready(at("b"), at("c"))}}, state);
  EXPECT_EQ(log.moves, (Pairs{{at("b"), at("c")}}));
  // A system error is reported under the source path: a missing source and a target in a missing
  // folder both give ENOENT there.
  EXPECT_EQ(log.failures, (Pairs{{at("gone"), no_such_file}, {at("a"), no_such_file}}));
  EXPECT_FALSE(TempFolder::has(at("g")));
  EXPECT_TRUE(TempFolder::has(at("a")));
}

TEST_F(Batch, UndoRefusesWhatChangedSince) {
  dir.file("a", "a");
  dir.file("b", "b");
  dir.file("c", "c");
  apply_plan(Plan{{ready(at("a"), at("a2")), ready(at("b"), at("b2")), ready(at("c"), at("c2"))}}, state);
  ::unlink(at("a2").c_str());            // a moved file deleted since
  dir.file("b", "new at the old name");  // a file made at the old name of another
  auto undone = undo_last_batch(state);
  ASSERT_TRUE(undone.has_value());
  EXPECT_EQ(undone->moves, (Pairs{{at("c2"), at("c")}}));
  // Failures come in undo order, b before a: b's old name is taken, and a2 is gone, so the system
  // error names a2.
  EXPECT_EQ(undone->failures, (Pairs{{at("b"), exists}, {at("a2"), no_such_file}}));
  EXPECT_EQ(TempFolder::contents(at("b")), "new at the old name");
  EXPECT_EQ(TempFolder::contents(at("b2")), "b");
}

TEST_F(Batch, CaseOnlyChangeAndSubfolderTarget) {
  dir.file("a.txt", "x");
  dir.folder("sub");
  dir.file("m", "m");
  // A.txt differs from a.txt only in case and is not treated as taken, and a target inside a
  // subfolder is reached directly.
  const RenameLog log = apply_plan(Plan{{ready(at("a.txt"), at("A.txt")), ready(at("m"), at("sub/m"))}}, state);
  EXPECT_EQ(log.moves, (Pairs{{at("a.txt"), at("A.txt")}, {at("m"), at("sub/m")}}));
  EXPECT_TRUE(log.failures.empty());
  EXPECT_EQ(TempFolder::contents(at("A.txt")), "x");
  EXPECT_FALSE(TempFolder::has(at("a.txt")));
  EXPECT_EQ(TempFolder::contents(at("sub/m")), "m");
}

}  // namespace
