#pragma once
#include <string>
#include <string_view>

namespace tolvo {

// Replaces the accented Latin letters of U+00C0..U+00FF by their base letter (À gives A, ÿ gives y).
// Å Æ Ð × Ø Þ ß å æ ð ÷ ø þ and everything outside that range stay; nothing is decomposed.
std::string remove_accents(std::string_view text);

}  // namespace tolvo
