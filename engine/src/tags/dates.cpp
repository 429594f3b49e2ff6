/*
 * Date tag items are parsed into a DateSpec. parse_items upper-cases each item and lets apply_item
 * set one field, so a later item for the same field overwrites an earlier one. format_date_parts
 * writes the weekday alone, a default date, or the asked parts in a fixed order. now_date_parts
 * reads the real-time clock and breaks it into local or UTC parts.
 */
#include "tags/dates.hpp"

#include <time.h>

#include <charconv>

#include "text/ascii.hpp"

namespace tolvo {
namespace {

// Sets the field that one upper-cased item names; false for an item that names none.
bool apply_item(DateSpec& spec, std::string_view item) {
  struct PartItem {
    std::string_view padded, raw;
    PartStyle DateSpec::*field;
  };
  // Each part has a padded and a raw spelling, the raw one ending in R: "MM" is minutes padded and
  // "MMR" minutes raw, while "M" is the month.
  static constexpr PartItem part_items[] = {
      {"M", "MR", &DateSpec::month},    {"D", "DR", &DateSpec::day},    {"H", "HR", &DateSpec::hour},
      {"MM", "MMR", &DateSpec::minute}, {"S", "SR", &DateSpec::second}, {"MS", "MSR", &DateSpec::millis},
  };
  if (item.empty()) return true;
  if (item == "Y" || item == "Y4" || item == "Y2" || item == "YR") {
    spec.has_year = true;
    spec.year_digits = item == "Y2" ? 2 : item == "YR" ? 0 : 4;
    return true;
  }
  if (item == "DOW") {
    spec.dow = true;
    return true;
  }
  for (const PartItem& p : part_items) {
    if (item == p.padded || item == p.raw) {
      spec.*p.field = item == p.padded ? PartStyle::Padded : PartStyle::Raw;
      return true;
    }
  }
  return false;
}

template <class Item>
Result<DateSpec> parse_items(std::span<const Item> items) {
  DateSpec spec;
  for (const Item& raw : items) {
    std::string item = text::ascii_upper(raw);
    // The error text is the upper-cased item, so "q" fails as "Q".
    if (!apply_item(spec, item)) return fail(std::move(item));
  }
  return spec;
}

// Decimal with at least `width` characters, zeros after a minus sign, which counts in the width.
void append_padded(std::string& out, std::int64_t value, std::size_t width) {
  char digits[24];
  const bool negative = value < 0;
  // The magnitude is taken in unsigned arithmetic so that negating the most negative int64 value
  // cannot overflow.
  const std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
  const auto end = std::to_chars(digits, digits + sizeof digits, magnitude).ptr;
  // With value -5 and width 2 the digits are "5" and the count with the sign is 2, so no zeros are
  // added and the result is "-5"; width 3 gives "-05".
  const auto count = static_cast<std::size_t>(end - digits) + (negative ? 1 : 0);
  if (negative) out.push_back('-');
  if (count < width) out.append(width - count, '0');
  out.append(digits, end);
}

void append_part(std::string& out, std::uint32_t value, PartStyle style) {
  // Padded means width 2, so 7 gives "07" and 12 stays "12"; Raw writes 7 as "7".
  if (style != PartStyle::Absent) append_padded(out, value, style == PartStyle::Padded ? 2 : 1);
}

}  // namespace

Result<DateSpec> parse_date_spec(std::span<const std::string_view> items) { return parse_items(items); }
Result<DateSpec> parse_date_spec(std::span<const std::string> items) { return parse_items(items); }

std::string format_date_parts(const DateTimeParts& parts, const DateSpec& spec) {
  std::string out;
  if (spec.dow) {
    append_padded(out, parts.dow, 1);
    return out;
  }
  // millis is left out of this test, so milliseconds asked for alone are written alone rather than
  // as the default date.
  const bool none = !spec.has_year && spec.month == PartStyle::Absent && spec.day == PartStyle::Absent &&
                    spec.hour == PartStyle::Absent && spec.minute == PartStyle::Absent &&
                    spec.second == PartStyle::Absent;
  if (none) {
    if (spec.millis != PartStyle::Absent) {
      append_part(out, parts.millis, spec.millis);
    } else {
      // The default is year, month and day with at least four, two and two digits, run together.
      append_padded(out, parts.year, 4);
      append_padded(out, parts.month, 2);
      append_padded(out, parts.day, 2);
    }
    return out;
  }
  if (spec.has_year) {
    if (spec.year_digits == 4)
      append_padded(out, parts.year, 4);
    else if (spec.year_digits == 2)
      append_padded(out, parts.year % 100, 2);
    else
      append_padded(out, parts.year, 1);
  }
  append_part(out, parts.month, spec.month);
  append_part(out, parts.day, spec.day);
  append_part(out, parts.hour, spec.hour);
  append_part(out, parts.minute, spec.minute);
  append_part(out, parts.second, spec.second);
  append_part(out, parts.millis, spec.millis);
  return out;
}

DateTimeParts now_date_parts(bool use_gmt) {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  const time_t seconds = now.tv_sec;
  tm broken{};
  // Local time needs an offset of less than a day from the time-zone rules; without one the tag
  // still works, in UTC.
  const bool local =
      !use_gmt && localtime_r(&seconds, &broken) != nullptr && broken.tm_gmtoff > -86400 && broken.tm_gmtoff < 86400;
  if (!local) gmtime_r(&seconds, &broken);
  DateTimeParts parts;
  // tm_year counts from 1900 and tm_mon from 0, hence the adjustments.
  parts.year = broken.tm_year + 1900;
  parts.month = static_cast<std::uint32_t>(broken.tm_mon + 1);
  parts.day = static_cast<std::uint32_t>(broken.tm_mday);
  parts.hour = static_cast<std::uint32_t>(broken.tm_hour);
  parts.minute = static_cast<std::uint32_t>(broken.tm_min);
  parts.second = static_cast<std::uint32_t>(broken.tm_sec);
  // Milliseconds come from the nanoseconds of the same clock reading, 0 to 999.
  parts.millis = static_cast<std::uint32_t>(now.tv_nsec / 1'000'000);
  // tm_wday gives Sunday as 0; it is mapped to 7, so the weekday runs from 1 for Monday to 7 for
  // Sunday.
  parts.dow = broken.tm_wday == 0 ? 7u : static_cast<std::uint32_t>(broken.tm_wday);
  return parts;
}

}  // namespace tolvo
