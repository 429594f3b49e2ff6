/*
 * Decodes and checks UTF-8 through one strict decoder, decode_one, which accepts only shortest
 * forms of scalar values up to U+10FFFF. is_valid_utf8 stops at the first failure, while
 * decode_lossy writes U+FFFD and skips the invalid subpart. Encoding goes back through
 * append_utf8, and to_valid_utf8 returns valid input unchanged.
 */
#include "text/utf8.hpp"

namespace tolvo::text {
namespace {

// Decodes one scalar value at `i`. On success returns the length (1..4) and sets `out`; on
// failure returns 0 and sets `bad` to the length of the maximal invalid subpart (at least 1),
// which is what gets replaced by one U+FFFD (the Unicode "best practice").
std::size_t decode_one(std::string_view s, std::size_t i, char32_t& out, std::size_t& bad) {
  const auto b0 = static_cast<unsigned char>(s[i]);
  if (b0 < 0x80) {
    out = b0;
    return 1;
  }
  std::size_t need;
  char32_t cp;
  // lo and hi narrow only the second byte: after E0 it must be A0..BF (no overlong form), after ED
  // 80..9F (no surrogates), after F0 90..BF (no overlong form), after F4 80..8F (nothing above
  // U+10FFFF).
  unsigned char lo = 0x80, hi = 0xBF;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    need = 1;
    cp = b0 & 0x1F;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    need = 2;
    cp = b0 & 0x0F;
    if (b0 == 0xE0) lo = 0xA0;
    if (b0 == 0xED) hi = 0x9F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    need = 3;
    cp = b0 & 0x07;
    if (b0 == 0xF0) lo = 0x90;
    if (b0 == 0xF4) hi = 0x8F;
  } else {
    bad = 1;
    return 0;
  }
  for (std::size_t k = 1; k <= need; ++k) {
    // A sequence cut off by the end: bad counts the lead and the valid continuations before it, so
    // E2 82 at the end gives bad = 2.
    if (i + k >= s.size()) {
      bad = k;
      return 0;
    }
    const auto b = static_cast<unsigned char>(s[i + k]);
    const unsigned char min = k == 1 ? lo : 0x80;
    const unsigned char max = k == 1 ? hi : 0xBF;
    if (b < min || b > max) {
      // The offending byte is left out of the bad subpart and decoded afresh on the next step, so
      // E2 41 gives U+FFFD then 'A'.
      bad = k;
      return 0;
    }
    cp = (cp << 6) | (b & 0x3F);
  }
  out = cp;
  return need + 1;
}

}  // namespace

bool is_valid_utf8(std::string_view bytes) {
  std::size_t i = 0;
  while (i < bytes.size()) {
    if (static_cast<unsigned char>(bytes[i]) < 0x80) {
      ++i;
      continue;
    }
    char32_t c;
    std::size_t bad;
    const std::size_t n = decode_one(bytes, i, c, bad);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

std::u32string decode_lossy(std::string_view bytes) {
  std::u32string out;
  // No input byte yields more than one character, so the byte count bounds the result.
  out.reserve(bytes.size());
  std::size_t i = 0;
  while (i < bytes.size()) {
    char32_t c;
    std::size_t bad;
    const std::size_t n = decode_one(bytes, i, c, bad);
    if (n == 0) {
      out.push_back(U'\uFFFD');
      i += bad;
    } else {
      out.push_back(c);
      i += n;
    }
  }
  return out;
}

std::string to_valid_utf8(std::string_view bytes) {
  if (is_valid_utf8(bytes)) return std::string(bytes);
  return to_utf8(decode_lossy(bytes));
}

std::u32string to_u32(std::string_view utf8) { return decode_lossy(utf8); }

void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

std::string to_utf8(std::u32string_view chars) {
  std::string out;
  out.reserve(chars.size());
  for (char32_t c : chars) append_utf8(out, c);
  return out;
}

std::size_t char_count(std::string_view utf8) {
  std::size_t n = 0;
  // Counts every byte that is not a continuation byte (10xxxxxx), one per character in valid
  // UTF-8.
  for (char c : utf8) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

}  // namespace tolvo::text
