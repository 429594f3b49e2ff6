// The command handler's own texts: declined names, refused arguments, the body's errors and answers
// that cannot be encoded.
#include <gtest/gtest.h>

#include <boost/json/parse.hpp>

#include <string>

#include "commands/dispatch.hpp"
#include "support/handler_calls.hpp"

namespace {

using namespace tolvo;
namespace bj = boost::json;

// Checks the texts the command handler gives back: each case sends a command name and JSON
// arguments through the fixture's call or rejected, then compares the answer's JSON or its error.
// Every expected error is first passed through error_text_to_invoke_error, so tests compare
// encoded forms. Handler adds only opts, which builds list_dir arguments for folders made in the
// fixture's dir.
class Handler : public tolvo::testing::HandlerCalls {
 protected:
  // The path is spliced in unescaped, so it must hold no quote or backslash; rest must be one JSON
  // member. For example, opts("/") gives
  // {"opts":{"path":"/","mask":"*","recursive":true,"include_files":true,"include_dirs":true}}.
  std::string opts(const std::string& path, const std::string& rest = R"("mask":"*")") const {
    return R"({"opts":{"path":")" + path + R"(",)" + rest +
           R"(,"recursive":true,"include_files":true,"include_dirs":true}})";
  }
};

TEST_F(Handler, NamesAreMatchedExactly) {
  // Case changes, surrounding spaces, prefixes and the empty name all count as unknown, so call
  // returns no answer.
  for (const char* name : {"Undo", "UNDO", "LIST_DIR", "List_dir", "list_dir ", " list_dir", "list", "listdir", ""})
    EXPECT_FALSE(call(name, opts(dir.path()))) << '"' << name << '"';
  // The error text becomes a JSON string literal, with its quotes and newline escaped.
  EXPECT_EQ(error_text_to_invoke_error("dice \"no\"\n"), R"("dice \"no\"\n")");
}

TEST_F(Handler, ListDirArgumentsRefused) {
  const std::string prefix = "invalid args `opts` for command `list_dir`: ";
  struct Case {
    std::string args;
    std::string inner;
  } cases[] = {
      {"{}", "command list_dir missing required key opts"},
      {"[]", "command list_dir missing required key opts"},
      {"null", "command list_dir missing required key opts"},
      {R"({"Opts":{}})", "command list_dir missing required key opts"},
      {R"({"opts":"x"})", R"(invalid type: string "x", expected struct ListOptions)"},
      {R"({"opts":{"path":"/","recursive":true,"include_files":true}})", "missing field `include_dirs`"},
      {R"({"opts":{"mask":null,"recursive":true,"include_files":true,"include_dirs":true}})", "missing field `path`"},
      {opts("/", R"("mask":3)"), "invalid type: integer 3, expected a string"},
      {R"({"opts":{"path":"/","recursive":1,"include_files":true,"include_dirs":true}})",
       "invalid type: integer 1, expected a boolean"},
      {R"({"opts":["/",null,true,true]})", "invalid length 4, expected struct ListOptions with 5 elements"},
      {R"({"opts":["/",null,true,true,false,1]})", "invalid length 6, expected fewer elements in array"},
  };
  // Non-object arguments and a wrongly cased key all read as a missing opts; the array form is
  // positional and needs exactly five elements.
  for (const Case& c : cases)
    EXPECT_EQ(rejected("list_dir", c.args), error_text_to_invoke_error(prefix + c.inner)) << c.args;
}

TEST_F(Handler, ListDirAnswers) {
  // Absent mask reads as null, which is "*.*"; the array form is read like the object.
  dir.file("a.txt", "abc");
  dir.file("Makefile");
  // The extra top-level key "x" is ignored. Makefile is left out because an absent mask behaves as
  // "*.*", which needs a dot.
  auto answer = call("list_dir", R"({"opts":{"path":")" + dir.path() +
                                     R"(","recursive":false,"include_files":true,"include_dirs":false},"x":1})");
  ASSERT_TRUE(answer && answer->ok);
  const std::string start = R"([{"path":")" + dir.path() + R"(/a.txt","info":{"dir":")" + dir.path() +
                            R"(","name":"a","ext":"txt","size":3,"created":)";
  EXPECT_EQ(answer->json.rfind(start, 0), 0u) << answer->json;
  EXPECT_EQ(answer->json.find(' '), std::string::npos) << "compact";
  const bj::value parsed = bj::parse(answer->json);
  ASSERT_EQ(parsed.as_array().size(), 1u);
  // A wildcard mask yields an empty regexp_matches array, not a missing key.
  EXPECT_EQ(parsed.at(0).at("info").at("regexp_matches"), bj::array());

  // Positional order is path, mask, recursive, include_files, include_dirs.
  auto same = call("list_dir", R"({"opts":[")" + dir.path() + R"(",null,false,true,false]})");
  ASSERT_TRUE(same && same->ok);
  EXPECT_EQ(same->json, answer->json);

  // An empty folder answers "[]", not an error.
  auto empty = call("list_dir", opts(dir.folder("empty")));
  ASSERT_TRUE(empty && empty->ok);
  EXPECT_EQ(empty->json, "[]");
}

TEST_F(Handler, ListDirErrors) {
  const std::string file = dir.file("f.txt");
  // A file given as the folder is refused, with its path in the message.
  EXPECT_EQ(rejected("list_dir", opts(file)), error_text_to_invoke_error("no es un directorio válido: " + file));
  // A broken expression lists nothing and reports nothing.
  auto broken = call("list_dir", opts(dir.path(), R"("mask":":[")"));
  ASSERT_TRUE(broken && broken->ok);
  EXPECT_EQ(broken->json, "[]");
}

TEST_F(Handler, NameThatIsNotUtf8FailsTheWholeAnswer) {
  dir.file("good.txt");
  dir.file("bad\xff.txt");
  // One name that is not UTF-8 fails the whole answer, even though good.txt alone would encode.
  EXPECT_EQ(rejected("list_dir", opts(dir.path())),
            error_text_to_invoke_error("JSON error: path contains invalid UTF-8 characters"));
  // Filtered out by the mask, the name does no harm.
  auto answer = call("list_dir", opts(dir.path(), R"("mask":"good*")"));
  ASSERT_TRUE(answer && answer->ok);
  EXPECT_EQ(bj::parse(answer->json).as_array().size(), 1u);
}

}  // namespace
