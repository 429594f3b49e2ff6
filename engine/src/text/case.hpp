#pragma once
// Letter case by the full Unicode mappings, with no language tailoring.
#include <string>
#include <string_view>

namespace tolvo::text {

// The whole text lower-cased: full mappings, with the Final_Sigma condition.
std::string to_lower(std::string_view utf8);
// The whole text upper-cased: full mappings (ß becomes SS).
std::string to_upper(std::string_view utf8);

}  // namespace tolvo::text
