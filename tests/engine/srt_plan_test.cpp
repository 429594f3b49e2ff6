/*
 * Tests build_srt_plan, which pairs each file with extension srt, in any letter case, with one of
 * the other files. Each pair becomes a move that renames the subtitle to its partner's name with a
 * lower-case .srt, in the subtitle's own folder. Judging by the cases, both groups are ordered by
 * path and paired in that order. A move whose target equals its source by path components is left
 * out, and groups of unequal size are refused.
 */
#include <gtest/gtest.h>

#include "plans/srt_pairing.hpp"

namespace {

using namespace tolvo;
using Moves = std::vector<std::pair<std::string, std::string>>;

// Builds a file record from directory, name and extension; every other FileInfo member keeps its
// default.
FileInfo info(std::string dir, std::string name, std::string ext) {
  FileInfo f;
  f.dir = std::move(dir);
  f.name = std::move(name);
  f.ext = std::move(ext);
  return f;
}

TEST(SrtPlan, Pairings) {
  struct Case {
    const char* what;
    std::vector<FileInfo> files;
    Moves moves;
  } cases[] = {
      {"nothing", {}, {}},
      {"one pair", {info("/v", "ep1", "srt"), info("/v", "S01E01", "mkv")}, {{"/v/ep1.srt", "/v/S01E01.srt"}}},
      {"only the letter case of the extension changes",
       {info("/v", "S01E01", "SRT"), info("/v", "S01E01", "mkv")},
       {{"/v/S01E01.SRT", "/v/S01E01.srt"}}},
      {"already named", {info("/v", "S01E01", "srt"), info("/v", "S01E01", "mkv")}, {}},
      {"equal by components", {info("/v//", "S01E01", "srt"), info("/v", "S01E01", "mkv")}, {}},
      {"partner names",
       {info("/v", "1", "srt"), info("/v", "2", "Srt"), info("/v", "3", "sRT"), info("/v", "a.b", "mkv"),
        info("/v", "video", ""), info("/v", "", "video")},
       // Sorted: "", 1.srt, 2.Srt, 3.sRT, a.b.mkv, video; the partners in that order: .video, a.b.mkv, video.
       {{"/v/1.srt", "/v/.srt"}, {"/v/2.Srt", "/v/a.b.srt"}, {"/v/3.sRT", "/v/video.srt"}}},
      {"a file named srt is a partner, one named .srt a subtitle",
       {info("/v", "srt", ""), info("/v", "", "srt")},
       {{"/v/.srt", "/v/srt.srt"}}},
      {"not three letters", {info("/v", "a", "srtx"), info("/v", "b", "srt")}, {{"/v/b.srt", "/v/a.srt"}}},
      {"a target that is the source of a later pair",
       {info("/v", "c", "mkv"), info("/v", "b", "srt"), info("/v", "b", "mkv"), info("/v", "a", "srt")},
       {{"/v/a.srt", "/v/b.srt"}, {"/v/b.srt", "/v/c.srt"}}},
      {"two partners with one name",
       {info("/v", "s1", "srt"), info("/v", "s2", "srt"), info("/v", "x", "mkv"), info("/v", "x", "mp4")},
       {{"/v/s1.srt", "/v/x.srt"}, {"/v/s2.srt", "/v/x.srt"}}},
      // Path order across folders: /r/a/… comes before /r/a.txt, and every target stays in its
      // subtitle's folder whatever the partner's folder.
      {"across folders",
       {info("/r", "z", "srt"), info("/r", "a", "txt"), info("/r/a", "b", "mkv"), info("/r/a/sub", "y", "srt")},
       {{"/r/a/sub/y.srt", "/r/a/sub/b.srt"}, {"/r/z.srt", "/r/a.srt"}}},
  };
  // Every case holds as many subtitles as other files, so each count must be half the input.
  for (const Case& c : cases) {
    auto plan = build_srt_plan(c.files);
    ASSERT_TRUE(plan.has_value()) << c.what << ": " << plan.error();
    EXPECT_EQ(plan->moves, c.moves) << c.what;
    EXPECT_EQ(plan->srt_count, c.files.size() / 2) << c.what;
    EXPECT_EQ(plan->non_srt_count, c.files.size() / 2) << c.what;
  }
}

// The refusal states both counts. Letter case of the extension does not matter in counting, so
// both b.srt and c.SRT count as subtitles.
TEST(SrtPlan, CountsMustMatch) {
  EXPECT_EQ(build_srt_plan({info("/v", "a", "mkv"), info("/v", "b", "mkv"), info("/v", "c", "mkv")}).error(),
            "emparejamiento imposible: 3 archivos sin .srt y 0 archivos .srt (deben ser iguales)");
  EXPECT_EQ(build_srt_plan({info("/v", "a", "mkv"), info("/v", "b", "srt"), info("/v", "c", "SRT")}).error(),
            "emparejamiento imposible: 1 archivos sin .srt y 2 archivos .srt (deben ser iguales)");
}

// The sort must be stable for paths that compare equal: /v//s.srt, given first, takes /v/a.mkv,
// the first partner in path order.
TEST(SrtPlan, EqualPathsKeepTheirInputOrder) {
  // "/v//s.srt" and "/v/s.srt" are one path by components; the first given meets the first partner.
  auto plan = build_srt_plan(
      {info("/v//", "s", "srt"), info("/v", "b", "mkv"), info("/v", "s", "srt"), info("/v", "a", "mkv")});
  ASSERT_TRUE(plan.has_value());
  EXPECT_EQ(plan->moves, (Moves{{"/v//s.srt", "/v//a.srt"}, {"/v/s.srt", "/v/b.srt"}}));
}

}  // namespace
