#include "rules/accents.hpp"

namespace tolvo {
namespace {

// U+00C0..U+00FF in order; "." keeps the character.
constexpr std::string_view accent_table =
    "AAAAA..CEEEEIIII.NOOOOO..UUUUY.."
    "aaaaa..ceeeeiiii.nooooo..uuuuy.y";
static_assert(accent_table.size() == 64);

}  // namespace

std::string remove_accents(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  // U+00C0..U+00FF are the two bytes C3 80..C3 BF in UTF-8, and no other character contains them.
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto b = static_cast<unsigned char>(text[i]);
    if (b == 0xC3 && i + 1 < text.size()) {
      const auto next = static_cast<unsigned char>(text[i + 1]);
      const char letter = next >= 0x80 && next <= 0xBF ? accent_table[next - 0x80] : '.';
      if (letter != '.') {
        out.push_back(letter);
        ++i;
        continue;
      }
    }
    out.push_back(text[i]);
  }
  return out;
}

}  // namespace tolvo
