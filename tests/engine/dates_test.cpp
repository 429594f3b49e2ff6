/*
 * Tests the date helpers. parse_date_spec turns item words into a DateSpec, format_date_parts
 * renders a DateTimeParts through that spec, and now_date_parts reads the clock in UTC or local
 * time. Formatting cases always go through spec_of, so a parse failure shows up as a failed
 * expectation instead of a crash. The clock tests cannot know the exact time, so they compare
 * against system readings taken just before and just after each call. ZoneRules changes TZ only
 * for the span of one test.
 */
#include <gtest/gtest.h>

#include <time.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tags/dates.hpp"

namespace {

using tolvo::DateSpec;
using tolvo::DateTimeParts;
using tolvo::format_date_parts;
using tolvo::parse_date_spec;
using tolvo::PartStyle;

// On a parse error it reports the message and returns a default spec, so the calling test goes on
// and fails on its own values.
DateSpec spec_of(std::vector<std::string_view> items) {
  auto spec = parse_date_spec(items);
  EXPECT_TRUE(spec.has_value()) << spec.error();
  return spec.value_or(DateSpec{});
}

// 5 March 2024, 07:08:09.045, a Tuesday.
constexpr DateTimeParts sample{2024, 3, 5, 7, 8, 9, 45, 2};

// A single M is the month, while every spelling of MM is the minute and leaves the month absent.
TEST(DateSpecParse, ItemsInAnyLetterCase) {
  EXPECT_EQ(spec_of({"m"}).month, PartStyle::Padded);
  for (std::string_view minute : {"MM", "mm", "Mm"}) {
    const DateSpec s = spec_of({minute});
    EXPECT_EQ(s.minute, PartStyle::Padded) << minute;
    EXPECT_EQ(s.month, PartStyle::Absent) << minute;
  }
  for (std::string_view millis : {"MSR", "msr", "mSr"}) EXPECT_EQ(spec_of({millis}).millis, PartStyle::Raw);
  EXPECT_TRUE(spec_of({"dow"}).dow);
  const DateSpec year = spec_of({"y2", "Y"});  // a later item wins
  EXPECT_TRUE(year.has_year);
  EXPECT_EQ(year.year_digits, 4u);
  EXPECT_EQ(spec_of({"Y4"}).year_digits, 4u);
  // YR asks for the raw year, which shows as zero year digits. Empty items around DR cause no
  // error, and no items at all give the default spec.
  EXPECT_EQ(spec_of({"yr"}).year_digits, 0u);
  EXPECT_EQ(spec_of({"", "DR", ""}).day, PartStyle::Raw);
  EXPECT_EQ(spec_of({}), DateSpec{});
}

// The error is the first unknown item, upper-cased only in its ASCII letters: é stays as it is,
// and a leading space is kept. In the second case MSS is reported before q is reached.
TEST(DateSpecParse, UnknownItemFailsUpperCased) {
  struct Case {
    std::vector<std::string_view> items;
    const char* error;
  } cases[] = {{{"x"}, "X"}, {{"Y", "mss", "q"}, "MSS"}, {{"Dé"}, "Dé"}, {{" Y"}, " Y"}};
  for (const Case& c : cases) {
    const auto spec = parse_date_spec(c.items);
    ASSERT_FALSE(spec.has_value()) << c.error;
    EXPECT_EQ(spec.error(), c.error);
  }
}

// Parts always come out as year, month, day, hour, minute, second, whatever the item order. Y pads
// to four characters with the sign counted (-5 gives -005), and Y2 keeps the last two digits (2005
// gives 05). MS pads to two digits but keeps all three of 123. With DOW present, only the weekday
// digit comes out, 2 for this Tuesday.
TEST(FormatDateParts, PartsInFixedOrder) {
  struct Case {
    std::vector<std::string_view> items;
    DateTimeParts parts;
    const char* expected;
  } cases[] = {
      {{}, sample, "20240305"},
      {{"Y", "M", "D", "H", "MM", "S"}, sample, "20240305070809"},
      {{"S", "MM", "H", "D", "M", "Y"}, sample, "20240305070809"},
      {{"YR", "MR", "DR"}, sample, "202435"},
      {{"Y2"}, sample, "24"},
      {{"Y2"}, {2005, 1, 1, 0, 0, 0, 0, 6}, "05"},
      {{"Y"}, {987, 1, 1, 0, 0, 0, 0, 1}, "0987"},
      {{"Y"}, {-5, 1, 1, 0, 0, 0, 0, 1}, "-005"},
      {{"YR"}, {-5, 1, 1, 0, 0, 0, 0, 1}, "-5"},
      {{"MS"}, sample, "45"},
      {{"MS"}, {2024, 3, 5, 7, 8, 9, 5, 2}, "05"},
      {{"MS"}, {2024, 3, 5, 7, 8, 9, 123, 2}, "123"},
      {{"MSR"}, {2024, 3, 5, 7, 8, 9, 5, 2}, "5"},
      {{"DR"}, sample, "5"},
      {{"H", "MS"}, sample, "0745"},
      {{"Y", "DOW", "M"}, sample, "2"},
  };
  for (const Case& c : cases) {
    std::string items;
    // The items are joined with colons only to label a failing case.
    for (auto i : c.items) items += std::string(i) + ":";
    EXPECT_EQ(format_date_parts(c.parts, spec_of(c.items)), c.expected) << items;
  }
}

// The clock can only be compared with readings taken around the call.
TEST(NowDateParts, UtcAgreesWithTheSystemClock) {
  const time_t before = time(nullptr);
  const DateTimeParts now = tolvo::now_date_parts(true);
  const time_t after = time(nullptr);
  tm lo{}, hi{};
  gmtime_r(&before, &lo);
  gmtime_r(&after, &hi);
  EXPECT_GE(now.year, lo.tm_year + 1900);
  EXPECT_LE(now.year, hi.tm_year + 1900);
  // The fields can be pinned only when both readings fall in the same second. Otherwise only the
  // year bounds hold.
  if (before == after) {
    EXPECT_EQ(now.month, static_cast<unsigned>(lo.tm_mon + 1));
    EXPECT_EQ(now.day, static_cast<unsigned>(lo.tm_mday));
    EXPECT_EQ(now.hour, static_cast<unsigned>(lo.tm_hour));
    EXPECT_EQ(now.minute, static_cast<unsigned>(lo.tm_min));
    EXPECT_EQ(now.second, static_cast<unsigned>(lo.tm_sec));
    // tm_wday counts Sunday as 0, while DateTimeParts uses 7, so weekdays run from 1 to 7.
    EXPECT_EQ(now.dow, lo.tm_wday == 0 ? 7u : static_cast<unsigned>(lo.tm_wday));
  }
  EXPECT_LT(now.millis, 1000u);
  EXPECT_GE(now.dow, 1u);
  EXPECT_LE(now.dow, 7u);
}

// Sets TZ for one test and puts the old value back.
class ZoneRules {
 public:
  // tzset is needed after setenv so the C library rereads the zone rules before the next
  // conversion.
  explicit ZoneRules(const char* tz) {
    if (const char* old = std::getenv("TZ")) saved_ = old;
    setenv("TZ", tz, 1);
    tzset();
  }
  ~ZoneRules() {
    // With no TZ before the test, it is removed rather than left set.
    if (saved_)
      setenv("TZ", saved_->c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }

 private:
  std::optional<std::string> saved_;
};

// Local and UTC readings taken one after the other; they may straddle a minute.
void expect_hours_apart(const DateTimeParts& utc, const DateTimeParts& local, unsigned hours) {
  // For example, UTC hour 21 plus 5 gives 26 % 24 = 2.
  const unsigned shifted = (utc.hour + hours) % 24;
  const bool next_minute = local.minute != utc.minute;
  // If the local reading crossed into minute 0, its hour has moved on as well. For example, UTC
  // 21:59 can be followed by local 03:00 instead of 02:59.
  EXPECT_EQ(local.hour, next_minute && local.minute == 0 ? (shifted + 1) % 24 : shifted) << utc.hour;
  EXPECT_TRUE(local.minute == utc.minute || local.minute == (utc.minute + 1) % 60);
}

TEST(NowDateParts, LocalTimeFollowsTheZoneRules) {
  // In POSIX TZ strings the sign is inverted, so XYZ-5 means local time is UTC plus five hours.
  const ZoneRules zone("XYZ-5");  // five hours east of UTC, no daylight saving
  const DateTimeParts utc = tolvo::now_date_parts(true);
  expect_hours_apart(utc, tolvo::now_date_parts(false), 5);
}

// An offset of a day or more is no usable local time: the reading falls back to UTC.
TEST(NowDateParts, OffsetOfADayOrMoreFallsBackToUtc) {
  const ZoneRules zone("XYZ-24:30");
  const DateTimeParts utc = tolvo::now_date_parts(true);
  const DateTimeParts local = tolvo::now_date_parts(false);
  expect_hours_apart(utc, local, 0);
  // The day is compared only when the hour did not roll over between the two readings.
  if (local.hour == utc.hour) {
    EXPECT_EQ(local.day, utc.day);
  }
}

}  // namespace
