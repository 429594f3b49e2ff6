/*
 * Tests the JSON form of FileInfo records. Writing puts every member out compactly in a fixed
 * order, and reading takes an array of records given either as objects or as 11-element arrays.
 * Refused input gives exact error texts. photo() builds a known record and photo_json is its exact
 * written text. written() and read() wrap the writer and reader, so each test compares whole
 * values or error strings.
 */
#include <gtest/gtest.h>

#include <boost/json/parse.hpp>

#include <string>

#include "codec/file_info_json.hpp"

namespace {

using namespace tolvo;
namespace bj = boost::json;

// created and crc32 stay empty, so they are written as null, and accessed copies modified, so both
// date objects in photo_json come out identical.
FileInfo photo() {
  FileInfo f;
  f.dir = "/home/u/fotos";
  f.name = "IMG_0001";
  f.ext = "JPG";
  f.size = 2048;
  f.modified = DateTimeParts{2024, 5, 17, 9, 3, 41, 250, 5};
  f.accessed = f.modified;
  return f;
}

// Members appear in this order: dir, name, ext, size, created, modified, accessed, attributes,
// type_desc, crc32, regexp_matches. The Refusals test also uses this text as the valid element it
// alters one key at a time.
constexpr const char* photo_json =
    R"({"dir":"/home/u/fotos","name":"IMG_0001","ext":"JPG","size":2048,"created":null,)"
    R"("modified":{"year":2024,"month":5,"day":17,"hour":9,"minute":3,"second":41,"millis":250,"dow":5},)"
    R"("accessed":{"year":2024,"month":5,"day":17,"hour":9,"minute":3,"second":41,"millis":250,"dow":5},)"
    R"("attributes":"","type_desc":"","crc32":null,"regexp_matches":[]})";

// write_json runs the callback against a Writer and returns either the finished text or the first
// error the writer met, such as a path that is not UTF-8.
Result<std::string> written(const FileInfo& f) {
  return json::write_json([&](json::Writer& w) { write_file_info(w, f); });
}

// bj::parse throws on malformed text, so callers only pass well-formed JSON; the reader itself
// expects a top-level array.
Result<std::vector<FileInfo>> read(const std::string& text) { return file_infos_from_json(bj::parse(text)); }

TEST(FileInfoJson, WritesEveryMemberInFieldOrder) {
  EXPECT_EQ(*written(photo()), photo_json);

  FileInfo f = photo();
  f.name = "quote\"and\\\n";
  // Year -5 and month 13 are written as given: the writer checks no calendar ranges, and the year
  // is signed.
  f.created = DateTimeParts{-5, 13, 0, 0, 0, 0, 0, 0};
  f.attributes = "RH";
  // The largest u32 value must be written in full, without sign or truncation.
  f.crc32 = 4294967295u;
  // An empty match is still an element of the array.
  f.regexp_matches = {"0001", ""};
  const std::string text = *written(f);
  EXPECT_NE(text.find(R"("name":"quote\"and\\\n")"), std::string::npos) << text;
  EXPECT_NE(text.find(R"("created":{"year":-5,"month":13,)"), std::string::npos) << text;
  EXPECT_NE(text.find(R"("crc32":4294967295,"regexp_matches":["0001",""]})"), std::string::npos) << text;
  // What is written reads back as the same facts.
  EXPECT_EQ(*read("[" + text + "]"), std::vector<FileInfo>{f});
}

// Paths go through the writer's UTF-8 check, and one bad byte in dir fails the whole text, so no
// partial JSON is returned.
TEST(FileInfoJson, DirThatIsNotUtf8FailsTheAnswer) {
  FileInfo f = photo();
  f.dir = "/home/\xff";
  EXPECT_EQ(written(f).error(), "path contains invalid UTF-8 characters");
}

TEST(FileInfoJson, OptionalMembersAndIgnoredKeys) {
  // created and accessed are absent while modified and crc32 are null; both forms give empty
  // optionals. The unknown "other" key and its nested value are passed over.
  auto files = read(R"([{"dir":"d","name":"n","ext":"","size":0,"attributes":"","type_desc":"",)"
                    R"("regexp_matches":["x"],"crc32":null,"modified":null,"other":{"deep":[1]}}])");
  ASSERT_TRUE(files) << files.error();
  ASSERT_EQ(files->size(), 1u);
  EXPECT_FALSE((*files)[0].created || (*files)[0].modified || (*files)[0].accessed || (*files)[0].crc32);
  EXPECT_EQ((*files)[0].regexp_matches, std::vector<std::string>{"x"});
  // An empty top-level array is a valid list of no records, not an error.
  EXPECT_EQ(read("[]")->size(), 0u);
  // No calendar check on what is received.
  auto odd = date_time_parts_from_json(
      bj::parse(R"({"year":-1,"month":99,"day":0,"hour":25,"minute":61,"second":61,"millis":5000,"dow":0})"));
  // odd is a Result holding an optional, hence the double dereference; out-of-range fields such as
  // month 99 or hour 25 come through unchanged.
  EXPECT_EQ(**odd, (DateTimeParts{-1, 99, 0, 25, 61, 61, 5000, 0}));
  // A null date reads as a successful empty optional, not as an error.
  EXPECT_EQ(*date_time_parts_from_json(bj::parse("null")), std::nullopt);
}

TEST(FileInfoJson, Refusals) {
  // Each case replaces one member of a valid element; nullptr as the value removes the member.
  struct Case {
    // Member to replace or remove in the valid element.
    const char* key;
    // New JSON text for the member, or nullptr to erase it.
    const char* value;
    // Exact error text expected from the reader.
    const char* error;
  } cases[] = {
      {"size", nullptr, "missing field `size`"},
      {"dir", nullptr, "missing field `dir`"},
      {"regexp_matches", nullptr, "missing field `regexp_matches`"},
      {"type_desc", nullptr, "missing field `type_desc`"},
      {"size", "-1", "invalid value: integer -1, expected u64"},
      {"size", "1.5", "invalid type: floating point 1.5, expected u64"},
      {"size", "\"2\"", "invalid type: string \"2\", expected u64"},
      {"crc32", "4294967296", "invalid value: integer 4294967296, expected u32"},
      {"dir", "3", "invalid type: integer 3, expected path string"},
      {"name", "null", "invalid type: null, expected a string"},
      {"regexp_matches", "[1]", "invalid type: integer 1, expected a string"},
      {"regexp_matches", "\"a\"", "invalid type: string \"a\", expected a sequence"},
      {"created", "\"2024\"", "invalid type: string \"2024\", expected struct DateTimeParts"},
      {"modified", R"({"year":1,"month":1,"day":1,"hour":1,"minute":1,"second":1,"millis":1})", "missing field `dow`"},
      {"accessed", R"({"year":2147483648,"month":1,"day":1,"hour":1,"minute":1,"second":1,"millis":1,"dow":1})",
       "invalid value: integer 2147483648, expected i32"},
      {"accessed", "[1970,1,1,0,0,0,0]", "invalid length 7, expected struct DateTimeParts with 8 elements"},
      {"accessed", "[1970,1,1,0,0,0,0,4,9]", "invalid length 9, expected fewer elements in array"},
  };
  // Each case builds a two-element array whose first element is the intact photo_json and whose
  // second is altered. The reader must go past a good record and still report the bad one. Note
  // that dir refused as an integer names "path string" while name refused as null names "a
  // string": paths and plain strings have separate readers.
  for (const Case& c : cases) {
    bj::value element = bj::parse(photo_json);
    if (c.value)
      element.as_object()[c.key] = bj::parse(c.value);
    else
      element.as_object().erase(c.key);
    // The altered element goes second, so any error must come from it, not from the untouched
    // first record.
    bj::array files{bj::parse(photo_json), element};
    auto r = file_infos_from_json(files);
    ASSERT_FALSE(r) << c.key;
    EXPECT_EQ(r.error(), c.error) << c.key;
  }
  // A single record object at the top level is refused: the list must be a sequence.
  EXPECT_EQ(read(photo_json).error(), "invalid type: map, expected a sequence");
  // A string where a record belongs is refused with the record's type named.
  EXPECT_EQ(read(R"(["x"])").error(), "invalid type: string \"x\", expected struct FileInfo");
}

// In the array form the 11 members come in field order, and each date is an 8-element array in the
// order year, month, day, hour, minute, second, millis, dow.
TEST(FileInfoJson, ArrayForm) {
  const char* date = "[2024,5,17,9,3,41,250,5]";
  const std::string eleven =
      std::string(R"(["/home/u/fotos","IMG_0001","JPG",2048,null,)") + date + "," + date + R"(,"","",null,[])";
  // eleven already opens with "[", so this text is an outer array holding one array record, and it
  // must equal photo().
  EXPECT_EQ(*read("[" + eleven + "]]"), std::vector<FileInfo>{photo()});
  // Ten elements fall one short, and the error names the expected count of 11.
  EXPECT_EQ(read(R"([["/d","n","e",1,null,null,null,"","",null]])").error(),
            "invalid length 10, expected struct FileInfo with 11 elements");
  // A twelfth element is refused after the 11 fields are read, with the "fewer elements" message.
  EXPECT_EQ(read("[" + eleven + ",0]]").error(), "invalid length 12, expected fewer elements in array");
}

}  // namespace
