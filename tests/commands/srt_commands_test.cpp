/*
 * Tests the subtitle-pairing commands against a real temporary folder. drop_directories filters
 * file records by what the disk holds at call time. plan_srt and apply_srt_plan pair .srt files
 * with the other files and rename them, and undo_last_batch reverses the recorded batch. The
 * fixture builds FileInfo records either for files it creates (made) or for names that need not
 * exist (info), so a test can mix present, missing, folder and link entries. apply_srt_plan leaves
 * its RenameLog in AppState::last_batch, which undo_last_batch reads back.
 */
#include <gtest/gtest.h>

#include "commands/batch.hpp"
#include "commands/srt_commands.hpp"
#include "support/temp_folder.hpp"

namespace {

using namespace tolvo;
using tolvo::testing::TempFolder;
using Pairs = std::vector<PathPair>;

class SrtCommands : public ::testing::Test {
 protected:
  TempFolder dir;
  AppState state;

  // Joins the fixture folder with a bare name, giving the full path string that the commands
  // report in their logs.
  std::string at(const std::string& name) const { return dir / name; }
  // Touches no disk and leaves every other fact at its default, so the record can stand for a
  // missing file, a folder or a link.
  FileInfo info(const std::string& name, const std::string& ext) const {
    FileInfo f;
    f.dir = dir.path();
    f.name = name;
    f.ext = ext;
    return f;
  }
  // A record for a file made on disk now.
  FileInfo made(const std::string& name, const std::string& ext) const {
    // Each file holds its own stem as contents, so after a rename the test can tell which source
    // landed where. With an empty ext no dot is added.
    dir.file(ext.empty() ? name : name + "." + ext, name);
    return info(name, ext);
  }
};

// Only the entries that resolve to a directory now are dropped: the folder movie.mkv, the link to
// a folder, and the folder itself. A missing file and a dangling link stay, and the survivors keep
// their order. The dangling link is made after its record, so the check has to happen at call
// time.
TEST_F(SrtCommands, DropDirectoriesAsksTheDiskNow) {
  dir.folder("movie.mkv");
  dir.folder("real");
  dir.link("to-folder", "real");
  const std::vector<FileInfo> kept = {made("a", "srt"), info("gone", "mkv"), info("dangling", "")};
  dir.link("dangling", "nowhere");
  const std::vector<FileInfo> given = {info("movie", "mkv"), kept[0], info("to-folder", ""), kept[1],
                                       info("real", ""),     kept[2]};
  EXPECT_EQ(drop_directories(given), kept);
}

TEST_F(SrtCommands, PlanLeavesFoldersOut) {
  dir.folder("movie.mkv");
  const std::vector<FileInfo> files = {info("movie", "mkv"), made("movie", "srt")};
  // Once the folder movie.mkv is left out, one .srt faces zero partners, so planning fails on the
  // count.
  EXPECT_EQ(plan_srt(files).error(),
            "emparejamiento imposible: 0 archivos sin .srt y 1 archivos .srt (deben ser iguales)");

  // A planted record shows that a failed plan keeps last_batch as it was and moves nothing on
  // disk.
  state.last_batch = RenameLog{{{"x", "y"}}, {}};
  EXPECT_EQ(apply_srt_plan(state, files).error(),
            "emparejamiento imposible: 0 archivos sin .srt y 1 archivos .srt (deben ser iguales)");
  EXPECT_EQ(state.last_batch, (RenameLog{{{"x", "y"}}, {}}));
  EXPECT_TRUE(TempFolder::has(at("movie.srt")));
}

TEST_F(SrtCommands, ApplyRefusesATakenTargetAndUndoReverses) {
  const std::vector<FileInfo> files = {made("a", "srt"), made("b", "srt"), made("b", "mkv"), made("c", "mkv")};
  auto log = apply_srt_plan(state, files);
  ASSERT_TRUE(log.has_value()) << log.error();
  EXPECT_EQ(log->moves, (Pairs{{at("b.srt"), at("c.srt")}}));
  // a.srt is paired with b.mkv and would become b.srt, which is still taken by a source file. The
  // refusal is listed under that taken target, while b.srt itself moves on to c.srt.
  EXPECT_EQ(log->failures, (Pairs{{at("b.srt"), "el destino ya existe"}}));
  EXPECT_EQ(TempFolder::contents(at("a.srt")), "a");
  EXPECT_EQ(TempFolder::contents(at("c.srt")), "b");
  EXPECT_EQ(state.last_batch, *log);

  // Undo replays each recorded move in the opposite direction, so c.srt goes back to b.srt with
  // its contents.
  auto undone = undo_last_batch(state);
  ASSERT_TRUE(undone.has_value());
  EXPECT_EQ(undone->moves, (Pairs{{at("c.srt"), at("b.srt")}}));
  EXPECT_EQ(TempFolder::contents(at("b.srt")), "b");
}

TEST_F(SrtCommands, EveryMoveRefusedStillReplacesTheRecord) {
  // gone.srt vanished since the listing; y.srt is a link that leads nowhere.
  dir.link("y.srt", "nowhere");
  const std::vector<FileInfo> files = {made("s1", "srt"), made("x", "mkv"), info("gone", "srt"), made("y", "mkv")};
  // The planted record must be replaced even though no move succeeds. After that, undo has nothing
  // to reverse and returns an empty log.
  state.last_batch = RenameLog{{{"p", "q"}}, {}};
  auto log = apply_srt_plan(state, files);
  ASSERT_TRUE(log.has_value()) << log.error();
  EXPECT_TRUE(log->moves.empty());
  // The outcomes show gone.srt paired with x.mkv and s1.srt with y.mkv. The missing source is
  // reported under its own path, and the taken target under the target's path.
  EXPECT_EQ(log->failures,
            (Pairs{{at("gone.srt"), "No such file or directory (os error 2)"}, {at("y.srt"), "el destino ya existe"}}));
  EXPECT_FALSE(TempFolder::has(at("x.srt")));
  // A target counts as taken even when it is a link that leads nowhere, and the link is left
  // untouched.
  EXPECT_EQ(std::filesystem::read_symlink(at("y.srt")), "nowhere");
  EXPECT_EQ(state.last_batch, *log);
  EXPECT_EQ(undo_last_batch(state), RenameLog{});
}

}  // namespace
