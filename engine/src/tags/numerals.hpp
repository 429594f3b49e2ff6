#pragma once
// The three ways the numbering writes an unsigned number.
#include <cstdint>
#include <string>
#include <string_view>

namespace tolvo {

// The most characters a numeral is padded or repeated to. The tag's own Z parameter stops at 128
// already; a configured zero fill above it, which the job's options can carry, is held to the same
// bound so that one file's name can never grow without limit.
inline constexpr std::uint32_t max_numeral_fill = 128;

// Positional notation in `radix` (2..36), digits 0-9 then lower-case a-z, padded with "0" to
// `zero_fill` + 1 characters (`zero_fill` above max_numeral_fill counts as max_numeral_fill).
std::string radix_numeral(std::uint64_t value, std::uint32_t radix, std::uint32_t zero_fill);

// Spreadsheet column letters (bijective base 26): 0 gives "", 1 "A", 26 "Z", 27 "AA".
std::string excel_numeral(std::uint64_t value);

// Positional notation with the characters of `alphabet` as digits, of value - 1 (0 counts as 1):
// with "AB", 1 gives A, 2 B, 3 BA. An empty alphabet gives "". A one-character alphabet has no
// positional form; it gives that character value times (once for 0 and 1), at most
// max_numeral_fill times.
std::string alphabet_numeral(std::uint64_t value, std::string_view alphabet);

}  // namespace tolvo
