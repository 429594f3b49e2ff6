// A path that holds a NUL byte, given to every command that takes or makes a path. Such a path names
// nothing that can exist, and the system must never see the part before the NUL as if it were the
// path: here that part always names something real, so a path cut short shows in the answer or on
// the disk.
#include <gtest/gtest.h>

#include <boost/json/parse.hpp>

#include <optional>
#include <string>

#include "commands/dispatch.hpp"
#include "support/handler_calls.hpp"
#include "support/temp_folder.hpp"

namespace {

using namespace tolvo;
using tolvo::testing::TempFolder;
namespace bj = boost::json;

using NulInPath = tolvo::testing::HandlerCalls;

TEST_F(NulInPath, IsNeverCutShort) {
  // What the part before each NUL names: the file a, the file s.srt, the folder v.
  dir.file("a", "contents of a");
  dir.file("s.srt", "subtitle");
  dir.folder("v");
  const std::string d = dir.path();
  const std::string nul = "\\u0000";  // as the page sends it, escaped in the JSON text
  auto record = [&](const std::string& name, const std::string& ext) {
    return R"({"dir":")" + d + R"(","name":")" + name + R"(","ext":")" + ext +
           R"(","size":0,"created":null,"modified":null,"accessed":null,"attributes":"","type_desc":"",)"
           R"("crc32":null,"regexp_matches":[]})";
  };
  const std::string refused = "file name contained an unexpected NUL byte";
  struct Row {
    const char* what;
    const char* command;
    std::string args;
    std::optional<RenameLog> last_batch;  // the record of the last batch before the call
    bool ok;
    std::string answer;  // JSON
  } rows[] = {
      {"a folder to list",
       "list_dir",
       R"({"opts":{"path":")" + d + "/v" + nul +
           R"(","mask":"*","recursive":true,"include_files":true,"include_dirs":true}})",
       {},
       false,
       R"("no es un directorio válido: )" + d + "/v" + nul + R"(")"},
      // Cut short, the target would be a, which is taken, and the checksum would be a's.
      {"a file to preview, its checksum read",
       "preview",
       R"({"config":{"name":{"rules":[{"kind":"replace_text","find":"q","to":"r","match_case":true},)"
       R"({"kind":"insert_after","text":"<CRC32>"}]},"extension":{"rules":[]},"options":{},"mask":null},)"
       R"("files":[)" +
           record("a" + nul + "q", "") + "]}",
       {},
       true,
       R"({"items":[{"source":")" + d + "/a" + nul + R"(q","target":")" + d + "/a" + nul +
           R"(r","status":{"status":"ready"}}]})"},
      {"the source of a rename",
       "apply",
       R"({"p":{"items":[{"source":")" + d + "/a" + nul + R"(x","target":")" + d +
           R"(/moved","status":{"status":"ready"}}]}})",
       {},
       true,
       R"({"moves":[],"failures":[[")" + d + "/a" + nul + R"(x",")" + refused + R"("]]})"},
      {"the target of a rename",
       "apply",
       R"({"p":{"items":[{"source":")" + d + R"(/a","target":")" + d + "/v" + nul +
           R"(y","status":{"status":"ready"}}]}})",
       {},
       true,
       R"({"moves":[],"failures":[[")" + d + R"(/a",")" + refused + R"("]]})"},
      {"the place a file goes back to", "undo", "{}", RenameLog{{{d + std::string("/a\0x", 4), d + "/a"}}, {}}, true,
       R"({"moves":[],"failures":[[")" + d + R"(/a",")" + refused + R"("]]})"},
      // Cut short, the partner would be the folder v, which is no partner.
      {"a subtitle's partner",
       "srt_plan",
       R"({"files":[)" + record("v" + nul + "x", "") + "," + record("s", "srt") + "]}",
       {},
       true,
       R"({"moves":[[")" + d + R"(/s.srt",")" + d + "/v" + nul + R"(x.srt"]],"non_srt_count":1,"srt_count":1})"},
      {"a subtitle's new name",
       "srt_apply",
       R"({"files":[)" + record("v" + nul + "x", "") + "," + record("s", "srt") + "]}",
       {},
       true,
       R"({"moves":[],"failures":[[")" + d + R"(/s.srt",")" + refused + R"("]]})"},
      {"the file to export to",
       "export_txt",
       R"({"path":")" + d + "/a" + nul + R"(b","lines":["x"]})",
       {},
       false,
       R"(")" + refused + R"(")"},
  };
  const auto before = dir.entries();
  for (const Row& row : rows) {
    state.last_batch = row.last_batch;
    auto answer = call(row.command, row.args);
    ASSERT_TRUE(answer.has_value()) << row.what;
    EXPECT_EQ(answer->ok, row.ok) << row.what << ": " << answer->json;
    EXPECT_EQ(bj::parse(answer->json), bj::parse(row.answer)) << row.what << ": " << answer->json;
    EXPECT_EQ(dir.entries(), before) << row.what;
  }
}

}  // namespace
