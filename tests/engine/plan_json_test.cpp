/*
 * Tests reading and writing a Plan as JSON. The writer emits compact objects in declaration order,
 * and each status is an object with a "status" tag plus "message" for errors. The reader accepts
 * that form or arrays at each level, skips unknown keys, and stops with an exact error at the
 * first bad value.
 */
#include <gtest/gtest.h>

#include <boost/json/parse.hpp>

#include "codec/plan_json.hpp"
#include "support/plans.hpp"

namespace {

using namespace tolvo;
namespace bj = boost::json;

// The Result is dereferenced directly; every path in these plans is valid UTF-8.
std::string written(const Plan& plan) {
  return *json::write_json([&](json::Writer& w) { tolvo::testing::write_plan(w, plan); });
}

// One item per status. The last has non-ASCII text, quotes and a newline to escape, and its target
// is the folder.
Plan every_status() {
  return Plan{{
      {"/d/a.txt", "/d/A.txt", Ready{}},
      {"/d/b.txt", "/d/b.txt", Skipped{}},
      {"/d/c.txt", "/d/x.txt", TargetExists{}},
      {"/d/ñ \"q\".txt", "/d", Error{"etiqueta desconocida: <Q>\n"}},
  }};
}

TEST(PlanJson, WrittenCompactInDeclarationOrder) {
  // An empty plan still writes its "items" key with an empty array.
  EXPECT_EQ(written(Plan{}), R"({"items":[]})");
  EXPECT_EQ(
      written(every_status()),
      R"({"items":[)"
      R"({"source":"/d/a.txt","target":"/d/A.txt","status":{"status":"ready"}},)"
      R"({"source":"/d/b.txt","target":"/d/b.txt","status":{"status":"skipped"}},)"
      R"({"source":"/d/c.txt","target":"/d/x.txt","status":{"status":"target_exists"}},)"
      R"({"source":"/d/ñ \"q\".txt","target":"/d","status":{"status":"error","message":"etiqueta desconocida: <Q>\n"}})"
      R"(]})");
}

TEST(PlanJson, WrittenPlanReadsBackTheSame) {
  const Plan plan = every_status();
  // Written text parsed back must equal the original plan item for item.
  auto read = plan_from_json(bj::parse(written(plan)));
  ASSERT_TRUE(read.has_value()) << read.error();
  EXPECT_EQ(*read, plan);
}

TEST(PlanJson, AcceptedForms) {
  struct Case {
    const char* json;
    PlanStatus status;
  } cases[] = {
      // Unknown keys are passed over, also a message beside a unit tag.
      {R"({"items":[{"x":1,"source":"a","target":"b","status":{"message":"m","status":"ready"}}],"y":2})", Ready{}},
      {R"({"items":[{"source":"a","target":"b","status":{"status":"error","message":"m","z":0}}]})", Error{"m"}},
      // The array forms of the records.
      {R"([[["a","b",["target_exists"]]]])", TargetExists{}},
      {R"({"items":[["a","b",["error","m"]]]})", Error{"m"}},
      {R"({"items":[["a","b",{"status":"skipped"}]]})", Skipped{}},
  };
  // Each accepted form must give a single item with source "a", target "b" and the row's status.
  for (const Case& c : cases) {
    auto plan = plan_from_json(bj::parse(c.json));
    ASSERT_TRUE(plan.has_value()) << c.json << ": " << plan.error();
    ASSERT_EQ(plan->items.size(), 1u) << c.json;
    EXPECT_EQ(plan->items[0], (PlanItem{"a", "b", c.status})) << c.json;
  }
}

TEST(PlanJson, Refusals) {
  // Each case appended to this prefix is one value for "status" in an otherwise valid item.
  const std::string item_start = R"({"items":[{"source":"a","target":"b","status":)";
  struct Case {
    std::string json;
    const char* error;
  } cases[] = {
      {R"("x")", R"(invalid type: string "x", expected struct Plan)"},
      {"{}", "missing field `items`"},
      {R"({"items":{}})", "invalid type: map, expected a sequence"},
      {R"({"items":null})", "invalid type: null, expected a sequence"},
      {R"({"items":[1]})", "invalid type: integer 1, expected struct PlanItem"},
      {R"({"items":[{}]})", "missing field `source`"},
      {R"({"items":[{"target":"b","status":{"status":"ready"}}]})", "missing field `source`"},
      {R"({"items":[{"source":"a"}]})", "missing field `target`"},
      {R"({"items":[{"source":"a","target":"b"}]})", "missing field `status`"},
      {R"({"items":[{"source":1,"target":"b","status":{"status":"ready"}}]})",
       "invalid type: integer 1, expected path string"},
      {R"({"items":[{"source":"a","target":null,"status":{"status":"ready"}}]})",
       "invalid type: null, expected path string"},
      {item_start + R"("ready"}]})", R"(invalid type: string "ready", expected internally tagged enum PlanStatus)"},
      {item_start + R"({}}]})", "missing field `status`"},
      {item_start + R"({"message":"m"}}]})", "missing field `status`"},
      {item_start + R"({"status":1}}]})", "invalid type: integer 1, expected variant identifier"},
      {item_start + R"({"status":"Ready"}}]})",
       "unknown variant `Ready`, expected one of `ready`, `skipped`, `target_exists`, `error`"},
      {item_start + R"({"status":"target-exists"}}]})",
       "unknown variant `target-exists`, expected one of `ready`, `skipped`, `target_exists`, `error`"},
      {item_start + R"({"status":"error"}}]})", "missing field `message`"},
      {item_start + R"({"status":"error","message":2}}]})", "invalid type: integer 2, expected a string"},
      {item_start + R"(["error"]}]})", "invalid length 0, expected struct variant PlanStatus::Error with 1 element"},
      {item_start + R"(["error","m","x"]}]})", "invalid length 2, expected fewer elements in array"},
      {item_start + R"(["ready","m"]}]})", "invalid length 1, expected unit variant"},
      {item_start + R"([]}]})", "missing field `status`"},
      {R"({"items":[["a","b"]]})", "invalid length 2, expected struct PlanItem with 3 elements"},
      // The first refusal ends the reading: a later bad item is never reached.
      {R"({"items":[{"source":"a","target":"b","status":{"status":"ready"}},{"source":"a","target":"b"},7]})",
       "missing field `status`"},
  };
  // Each case must fail, and its error text must match exactly.
  for (const Case& c : cases) {
    auto plan = plan_from_json(bj::parse(c.json));
    ASSERT_FALSE(plan.has_value()) << c.json;
    EXPECT_EQ(plan.error(), c.error) << c.json;
  }
}

}  // namespace
