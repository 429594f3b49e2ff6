/*
 * Tests expand_tags, which replaces each <TAG> in a text with a value drawn from a FileInfo, the
 * engine options, the file's index and a folder counter. Expander bundles those inputs, with
 * photo() as the default file, and calls expand_tags for one text; ok() also expects success.
 * Tests change one field at a time on an Expander to show how a tag reads it. Numbering, random
 * text, digit runs, columns, size units, text lines, comic extensions, short names, CRC and regexp
 * groups are covered. Errors are compared as exact messages.
 */
#include <gtest/gtest.h>

#include <time.h>

#include <cstdint>
#include <limits>
#include <string>

#include "tags/expand.hpp"

namespace {

using namespace tolvo;

constexpr std::uint64_t u64_max = std::numeric_limits<std::uint64_t>::max();

// The name holds two digit runs, 05 and 12, the folder has a space, the extension is upper-case,
// and the size is 1536 bytes.
FileInfo photo() {
  FileInfo f;
  f.dir = "/home/u/Fotos 2024";
  f.name = "track05 of 12";
  f.ext = "ZIP";
  f.size = 1536;
  f.modified = DateTimeParts{2024, 3, 5, 7, 8, 9, 45, 2};
  f.attributes = "RH";
  f.type_desc = "Archivo ZIP";
  f.regexp_matches = {"uno", "dos"};
  return f;
}

// Expands one text for a file, with the options and the counters given.
struct Expander {
  FileInfo file = photo();
  EngineOptions options;
  std::uint64_t index = 0;
  std::uint64_t dir_counter = 1;

  // With is_extension set, the text is expanded as the extension part, so <FN> works on the
  // extension instead of the name.
  Result<std::string> operator()(std::string_view text, bool is_extension = false) const {
    return expand_tags(text, TagContext{file, options, index, dir_counter}, is_extension);
  }
  std::string ok(std::string_view text, bool is_extension = false) const {
    auto out = (*this)(text, is_extension);
    EXPECT_TRUE(out.has_value()) << text << ": " << (out ? "" : out.error());
    // A failed expansion becomes "<failed>", so the caller's comparison fails too.
    return out.value_or("<failed>");
  }
};

TEST(ExpandScan, BracketsAndUnclosedTags) {
  const Expander x;
  // A lone '>' is plain text, and a tag ends at its first '>', so "<N>>" gives the number and then
  // '>'.
  EXPECT_EQ(x.ok("a>b"), "a>b");
  EXPECT_EQ(x.ok("sin etiquetas"), "sin etiquetas");
  EXPECT_EQ(x.ok(""), "");
  EXPECT_EQ(x.ok("<N>>"), "1>");
  EXPECT_EQ(x("x<N").error(), "TAG sin cerrar en: x<N");
  EXPECT_EQ(x("<N>-<COL:1").error(), "TAG sin cerrar en: <N>-<COL:1");
  // The tag runs from the first '<', so "<<N>" is one unknown tag.
  EXPECT_EQ(x("<<N>").error(), "TAG desconocido: <<N>");
  EXPECT_EQ(x("a<N>b<zz>").error(), "TAG desconocido: <zz>");
  // An advanced tag is named upper-cased in the error, whatever case it was written in.
  EXPECT_EQ(x("<mp3>").error(), "TAG avanzado no soportado en el núcleo: <MP3>");
  EXPECT_EQ(x("<N:Z129>").error(), "parámetro inválido: Z129");
  // A tag's output is not scanned again.
  Expander lines;
  lines.options.text_lines = {"<N>"};
  EXPECT_EQ(lines.ok("<T>"), "<N>");
}

TEST(ExpandNumber, CountersAndSaturation) {
  Expander x;
  x.index = 2;
  // Every <N> in one text gives the same number. Index 2 with the default start and step gives 3.
  EXPECT_EQ(x.ok("x<N>y<N>"), "x3y3");
  x.options.autonumber.start_at = 10;
  x.options.autonumber.increment = 5;
  // 10 plus index 2 times step 5 gives 20.
  EXPECT_EQ(x.ok("<NUMBER>"), "20");
  x.options.autonumber.by_path = true;
  x.dir_counter = 1;
  // When numbering by path, the index plays no part: dir_counter 1 and 0 both give start_at.
  EXPECT_EQ(x.ok("<N>"), "10");
  x.dir_counter = 0;  // no earlier file at all
  EXPECT_EQ(x.ok("<N>"), "10");

  Expander big;
  big.options.autonumber.start_at = u64_max;
  big.index = 7;
  // u64_max plus 7 would wrap, so the result stays at the maximum.
  EXPECT_EQ(big.ok("<N>"), "18446744073709551615");
  big.options.autonumber.start_at = 2;
  big.options.autonumber.increment = u64_max / 2;
  big.index = 5;
  // 2 + 5 × (u64_max / 2) overflows and is held at the maximum.
  EXPECT_EQ(big.ok("<N>"), "18446744073709551615");
  big.index = u64_max;  // index + 1 saturates too
  big.options.autonumber.increment = 1;
  big.options.autonumber.start_at = 0;
  // The expected value fits a count of index + 1 held at the maximum and then reduced by one: 0 +
  // (u64_max − 1) × 1 = 18446744073709551614.
  EXPECT_EQ(big.ok("<N>"), "18446744073709551614");
}

// B and Z parameters override the mode's base and the zero_fill. The padded width is zero_fill +
// 1: 7 with fill 3 gives 0007, and binary 101 gives 0101. A fill of 1000 stops at 128 zeros. Excel
// numbering ignores base and fill (28 gives AB), gives nothing for 0, and gives nothing for an
// empty manual alphabet. Manual letters are not padded, and their length stops at 128.
TEST(ExpandNumber, Modes) {
  struct Case {
    AutonumberMode mode;
    std::uint64_t start;
    std::string alphabet;
    std::uint32_t zero_fill;
    const char* tag;
    std::string expected;
  } cases[] = {
      {AutonumberMode::Decimal, 255, "", 0, "<N:B16>", "ff"},
      {AutonumberMode::Hexadecimal, 255, "", 0, "<N>", "ff"},
      {AutonumberMode::Hexadecimal, 255, "", 0, "<N:B10>", "255"},
      {AutonumberMode::Octal, 8, "", 0, "<N>", "10"},
      {AutonumberMode::Binary, 5, "", 3, "<N>", "0101"},
      {AutonumberMode::Decimal, 7, "", 3, "<N>", "0007"},
      {AutonumberMode::Decimal, 7, "", 3, "<N:Z0>", "7"},
      {AutonumberMode::Decimal, 7, "", 1000, "<N>", std::string(128, '0') + "7"},
      {AutonumberMode::Excel, 0, "", 0, "<N>", ""},
      {AutonumberMode::Excel, 28, "", 0, "<N:B16:Z5>", "AB"},
      {AutonumberMode::Manual, 1, "", 0, "<N>", ""},
      {AutonumberMode::Manual, 3, "xy", 4, "<N:Z4>", "yx"},
      {AutonumberMode::Manual, 1000, "z", 0, "<N>", std::string(128, 'z')},
  };
  for (const Case& c : cases) {
    Expander x;
    x.options.autonumber.mode = c.mode;
    x.options.autonumber.start_at = c.start;
    x.options.autonumber.manual_alphabet = c.alphabet;
    x.options.autonumber.zero_fill = c.zero_fill;
    EXPECT_EQ(x.ok(c.tag), c.expected) << c.tag << " from " << c.start;
  }
}

// Check values come from the state built from index and random_seed. A zero state stays zero, so
// every pick is 'a'. Each tag restarts from that state. S sets the length (8 by default). C sets
// the alphabet, and an empty C gives underscores. Multi-byte letters are picked whole, so 16
// two-byte picks give 32 bytes.
TEST(ExpandRandom, XorshiftCheckValues) {
  Expander x;
  EXPECT_EQ(x.ok("<R>"), "aaaaaaaa");  // a zero state stays zero
  x.index = 1;
  EXPECT_EQ(x.ok("<R>"), "NuQ0YN1k");
  EXPECT_EQ(x.ok("<R>-<random>"), "NuQ0YN1k-NuQ0YN1k");  // every tag starts afresh
  EXPECT_EQ(x.ok("<R:S3>"), "NuQ");
  x.index = 0;
  x.options.random_seed = 1;
  EXPECT_EQ(x.ok("<R>"), "3ntBTFpB");
  EXPECT_EQ(x.ok("<R:C>"), "________");
  EXPECT_EQ(x.ok("<R:Cx:S5>"), "xxxxx");
  const std::string greek = x.ok("<R:Cαβ:S16>");
  EXPECT_EQ(greek.size(), 32u);
  EXPECT_EQ(greek.find_first_not_of("\xCE\xB1\xB2"), std::string::npos);
}

// EN gives the chosen digit run as a number with leading zeros dropped: I1 or no index is the
// first run, and I0 or a run past the last gives nothing. FN keeps the whole name and rewrites
// only that run in place: Z2 turns 05 into 005, and I2:B2 turns 12 into 1100. A run of 20 nines
// exceeds 64 bits and fails, unless another run is picked.
TEST(ExpandDigitRuns, ExtractAndFormat) {
  Expander x;
  EXPECT_EQ(x.ok("<EN>"), "5");
  EXPECT_EQ(x.ok("<EN:I1>"), "5");
  EXPECT_EQ(x.ok("<EN:I2>"), "12");
  EXPECT_EQ(x.ok("<EN:I3>"), "");
  EXPECT_EQ(x.ok("<EN:I0>"), "");
  EXPECT_EQ(x.ok("<EN:I2:B16:Z3>"), "000c");
  EXPECT_EQ(x.ok("<FN:I3>"), "track05 of 12");
  EXPECT_EQ(x.ok("<FN:I0>"), "track05 of 12");
  EXPECT_EQ(x.ok("<FN:Z2>"), "track005 of 12");
  EXPECT_EQ(x.ok("<FN:I2:B2>"), "track05 of 1100");
  x.options.autonumber.zero_fill = 9;  // the numbering settings play no part
  x.options.autonumber.mode = AutonumberMode::Hexadecimal;
  EXPECT_EQ(x.ok("<EN:I2>"), "12");
  EXPECT_EQ(x.ok("<FN>", true), "ZIP");  // the extension has no digits

  struct Case {
    const char* name;
    const char* tag;
    const char* expected;
  } cases[] = {
      {"img7", "<FN:Z2>", "img007"}, {"img0042", "<FN:Z2>", "img042"},
      {"x255", "<FN:B16>", "xff"},   {"a18446744073709551615", "<EN>", "18446744073709551615"},
      {"٣4", "<EN>", "4"},  // only ASCII digits count
  };
  for (const Case& c : cases) {
    Expander y;
    y.file.name = c.name;
    EXPECT_EQ(y.ok(c.tag), c.expected) << c.name << " " << c.tag;
  }
  Expander nines;
  nines.file.name = "a" + std::string(20, '9') + "b12";
  EXPECT_EQ(nines("<EN>").error(), "número fuera de rango");
  EXPECT_EQ(nines("<FN>").error(), "número fuera de rango");
  EXPECT_EQ(nines.ok("<EN:I2>"), "12");
}

// Column 2 with an index picks one folder of the path. 1 and 0 give the first, negative counts
// from the end, and positions past either end give nothing. Spaces and other non-letters become
// '_'. K divides the size by 1024 and drops the remainder, so 1536 gives 1. Column 7 applies date
// words and falls back to year, month and day. A leading '+' in the column number is accepted.
TEST(ExpandCol, Columns) {
  Expander x;
  EXPECT_EQ(x.ok("<COL:1>"), "track05 of 12");
  EXPECT_EQ(x.ok("<COL:1:E>"), "track05 of 12.ZIP");
  EXPECT_EQ(x.ok("<COL:2>"), "/home/u/Fotos 2024/track05 of 12.ZIP");
  EXPECT_EQ(x.ok("<COL:2:-1>"), "Fotos_2024");
  EXPECT_EQ(x.ok("<COL:2:1>"), "home");
  EXPECT_EQ(x.ok("<COL:2:0>"), "home");
  EXPECT_EQ(x.ok("<COL:2:-3>"), "home");
  EXPECT_EQ(x.ok("<COL:2:-4>"), "");
  EXPECT_EQ(x.ok("<COL:2:9>"), "");
  EXPECT_EQ(x.ok("<COL:2:-2147483648>"), "");
  EXPECT_EQ(x.ok("<COL:3>"), "1536");
  EXPECT_EQ(x.ok("<COL:3:K>"), "1");
  EXPECT_EQ(x.ok("<COL:4>"), "Archivo ZIP");
  EXPECT_EQ(x.ok("<COL:5>"), "ZIP");
  EXPECT_EQ(x.ok("<COL:6>"), "");  // no birth time
  EXPECT_EQ(x.ok("<COL:7>"), "20240305");
  EXPECT_EQ(x.ok("<COL:7:x>"), "20240305");  // words that do not parse give year, month and day
  EXPECT_EQ(x.ok("<COL:7:h:MM:y2>"), "240708");
  EXPECT_EQ(x.ok("<COL:8>"), "");
  EXPECT_EQ(x.ok("<COL:9>"), "RH");
  EXPECT_EQ(x("<COL:0>").error(), "columna fuera de rango 1..9: 0");
  EXPECT_EQ(x("a<COL:+10>").error(), "columna fuera de rango 1..9: 10");

  Expander windows;
  windows.file.dir = "C:\\data\\x";
  // Backslashes split the folder, and "C:" turns into "C_".
  EXPECT_EQ(windows.ok("<COL:2:1>"), "C_");
  EXPECT_EQ(windows.ok("<COL:2:2>"), "data");
  EXPECT_EQ(windows.ok("<COL:2:-1>"), "x");

  Expander unicode;
  unicode.file.dir = "/m/Año·nuevo (ß)/٣+";
  // Non-ASCII letters and digits are kept, while the middle dot, spaces and brackets each become
  // '_'.
  EXPECT_EQ(unicode.ok("<COL:2:2>"), "Año_nuevo__ß_");
  EXPECT_EQ(unicode.ok("<COL:2:3>"), "٣_");
  unicode.file.dir =
      "/m/a\xFF"
      "b";  // bytes that are not UTF-8 stay text
  // An invalid byte becomes '_' inside a folder name, but U+FFFD in the full path. With no
  // extension, no dot is added.
  EXPECT_EQ(unicode.ok("<COL:2:2>"), "a_b");
  unicode.file.ext.clear();
  EXPECT_EQ(unicode.ok("<COL:1:E>"), "track05 of 12");
  EXPECT_EQ(unicode.ok("<COL:2>"), "/m/a\uFFFDb/track05 of 12");
}

TEST(ExpandCol, SizeUnitsAndGrouping) {
  struct Case {
    std::uint64_t size;
    const char* tag;
    const char* expected;
  } cases[] = {
      {1536, "<COL:3:K>", "1"},
      {123456789, "<COL:3:k:.>", "120.563"},
      {1234567, "<COL:3:,>", "1,234,567"},
      {123, "<COL:3:,>", "123"},
      {123456, "<COL:3:.>", "123.456"},
      {5u << 20, "<COL:3:m>", "5"},
      {5u << 20, "<COL:3:K:M>", "5120"},  // the first unit word counts
      {1234567, "<COL:3:x:;:.:,>", "1.234.567"},
      {u64_max, "<COL:3:,>", "18,446,744,073,709,551,615"},
  };
  for (const Case& c : cases) {
    Expander x;
    x.file.size = c.size;
    EXPECT_EQ(x.ok(c.tag), c.expected) << c.tag;
  }
}

TEST(ExpandOther, TextLinesCdrShortnameCrcRegexp) {
  Expander x;
  // <T> takes the text line at the file's index, and nothing past the last line.
  EXPECT_EQ(x.ok("<T>"), "");
  x.options.text_lines = {"primera", "segunda"};
  EXPECT_EQ(x.ok("<T>"), "primera");
  x.index = 1;
  EXPECT_EQ(x.ok("<t>"), "segunda");
  x.index = 2;
  EXPECT_EQ(x.ok("<T>"), "");

  struct CdrCase {
    const char* ext;
    const char* tag;
    const char* expected;
  } cdr[] = {{"ZIP", "<CDR>", "cbz"},   {"rar", "<CDR>", "cbr"},   {"pdf", "<CDR>", "pdf"}, {"CBR", "<CDR:U>", "rar"},
             {"cbz", "<CDR:u>", "zip"}, {"ZIP", "<CDR:U>", "zip"}, {"Ñ", "<CDR>", "Ñ"}};
  for (const CdrCase& c : cdr) {
    Expander y;
    y.file.ext = c.ext;
    EXPECT_EQ(y.ok(c.tag), c.expected) << c.ext << " " << c.tag;
  }

  Expander s;
  s.file.name = "Vacaciones de verano";
  s.file.ext = "jpeg";
  // Short names keep 8 characters of the name and 3 of the extension, counting characters, not
  // bytes, as ñandúñandú shows. Parameter words ignore case, and with both name and EXT given the
  // extension comes out.
  EXPECT_EQ(s.ok("<SHORTNAME>"), "Vacacion.jpe");
  EXPECT_EQ(s.ok("<SHORTNAME:ext>"), "jpe");
  EXPECT_EQ(s.ok("<SHORTNAME:name>"), "Vacacion");
  EXPECT_EQ(s.ok("<SHORTNAME:name:EXT>"), "jpe");
  s.file.name = "ñandúñandú";
  s.file.ext = "";
  EXPECT_EQ(s.ok("<SHORTNAME>"), "ñandúñan");

  Expander c;
  // An absent CRC gives nothing. The value is eight hex digits, upper-case unless L is given, and
  // the word low does not switch case.
  EXPECT_EQ(c.ok("<CRC32>"), "");
  c.file.crc32 = 255;
  EXPECT_EQ(c.ok("<CRC32>"), "000000FF");
  EXPECT_EQ(c.ok("<crc32:L>"), "000000ff");
  c.file.crc32 = 0xDEADBEEF;
  EXPECT_EQ(c.ok("<CRC32:low>"), "DEADBEEF");

  // REGEXP counts groups from 1, with 0 and no number both meaning the first, and nothing past the
  // last.
  EXPECT_EQ(c.ok("<REGEXP>"), "uno");
  EXPECT_EQ(c.ok("<REGEXP:0>"), "uno");
  EXPECT_EQ(c.ok("<REGEXP:2>"), "dos");
  EXPECT_EQ(c.ok("<REGEXP:3>"), "");
  c.file.regexp_matches = {"solo"};
  EXPECT_EQ(c.ok("<REGEXP:2>"), "");
}

TEST(ExpandToday, ReadsTheClockInTheRequestedZone) {
  Expander x;
  x.options.use_gmt = true;
  const time_t before = time(nullptr);
  // With use_gmt set, <D> reads the UTC date, so it must match the date of one of the two
  // surrounding readings.
  const std::string today = x.ok("<D>");
  const std::string year = x.ok("<TODAY:yr:dow>");
  const time_t after = time(nullptr);
  tm lo{}, hi{};
  gmtime_r(&before, &lo);
  gmtime_r(&after, &hi);
  char lo_text[16], hi_text[16];
  strftime(lo_text, sizeof lo_text, "%Y%m%d", &lo);
  strftime(hi_text, sizeof hi_text, "%Y%m%d", &hi);
  EXPECT_TRUE(today == lo_text || today == hi_text) << today;
  // As with DOW in a date spec, only the weekday digit comes out, 1 to 7.
  EXPECT_EQ(year.size(), 1u);
  EXPECT_GE(year[0], '1');
  EXPECT_LE(year[0], '7');
  const std::string millis = x.ok("<D:MSR>");
  EXPECT_LE(std::stoi(millis), 999);
}

}  // namespace
