#pragma once
// Stepping through text that is known to be valid UTF-8 without converting it, so that rules can
// count characters and cut at character positions on the bytes themselves.
#include <cstddef>
#include <string_view>
#include <vector>

namespace tolvo::text {

// The scalar value that starts at byte `i`; `i` moves past it.
inline char32_t next_char(std::string_view s, std::size_t& i) {
  const auto b0 = static_cast<unsigned char>(s[i++]);
  if (b0 < 0x80) return b0;
  int extra = b0 >= 0xF0 ? 3 : b0 >= 0xE0 ? 2 : 1;
  char32_t c = b0 & (0x3F >> extra);
  while (extra-- > 0 && i < s.size()) c = (c << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
  return c;
}

// The scalar value that ends just before byte `i`; `i` moves to its first byte.
inline char32_t prev_char(std::string_view s, std::size_t& i) {
  std::size_t start = i - 1;
  while (start > 0 && (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80) --start;
  std::size_t j = start;
  const char32_t c = next_char(s, j);
  i = start;
  return c;
}

// Byte offset of character `n`; the size of the text when it has `n` characters or fewer.
inline std::size_t byte_offset(std::string_view s, std::size_t n) {
  std::size_t i = 0;
  for (; i < s.size(); ++i) {
    if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
      if (n == 0) return i;
      --n;
    }
  }
  return s.size();
}

// The characters of a text, each as the view of its bytes.
inline std::vector<std::string_view> split_chars(std::string_view s) {
  std::vector<std::string_view> out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    const std::size_t begin = i;
    next_char(s, i);
    out.push_back(s.substr(begin, i - begin));
  }
  return out;
}

}  // namespace tolvo::text
