// The batch, subtitle and export commands through the command handler, JSON in and JSON out.
#include <gtest/gtest.h>

#include <boost/json/array.hpp>
#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>

#include "commands/dispatch.hpp"
#include "support/handler_calls.hpp"
#include "support/temp_folder.hpp"

namespace {

using namespace tolvo;
using tolvo::testing::TempFolder;
namespace bj = boost::json;

// Adds two helpers to the handler fixture used below: one turns an expected error text into the
// form refusals are compared in, and one lists the fixture's folder as a `files` argument.
class PlanCommands : public tolvo::testing::HandlerCalls {
 protected:
  // Each refusal case compares `answer->json` with the text after it goes through
  // error_text_to_invoke_error, not with the raw text.
  std::string quoted(std::string_view text) const { return error_text_to_invoke_error(text); }
  // The `files` argument of the listed folder.
  std::string listed_files(bool include_dirs = false) {
    // The listing is not recursive and its mask is "*", so only the folder's own top entries come
    // back; `include_dirs` decides whether folders such as zz.mkv are among them.
    const bj::value entries =
        bj::parse(ok("list_dir", R"({"opts":{"path":")" + dir.path() +
                                     R"(","mask":"*","recursive":false,"include_files":true,"include_dirs":)" +
                                     (include_dirs ? "true" : "false") + "}}"));
    // Only each entry's "info" object is kept, because that record is what preview, srt_plan and
    // srt_apply take as `files`.
    bj::array files;
    for (const bj::value& entry : entries.as_array()) files.push_back(entry.at("info"));
    return bj::serialize(files);
  }
};

// B.txt is already upper case, so its target equals its source and it is skipped; a.txt is ready
// to become A.txt.
TEST_F(PlanCommands, PreviewApplyUndo) {
  dir.file("a.txt", "a");
  dir.file("B.txt", "b");
  const std::string config =
      R"({"name":{"rules":[{"kind":"case","mode":"upper"}]},"extension":{"rules":[]},"options":{},"mask":null})";
  const std::string plan = ok("preview", R"({"config":)" + config + R"(,"files":)" + listed_files() + "}");
  const std::string d = dir.path();
  EXPECT_EQ(plan, R"({"items":[{"source":")" + d + R"(/B.txt","target":")" + d +
                      R"(/B.txt","status":{"status":"skipped"}},{"source":")" + d + R"(/a.txt","target":")" + d +
                      R"(/A.txt","status":{"status":"ready"}}]})");
  // Only the ready item is moved; the skipped B.txt shows neither as a move nor as a failure.
  EXPECT_EQ(ok("apply", R"({"p":)" + plan + "}"),
            R"({"moves":[[")" + d + R"(/a.txt",")" + d + R"(/A.txt"]],"failures":[]})");
  EXPECT_EQ(TempFolder::contents(dir / "A.txt"), "a");
  // Undo takes no arguments, and an unknown key such as "ignored" does not refuse the call.
  EXPECT_EQ(ok("undo", R"({"ignored":1})"), R"({"moves":[[")" + d + R"(/A.txt",")" + d + R"(/a.txt"]],"failures":[]})");
  // The record is still there after an undo, so a second undo tries the same move again; a.txt
  // exists by then, so the move is refused and nothing is overwritten.
  EXPECT_EQ(ok("undo", "{}"), R"({"moves":[],"failures":[[")" + d + R"(/a.txt","el destino ya existe"]]})");
}

TEST_F(PlanCommands, EveryFileListedThroughAChainOfLinksIsRenamed) {
  // f1 ... f42, each holding a file and a link to the next, and a link to f1 at the top: by the links
  // the last files lie deeper than the system follows links; each is renamed where it lies.
  constexpr int count = 42;
  // Each fN holds xN.txt with "fN" as its contents, plus a link A to f(N+1); f42's link points at
  // f43, which is never made.
  for (int i = 1; i <= count; ++i) {
    const std::string f = "f" + std::to_string(i);
    dir.folder(f);
    dir.file(f + "/x" + std::to_string(i) + ".txt", f);
    dir.link(f + "/A", "../f" + std::to_string(i + 1));
  }
  // With the top link, each file can be reached both directly and through a chain of A links, one
  // level deeper for each folder passed.
  dir.link("A", "f1");
  const bj::value entries =
      bj::parse(ok("list_dir", R"({"opts":{"path":")" + dir.path() +
                                   R"(","mask":null,"recursive":true,"include_files":true,"include_dirs":false}})"));
  bj::array files;
  for (const bj::value& entry : entries.as_array()) files.push_back(entry.at("info"));
  const std::string config =
      R"({"name":{"rules":[{"kind":"insert_before","text":"n-"}]},"extension":{"rules":[]},"options":{},"mask":null})";
  const std::string plan = ok("preview", R"({"config":)" + config + R"(,"files":)" + bj::serialize(files) + "}");
  const bj::value log = bj::parse(ok("apply", R"({"p":)" + plan + "}"));
  // Exactly 42 moves means each file is renamed once, even though it can be reached by more than
  // one path.
  EXPECT_EQ(log.at("moves").as_array().size(), std::size_t{count});
  EXPECT_EQ(bj::serialize(log.at("failures")), "[]");
  for (int i = 1; i <= count; ++i) {
    const std::string f = "f" + std::to_string(i);
    EXPECT_EQ(TempFolder::contents(dir / (f + "/n-x" + std::to_string(i) + ".txt")), f);
  }
}

// A known record is put in place first so that the check at the end shows no refused call replaced
// or cleared it.
TEST_F(PlanCommands, RefusedArgumentsChangeNothing) {
  dir.file("x.srt");
  dir.file("y.mkv");
  state.last_batch = RenameLog{{{"p", "q"}}, {}};
  const std::string files = listed_files();
  struct Case {
    const char* name;
    std::string args;
    std::string error;
  } cases[] = {
      {"apply", "{}", "invalid args `p` for command `apply`: command apply missing required key p"},
      {"apply", "[]", "invalid args `p` for command `apply`: command apply missing required key p"},
      {"apply", R"({"p":"x"})",
       R"(invalid args `p` for command `apply`: invalid type: string "x", expected struct Plan)"},
      {"preview", R"({"config":5})",
       "invalid args `config` for command `preview`: invalid type: integer 5, expected struct RenameConfig"},
      {"preview", R"({"config":{"name":{"rules":[]},"extension":{"rules":[]},"options":{},"mask":null}})",
       "invalid args `files` for command `preview`: command preview missing required key files"},
      {"preview", R"({"config":{"name":{"rules":[]},"extension":{"rules":[]},"options":{},"mask":null},"files":{}})",
       "invalid args `files` for command `preview`: invalid type: map, expected a sequence"},
      // A faulty record after good ones refuses the whole list.
      {"preview",
       R"({"config":{"name":{"rules":[{"kind":"case","mode":"upper"}]},"extension":{"rules":[]},"options":{},)"
       R"("mask":null},"files":)" +
           files.substr(0, files.size() - 1) + R"(,{"dir":"/t"}]})",
       "invalid args `files` for command `preview`: missing field `name`"},
      {"srt_apply", "{}", "invalid args `files` for command `srt_apply`: command srt_apply missing required key files"},
      {"srt_plan", R"({"files":{}})",
       "invalid args `files` for command `srt_plan`: invalid type: map, expected a sequence"},
      {"export_txt", R"({"lines":[]})",
       "invalid args `path` for command `export_txt`: command export_txt missing required key path"},
      {"export_txt", R"({"path":")" + (dir / "out.txt") + R"(","lines":"a"})",
       R"(invalid args `lines` for command `export_txt`: invalid type: string "a", expected a sequence)"},
  };
  // Every case must get an answer that is a refusal, never a missing answer, and its text must
  // follow the pattern "invalid args `key` for command `name`: reason".
  for (const Case& c : cases) {
    auto answer = call(c.name, c.args);
    ASSERT_TRUE(answer.has_value()) << c.name;
    EXPECT_FALSE(answer->ok) << c.name << " " << c.args;
    EXPECT_EQ(answer->json, quoted(c.error)) << c.name << " " << c.args;
  }
  // Nothing changed: the record, the existing x.srt and the absence of out.txt are all checked.
  EXPECT_EQ(state.last_batch, (RenameLog{{{"p", "q"}}, {}}));
  EXPECT_TRUE(TempFolder::has(dir / "x.srt"));
  EXPECT_FALSE(TempFolder::has(dir / "out.txt"));
  // Names are matched exactly: a change of case, a trailing space or a prefix gives no answer at
  // all, unlike bad arguments, which get a refusal.
  for (const char* name : {"Undo", "UNDO", "undo ", "srt", "export"})
    EXPECT_FALSE(call(name, "{}").has_value()) << name;
}

// Bad bytes in one record refuse the whole preview, not just that item.
TEST_F(PlanCommands, PreviewOfAPathThatIsNotUtf8FailsTheWholeAnswer) {
  dir.file("a.txt");
  bj::value args =
      bj::parse(R"({"config":{"name":{"rules":[{"kind":"case","mode":"upper"}]},"extension":{"rules":[]},"options":{},)"
                R"("mask":null},"files":)" +
                listed_files() + "}");
  bj::array& files = args.at("files").as_array();
  bj::value bad = files[0];
  bad.as_object()["dir"] = "/t\xff";  // such bytes come only from inside: the parser refuses them
  files.push_back(bad);
  auto answer = dispatch_command("preview", args, state);
  ASSERT_TRUE(answer.has_value());
  EXPECT_FALSE(answer->ok);
  EXPECT_EQ(answer->json, quoted("JSON error: path contains invalid UTF-8 characters"));
  // A record refused further on is what the call answers.
  files.push_back(bj::parse(R"({"dir":"/t"})"));
  // The record with no name is refused in place of the UTF-8 error, so every record is decoded
  // before any path is checked for UTF-8.
  answer = dispatch_command("preview", args, state);
  ASSERT_TRUE(answer.has_value());
  EXPECT_EQ(answer->json, quoted("invalid args `files` for command `preview`: missing field `name`"));
}

// The fixture's state holds no record, so there is nothing to undo.
TEST_F(PlanCommands, NothingToUndo) {
  auto answer = call("undo", "{}");
  ASSERT_TRUE(answer.has_value());
  EXPECT_FALSE(answer->ok);
  EXPECT_EQ(answer->json, R"("no hay renombrados que deshacer")");
}

// The answer is the number of lines written as a bare JSON number, and each line in the file ends
// with "\n".
TEST_F(PlanCommands, ExportAnswersTheBareCount) {
  EXPECT_EQ(ok("export_txt", R"({"path":")" + (dir / "preview.txt") + R"(","lines":["a","b"]})"), "2");
  EXPECT_EQ(TempFolder::contents(dir / "preview.txt"), "a\nb\n");
  // A path whose folder does not exist is refused with the system's error text, and no folder is
  // made for it.
  auto answer = call("export_txt", R"({"path":")" + (dir / "no/preview.txt") + R"(","lines":[]})");
  ASSERT_TRUE(answer.has_value());
  EXPECT_EQ(answer->json, quoted("No such file or directory (os error 2)"));
}

// The folder zz.mkv is listed but not counted, so the count is one .srt and one other file, and
// ep1.srt takes the stem of S01E01.mkv.
TEST_F(PlanCommands, SubtitlesPlannedAppliedAndUndone) {
  dir.file("ep1.srt", "subtitle");
  dir.file("S01E01.mkv");
  dir.folder("zz.mkv");  // listed, but a folder is no partner
  const std::string files = listed_files(true);
  const std::string d = dir.path();
  EXPECT_EQ(ok("srt_plan", R"({"files":)" + files + "}"),
            R"({"moves":[[")" + d + R"(/ep1.srt",")" + d + R"(/S01E01.srt"]],"non_srt_count":1,"srt_count":1})");
  EXPECT_EQ(ok("srt_apply", R"({"files":)" + files + "}"),
            R"({"moves":[[")" + d + R"(/ep1.srt",")" + d + R"(/S01E01.srt"]],"failures":[]})");
  EXPECT_EQ(TempFolder::contents(dir / "S01E01.srt"), "subtitle");
  ok("undo", "{}");
  EXPECT_EQ(TempFolder::contents(dir / "ep1.srt"), "subtitle");

  // A second video leaves two non-.srt files against one .srt, so the whole plan is refused with
  // both counts in the text.
  dir.file("extra.mkv");
  auto answer = call("srt_plan", R"({"files":)" + listed_files(true) + "}");
  ASSERT_TRUE(answer.has_value());
  EXPECT_EQ(answer->json,
            quoted("emparejamiento imposible: 2 archivos sin .srt y 1 archivos .srt (deben ser iguales)"));
}

}  // namespace
