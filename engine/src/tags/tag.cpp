/*
 * Reads the text between a tag's brackets into a Tag. parse_tag trims it, splits it on every ":"
 * into a name and parameters, matches the upper-cased name, and hands the parameters to a reader
 * for that kind. Most parameters are a letter in either case followed by a number checked against
 * a fixed range, and a bad one returns an InvalidParam error carrying that parameter.
 * TagError::message turns each error kind into the text shown for the file.
 */
#include "tags/tag.hpp"

#include <limits>

#include "text/ascii.hpp"
#include "text/properties.hpp"
#include "util/texts.hpp"

namespace tolvo {
namespace {

// One or more ASCII digits whose value is at most `max`; false for anything else.
bool read_digits(std::string_view s, std::uint64_t max, std::uint64_t& value) {
  // max is checked after each digit, so value stays far below the 64-bit limit; with max 255,
  // "300" fails at its third digit.
  if (s.empty()) return false;
  value = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<unsigned>(c - '0');
    if (value > max) return false;
  }
  return true;
}

// An optional "+", then digits, at most 4,294,967,295.
std::optional<std::uint32_t> unsigned_number(std::string_view s) {
  if (!s.empty() && s[0] == '+') s.remove_prefix(1);
  std::uint64_t value;
  if (!read_digits(s, std::numeric_limits<std::uint32_t>::max(), value)) return std::nullopt;
  return static_cast<std::uint32_t>(value);
}

// An optional "+" or "-", then digits, within the signed 32-bit range.
std::optional<std::int32_t> signed_number(std::string_view s) {
  const bool negative = !s.empty() && s[0] == '-';
  if (!s.empty() && (s[0] == '+' || s[0] == '-')) s.remove_prefix(1);
  std::uint64_t value;
  // The negative side allows one more, so "-2147483648" is accepted while "2147483648" is not. The
  // negation is done in 64 bits before narrowing.
  const std::uint64_t max = std::uint64_t{std::numeric_limits<std::int32_t>::max()} + (negative ? 1 : 0);
  if (!read_digits(s, max, value)) return std::nullopt;
  return static_cast<std::int32_t>(negative ? -static_cast<std::int64_t>(value) : static_cast<std::int64_t>(value));
}

// Whether a parameter's first character is `letter` in either case.
bool starts_with_letter(std::string_view param, char letter) {
  return !param.empty() && text::ascii_upper(param[0]) == letter;
}

std::unexpected<TagError> invalid(std::string_view text) {
  return std::unexpected(TagError{TagError::Kind::InvalidParam, std::string(text)});
}

// A parameter of the form letter + unsigned number in lo..hi.
std::optional<std::uint32_t> lettered_number(std::string_view param, std::uint32_t lo, std::uint32_t hi) {
  // The first character is skipped unchecked, so callers test the letter first. With 2..36, "B16"
  // gives 16, while "B1" and "B" give none.
  const auto value = unsigned_number(param.substr(1));
  if (!value || *value < lo || *value > hi) return std::nullopt;
  return value;
}

using Params = std::span<const std::string_view>;

Result<Tag, TagError> parse_date_tag(Params params) {
  auto spec = parse_date_spec(params);
  if (!spec) return invalid(spec.error());
  return TodayTag{*spec};
}

// The column must be the first parameter. If it is missing or not a number, the error carries the
// whole trimmed tag text; the 1..9 range is checked only when the tag is expanded.
Result<Tag, TagError> parse_col_tag(std::string_view trimmed, Params params) {
  const auto column = params.empty() ? std::nullopt : unsigned_number(params[0]);
  if (!column) return invalid(trimmed);
  ColParams rest = parse_col_params(params.subspan(1));
  return ColTag{*column, std::move(rest.words), rest.part, rest.with_ext};
}

Result<Tag, TagError> parse_random_tag(Params params) {
  RandomTag tag;
  for (std::string_view p : params) {
    if (starts_with_letter(p, 'S')) {
      // S takes a length in 1..128, and C takes the rest of its parameter as the alphabet, which
      // cannot contain ":" because of the split. A later S or C replaces an earlier one.
      const auto length = lettered_number(p, 1, 128);
      if (!length) return invalid(p);
      tag.length = *length;
    } else if (starts_with_letter(p, 'C')) {
      tag.alphabet = std::string(p.substr(1));
    }
  }
  return tag;
}

// EXTRACT_NUMBER and FORMAT_NUMBER: every I parameter is read as `nth` before B and Z are looked at.
template <class NumberRunTag>
Result<Tag, TagError> parse_number_run_tag(Params params) {
  NumberRunTag tag;
  for (std::string_view p : params) {
    if (!starts_with_letter(p, 'I')) continue;
    const auto nth = unsigned_number(p.substr(1));
    if (!nth) return invalid(p);
    tag.nth = *nth;
  }
  auto format = parse_number_format(params);
  if (!format) return std::unexpected(std::move(format).error());
  tag.format = *format;
  return tag;
}

bool has_single_letter(Params params, char letter) {
  for (std::string_view p : params)
    if (p.size() == 1 && text::ascii_upper(p[0]) == letter) return true;
  return false;
}

bool has_word(Params params, std::string_view word) {
  for (std::string_view p : params)
    if (text::equals_ignoring_ascii_case(p, word)) return true;
  return false;
}

}  // namespace

std::string TagError::message() const {
  switch (kind) {
    case Kind::UnknownTag: return texts::unknown_tag(text);
    case Kind::InvalidParam: return texts::invalid_param(text);
    case Kind::AdvancedTag: return texts::advanced_tag(text);
  }
  // Reached only when kind holds a value outside the three enumerators; the raw text is returned
  // then.
  return text;
}

Result<NumberFormat, TagError> parse_number_format(Params params) {
  NumberFormat format;
  for (std::string_view p : params) {
    if (starts_with_letter(p, 'B')) {
      format.base = lettered_number(p, 2, 36);
      if (!format.base) return invalid(p);
    } else if (starts_with_letter(p, 'Z')) {
      format.zero_fill = lettered_number(p, 0, 128);
      if (!format.zero_fill) return invalid(p);
    } else if (starts_with_letter(p, 'I')) {
      if (!unsigned_number(p.substr(1))) return invalid(p);
    }
  }
  return format;
}

ColParams parse_col_params(Params params) {
  ColParams out;
  for (std::string_view p : params) {
    if (p.empty()) continue;
    // Only a one-letter E sets with_ext. Any parameter that reads as a signed 32-bit number sets
    // part, the last one winning. Everything else, such as K or ",", becomes a word.
    if (p == "E" || p == "e") {
      out.with_ext = true;
    } else if (const auto part = signed_number(p)) {
      out.part = part;
    } else {
      out.words.emplace_back(p);
    }
  }
  return out;
}

Result<Tag, TagError> parse_tag(std::string_view tag_text) {
  const std::string_view trimmed = text::trim_white_space(tag_text);
  std::vector<std::string_view> pieces;
  for (std::size_t start = 0;;) {
    const std::size_t colon = trimmed.find(':', start);
    // Every ":" splits, so empty parameters are kept. Even an empty tag text yields one empty
    // piece, so pieces[0] always exists.
    pieces.push_back(trimmed.substr(start, colon == std::string_view::npos ? std::string_view::npos : colon - start));
    if (colon == std::string_view::npos) break;
    start = colon + 1;
  }
  const std::string name = text::ascii_upper(pieces[0]);
  const Params params = Params(pieces).subspan(1);

  if (name == "N" || name == "NUMBER") {
    auto format = parse_number_format(params);
    if (!format) return std::unexpected(std::move(format).error());
    return NumberTag{*format};
  }
  if (name == "D" || name == "TODAY") return parse_date_tag(params);
  if (name == "COL") return parse_col_tag(trimmed, params);
  if (name == "T") return TextLineTag{};
  if (name == "R" || name == "RANDOM") return parse_random_tag(params);
  if (name == "EN" || name == "EXTRACT_NUMBER") return parse_number_run_tag<ExtractNumberTag>(params);
  if (name == "FN" || name == "FORMAT_NUMBER") return parse_number_run_tag<FormatNumberTag>(params);
  // CDR and CRC32 need a one-letter U or L, while SHORTNAME looks for the whole words name and
  // ext; all three ignore other parameters.
  if (name == "CDR") return CdrTag{has_single_letter(params, 'U')};
  if (name == "SHORTNAME") return ShortnameTag{has_word(params, "name"), has_word(params, "ext")};
  if (name == "CRC32") return Crc32Tag{has_single_letter(params, 'L')};
  if (name == "REGEXP") {
    // A REGEXP index that is missing or not a number falls back to 1 instead of failing.
    const auto nth = params.empty() ? std::nullopt : unsigned_number(params[0]);
    return RegexpTag{nth.value_or(1)};
  }
  // These names are recognised but reported as advanced tags rather than unknown ones.
  if (name == "E" || name == "G" || name == "MP3" || name == "EXIF" || name == "GRAPHIC")
    return std::unexpected(TagError{TagError::Kind::AdvancedTag, name});
  return std::unexpected(TagError{TagError::Kind::UnknownTag, std::string(trimmed)});
}

}  // namespace tolvo
