#include "rules/find_replace.hpp"

#include <algorithm>

#include "text/ascii.hpp"
#include "text/char_case.hpp"
#include "text/utf8.hpp"
#include "text/utf8_walk.hpp"

namespace tolvo {
namespace {

// Replaces the matches that `haystack` shows in `text`, where a byte of `haystack` stands for the
// byte of `text` at the same offset.
std::string replace_at_matches(std::string_view text, std::string_view haystack, std::string_view needle,
                               std::string_view to) {
  std::string out;
  out.reserve(text.size());
  std::size_t pos = 0;
  for (std::size_t hit; (hit = haystack.find(needle, pos)) != std::string_view::npos; pos = hit + needle.size()) {
    out.append(text.substr(pos, hit - pos));
    out.append(to);
  }
  out.append(text.substr(pos));
  return out;
}

// Matches in the lowered text. A character may lower to more than one (İ gives i and U+0307); a
// match must then cover whole source characters, and it replaces exactly the characters it covers.
std::string replace_ignoring_case(std::string_view text, std::string_view find, std::string_view to) {
  const std::u32string source = text::to_u32(text);
  const text::LoweredText lowered = text::lower_with_positions(source);
  const std::u32string needle = text::lower_with_positions(text::to_u32(find)).chars;
  const std::u32string_view hay = lowered.chars;
  const auto& starts = lowered.starts;
  std::string out;
  out.reserve(text.size());
  for (std::size_t k = 0; k < source.size();) {
    const std::size_t at = starts[k];
    if (hay.substr(at).starts_with(needle)) {
      const auto end =
          std::lower_bound(starts.begin() + static_cast<std::ptrdiff_t>(k) + 1, starts.end(), at + needle.size());
      if (end != starts.end() && *end == at + needle.size()) {
        out.append(to);
        k = static_cast<std::size_t>(end - starts.begin());
        continue;
      }
    }
    text::append_utf8(out, source[k]);
    ++k;
  }
  return out;
}

}  // namespace

std::string replace_text(std::string_view text, std::string_view find, std::string_view to, bool match_case) {
  if (find.empty()) return std::string(text);
  // Valid UTF-8 matches only at character boundaries, so bytes compare like code points.
  if (match_case) return replace_at_matches(text, text, find, to);
  if (text::is_ascii(text) && text::is_ascii(find))
    return replace_at_matches(text, text::ascii_lower(text), text::ascii_lower(find), to);
  return replace_ignoring_case(text, find, to);
}

}  // namespace tolvo
