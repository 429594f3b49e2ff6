/*
 * Checks the JSON codec for rename jobs in both directions. rename_config_to_json must write one
 * compact line with its members in a fixed order. rename_config_from_json must read that line back
 * as an equal job, give absent option members their defaults, accept both object and array forms
 * of records and rules, and refuse bad input with an exact message. The helpers splice one
 * fragment into an otherwise minimal job and pass it through boost::json parsing, so each case
 * states only the part under test.
 */
#include <gtest/gtest.h>

#include <boost/json/parse.hpp>

#include <string>

#include "codec/rename_config_json.hpp"

namespace {

using namespace tolvo;
namespace bj = boost::json;

// bj::parse throws on malformed JSON instead of returning an error, so every text given here must
// be valid JSON. The refusals checked below concern shape, type and range, never syntax.
Result<RenameConfig> read_config(const std::string& text) { return rename_config_from_json(bj::parse(text)); }

// A job around one name rule, so each rule case reads as the page would send it.
std::string with_name_rule(const std::string& rule) {
  // The rule is spliced in unquoted, so it must already be a JSON value. The extension has no
  // rules and options is empty, so everything except this one rule takes its default.
  return R"({"name":{"rules":[)" + rule + R"(]},"extension":{"rules":[]},"options":{}})";
}

// The fragment becomes the value of options, and no mask member is written, so a successful read
// always has an absent mask.
std::string with_options(const std::string& options) {
  return R"({"name":{"rules":[]},"extension":{"rules":[]},"options":)" + options + "}";
}

// The fragment is the only member of options, so use_gmt, random_seed and text_lines keep their
// defaults.
std::string with_autonumber(const std::string& autonumber) {
  return with_options(R"({"autonumber":)" + autonumber + "}");
}

// One InsertBefore of <N> on the name and the mask *.*; every option is default-constructed, and
// the next test pins those defaults down member by member.
RenameConfig page_default_job() {
  RenameConfig c;
  c.name.rules = {InsertBefore{"<N>"}};
  c.mask = "*.*";
  return c;
}

// Whole-string equality fixes at once the member order, the absence of whitespace and every
// default: start_at 1, increment 1, zero_fill 0, base 10, decimal mode, the 26-letter alphabet,
// by_path false, use_gmt false, seed 0 and no text lines.
TEST(RenameConfigJson, WritesTheDefaultJobAsOneCompactLine) {
  EXPECT_EQ(rename_config_to_json(page_default_job()),
            R"({"name":{"rules":[{"kind":"insert_before","text":"<N>"}]},"extension":{"rules":[]},)"
            R"("options":{"autonumber":{"start_at":1,"increment":1,"zero_fill":0,"base":10,"mode":"decimal",)"
            R"("manual_alphabet":"ABCDEFGHIJKLMNOPQRSTUVWXYZ","by_path":false},"use_gmt":false,"random_seed":0,)"
            R"("text_lines":[]},"mask":"*.*"})");
}

TEST(RenameConfigJson, WritesEveryRuleKindWithItsFieldsInOrder) {
  RenameConfig c;
  c.extension.rules = {ReplaceWith{"a\"\\\n"},      LeftCrop{1},      RightCrop{2},        CropAt{3, 4},
                       InsertBefore{"b"},           InsertAfter{"c"}, InsertAtPos{5, "d"}, ReplaceText{"e", "f", true},
                       Case{CaseMode::FirstLetter}, RemoveAccents{}};
  const std::string text = rename_config_to_json(c);
  // Only the extension part is searched for. Each rule writes kind first and then its fields in
  // declaration order, so crop_at writes pos before n and insert_at_pos writes pos before text.
  EXPECT_NE(text.find(R"("extension":{"rules":[)"
                      R"({"kind":"replace_with","text":"a\"\\\n"},)"
                      R"({"kind":"left_crop","n":1},)"
                      R"({"kind":"right_crop","n":2},)"
                      R"({"kind":"crop_at","pos":3,"n":4},)"
                      R"({"kind":"insert_before","text":"b"},)"
                      R"({"kind":"insert_after","text":"c"},)"
                      R"({"kind":"insert_at_pos","pos":5,"text":"d"},)"
                      R"({"kind":"replace_text","find":"e","to":"f","match_case":true},)"
                      R"({"kind":"case","mode":"first_letter"},)"
                      R"({"kind":"remove_accents"}]})"),
            std::string::npos)
      << text;
  // A mask that was never set is written as null, not left out.
  EXPECT_TRUE(text.ends_with(R"("mask":null})")) << text;
}

TEST(RenameConfigJson, WrittenJobReadsBackEqual) {
  RenameConfig c;
  // Values sit at the edges of their types, so the round trip shows nothing is clamped or lost:
  // 4294967295 is the largest u32, and the texts include an empty string, non-ASCII letters, a tab
  // and escaped quotes.
  c.name.rules = {
      ReplaceWith{"<N> ñ \"x\"\t"}, LeftCrop{4294967295u}, RightCrop{0},        CropAt{7, 2},
      InsertBefore{"<CRC32>"},      InsertAfter{""},       InsertAtPos{3, "é"}, ReplaceText{"a", "b", false},
      Case{CaseMode::TitleCase},    RemoveAccents{}};
  // The extension's ReplaceText searches for the empty text and writes the control character \x01,
  // which must be escaped and read back intact.
  c.extension.rules = {Case{CaseMode::Upper}, Case{CaseMode::Lower}, Case{CaseMode::FirstLetter},
                       ReplaceText{"", "\x01", true}};
  // Fields are given positionally: start_at 0, increment 0, zero_fill 3, base 16, Manual mode, an
  // empty alphabet and by_path true. The zeros and the empty alphabet must come back as given, not
  // as defaults.
  c.options.autonumber = {0, 0, 3, 16, AutonumberMode::Manual, "", true};
  c.options.use_gmt = true;
  // This is the largest u64, so the writer must emit an integer that the reader still accepts as
  // u64.
  c.options.random_seed = 18446744073709551615ull;
  c.options.text_lines = {"uno", "", "tres \\"};
  // An empty mask differs from an absent one: it must be written as "" and read back as an empty
  // string, not as nullopt.
  c.mask = "";
  auto read = read_config(rename_config_to_json(c));
  ASSERT_TRUE(read.has_value()) << read.error();
  EXPECT_EQ(*read, c);
  EXPECT_EQ(read->mask, std::optional<std::string>(""));

  // Every numeral system survives the trip as well.
  for (AutonumberMode mode : {AutonumberMode::Decimal, AutonumberMode::Hexadecimal, AutonumberMode::Octal,
                              AutonumberMode::Binary, AutonumberMode::Excel, AutonumberMode::Manual}) {
    // Only the mode changes from the default job, so a failure points at that one mode's name.
    RenameConfig m = page_default_job();
    m.options.autonumber.mode = mode;
    auto back = read_config(rename_config_to_json(m));
    ASSERT_TRUE(back.has_value()) << back.error();
    EXPECT_EQ(*back, m);
  }
}

TEST(RenameConfigJson, AbsentOptionsTakeTheirDefaults) {
  // The expected options come from a default-constructed config, so this test follows any change
  // of defaults. The size check keeps the alphabet at 26 letters.
  const AutonumberConfig defaults;
  EXPECT_EQ(defaults.manual_alphabet.size(), 26u);
  // An empty options object, an empty autonumber object and an unknown member with nested values
  // must all read as the defaults. The unknown member is skipped without error.
  for (const char* options : {"{}", R"({"autonumber":{}})", R"({"unknown":[1,{"x":null}]})"}) {
    auto c = read_config(with_options(options));
    ASSERT_TRUE(c.has_value()) << options << ": " << c.error();
    EXPECT_EQ(c->options, EngineOptions{}) << options;
    EXPECT_EQ(c->mask, std::nullopt) << options;
  }

  // The page's own options: each missing member takes its own default, the given ones stand.
  auto c = read_config(with_autonumber(R"({"zero_fill":3})"));
  ASSERT_TRUE(c.has_value()) << c.error();
  // Only zero_fill is set on top of the defaults. This shows that a partial autonumber object
  // keeps each unnamed member at its default rather than at zero.
  AutonumberConfig expected;
  expected.zero_fill = 3;
  EXPECT_EQ(c->options.autonumber, expected);
  EXPECT_EQ(c->options.autonumber.start_at, 1u);
  EXPECT_EQ(c->options.autonumber.increment, 1u);
  EXPECT_EQ(c->options.autonumber.base, 10u);
  EXPECT_EQ(c->options.autonumber.mode, AutonumberMode::Decimal);
  EXPECT_EQ(c->options.autonumber.manual_alphabet, "ABCDEFGHIJKLMNOPQRSTUVWXYZ");
  EXPECT_FALSE(c->options.autonumber.by_path);

  // Zero for start_at, increment and base, and an empty alphabet, are accepted and kept as given.
  // They are neither refused nor replaced by defaults.
  c = read_config(with_autonumber(R"({"start_at":0,"increment":0,"manual_alphabet":"","base":0})"));
  ASSERT_TRUE(c.has_value()) << c.error();
  EXPECT_EQ(c->options.autonumber.start_at, 0u);
  EXPECT_EQ(c->options.autonumber.increment, 0u);
  EXPECT_EQ(c->options.autonumber.base, 0u);
  EXPECT_EQ(c->options.autonumber.manual_alphabet, "");
}

// Absent and null both read as no mask. An empty string and any other string are kept verbatim,
// including a leading colon.
TEST(RenameConfigJson, MaskAbsentNullOrEmpty) {
  const std::string base = R"({"name":{"rules":[]},"extension":{"rules":[]},"options":{})";
  EXPECT_EQ(read_config(base + "}")->mask, std::nullopt);
  EXPECT_EQ(read_config(base + R"(,"mask":null})")->mask, std::nullopt);
  EXPECT_EQ(read_config(base + R"(,"mask":""})")->mask, std::optional<std::string>(""));
  EXPECT_EQ(read_config(base + R"(,"mask":":^a.*$"})")->mask, std::optional<std::string>(":^a.*$"));
  // The writer keeps the same distinction: an empty mask comes out as "" and not as null.
  RenameConfig empty_mask;
  empty_mask.mask = "";
  EXPECT_TRUE(rename_config_to_json(empty_mask).ends_with(R"("mask":""})"));
}

TEST(RenameConfigJson, RulesReadFromTheirObjects) {
  // This local Case hides tolvo::Case inside the test, which is why the table's case-rule entries
  // spell out tolvo::Case.
  struct Case {
    const char* rule;
    Rule expected;
  } cases[] = {
      {R"({"kind":"replace_with","text":"<N>"})", ReplaceWith{"<N>"}},
      // Members that name no field are passed over unexamined, before or after the tag.
      {R"({"kind":"left_crop","n":3,"extra":{"n":"x"}})", LeftCrop{3}},
      {R"({"n":3,"kind":"left_crop"})", LeftCrop{3}},
      {R"({"kind":"right_crop","n":4294967295})", RightCrop{4294967295u}},
      {R"({"kind":"crop_at","n":2,"pos":0})", CropAt{0, 2}},
      {R"({"kind":"insert_before","text":""})", InsertBefore{""}},
      {R"({"kind":"insert_after","text":"z"})", InsertAfter{"z"}},
      {R"({"kind":"insert_at_pos","pos":1,"text":"y"})", InsertAtPos{1, "y"}},
      {R"({"kind":"replace_text","find":"a","to":"","match_case":false})", ReplaceText{"a", "", false}},
      {R"({"kind":"case","mode":"title_case"})", tolvo::Case{CaseMode::TitleCase}},
      {R"({"kind":"case","mode":{"lower":null}})", tolvo::Case{CaseMode::Lower}},
      {R"({"kind":"case","mode":{"first_letter":{}}})", tolvo::Case{CaseMode::FirstLetter}},
      // Every other member of remove_accents is passed over, even one that names a field elsewhere.
      {R"({"kind":"remove_accents","text":"x","n":-1})", RemoveAccents{}},
      // The array forms: the tag first, then the field values.
      {R"(["crop_at",5,6])", CropAt{5, 6}},
      {R"(["replace_text","a","b",true])", ReplaceText{"a", "b", true}},
      {R"(["case","upper"])", tolvo::Case{CaseMode::Upper}},
      {R"(["remove_accents"])", RemoveAccents{}},
  };
  // Each rule must come back as the only name rule, so a dropped or duplicated rule fails here as
  // well as a wrong one.
  for (const Case& c : cases) {
    auto config = read_config(with_name_rule(c.rule));
    ASSERT_TRUE(config.has_value()) << c.rule << ": " << config.error();
    ASSERT_EQ(config->name.rules.size(), 1u) << c.rule;
    EXPECT_EQ(config->name.rules[0], c.expected) << c.rule;
  }
}

// A mode is read from a bare string or a single-key map. For autonumber modes the key's value must
// be null, while the case-mode entries in the rule table also accept an empty object there.
TEST(RenameConfigJson, ModesReadStandalone) {
  EXPECT_EQ(*autonumber_mode_from_json(bj::parse(R"("excel")")), AutonumberMode::Excel);
  EXPECT_EQ(*autonumber_mode_from_json(bj::parse(R"({"hexadecimal":null})")), AutonumberMode::Hexadecimal);
  EXPECT_EQ(autonumber_mode_from_json(bj::parse(R"({"octal":{}})")).error(),
            "invalid type: map, expected unit variant");
  EXPECT_EQ(*case_mode_from_json(bj::parse(R"("first_letter")")), CaseMode::FirstLetter);
}

// The array form of a job is [name, extension, options, mask]. Here name is an object and
// extension is [[rule]] holding an array-form rule. Options is [autonumber, use_gmt, random_seed,
// text_lines], and autonumber is just [7], so only start_at is set.
TEST(RenameConfigJson, ArrayFormsOfTheRecords) {
  auto c = read_config(R"([{"rules":[]},[[["left_crop",2]]],[[7],true,5,["l"]],null])");
  ASSERT_TRUE(c.has_value()) << c.error();
  EXPECT_EQ(c->extension.rules, std::vector<Rule>{LeftCrop{2}});
  AutonumberConfig autonumber;
  autonumber.start_at = 7;
  EXPECT_EQ(c->options.autonumber, autonumber);
  EXPECT_TRUE(c->options.use_gmt);
  EXPECT_EQ(c->options.random_seed, 5u);
  EXPECT_EQ(c->options.text_lines, std::vector<std::string>{"l"});
  EXPECT_EQ(c->mask, std::nullopt);

  // An empty options array yields all defaults, whereas the job and pipeline arrays refuse being
  // short, as the refusal table shows.
  EXPECT_EQ(*engine_options_from_json(bj::parse("[]")), EngineOptions{});
  // A full autonumber array lists start_at, increment, zero_fill, base, mode, manual_alphabet and
  // by_path, in that order.
  EXPECT_EQ(*autonumber_config_from_json(bj::parse(R"([1,1,0,10,"decimal","AB",true])")),
            (AutonumberConfig{1, 1, 0, 10, AutonumberMode::Decimal, "AB", true}));
}

// Each refusal names what the job's readers promise to name: the key, tag, value and expectation.
TEST(RenameConfigJson, Refusals) {
  // The tags appear in the exact order the reader lists them in an unknown-variant message.
  const std::string tags =
      "`replace_with`, `left_crop`, `right_crop`, `crop_at`, `insert_before`, `insert_after`, "
      "`insert_at_pos`, `replace_text`, `case`, `remove_accents`";
  const std::string case_modes = "`upper`, `lower`, `title_case`, `first_letter`";
  const std::string autonumber_modes = "`decimal`, `hexadecimal`, `octal`, `binary`, `excel`, `manual`";
  // A number past u64, or one written with an exponent, arrives as floating point. Such numbers
  // are refused as a type error, not a range error, and 1e2 is shown as 100. Negative and
  // oversized integers are refused as invalid values. A bad tag is reported before any bad field,
  // and array forms report both short and surplus lengths.
  struct Case {
    std::string json;
    std::string error;
  } cases[] = {
      // Records.
      {"null", "invalid type: null, expected struct RenameConfig"},
      {R"("x")", R"(invalid type: string "x", expected struct RenameConfig)"},
      {"{}", "missing field `name`"},
      {R"({"name":{"rules":[]}})", "missing field `extension`"},
      {R"({"name":{"rules":[]},"extension":{"rules":[]}})", "missing field `options`"},
      {R"({"name":{"rules":[]},"extension":{"rules":[]},"options":null})",
       "invalid type: null, expected struct EngineOptions"},
      {R"({"name":1,"extension":{"rules":[]},"options":{}})", "invalid type: integer 1, expected struct Pipeline"},
      {R"({"name":{},"extension":{"rules":[]},"options":{}})", "missing field `rules`"},
      {R"({"name":{"rules":[]},"extension":{"rules":null},"options":{}})", "invalid type: null, expected a sequence"},
      {R"({"name":{"rules":{}},"extension":{"rules":[]},"options":{}})", "invalid type: map, expected a sequence"},
      {with_autonumber("true"), "invalid type: boolean true, expected struct AutonumberConfig"},
      {with_options(R"({"text_lines":"a"})"), R"(invalid type: string "a", expected a sequence)"},
      {with_options(R"({"text_lines":["a",1]})"), "invalid type: integer 1, expected a string"},
      {with_options(R"({"use_gmt":0})"), "invalid type: integer 0, expected a boolean"},
      {with_options(R"({"use_gmt":"true"})"), R"(invalid type: string "true", expected a boolean)"},
      {with_options(R"({"random_seed":-1})"), "invalid value: integer -1, expected u64"},
      {with_options(R"({"random_seed":18446744073709551616})"),
       "invalid type: floating point 18446744073709551616, expected u64"},
      {with_autonumber(R"({"zero_fill":4294967296})"), "invalid value: integer 4294967296, expected u32"},
      {with_autonumber(R"({"base":2.5})"), "invalid type: floating point 2.5, expected u32"},
      {with_autonumber(R"({"base":"10"})"), R"(invalid type: string "10", expected u32)"},
      {with_autonumber(R"({"start_at":1e2})"), "invalid type: floating point 100, expected u64"},
      {with_autonumber(R"({"by_path":null})"), "invalid type: null, expected a boolean"},
      {with_autonumber(R"({"manual_alphabet":null})"), "invalid type: null, expected a string"},
      {with_autonumber(R"({"mode":"Decimal"})"), "unknown variant `Decimal`, expected one of " + autonumber_modes},
      {with_autonumber(R"({"mode":1})"), "invalid type: integer 1, expected string or map"},
      {with_autonumber(R"({"mode":{}})"), "invalid value: map, expected map with a single key"},
      {R"({"name":{"rules":[]},"extension":{"rules":[]},"options":{},"mask":3})",
       "invalid type: integer 3, expected a string"},
      // Rules.
      {with_name_rule("3"), "invalid type: integer 3, expected internally tagged enum Rule"},
      {with_name_rule("null"), "invalid type: null, expected internally tagged enum Rule"},
      {with_name_rule(R"({"n":3})"), "missing field `kind`"},
      {with_name_rule("[]"), "missing field `kind`"},
      {with_name_rule(R"({"kind":1,"n":3})"), "invalid type: integer 1, expected variant identifier"},
      {with_name_rule(R"({"kind":null})"), "invalid type: null, expected variant identifier"},
      {with_name_rule(R"({"kind":"Left_crop","n":3})"), "unknown variant `Left_crop`, expected one of " + tags},
      {with_name_rule(R"({"kind":"leftcrop","n":3})"), "unknown variant `leftcrop`, expected one of " + tags},
      // A wrong tag is reported before a wrong field.
      {with_name_rule(R"({"n":-1,"kind":"x"})"), "unknown variant `x`, expected one of " + tags},
      {with_name_rule(R"({"kind":"left_crop"})"), "missing field `n`"},
      {with_name_rule(R"({"kind":"left_crop","n":4294967296})"), "invalid value: integer 4294967296, expected u32"},
      {with_name_rule(R"({"kind":"left_crop","n":-1})"), "invalid value: integer -1, expected u32"},
      {with_name_rule(R"({"kind":"right_crop","n":2.5})"), "invalid type: floating point 2.5, expected u32"},
      {with_name_rule(R"({"kind":"right_crop","n":"3"})"), R"(invalid type: string "3", expected u32)"},
      {with_name_rule(R"({"kind":"crop_at","n":1})"), "missing field `pos`"},
      {with_name_rule(R"({"kind":"replace_with"})"), "missing field `text`"},
      {with_name_rule(R"({"kind":"insert_before","text":null})"), "invalid type: null, expected a string"},
      {with_name_rule(R"({"kind":"insert_at_pos","pos":1})"), "missing field `text`"},
      {with_name_rule(R"({"kind":"replace_text","find":"a","to":"b"})"), "missing field `match_case`"},
      {with_name_rule(R"({"kind":"replace_text","find":"a","to":"b","match_case":1})"),
       "invalid type: integer 1, expected a boolean"},
      // Texts long enough to live on the heap, read before the field that is refused: the
      // leak checker of the sanitizer build sees any that is not released.
      {with_name_rule(R"({"kind":"replace_text","find":"un texto largo que buscar",)"
                      R"("to":"otro texto largo que poner","match_case":"sí"})"),
       R"(invalid type: string "sí", expected a boolean)"},
      {with_name_rule(R"(["replace_text","un texto largo que buscar","otro texto largo que poner",0])"),
       "invalid type: integer 0, expected a boolean"},
      {with_name_rule(R"(["replace_text","un texto largo que buscar",2,true])"),
       "invalid type: integer 2, expected a string"},
      {with_name_rule(R"({"kind":"case"})"), "missing field `mode`"},
      {with_name_rule(R"({"kind":"case","mode":"UPPER"})"), "unknown variant `UPPER`, expected one of " + case_modes},
      {with_name_rule(R"({"kind":"case","mode":null})"), "invalid type: null, expected string or map"},
      {with_name_rule(R"({"kind":"case","mode":{"upper":null,"lower":null}})"),
       "invalid value: map, expected map with a single key"},
      {with_name_rule(R"({"kind":"case","mode":{"Upper":null}})"),
       "unknown variant `Upper`, expected one of " + case_modes},
      // Array forms: short and surplus arrays.
      {with_name_rule(R"([1,3])"), "invalid type: integer 1, expected variant identifier"},
      {with_name_rule(R"(["crop_at",1])"), "invalid length 1, expected struct variant Rule::CropAt with 2 elements"},
      {with_name_rule(R"(["left_crop",1,2])"), "invalid length 2, expected fewer elements in array"},
      {with_name_rule(R"(["remove_accents",1])"), "invalid length 1, expected fewer elements in array"},
      {R"([{"rules":[]},{"rules":[]},{}])", "invalid length 3, expected struct RenameConfig with 4 elements"},
      {R"([{"rules":[]},{"rules":[]},{},null,1])", "invalid length 5, expected fewer elements in array"},
      {R"([[],{"rules":[]},{},null])", "invalid length 0, expected struct Pipeline with 1 element"},
      {with_options(R"([{},false,0,[],1])"), "invalid length 5, expected fewer elements in array"},
  };
  // Each input must fail with exactly its message, so changing the wording, or which error is
  // found first, breaks a case.
  for (const Case& c : cases) {
    auto config = read_config(c.json);
    ASSERT_FALSE(config.has_value()) << c.json;
    EXPECT_EQ(config.error(), c.error) << c.json;
  }
}

}  // namespace
