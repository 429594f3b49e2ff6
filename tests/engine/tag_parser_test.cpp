/*
 * Checks parse_tag against accepted spellings of every tag kind, refused texts with their error
 * kind, carried text and message, and the parameters each kind keeps. The helpers parsed and
 * parsed_as record a failure but still hand back a default value, so one bad case does not stop
 * the rest of a test from running.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "tags/tag.hpp"

namespace {

using namespace tolvo;
using Kind = TagError::Kind;

// On failure the parse error's message is added to the report. A default Tag is returned so the
// caller can keep checking; error() is read only when there is no value.
Tag parsed(std::string_view text) {
  auto tag = parse_tag(text);
  EXPECT_TRUE(tag.has_value()) << text << ": " << (tag ? "" : tag.error().message());
  return tag.value_or(Tag{});
}

// Checks that the tag holds alternative T and returns T{} on a mismatch instead of calling
// std::get, which would throw std::bad_variant_access.
template <class T>
T parsed_as(std::string_view text) {
  const Tag tag = parsed(text);
  EXPECT_TRUE(std::holds_alternative<T>(tag)) << text << " is kind " << tag.index();
  return std::holds_alternative<T>(tag) ? std::get<T>(tag) : T{};
}

// The kind is the alternative's position in Tag, so reordering the variant changes every number
// here. Names match in any letter case, long and short spellings alike. Surrounding white space is
// trimmed, including Unicode spaces such as U+00A0, U+3000 and U+2029. The parameters of the kind
// at index 3 are accepted unread ("T:anything").
TEST(TagParser, NamesOfEveryKind) {
  struct Case {
    const char* text;
    std::size_t kind;
  } cases[] = {
      {"N", 0},         {"number", 0},        {" n ", 0}, {"D", 1},         {"today", 1}, {"COL:1", 2},
      {"t", 3},         {"T:anything", 3},    {"R", 4},   {"Random", 4},    {"EN", 5},    {"extract_number", 5},
      {"FN", 6},        {"FORMAT_NUMBER", 6}, {"cdr", 7}, {"ShortName", 8}, {"crc32", 9}, {"REGEXP", 10},
      {"\tN\u00a0", 0}, {"\u3000N\u2029", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(parsed(c.text).index(), c.kind) << c.text;
}

// The carried text depends on the kind. UnknownTag keeps the trimmed text as written, so "n :z2"
// fails on its inner space. AdvancedTag keeps only the name, upper-cased. InvalidParam keeps the
// bad parameter for N, R, EN and FN (upper-cased for D and TODAY), but the whole trimmed text for
// COL. The ranges shown are Z 0..128, B 2..36 and S 1..128. A lone "i" or "B" is refused while an
// unknown letter such as "x" is ignored. COL's column refuses 4294967296, which is 2^32.
TEST(TagParser, ErrorsCarryTheirTexts) {
  struct Case {
    const char* text;
    Kind kind;
    const char* carried;
    const char* message;
  } cases[] = {
      {"", Kind::UnknownTag, "", "TAG desconocido: <>"},
      {"  \t ", Kind::UnknownTag, "", "TAG desconocido: <>"},
      {" n :z2 ", Kind::UnknownTag, "n :z2", "TAG desconocido: <n :z2>"},
      {"foo:Bar", Kind::UnknownTag, "foo:Bar", "TAG desconocido: <foo:Bar>"},
      {"<N", Kind::UnknownTag, "<N", "TAG desconocido: <<N>"},
      {"ñ", Kind::UnknownTag, "ñ", "TAG desconocido: <ñ>"},
      {"mp3:x", Kind::AdvancedTag, "MP3", "TAG avanzado no soportado en el núcleo: <MP3>"},
      {"e", Kind::AdvancedTag, "E", "TAG avanzado no soportado en el núcleo: <E>"},
      {"Exif", Kind::AdvancedTag, "EXIF", "TAG avanzado no soportado en el núcleo: <EXIF>"},
      {"g:1", Kind::AdvancedTag, "G", "TAG avanzado no soportado en el núcleo: <G>"},
      {"graphic", Kind::AdvancedTag, "GRAPHIC", "TAG avanzado no soportado en el núcleo: <GRAPHIC>"},
      {"N:Z", Kind::InvalidParam, "Z", "parámetro inválido: Z"},
      {"N:Z129", Kind::InvalidParam, "Z129", "parámetro inválido: Z129"},
      {"N:z7x", Kind::InvalidParam, "z7x", "parámetro inválido: z7x"},
      {"N:B1", Kind::InvalidParam, "B1", "parámetro inválido: B1"},
      {"N:B37", Kind::InvalidParam, "B37", "parámetro inválido: B37"},
      {"N:B", Kind::InvalidParam, "B", "parámetro inválido: B"},
      {"N:B+", Kind::InvalidParam, "B+", "parámetro inválido: B+"},
      {"N:I-1", Kind::InvalidParam, "I-1", "parámetro inválido: I-1"},
      {"N:B16:i", Kind::InvalidParam, "i", "parámetro inválido: i"},
      {"COL", Kind::InvalidParam, "COL", "parámetro inválido: COL"},
      {"COL:", Kind::InvalidParam, "COL:", "parámetro inválido: COL:"},
      {" col:-1 ", Kind::InvalidParam, "col:-1", "parámetro inválido: col:-1"},
      {"COL:x:E", Kind::InvalidParam, "COL:x:E", "parámetro inválido: COL:x:E"},
      {"COL:4294967296", Kind::InvalidParam, "COL:4294967296", "parámetro inválido: COL:4294967296"},
      {"D:x", Kind::InvalidParam, "X", "parámetro inválido: X"},
      {"TODAY:Y:mss", Kind::InvalidParam, "MSS", "parámetro inválido: MSS"},
      {"R:S", Kind::InvalidParam, "S", "parámetro inválido: S"},
      {"R:S0", Kind::InvalidParam, "S0", "parámetro inválido: S0"},
      {"R:s129", Kind::InvalidParam, "s129", "parámetro inválido: s129"},
      {"R:S-", Kind::InvalidParam, "S-", "parámetro inválido: S-"},
      {"R:S4a", Kind::InvalidParam, "S4a", "parámetro inválido: S4a"},
      {"EN:Ix", Kind::InvalidParam, "Ix", "parámetro inválido: Ix"},
      // The I parameters are read before B and Z, wherever they stand.
      {"EN:B99:Ix", Kind::InvalidParam, "Ix", "parámetro inválido: Ix"},
      {"FN:Z200:I", Kind::InvalidParam, "I", "parámetro inválido: I"},
      {"FN:B99:I2", Kind::InvalidParam, "B99", "parámetro inválido: B99"},
  };
  // ASSERT stops the test at the first text that is wrongly accepted, because tag.error() must not
  // be read from a value.
  for (const Case& c : cases) {
    const auto tag = parse_tag(c.text);
    ASSERT_FALSE(tag.has_value()) << c.text;
    EXPECT_EQ(tag.error().kind, c.kind) << c.text;
    EXPECT_EQ(tag.error().text, c.carried) << c.text;
    EXPECT_EQ(tag.error().message(), c.message) << c.text;
  }
}

// NumberFormat's first member comes from B and its second from Z. Empty and unknown parameters are
// skipped. In the last case B36 replaces b+2, and I7 leaves the format unchanged.
TEST(TagParser, NumberFormat) {
  EXPECT_EQ(parsed_as<NumberTag>("N").format, NumberFormat{});
  EXPECT_EQ(parsed_as<NumberTag>("N:Z0").format, (NumberFormat{std::nullopt, 0u}));
  EXPECT_EQ(parsed_as<NumberTag>("N:z128").format, (NumberFormat{std::nullopt, 128u}));
  EXPECT_EQ(parsed_as<NumberTag>("N:x:B16").format, (NumberFormat{16u, std::nullopt}));
  EXPECT_EQ(parsed_as<NumberTag>("N::B16").format, (NumberFormat{16u, std::nullopt}));
  EXPECT_EQ(parsed_as<NumberTag>("N:b+2:B36:I7:Z3").format, (NumberFormat{36u, 3u}));
}

// The column and part accept a leading sign and keep the last number given. part spans the whole
// int range, down to -2147483648.
TEST(TagParser, ColParameters) {
  EXPECT_EQ(parsed_as<ColTag>("COL:+3").column, 3u);
  EXPECT_EQ(parsed_as<ColTag>("COL:0").column, 0u);  // the range is the expansion's to refuse
  EXPECT_EQ(parsed_as<ColTag>("COL:10").column, 10u);
  EXPECT_EQ(parsed_as<ColTag>("COL:2:-1").part, -1);
  EXPECT_EQ(parsed_as<ColTag>("COL:2:5:+7").part, 7);  // the last number wins
  EXPECT_EQ(parsed_as<ColTag>("COL:2:-2147483648").part, -2147483648);
  // Non-numeric parameters become words in order and empty ones are dropped. A lone "+" or "-" is
  // a word. 2147483648 does not fit an int, so it is kept as a word and part stays unset. "e" sets
  // with_ext and is not added to the words.
  const ColTag words = parsed_as<ColTag>("COL:3:k:,::+:-:e:2147483648");
  EXPECT_EQ(words.words, (std::vector<std::string>{"k", ",", "+", "-", "2147483648"}));
  EXPECT_TRUE(words.with_ext);
  EXPECT_FALSE(words.part.has_value());
  EXPECT_TRUE(parsed_as<ColTag>("COL:1:e").with_ext);
  EXPECT_TRUE(parsed_as<ColTag>("COL:1:e").words.empty());
}

// Per the braced initialisers, RandomTag is {alphabet, length} with defaults nullopt and 8. A bare
// C gives a present but empty alphabet. A repeated C or S keeps the last one, and the alphabet
// keeps its case, spaces and multi-byte letters.
TEST(TagParser, OtherKindsParameters) {
  EXPECT_EQ(parsed_as<RandomTag>("R"), (RandomTag{std::nullopt, 8}));
  EXPECT_EQ(parsed_as<RandomTag>("R:C"), (RandomTag{std::string(), 8}));
  EXPECT_EQ(parsed_as<RandomTag>("R:Cab:S3:Cxy"), (RandomTag{std::string("xy"), 3}));
  EXPECT_EQ(parsed_as<RandomTag>("R:s4").length, 4u);
  EXPECT_EQ(parsed_as<RandomTag>("R:cÑ é").alphabet, "Ñ é");

  // ExtractNumberTag's index defaults to 1 and accepts 0. In FN the later I+5 replaces i2, and the
  // B and Z values land in the nested NumberFormat.
  EXPECT_EQ(parsed_as<ExtractNumberTag>("EN"), (ExtractNumberTag{1, {}}));
  EXPECT_EQ(parsed_as<ExtractNumberTag>("EN:I0"), (ExtractNumberTag{0, {}}));
  EXPECT_EQ(parsed_as<FormatNumberTag>("FN:i2:B16:Z3:I+5"), (FormatNumberTag{5, {16u, 3u}}));

  // Flags match whole parameters only: "u" sets reverse but "UU" does not, "NAME" counts but
  // "names" does not, and "l" sets lower but "low" does not.
  EXPECT_FALSE(parsed_as<CdrTag>("CDR").reverse);
  EXPECT_TRUE(parsed_as<CdrTag>("CDR:u").reverse);
  EXPECT_FALSE(parsed_as<CdrTag>("CDR:UU").reverse);
  EXPECT_EQ(parsed_as<ShortnameTag>("SHORTNAME:NAME:Ext"), (ShortnameTag{true, true}));
  EXPECT_EQ(parsed_as<ShortnameTag>("SHORTNAME:names"), (ShortnameTag{false, false}));
  EXPECT_FALSE(parsed_as<Crc32Tag>("CRC32:low").lower);
  EXPECT_TRUE(parsed_as<Crc32Tag>("CRC32:x:l").lower);
  // nth is read from the first parameter only. If that parameter is empty or not a number, nth
  // stays 1, even when a later one is numeric ("REGEXP::3").
  EXPECT_EQ(parsed_as<RegexpTag>("REGEXP").nth, 1u);
  EXPECT_EQ(parsed_as<RegexpTag>("REGEXP:abc").nth, 1u);
  EXPECT_EQ(parsed_as<RegexpTag>("REGEXP::3").nth, 1u);
  EXPECT_EQ(parsed_as<RegexpTag>("REGEXP:0").nth, 0u);
  EXPECT_EQ(parsed_as<RegexpTag>("REGEXP:+3:x").nth, 3u);
}

// "mm" sets the minute as Padded and leaves the month Absent. "y2" turns the year on with two
// digits, and a TODAY tag with no parameters equals the default DateSpec.
TEST(TagParser, DateItems) {
  const DateSpec spec = parsed_as<TodayTag>("D:y2:mm").spec;
  EXPECT_TRUE(spec.has_year);
  EXPECT_EQ(spec.year_digits, 2u);
  EXPECT_EQ(spec.minute, PartStyle::Padded);
  EXPECT_EQ(spec.month, PartStyle::Absent);
  EXPECT_EQ(parsed_as<TodayTag>("TODAY").spec, DateSpec{});
}

}  // namespace
