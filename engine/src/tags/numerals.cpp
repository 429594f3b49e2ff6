/*
 * Writes unsigned numbers as text in three forms: radix_numeral in a positional base with "0"
 * padding, excel_numeral as spreadsheet column letters, and alphabet_numeral with the characters
 * of a given alphabet as digits.
 */
#include "tags/numerals.hpp"

#include <algorithm>
#include <vector>

#include "text/utf8_walk.hpp"

namespace tolvo {

std::string radix_numeral(std::uint64_t value, std::uint32_t radix, std::uint32_t zero_fill) {
  radix = std::clamp(radix, 2u, 36u);  // outside 2..36 the digits would not end or not exist
  // 64 slots fit the longest case, a 64-bit value in base 2.
  char digits[64];
  std::size_t count = 0;
  do {
    const auto digit = static_cast<unsigned>(value % radix);
    digits[count++] = static_cast<char>(digit < 10 ? '0' + digit : 'a' + (digit - 10));
    value /= radix;
  } while (value > 0);
  // zero_fill counts characters beyond the first: value 5 in radix 10 with zero fill 2 gives width
  // 3 and "005".
  const std::size_t width = std::size_t{std::min(zero_fill, max_numeral_fill)} + 1;
  std::string out(count < width ? width - count : 0, '0');
  out.reserve(out.size() + count);
  while (count > 0) out.push_back(digits[--count]);
  return out;
}

std::string excel_numeral(std::uint64_t value) {
  std::string out;
  while (value > 0) {
    // Taking 1 off before each digit makes the base bijective: 27 gives c 26 and "A", then value 1
    // gives c 0 and "A", so the result is "AA".
    const std::uint64_t c = value - 1;
    out.push_back(static_cast<char>('A' + c % 26));
    value = c / 26;
  }
  std::reverse(out.begin(), out.end());
  return out;
}

std::string alphabet_numeral(std::uint64_t value, std::string_view alphabet) {
  if (alphabet.empty()) return {};
  const std::vector<std::string_view> digits = text::split_chars(alphabet);
  // With "AB", value 3 gives v 2, places 0 then 1, and reversed "BA".
  std::uint64_t v = value == 0 ? 0 : value - 1;
  std::string out;
  if (digits.size() == 1) {
    const std::uint64_t times = std::min<std::uint64_t>(v + 1, max_numeral_fill);
    for (std::uint64_t i = 0; i < times; ++i) out += digits[0];
    return out;
  }
  std::vector<std::size_t> places;
  do {
    places.push_back(static_cast<std::size_t>(v % digits.size()));
    v /= digits.size();
  } while (v > 0);
  for (auto it = places.rbegin(); it != places.rend(); ++it) out += digits[*it];
  return out;
}

}  // namespace tolvo
