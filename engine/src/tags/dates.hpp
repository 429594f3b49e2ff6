#pragma once
// Which parts of a date a date tag writes, how it writes them, and the clock.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "model/file_info.hpp"
#include "util/result.hpp"

namespace tolvo {

// Padded: at least two digits. Raw: plain decimal. Absent: not written.
enum class PartStyle { Padded, Raw, Absent };

struct DateSpec {
  bool has_year = false;
  std::uint32_t year_digits = 0;  // 4: at least four digits; 2: the year modulo 100, two digits; 0: plain
  bool dow = false;               // the weekday alone, overriding every other part
  PartStyle month = PartStyle::Absent;
  PartStyle day = PartStyle::Absent;
  PartStyle hour = PartStyle::Absent;
  PartStyle minute = PartStyle::Absent;
  PartStyle second = PartStyle::Absent;
  PartStyle millis = PartStyle::Absent;

  bool operator==(const DateSpec&) const = default;
};

// Reads date items (Y, Y4, Y2, YR, M, MR, D, DR, H, HR, MM, MMR, S, SR, MS, MSR, DOW, in any ASCII letter
// case; empty items ignored; a later item overrides). The error is the first unknown item, upper-cased.
Result<DateSpec> parse_date_spec(std::span<const std::string_view> items);
Result<DateSpec> parse_date_spec(std::span<const std::string> items);

// The parts asked for, always in the order year, month, day, hour, minute, second, milliseconds,
// without separators; the weekday alone with `dow`; year, month and day when nothing is asked for.
std::string format_date_parts(const DateTimeParts& parts, const DateSpec& spec);

// The current instant in local time, or in UTC with `use_gmt` (also when the local time-zone rules
// give no usable offset).
DateTimeParts now_date_parts(bool use_gmt);

}  // namespace tolvo
