// The road of a page call through the shell: the run key, the decoding of the arguments, the
// shell's own services and their grants, and the program's handler with the command layer behind it.
#include <gtest/gtest.h>

#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>

#include <optional>

#include "commands/app_state.hpp"
#include "commands/dispatch.hpp"
#include "shell/router.hpp"
#include "shell/run_key.hpp"
#include "startup.hpp"
#include "support/failing_new.hpp"
#include "support/temp_folder.hpp"

namespace {

using tolvo::shell::Responder;
using tolvo::shell::Router;
using tolvo::testing::TempFolder;

// One reply delivered through a Responder: whether it succeeded and the JSON text it carried.
struct Answer {
  bool ok;
  std::string json;
  // The rejection as the page sees it: the text inside the JSON string.
  std::string text() const { return std::string(boost::json::parse(json).as_string()); }
};

// Main is granted only dialog.message. window.set_title is registered but not granted, so the
// tests can tell an ungranted service from an unknown one. op_calls counts how many registered
// services actually ran.
class RouterTest : public ::testing::Test {
 protected:
  RouterTest() : router(*tolvo::shell::make_run_key()) {
    router.set_grants({{"main", {"dialog.message"}}});
    router.add_op("dialog.message", [this](tolvo::shell::ShellCall& call) {
      ++op_calls;
      call.responder.resolve("null");
    });
    router.add_op("window.set_title", [this](tolvo::shell::ShellCall& call) {
      ++op_calls;
      call.responder.resolve("null");
    });
    router.state().emplace<tolvo::AppState>();
    router.set_handler(tolvo::handle_page_call);
  }

  // The call uses the router's own run key unless another is given. The check right after route
  // requires the answer to arrive before route returns. With no answer, it returns a rejection
  // holding an empty JSON string so that text() still parses.
  Answer call(std::string_view name, std::string_view args, std::optional<std::string> key = std::nullopt,
              std::string_view window = "main") {
    std::optional<Answer> got;
    router.route(window, key ? *key : router.key(), name, args, Responder([&](bool ok, std::string json) {
                   EXPECT_FALSE(got) << "answered twice";
                   got = Answer{ok, std::move(json)};
                 }));
    EXPECT_TRUE(got) << "never answered";
    return got.value_or(Answer{false, "\"\""});
  }

  Router router;
  int op_calls = 0;
};

// 32 lowercase hexadecimal characters encode the 16 bytes. Two calls giving different keys shows
// each key is made afresh.
TEST(RunKey, IsFreshHexOfSixteenBytes) {
  const auto a = tolvo::shell::make_run_key(), b = tolvo::shell::make_run_key();
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->size(), 32u);
  EXPECT_EQ(a->find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_NE(*a, *b);
}

// The wrong keys are empty, one character short, one character too long, the last character
// changed, and all zeros. flipped always differs from key because its last character becomes 'b'
// when it was 'a', and 'a' otherwise.
TEST_F(RouterTest, ACallWithoutTheRunsKeyIsRefusedBeforeAnythingRuns) {
  const std::string key = router.key();
  std::string flipped = key;
  flipped[31] = flipped[31] == 'a' ? 'b' : 'a';
  for (const std::string& wrong : {std::string(), key.substr(0, 31), key + "0", flipped, std::string(32, '0')}) {
    for (std::string_view name : {"list_dir", "shell:dialog.message"}) {
      const Answer a = call(name, R"({"opts":{"path":"/"}})", wrong);
      EXPECT_FALSE(a.ok);
      EXPECT_EQ(a.text(), "call refused: it does not carry this run's bridge key") << wrong;
    }
  }
  EXPECT_EQ(op_calls, 0);
}

// Command names match exactly, with no case folding or trimming. Without the "shell:" prefix a
// service name such as "dialog.message", or "shell" alone, is looked up as a command. The refusal
// echoes the name.
TEST_F(RouterTest, ADeclinedNameGetsTheShellsText) {
  for (std::string_view name : {"nope", "Undo", "LIST_DIR", "list_dir ", "", "dialog.message", "shell"}) {
    const Answer a = call(name, "{}");
    EXPECT_FALSE(a.ok);
    EXPECT_EQ(a.text(), "Command " + std::string(name) + " not found");
  }
}

// The refusal names the JSON type that was found instead of an object. For text that does not
// parse, including a second value after a complete one, only the prefix is checked because the
// parser's detail in parentheses varies.
TEST_F(RouterTest, ArgumentsThatAreNotAJsonObjectGetTheShellsText) {
  const struct {
    const char* args;
    const char* text;
  } cases[] = {
      {"[]", "invalid arguments for `undo`: expected a JSON object, found an array"},
      {"null", "invalid arguments for `undo`: expected a JSON object, found null"},
      {"3", "invalid arguments for `undo`: expected a JSON object, found a number"},
      {R"("x")", "invalid arguments for `undo`: expected a JSON object, found a string"},
      {"true", "invalid arguments for `undo`: expected a JSON object, found a boolean"},
  };
  for (const auto& c : cases) {
    const Answer a = call("undo", c.args);
    EXPECT_FALSE(a.ok);
    EXPECT_EQ(a.text(), c.text);
  }
  for (const char* broken : {"", "{", R"({"a":})", "{} {}"}) {
    const Answer a = call("undo", broken);
    EXPECT_FALSE(a.ok);
    EXPECT_TRUE(a.text().starts_with("invalid arguments for `undo`: not valid JSON (")) << a.text();
  }
}

// TempFolder::file returns the full path, which must equal the "path" of the single listed entry.
TEST_F(RouterTest, TheHandlersAnswersReachThePageUnchanged) {
  // A rejection of the command layer is passed on as its JSON value.
  const Answer missing = call("apply", "{}");
  EXPECT_FALSE(missing.ok);
  EXPECT_EQ(missing.text(), "invalid args `p` for command `apply`: command apply missing required key p");

  const TempFolder dir;
  const std::string file = dir.file("uno.txt", "x");
  const std::string args = R"({"opts":{"path":")" + dir.path() +
                           R"(","mask":null,"recursive":false,"include_files":true,"include_dirs":false}})";
  const Answer listed = call("list_dir", args);
  ASSERT_TRUE(listed.ok) << listed.json;
  const auto entries = boost::json::parse(listed.json).as_array();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].at("path").as_string(), file);
}

// Each refusal happens before the service runs: one registered but not granted, one granted only
// to another window, one never registered, and one with an empty name. op_calls therefore stays at
// 1.
TEST_F(RouterTest, ShellServicesAreReachableOnlyWhenGranted) {
  EXPECT_TRUE(call("shell:dialog.message", "{}").ok);
  EXPECT_EQ(op_calls, 1);
  const struct {
    const char* name;
    const char* window;
    const char* text;
  } refused[] = {
      {"shell:window.set_title", "main", "shell call `window.set_title` is not allowed"},
      {"shell:dialog.message", "other", "shell call `dialog.message` is not allowed"},
      {"shell:dialog.save", "main", "shell call `dialog.save` is not allowed"},
      {"shell:", "main", "shell call `` is not allowed"},
  };
  for (const auto& r : refused) {
    const Answer a = call(r.name, "{}", std::nullopt, r.window);
    EXPECT_FALSE(a.ok);
    EXPECT_EQ(a.text(), r.text);
  }
  EXPECT_EQ(op_calls, 1);
}

// add_op with an existing name replaces the earlier service. This one returns without resolving,
// yet the page still gets exactly one rejection.
TEST_F(RouterTest, ACallLeftUnansweredIsRejected) {
  router.add_op("dialog.message", [](tolvo::shell::ShellCall&) {});
  const Answer a = call("shell:dialog.message", "{}");
  EXPECT_FALSE(a.ok);
  EXPECT_EQ(a.text(), "the call was dropped without an answer");
}

// The out-of-memory text is shared by the service path and the command-handler path.
const std::string memory_text = "memoria insuficiente para esta orden";

// A std::bad_alloc thrown by either a service or the handler becomes a rejection carrying
// memory_text. Putting handle_page_call back then shows the router still works: undo with nothing
// recorded gets its own text.
TEST_F(RouterTest, AHandlerOrServiceThatRunsOutOfMemoryIsRefusedWithTheMemoryText) {
  router.add_op("dialog.message", [](tolvo::shell::ShellCall&) { throw std::bad_alloc(); });
  const Answer op = call("shell:dialog.message", "{}");
  EXPECT_FALSE(op.ok);
  EXPECT_EQ(op.text(), memory_text);

  router.set_handler([](tolvo::shell::Invoke&) -> bool { throw std::bad_alloc(); });
  const Answer command = call("undo", "{}");
  EXPECT_FALSE(command.ok);
  EXPECT_EQ(command.text(), memory_text);

  router.set_handler(tolvo::handle_page_call);
  EXPECT_EQ(call("undo", "{}").text(), "no hay renombrados que deshacer");
}

// Whichever allocation of the call fails, the arguments' parse included, the call is answered
// exactly once, and nothing escapes into the window's main loop.
TEST_F(RouterTest, EveryFailingAllocationOfACallGetsOneAnswer) {
  const TempFolder dir;
  dir.file("uno.txt", "x");
  dir.file("dos.txt", "y");
  const std::string args = R"({"opts":{"path":")" + dir.path() +
                           R"(","mask":"*.txt","recursive":false,"include_files":true,"include_dirs":false}})";
  // The call without any failing allocation is the reference that a run where no allocation failed
  // must reproduce exactly.
  const Answer whole = call("list_dir", args);
  ASSERT_TRUE(whole.ok) << whole.json;
  // For each k, the lambda returns false when the call finished without any allocation failing, or
  // when it found a fault. It returns true otherwise.
  tolvo::testing::for_each_failing_allocation([&](long k) {
    int answers = 0;
    std::optional<Answer> got;
    // A fresh responder is made for each k because it is moved into route.
    Responder responder([&](bool ok, std::string json) {
      ++answers;
      got = Answer{ok, std::move(json)};
    });
    bool threw = false;
    try {
      tolvo::testing::with_allocation_failing_after(
          k, [&] { router.route("main", router.key(), "list_dir", args, std::move(responder)); });
    } catch (...) {
      threw = true;
    }
    // allocation_failed reports whether the k-th allocation was reached and failed during this
    // run.
    const bool failed = tolvo::testing::allocation_failed();
    EXPECT_FALSE(threw);
    EXPECT_EQ(answers, 1);
    if (threw || answers != 1) return false;
    if (!failed) {
      EXPECT_EQ(got->json, whole.json);
      return false;
    }
    // Even after a failed allocation the call may end with a successful answer, so only rejections
    // are compared with memory_text.
    if (!got->ok) {
      EXPECT_EQ(got->text(), memory_text);
    }
    return true;
  });
}

}  // namespace
