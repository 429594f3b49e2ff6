/*
 * Tests apply_rules, which turns a file's name or extension into new text through a list of rules.
 * The cases cover tag expansion in inserted text, crops and inserts counted in characters, literal
 * find-and-replace with optional case folding, letter-case modes, accent removal, and a tag error
 * ending the run. run places a file in /d with default options and calls apply_rules once, and
 * check compares a table of results. The tables also fix the order in which different kinds of
 * rule take effect, which is not always the listed order.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "rules/pipeline.hpp"
#include "tags/expand.hpp"
#include "text/case.hpp"
#include "text/char_case.hpp"
#include "text/utf8.hpp"

namespace {

using namespace tolvo;

// is_extension makes the run start from ext instead of name. With these context values, <N>
// expands to 3 in the cases below.
Result<std::string> run(const std::vector<Rule>& rules, const std::string& name, bool is_extension = false,
                        const std::string& ext = "txt") {
  FileInfo file;
  file.dir = "/d";
  file.name = name;
  file.ext = ext;
  const EngineOptions options;
  return apply_rules(rules, is_extension, TagContext{file, options, 2, 1});
}

struct RuleCase {
  std::vector<Rule> rules;
  std::string name;
  std::string expected;
};

void check(const std::vector<RuleCase>& cases) {
  for (const RuleCase& c : cases) {
    const auto out = run(c.rules, c.name);
    ASSERT_TRUE(out.has_value()) << c.name << ": " << out.error();
    EXPECT_EQ(*out, c.expected) << "on " << c.name;
  }
}

// Listed order holds within one kind, as the paired InsertBefore and Case cases show, but not
// across kinds. With "xa", ReplaceText x→y, InsertAfter x, LeftCrop 1 gives "ay", where listed
// order would give "ax", so the replace also reaches inserted text. ReplaceWith takes effect
// before InsertAtPos, which is why "abc" ends as "3".
TEST(RulePipeline, StartTextAndOrder) {
  EXPECT_EQ(run({}, "foto").value(), "foto");
  EXPECT_EQ(run({}, "foto", true).value(), "txt");
  EXPECT_EQ(run({}, "foto", true, "").value(), "");
  // The extension pipeline starts from the listed extension and expands tags for it.
  EXPECT_EQ(run({InsertAfter{"<EN>"}}, "a1", true, "mp3").value(), "mp33");
  check({
      {{RemoveAccents{}, Case{CaseMode::Upper}, ReplaceWith{"señal"}}, "x", "SENAL"},
      {{InsertBefore{"a"}, InsertBefore{"b"}}, "name", "baname"},
      {{InsertAfter{"a"}, InsertAfter{"b"}}, "name", "nameab"},
      {{Case{CaseMode::Upper}, Case{CaseMode::TitleCase}}, "ab cd", "Ab Cd"},
      {{Case{CaseMode::TitleCase}, Case{CaseMode::Upper}}, "ab cd", "AB CD"},
      {{ReplaceText{"x", "y", true}, InsertAfter{"x"}, LeftCrop{1}}, "xa", "ay"},
      {{InsertAtPos{0, "<N>"}, ReplaceWith{"r"}, RightCrop{1}}, "abc", "3"},
  });
}

// Positions and counts are in code points, not bytes or grapheme clusters, so LeftCrop 1 leaves a
// combining accent at the front. CropAt{2, 2} on abcdef drops c and d, and CropAt{4, 10} is
// clamped to drop e and f. A position at or past the end, even the largest u32, changes nothing.
TEST(RulePipeline, CropsAndInsertsCountCharacters) {
  const std::string decomposed = "e\u0301x";  // e + combining acute: two characters
  check({
      {{LeftCrop{2}}, "año", "o"},
      {{RightCrop{10}}, "abc", ""},
      {{LeftCrop{10}}, "abc", ""},
      {{LeftCrop{0}, RightCrop{0}}, "abc", "abc"},
      {{RightCrop{1}}, "año", "añ"},
      {{RightCrop{4294967295u}}, "año", ""},
      {{CropAt{2, 2}}, "abcdef", "abef"},
      {{CropAt{4, 10}}, "abcdef", "abcd"},
      {{CropAt{6, 3}}, "abcdef", "abcdef"},
      {{CropAt{4294967295u, 4294967295u}}, "abcdef", "abcdef"},
      {{CropAt{1, 0}}, "abcdef", "abcdef"},
      {{CropAt{1, 1}}, "ñéü", "ñü"},
      {{InsertAtPos{2, "XY"}}, "abcd", "abXYcd"},
      {{InsertAtPos{0, "XY"}}, "abcd", "XYabcd"},
      {{InsertAtPos{99, "XY"}}, "abcd", "abcdXY"},
      {{InsertAtPos{1, "·"}}, "ñu", "ñ·u"},
      {{LeftCrop{1}}, decomposed, "\u0301x"},
      {{InsertAtPos{1, "-"}}, decomposed, "e-\u0301x"},
      {{RemoveAccents{}}, decomposed, decomposed},
      {{InsertBefore{""}, InsertAfter{""}, ReplaceText{"", "z", false}}, "", ""},
  });
}

// Matches are taken left to right without overlap, so "aa" matches once in "aaa", and replacement
// text is never searched again. An empty find text changes nothing. Without match_case both texts
// are lowered as whole texts, so a word-final Σ lowers to ς and matches only ς.
TEST(RulePipeline, FindAndReplace) {
  check({
      {{ReplaceText{"aa", "b", true}}, "aaa", "ba"},
      {{ReplaceText{"foto", "img", true}}, "Foto foto", "Foto img"},
      {{ReplaceText{"", "img", true}}, "foto", "foto"},
      {{ReplaceText{"a", "aa", true}}, "aba", "aabaa"},  // the inserted text is not searched
      {{ReplaceText{"ñ", "n", true}}, "ñÑñ", "nÑn"},
      {{ReplaceText{"FOTO", "img", false}}, "Foto FOTO foto", "img img img"},
      {{ReplaceText{"O", "0", false}}, "FotoX", "F0t0X"},
      {{ReplaceText{"árbol", "x", false}}, "ÁRBOL árbol", "x x"},
      {{ReplaceText{"aa", "b", false}}, "AaA", "bA"},
      {{ReplaceText{"", "x", false}}, "abc", "abc"},
      {{ReplaceText{"<N>", "<R>", true}}, "a<N>", "a<R>"},  // literal on both sides
      {{ReplaceText{"<n>", "<R>", false}}, "a<N>", "a<R>"},
      // A lone capital sigma lower-cases to σ; a word-final one in the text to ς.
      {{ReplaceText{"Σ", "x", false}}, "ΣΑ", "xΑ"},
      {{ReplaceText{"Σ", "x", false}}, "ΟΔΟΣ", "ΟΔΟΣ"},
      {{ReplaceText{"ς", "x", false}}, "ΟΔΟΣ", "ΟΔΟx"},
      {{ReplaceText{"οσ", "x", false}}, "ΟΔΟΣ ΟΣΑ", "ΟΔΟΣ xΑ"},
      {{ReplaceText{"ΟΣ", "x", false}}, "ΟΔΟΣ", "ΟΔx"},                      // both sides end a word
      {{ReplaceText{"SS", "x", false}}, "straße STRASSE", "straße STRAxE"},  // lower case keeps ß
      {{ReplaceText{"K", "k", false}}, "\u212A", "k"},                       // KELVIN SIGN lowers to k
      {{ReplaceText{"å", "a", false}}, "\u212B", "a"},                       // ANGSTROM SIGN lowers to å
  });
}

// İ lowers to two characters (i and U+0307). A match covers whole characters of the text and
// replaces exactly those; anything else keeps its characters.
TEST(RulePipeline, FindIgnoringCaseAcrossLengthChanges) {
  check({
      {{ReplaceText{"İ", "x", false}}, "aİb", "axb"},
      {{ReplaceText{"i\u0307", "x", false}}, "aİb", "axb"},
      {{ReplaceText{"İ", "x", false}}, "ai\u0307b", "axb"},
      {{ReplaceText{"i", "x", false}}, "İi", "İx"},  // half of İ's lowering is no match
      {{ReplaceText{"\u0307", "x", false}}, "İ", "İ"},
      {{ReplaceText{"b", "x", false}}, "İbİB", "İxİx"},
      {{ReplaceText{"İb", "x", false}}, "İBİb", "xx"},
  });
  // Each text puts U+0307 where it may be the second half of İ's lowering. Whatever is replaced,
  // the result must still be valid UTF-8, so no replacement may cut through a character's bytes.
  for (const std::string text : {"İİ", "aİ\u0307İ", "\u0130x\u0130"}) {
    const std::string out = run({ReplaceText{"\u0307", "·", false}}, text).value();
    EXPECT_TRUE(text::is_valid_utf8(out)) << text;
  }
}

// Upper uses full mappings with no Turkish rule, so ß becomes SS and ligatures split. TitleCase
// capitalises each word's first character and lowers the rest, splitting words at spaces, Unicode
// separators, dots, underscores and hyphens. It does not split at apostrophes, digits, brackets or
// U+001C to U+001F, and it keeps σ at a word end. FirstLetter changes only the text's first
// character, and only when that character is a letter.
TEST(RulePipeline, LetterCase) {
  check({
      {{Case{CaseMode::Upper}}, "straße", "STRASSE"},
      {{Case{CaseMode::Upper}}, "ŉ ﬁ ǆ", "ʼN FI Ǆ"},
      {{Case{CaseMode::Upper}}, "abc-1", "ABC-1"},
      {{Case{CaseMode::Upper}}, "i", "I"},  // no Turkish tailoring
      {{Case{CaseMode::Lower}}, "ΟΔΟΣ", "οδος"},
      {{Case{CaseMode::Lower}}, "ΣΑ Σ", "σα σ"},
      {{Case{CaseMode::Lower}}, "ΟΔΟΣ'", "οδος'"},  // case-ignorable after the sigma
      {{Case{CaseMode::Lower}}, "\u0130STANBUL", "i\u0307stanbul"},
      {{Case{CaseMode::Lower}}, "ABC.TXT", "abc.txt"},
      {{Case{CaseMode::TitleCase}}, "ΟΔΟΣ", "Οδοσ"},
      {{Case{CaseMode::TitleCase}}, "hELLO wORLD", "Hello World"},
      {{Case{CaseMode::TitleCase}}, "a.b_c-d", "A.B_C-D"},
      {{Case{CaseMode::TitleCase}}, "it's 2nd-x", "It's 2nd-X"},
      {{Case{CaseMode::TitleCase}}, "ßa", "SSa"},
      {{Case{CaseMode::TitleCase}}, "ǆungla", "Ǆungla"},  // upper case, not title case
      {{Case{CaseMode::TitleCase}}, "a\tb\u00a0c\u3000d\u2028e", "A\tB\u00a0C\u3000D\u2028E"},
      {{Case{CaseMode::TitleCase}}, "a\u001cb\u001dc\u001ed\u001ff", "A\u001cb\u001dc\u001ed\u001ff"},
      {{Case{CaseMode::TitleCase}}, "(abc) [DEF]", "(abc) [def]"},
      {{Case{CaseMode::TitleCase}}, "\u0130X", "\u0130x"},
      {{Case{CaseMode::TitleCase}}, "x\u0130", "Xi\u0307"},
      {{Case{CaseMode::FirstLetter}}, "élan VITAL", "Élan VITAL"},
      {{Case{CaseMode::FirstLetter}}, "1abc", "1abc"},
      {{Case{CaseMode::FirstLetter}}, " abc", " abc"},
      {{Case{CaseMode::FirstLetter}}, "ßx", "SSx"},
      {{Case{CaseMode::FirstLetter}}, "", ""},
      {{Case{CaseMode::TitleCase}}, "", ""},
  });
}

// The lowering that case-insensitive matching uses is the whole-text lowering of the "lower" mode.
TEST(RulePipeline, MatchingLowersLikeTheLowerMode) {
  // Each text puts Σ in a different context, so the position-keeping lowering must agree with
  // to_lower for final and non-final sigma alike.
  for (const std::string text : {"ΟΔΟΣ", "ΣΑ", "Σ", "AΣ", "AΣ.", "AΣ'B", "A'Σ", "Σ'", "ΑΣ\u0301", "İΣ", "ἈΣ ΣΣ",
                                 "\u212AΣ\u0345", "MIXED Case ẞ ǅ"}) {
    const auto lowered = text::lower_with_positions(text::to_u32(text));
    EXPECT_EQ(text::to_utf8(lowered.chars), text::to_lower(text)) << text;
  }
}

// Only the accented letters in the third and fourth cases lose their accents, and ÿ becomes y. Å,
// Æ, Ø, ß and letters such as Ÿ, Ł and Ā stay as they are.
TEST(RulePipeline, RemoveAccents) {
  check({
      {{RemoveAccents{}}, "Ångström Ñandú", "Ångstrom Nandu"},
      {{RemoveAccents{}}, "ÿŸ", "yŸ"},
      {{RemoveAccents{}}, "ÀÁÂÃÄÇÈÉÊËÌÍÎÏÑÒÓÔÕÖÙÚÛÜÝ", "AAAAACEEEEIIIINOOOOOUUUUY"},
      {{RemoveAccents{}}, "àáâãäçèéêëìíîïñòóôõöùúûüýÿ", "aaaaaceeeeiiiinooooouuuuyy"},
      {{RemoveAccents{}}, "ÅÆÐ×ØÞßåæðð÷øþ", "ÅÆÐ×ØÞßåæðð÷øþ"},
      {{RemoveAccents{}}, "ŁĀ¿¡", "ŁĀ¿¡"},
  });
}

// Tags see the file's facts, never the text built so far; later stages work on the expanded text.
TEST(RulePipeline, TagsThenReplaceThenCase) {
  FileInfo file;
  file.dir = "/d";
  file.name = "holiday IMG_7";
  file.ext = "jpg";
  file.modified = DateTimeParts{2024, 3, 5, 7, 8, 9, 45, 2};
  EngineOptions options;
  options.random_seed = 1;
  // The seed is fixed at 1, and the random tag is expanded separately from the same context. The
  // expected text therefore relies on that expansion giving the same result as inside the
  // pipeline.
  const TagContext context{file, options, 2, 1};
  const std::vector<Rule> rules = {Case{CaseMode::TitleCase}, ReplaceText{"img_", "foto ", false},
                                   InsertAfter{"-<COL:7:Y:M:D>-<R:S6>"}, InsertBefore{"<N:Z5>-"}};
  const std::string random = expand_tags("<R:S6>", context, false).value();
  std::string titled = random;
  // The random text starts a word after a hyphen, so title case capitalises its first letter and
  // lowers the rest. This loop builds that form for ASCII text.
  titled[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(titled[0])));
  for (std::size_t i = 1; i < titled.size(); ++i)
    titled[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(titled[i])));
  // Tags expand inside the inserts first, then img_ is replaced ignoring case, and title case runs
  // last. That is why the inserted lower-case foto ends up as Foto.
  EXPECT_EQ(apply_rules(rules, false, context).value(), "000003-Holiday Foto 7-20240305-" + titled);
  // The extension run starts from jpg, gets the same inserts, and finds no img_ to replace.
  EXPECT_EQ(apply_rules(rules, true, context).value(), "000003-Jpg-20240305-" + titled);
}

// The first failing tag ends the run and its message is returned as the error, so a later Case
// rule is never reached.
TEST(RulePipeline, TagErrorEndsThePipeline) {
  EXPECT_EQ(run({InsertAfter{"<zz>"}, Case{CaseMode::Upper}}, "a").error(), "TAG desconocido: <zz>");
  EXPECT_EQ(run({ReplaceWith{"x<N"}}, "a").error(), "TAG sin cerrar en: x<N");
  // With a bad tag in both an InsertAtPos and an InsertBefore, the InsertBefore error is the one
  // reported, even though it is listed later.
  EXPECT_EQ(run({InsertAtPos{1, "<COL:10>"}, InsertBefore{"<zz>"}}, "a").error(), "TAG desconocido: <zz>");
  EXPECT_EQ(run({InsertAtPos{1, "<COL:10>"}}, "a").error(), "columna fuera de rango 1..9: 10");
  // ReplaceText texts are literal, so a broken tag there is no error.
  EXPECT_EQ(run({ReplaceText{"a", "<N", true}}, "a").value(), "<N");
}

}  // namespace
