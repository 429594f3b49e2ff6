#pragma once
// Unicode character properties that rules and tags test.
#include <string_view>

namespace tolvo::text {

// The White_Space property (tab to carriage return, space, U+0085, U+00A0, U+1680, U+2000..U+200A,
// U+2028, U+2029, U+202F, U+205F, U+3000).
bool is_white_space(char32_t c);
// A letter (the Alphabetic property) or a digit (any numeric general category).
bool is_letter_or_digit(char32_t c);
bool is_cased(char32_t c);
bool is_case_ignorable(char32_t c);

// The UTF-8 text without the White_Space characters at its two ends.
std::string_view trim_white_space(std::string_view utf8);

}  // namespace tolvo::text
