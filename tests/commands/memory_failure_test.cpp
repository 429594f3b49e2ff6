// Calls whose K-th allocation fails, for every K until the call goes through: the call is refused
// with the memory text, nothing on disk is lost, the record of the last batch matches what was done,
// and the next call works.
#include <gtest/gtest.h>

#include <boost/json/array.hpp>
#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>

#include <functional>
#include <map>
#include <ranges>
#include <set>

#include "commands/dispatch.hpp"
#include "support/failing_new.hpp"
#include "support/temp_folder.hpp"

namespace {

using namespace tolvo;
using tolvo::testing::for_each_failing_allocation;
using tolvo::testing::TempFolder;
namespace bj = boost::json;

const std::string memory_refusal = "\"memoria insuficiente para esta orden\"";

// Prepares a real folder and the call's arguments.
using Prepare = std::function<std::string(const TempFolder&, AppState&)>;

// One call of `command` on a fresh folder and state, whose allocation after `k` others fails.
struct Trial {
  TempFolder dir;
  AppState state;
  bj::value args;
  bool threw = false;
  bool failed = false;  // whether the armed allocation failed
  std::optional<Answer> answer;

  Trial(long k, std::string_view command, const Prepare& prepare, std::optional<RenameLog> record = {}) {
    args = bj::parse(prepare(dir, state));
    if (record) state.last_batch = std::move(record);
    try {
      answer = tolvo::testing::with_allocation_failing_after(k, [&] { return dispatch_command(command, args, state); });
    } catch (...) {
      threw = true;
    }
    failed = tolvo::testing::allocation_failed();
  }
};

std::optional<Answer> call(std::string_view name, const std::string& args, AppState& state) {
  return dispatch_command(name, bj::parse(args), state);
}

std::string listed_files(const TempFolder& dir, AppState& state) {
  auto listed = call("list_dir",
                     R"({"opts":{"path":")" + dir.path() +
                         R"(","mask":"*","recursive":false,"include_files":true,"include_dirs":false}})",
                     state);
  const bj::value entries = bj::parse(listed.value().json);
  bj::array files;
  for (const bj::value& entry : entries.as_array()) files.push_back(entry.at("info"));
  return bj::serialize(files);
}

// A batch command over a small real folder: the renames it makes when it runs whole, in order, and
// the files it must leave where they are.
struct Batch {
  const char* command;
  std::vector<std::pair<std::string, std::string>> renames;  // (old name, new name)
  std::map<std::string, std::string> kept;                   // name, contents
  Prepare prepare;
};

std::vector<Batch> batches() {
  return {
      {"apply",
       {{"a.txt", "A.txt"}, {"b.txt", "B.txt"}, {"c.txt", "C.txt"}, {"d.txt", "D.txt"}},
       {{"e.txt", "e.txt"}, {"E.txt", "taken"}},
       [](const TempFolder& dir, AppState& state) {
         for (const char* name : {"a.txt", "b.txt", "c.txt", "d.txt", "e.txt"}) dir.file(name, name);
         const std::string config =
             R"({"name":{"rules":[{"kind":"case","mode":"upper"}]},"extension":{"rules":[]},"options":{}})";
         const std::string plan =
             call("preview", R"({"config":)" + config + R"(,"files":)" + listed_files(dir, state) + "}", state)
                 .value()
                 .json;
         dir.file("E.txt", "taken");  // after the preview: this rename is refused at its turn
         return R"({"p":)" + plan + "}";
       }},
      {"srt_apply",
       {{"s1.srt", "m1.srt"}, {"s2.srt", "m2.srt"}, {"s3.srt", "m3.srt"}},
       {{"m1.mkv", "m1.mkv"}, {"m2.mkv", "m2.mkv"}, {"m3.mkv", "m3.mkv"}},
       [](const TempFolder& dir, AppState& state) {
         for (const char* name : {"m1.mkv", "m2.mkv", "m3.mkv", "s1.srt", "s2.srt", "s3.srt"}) dir.file(name, name);
         return R"({"files":)" + listed_files(dir, state) + "}";
       }},
  };
}

// How many renames of the batch are done, after checking that each file is at its old or its new
// name with its contents, that the kept files are untouched and that nothing else is there.
std::size_t renames_done(const TempFolder& dir, const Batch& batch) {
  auto entries = dir.entries();
  std::vector<bool> done;
  for (const auto& [from, to] : batch.renames) {
    const bool at_old = entries.contains(from), at_new = entries.contains(to);
    EXPECT_NE(at_old, at_new) << from << " -> " << to;
    EXPECT_EQ(entries[at_new ? to : from], from) << from;
    entries.erase(from);
    entries.erase(to);
    done.push_back(at_new);
  }
  for (const auto& [name, contents] : batch.kept) {
    EXPECT_EQ(entries[name], contents) << name;
    entries.erase(name);
  }
  EXPECT_TRUE(entries.empty()) << entries.size() << " unexpected entries, first " << entries.begin()->first;
  // A batch stops at its failure: what was done is a prefix of the batch.
  const auto count = static_cast<std::size_t>(std::ranges::count(done, true));
  EXPECT_TRUE(std::ranges::all_of(done | std::views::take(count), std::identity{})) << "not a prefix";
  return count;
}

std::vector<PathPair> moves_of(const TempFolder& dir, const Batch& batch, std::size_t count, bool reversed) {
  std::vector<PathPair> out;
  for (const auto& [from, to] : batch.renames | std::views::take(count))
    out.emplace_back(reversed ? dir / to : dir / from, reversed ? dir / from : dir / to);
  if (reversed) std::ranges::reverse(out);
  return out;
}

std::vector<PathPair> answered_moves(const Answer& answer) {
  const bj::value log = bj::parse(answer.json);
  std::vector<PathPair> out;
  for (const bj::value& pair : log.at("moves").as_array())
    out.emplace_back(pair.at(0).as_string(), pair.at(1).as_string());
  return out;
}

const RenameLog earlier_record{{{"/nowhere/p", "/nowhere/q"}}, {}};

TEST(MemoryFailure, ABatchStoppedByAFailedAllocationIsRecordedAndCanBeUndone) {
  for (const Batch& batch : batches()) {
    SCOPED_TRACE(batch.command);
    for_each_failing_allocation([&](long k) {
      Trial t(k, batch.command, batch.prepare, earlier_record);
      EXPECT_FALSE(t.threw);
      if (!t.answer) return false;
      const std::size_t done = renames_done(t.dir, batch);
      if (!t.failed || t.answer->ok) {
        EXPECT_TRUE(t.answer->ok) << t.answer->json;
        EXPECT_EQ(done, batch.renames.size());
        EXPECT_EQ(answered_moves(*t.answer), moves_of(t.dir, batch, done, false));
        EXPECT_EQ(t.state.last_batch.value_or(RenameLog{}).moves, moves_of(t.dir, batch, done, false));
        return t.failed;
      }
      EXPECT_EQ(t.answer->json, memory_refusal);
      if (done == 0) {
        EXPECT_EQ(t.state.last_batch, earlier_record);
      } else {
        // The renames made before the failure are on record, so undo brings back exactly those.
        EXPECT_EQ(t.state.last_batch.value_or(RenameLog{}).moves, moves_of(t.dir, batch, done, false));
        auto undone = call("undo", "{}", t.state);
        EXPECT_TRUE(undone && undone->ok) << (undone ? undone->json : "declined");
        if (undone) {
          EXPECT_EQ(answered_moves(*undone), moves_of(t.dir, batch, done, true));
        }
        EXPECT_EQ(renames_done(t.dir, batch), 0u);
      }
      // The next call runs whole.
      auto again = dispatch_command(batch.command, t.args, t.state);
      EXPECT_TRUE(again && again->ok) << (again ? again->json : "declined");
      EXPECT_EQ(renames_done(t.dir, batch), batch.renames.size());
      return true;
    });
  }
}

TEST(MemoryFailure, AnUndoStoppedByAFailedAllocationKeepsTheRecord) {
  const Batch batch = batches().front();
  auto applied = [&](const TempFolder& dir, AppState& state) {
    const std::string args = batch.prepare(dir, state);
    EXPECT_TRUE(call("apply", args, state)->ok);
    return std::string("{}");
  };
  for_each_failing_allocation([&](long k) {
    Trial t(k, "undo", applied);
    EXPECT_FALSE(t.threw);
    if (!t.answer || !t.state.last_batch) return false;
    // The record is still the whole batch that was applied.
    const RenameLog record = *t.state.last_batch;
    EXPECT_EQ(record.moves, moves_of(t.dir, batch, batch.renames.size(), false));
    const std::size_t still_renamed = renames_done(t.dir, batch);
    if (!t.failed) {
      EXPECT_TRUE(t.answer->ok) << t.answer->json;
      EXPECT_EQ(still_renamed, 0u);
      return false;
    }
    if (!t.answer->ok) {
      EXPECT_EQ(t.answer->json, memory_refusal);
    }
    // Undo again: whatever the stopped one left is brought back now, and the record stays.
    auto again = call("undo", "{}", t.state);
    EXPECT_TRUE(again && again->ok) << (again ? again->json : "declined");
    EXPECT_EQ(renames_done(t.dir, batch), 0u);
    EXPECT_EQ(t.state.last_batch, record);
    return true;
  });
}

// The commands that change nothing on record: each failing allocation refuses the call with the
// memory text or lets it through, and the same call works afterwards.
TEST(MemoryFailure, EveryOtherCommandRefusesWithTheMemoryText) {
  const std::vector<std::pair<const char*, Prepare>> cases = {
      {"list_dir",
       [](const TempFolder& dir, AppState&) {
         dir.file("uno.txt", "1");
         dir.folder("sub");
         dir.file("sub/dos.jpg", "2");
         return R"({"opts":{"path":")" + dir.path() +
                R"(","mask":"*.txt;*.jpg","recursive":true,"include_files":true,"include_dirs":true}})";
       }},
      {"preview",
       [](const TempFolder& dir, AppState& state) {
         dir.file("foto uno.jpg", "1");
         dir.file("foto dos.jpg", "2");
         const std::string config =
             R"({"name":{"rules":[{"kind":"insert_before","text":"<N:Z3>-"},)"
             R"({"kind":"replace_text","find":"foto","to":"imagen de las vacaciones","match_case":false},)"
             R"({"kind":"case","mode":"title_case"}]},"extension":{"rules":[{"kind":"case","mode":"upper"}]},)"
             R"("options":{},"mask":null})";
         return R"({"config":)" + config + R"(,"files":)" + listed_files(dir, state) + "}";
       }},
      {"srt_plan",
       [](const TempFolder& dir, AppState& state) {
         dir.file("pelicula.mkv", "p");
         dir.file("subtitulos.srt", "s");
         return R"({"files":)" + listed_files(dir, state) + "}";
       }},
      {"export_txt",
       [](const TempFolder& dir, AppState&) {
         return R"({"path":")" + (dir / "nombres.txt") + R"(","lines":["uno","dos","una línea bastante más larga"]})";
       }},
  };
  for (const auto& [command, prepare] : cases) {
    SCOPED_TRACE(command);
    for_each_failing_allocation([&](long k) {
      Trial t(k, command, prepare, earlier_record);
      EXPECT_FALSE(t.threw);
      if (!t.answer) return false;
      EXPECT_EQ(t.state.last_batch, earlier_record);
      if (!t.failed) {
        EXPECT_TRUE(t.answer->ok) << t.answer->json;
        return false;
      }
      if (!t.answer->ok) {
        EXPECT_EQ(t.answer->json, memory_refusal);
      }
      auto again = dispatch_command(command, t.args, t.state);
      EXPECT_TRUE(again && again->ok) << (again ? again->json : "declined");
      return true;
    });
  }
}

}  // namespace
