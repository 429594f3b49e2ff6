/*
 * Upper and lower case use an ASCII path when the whole text is ASCII and the full Unicode mapping
 * otherwise. Title case and first-letter walk the text one code point at a time and append the
 * mapped characters, which may be longer than their source.
 */
#include "rules/letter_case.hpp"

#include "text/ascii.hpp"
#include "text/case.hpp"
#include "text/char_case.hpp"
#include "text/properties.hpp"
#include "text/utf8_walk.hpp"

namespace tolvo {
namespace {

bool is_word_separator(char32_t c) { return c == '-' || c == '.' || c == '_' || text::is_white_space(c); }

std::string title_case(std::string_view s) {
  std::string out;
  out.reserve(s.size() + 4);
  bool word_start = true;
  for (std::size_t i = 0; i < s.size();) {
    const std::size_t begin = i;
    const char32_t c = text::next_char(s, i);
    // Separators are copied byte for byte and make the next character a word start, so "a-b.c"
    // gives "A-B.C".
    if (is_word_separator(c)) {
      out.append(s.substr(begin, i - begin));
      word_start = true;
      continue;
    }
    if (word_start)
      text::append_upper(out, c);
    else
      text::append_lower(out, c);
    word_start = false;
  }
  return out;
}

std::string first_letter(std::string_view s) {
  if (s.empty()) return {};
  std::size_t i = 0;
  const char32_t c = text::next_char(s, i);
  std::string out;
  out.reserve(s.size() + 2);
  text::append_upper(out, c);
  out.append(s.substr(i));
  return out;
}

}  // namespace

std::string apply_case(std::string_view s, CaseMode mode) {
  switch (mode) {
    case CaseMode::Upper: return text::is_ascii(s) ? text::ascii_upper(s) : text::to_upper(s);
    case CaseMode::Lower: return text::is_ascii(s) ? text::ascii_lower(s) : text::to_lower(s);
    case CaseMode::TitleCase: return title_case(s);
    case CaseMode::FirstLetter: return first_letter(s);
  }
  // Reached only for a mode value outside the enumerators; the text comes back unchanged.
  return std::string(s);
}

}  // namespace tolvo
