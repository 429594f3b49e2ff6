#pragma once
#include <string>
#include <string_view>

namespace tolvo {

// Every occurrence of `find` replaced by `to`, from the left, never overlapping; both texts literal.
// Without `match_case` the text and `find` are each lower-cased as whole texts for the comparison,
// while unmatched characters keep their own case.
std::string replace_text(std::string_view text, std::string_view find, std::string_view to, bool match_case);

}  // namespace tolvo
