/*
 * Tests the shared JSON helpers. It covers the u32, u64 and i32 readers, which refuse values
 * outside their width or of the wrong JSON kind. Record reads a struct either from an object by
 * key or from an array by position. read_enum_index takes a variant as a string or a single-key
 * object, and Writer produces compact text with escapes and a UTF-8 check on paths. Every error
 * string is compared word for word.
 */
#include <gtest/gtest.h>

#include <boost/json/parse.hpp>

#include "json/read.hpp"
#include "json/write.hpp"

namespace {

using namespace tolvo;
namespace bj = boost::json;

// Kind errors name the JSON type that was found. "1e2" is parsed as a floating point number, so it
// is refused as floating point 100 even though its value is whole.
TEST(JsonRead, IntegersRefusedOutsideTheirWidthOrKind) {
  struct Case {
    const char* json;
    const char* u32;  // nullptr: accepted
  } cases[] = {
      {"4294967295", nullptr},
      {"4294967296", "invalid value: integer 4294967296, expected u32"},
      {"-1", "invalid value: integer -1, expected u32"},
      {"2.5", "invalid type: floating point 2.5, expected u32"},
      {"1e2", "invalid type: floating point 100, expected u32"},
      {"\"3\"", "invalid type: string \"3\", expected u32"},
      {"null", "invalid type: null, expected u32"},
      {"true", "invalid type: boolean true, expected u32"},
      {"[]", "invalid type: sequence, expected u32"},
      {"{}", "invalid type: map, expected u32"},
  };
  for (const Case& c : cases) {
    // Only the Result's state is checked for accepted cases; for refused ones, the error text.
    auto r = json::read_u32(bj::parse(c.json));
    if (!c.u32)
      EXPECT_TRUE(r.has_value()) << c.json;
    else
      EXPECT_EQ(r.error(), c.u32) << c.json;
  }
  // The u64 maximum is accepted and one above it refused; likewise, the i32 minimum is accepted
  // and 2147483648 refused.
  EXPECT_EQ(*json::read_u64(bj::parse("18446744073709551615")), 18446744073709551615ull);
  EXPECT_FALSE(json::read_u64(bj::parse("18446744073709551616")).has_value());
  EXPECT_EQ(*json::read_i32(bj::parse("-2147483648")), INT32_MIN);
  EXPECT_FALSE(json::read_i32(bj::parse("2147483648")).has_value());
}

TEST(JsonRead, RecordByKeyAndByPosition) {
  // Record::open takes the struct name used in messages and its field count of 2. required() fails
  // when a field is absent, and defaulted() falls back to 7. done() must come last: it refuses
  // array elements left unread.
  auto read = [](const char* text) -> Result<std::pair<std::string, std::uint32_t>> {
    const bj::value v = bj::parse(text);
    // TRY returns the error from the lambda at once when a step fails.
    auto r = TRY(json::Record::open(v, "Pair", 2));
    std::string a = TRY(r.required("a", json::read_string));
    std::uint32_t b = TRY(r.defaulted("b", json::read_u32, 7u));
    TRY(r.done());
    return std::pair{a, b};
  };
  // The unknown key "zz" and its nested value are skipped, and the missing "b" takes its default
  // of 7.
  EXPECT_EQ(*read(R"({"a":"x","zz":[1,{}]})"), (std::pair<std::string, std::uint32_t>{"x", 7}));
  // Key order does not matter in the object form.
  EXPECT_EQ(*read(R"({"b":1,"a":"x"})"), (std::pair<std::string, std::uint32_t>{"x", 1}));
  EXPECT_EQ(*read(R"({"a":"x","b":1})"), (std::pair<std::string, std::uint32_t>{"x", 1}));
  EXPECT_EQ(*read(R"({"b":1,"zz":0,"a":"x"})"), (std::pair<std::string, std::uint32_t>{"x", 1}));
  // In the array form fields go by position, and a shorter array is fine when every missing
  // trailing field has a default.
  EXPECT_EQ(*read(R"(["x"])"), (std::pair<std::string, std::uint32_t>{"x", 7}));
  EXPECT_EQ(read(R"({"b":1})").error(), "missing field `a`");
  // An empty array lacks the required first field, so the error names the struct's full count of
  // 2.
  EXPECT_EQ(read(R"([])").error(), "invalid length 0, expected struct Pair with 2 elements");
  // The third element is left unread, so done() refuses it.
  EXPECT_EQ(read(R"(["x",1,2])").error(), "invalid length 3, expected fewer elements in array");
  // Anything but an object or an array is refused with the struct's name.
  EXPECT_EQ(read(R"("x")").error(), "invalid type: string \"x\", expected struct Pair");
  // A repeated key: the last value counts.
  EXPECT_EQ(read(R"({"a":"x","a":"y"})")->first, "y");
}

TEST(JsonRead, EnumTextsAndSingleKeyObjects) {
  // The index returned is the position of the matching text in this array.
  static constexpr std::string_view texts[] = {"ready", "skipped"};
  EXPECT_EQ(*json::read_enum_index(bj::parse(R"("skipped")"), texts), 1u);
  // A single-key object whose key is the variant name is also accepted; its value is null here.
  EXPECT_EQ(*json::read_enum_index(bj::parse(R"({"ready":null})"), texts), 0u);
  // Matching is case-sensitive, and the error lists every allowed text.
  EXPECT_EQ(json::read_enum_index(bj::parse(R"("Ready")"), texts).error(),
            "unknown variant `Ready`, expected one of `ready`, `skipped`");
  // An empty object carries no variant name and is refused.
  EXPECT_EQ(json::read_enum_index(bj::parse(R"({})"), texts).error(),
            "invalid value: map, expected map with a single key");
  EXPECT_EQ(json::read_enum_index(bj::parse("3"), texts).error(), "invalid type: integer 3, expected string or map");
}

TEST(JsonWrite, CompactWithEscapesAndInvalidPaths) {
  auto text = json::write_json([](json::Writer& w) {
    // Each call returns the Writer, so calls chain. The output has no whitespace at all.
    w.begin_object().key("a").begin_array().u64(1).i64(-2).boolean(true).null().end_array();
    w.key("s").string("q\"\\\n\t\x01é").key("e").begin_object().end_object().end_object();
  });
  EXPECT_EQ(*text, R"({"a":[1,-2,true,null],"s":"q\"\\\n\t\u0001é","e":{}})");
  // path() checks its text for valid UTF-8. The first bad path fails the whole write_json result
  // even though an earlier path was fine.
  auto bad = json::write_json([](json::Writer& w) { w.begin_array().path("ok").path("bad\xff").end_array(); });
  EXPECT_EQ(bad.error(), "path contains invalid UTF-8 characters");
}

}  // namespace
