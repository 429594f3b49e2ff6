#pragma once
// Letter case one character at a time, by the full Unicode mappings in the root locale (no language
// tailoring), for the rules that decide character by character; text/case.hpp maps whole texts.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tolvo::text {

// The full upper-case mapping of one character (ß gives SS), appended as UTF-8.
void append_upper(std::string& out, char32_t c);
// The full lower-case mapping of one character without context (Σ always gives σ; İ gives i and
// U+0307), appended as UTF-8.
void append_lower(std::string& out, char32_t c);

// A whole text lower-cased (full mappings and Final_Sigma, as to_lower does) together with where each
// source character's mapping begins: character k of the source became chars[starts[k] .. starts[k+1]).
struct LoweredText {
  std::u32string chars;
  std::vector<std::size_t> starts;  // one more entry than the source has characters
};
LoweredText lower_with_positions(std::u32string_view source);

}  // namespace tolvo::text
