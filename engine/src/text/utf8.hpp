#pragma once
// UTF-8 helpers. Text positions in rules and tags count Unicode scalar values, so rules convert to
// std::u32string, operate, and convert back.
#include <string>
#include <string_view>

namespace tolvo::text {

// True when the bytes are well-formed UTF-8 (no surrogates, no overlong forms, at most U+10FFFF).
bool is_valid_utf8(std::string_view bytes);

// Decodes UTF-8, replacing each maximal invalid subsequence by U+FFFD.
std::u32string decode_lossy(std::string_view bytes);
// The same, re-encoded: a valid UTF-8 text with U+FFFD where the bytes were invalid.
std::string to_valid_utf8(std::string_view bytes);

// Decodes text that is known to be valid UTF-8.
std::u32string to_u32(std::string_view utf8);
std::string to_utf8(std::u32string_view chars);
void append_utf8(std::string& out, char32_t c);

// Number of scalar values in a valid UTF-8 text.
std::size_t char_count(std::string_view utf8);

}  // namespace tolvo::text
