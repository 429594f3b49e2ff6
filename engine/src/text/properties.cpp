/*
 * Tests Unicode properties of one character, answering ASCII characters from inline ranges and all
 * others through ICU. It also trims White_Space from both ends of valid UTF-8, stepping whole
 * characters with next_char from the front and prev_char from the back.
 */
#include "text/properties.hpp"

#include <unicode/uchar.h>

#include "text/utf8_walk.hpp"

namespace tolvo::text {

bool is_white_space(char32_t c) {
  // In ASCII, White_Space is the space plus tab, line feed, vertical tab, form feed and carriage
  // return (0x09..0x0D).
  if (c < 0x80) return c == ' ' || (c >= '\t' && c <= '\r');
  return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_WHITE_SPACE);
}

bool is_letter_or_digit(char32_t c) {
  // OR-ing in 0x20 folds A..Z onto a..z, so 'Q' (0x51) tests as 'q' (0x71), while '[' (0x5B)
  // becomes '{' (0x7B) and stays out of range.
  if (c < 0x80) return (c >= '0' && c <= '9') || ((c | 0x20) >= 'a' && (c | 0x20) <= 'z');
  const auto cp = static_cast<UChar32>(c);
  return u_hasBinaryProperty(cp, UCHAR_ALPHABETIC) || (U_GET_GC_MASK(cp) & U_GC_N_MASK) != 0;
}

bool is_cased(char32_t c) { return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_CASED); }

bool is_case_ignorable(char32_t c) { return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_CASE_IGNORABLE); }

std::string_view trim_white_space(std::string_view utf8) {
  std::size_t begin = 0;
  while (begin < utf8.size()) {
    std::size_t next = begin;
    if (!is_white_space(next_char(utf8, next))) break;
    begin = next;
  }
  std::size_t end = utf8.size();
  // The back loop stops at begin, so a text of only White_Space gives an empty view instead of
  // stepping back over what the front loop skipped.
  while (end > begin) {
    std::size_t prev = end;
    if (!is_white_space(prev_char(utf8, prev))) break;
    end = prev;
  }
  return utf8.substr(begin, end - begin);
}

}  // namespace tolvo::text
