#include "text/char_case.hpp"

#include <unicode/ustring.h>
#include <unicode/utf16.h>

#include "text/ascii.hpp"
#include "text/properties.hpp"
#include "text/utf8.hpp"

namespace tolvo::text {
namespace {

using CaseFn = int32_t (*)(UChar*, int32_t, const UChar*, int32_t, const char*, UErrorCode*);

constexpr char32_t capital_sigma = U'\u03A3';
constexpr char32_t small_sigma = U'\u03C3';
constexpr char32_t final_sigma = U'\u03C2';

// Maps one code point through an ICU string mapping in the root locale and hands each resulting
// code point to `emit`. A single code point maps to at most three, so the buffer never overflows.
template <class Emit>
void map_one(char32_t c, CaseFn fn, Emit emit) {
  UChar source[2];
  int32_t source_length = 0;
  UBool error = false;
  U16_APPEND(source, source_length, 2, static_cast<UChar32>(c), error);
  if (error) {
    emit(c);
    return;
  }
  UChar mapped[16];
  UErrorCode status = U_ZERO_ERROR;
  const int32_t length = fn(mapped, 16, source, source_length, "", &status);
  if (U_FAILURE(status)) {
    emit(c);
    return;
  }
  for (int32_t i = 0; i < length;) {
    UChar32 m;
    U16_NEXT(mapped, i, length, m);
    emit(static_cast<char32_t>(m));
  }
}

void lower_one(char32_t c, std::u32string& out) {
  if (c < 0x80) {
    out.push_back(static_cast<char32_t>(ascii_lower(static_cast<char>(c))));
    return;
  }
  map_one(c, u_strToLower, [&](char32_t m) { out.push_back(m); });
}

// The Final_Sigma condition: a cased character before the sigma and none after it, case-ignorable
// characters skipped both ways.
bool ends_word(std::u32string_view s, std::size_t k) {
  std::size_t j = k;
  bool preceded = false;
  while (j > 0) {
    const char32_t c = s[--j];
    if (is_case_ignorable(c)) continue;
    preceded = is_cased(c);
    break;
  }
  if (!preceded) return false;
  for (j = k + 1; j < s.size(); ++j) {
    if (is_case_ignorable(s[j])) continue;
    return !is_cased(s[j]);
  }
  return true;
}

}  // namespace

void append_upper(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(ascii_upper(static_cast<char>(c)));
    return;
  }
  map_one(c, u_strToUpper, [&](char32_t m) { append_utf8(out, m); });
}

void append_lower(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(ascii_lower(static_cast<char>(c)));
    return;
  }
  map_one(c, u_strToLower, [&](char32_t m) { append_utf8(out, m); });
}

LoweredText lower_with_positions(std::u32string_view source) {
  LoweredText out;
  out.chars.reserve(source.size());
  out.starts.reserve(source.size() + 1);
  for (std::size_t k = 0; k < source.size(); ++k) {
    out.starts.push_back(out.chars.size());
    if (source[k] == capital_sigma)
      out.chars.push_back(ends_word(source, k) ? final_sigma : small_sigma);
    else
      lower_one(source[k], out.chars);
  }
  out.starts.push_back(out.chars.size());
  return out;
}

}  // namespace tolvo::text
