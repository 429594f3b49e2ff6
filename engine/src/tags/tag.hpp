#pragma once
// The template-tag language: the text between "<" and ">" read into one of eleven kinds of tag.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "tags/dates.hpp"
#include "util/result.hpp"

namespace tolvo {

// The radix (2..36) and the zero fill (0..128) a tag asks for; each absent unless given.
struct NumberFormat {
  std::optional<std::uint32_t> base;
  std::optional<std::uint32_t> zero_fill;
  bool operator==(const NumberFormat&) const = default;
};

struct NumberTag {  // N, NUMBER
  NumberFormat format;
  bool operator==(const NumberTag&) const = default;
};
struct TodayTag {  // D, TODAY
  DateSpec spec;
  bool operator==(const TodayTag&) const = default;
};
struct ColTag {  // COL
  std::uint32_t column = 0;
  std::vector<std::string> words;
  std::optional<std::int32_t> part;
  bool with_ext = false;
  bool operator==(const ColTag&) const = default;
};
struct TextLineTag {  // T
  bool operator==(const TextLineTag&) const = default;
};
struct RandomTag {  // R, RANDOM
  std::optional<std::string> alphabet;
  std::uint32_t length = 8;
  bool operator==(const RandomTag&) const = default;
};
struct ExtractNumberTag {  // EN, EXTRACT_NUMBER
  std::uint32_t nth = 1;
  NumberFormat format;
  bool operator==(const ExtractNumberTag&) const = default;
};
struct FormatNumberTag {  // FN, FORMAT_NUMBER
  std::uint32_t nth = 1;
  NumberFormat format;
  bool operator==(const FormatNumberTag&) const = default;
};
struct CdrTag {  // CDR
  bool reverse = false;
  bool operator==(const CdrTag&) const = default;
};
struct ShortnameTag {  // SHORTNAME
  bool want_name = false;
  bool want_ext = false;
  bool operator==(const ShortnameTag&) const = default;
};
struct Crc32Tag {  // CRC32
  bool lower = false;
  bool operator==(const Crc32Tag&) const = default;
};
struct RegexpTag {  // REGEXP
  std::uint32_t nth = 1;
  bool operator==(const RegexpTag&) const = default;
};

// The kinds in their fixed order.
using Tag = std::variant<NumberTag, TodayTag, ColTag, TextLineTag, RandomTag, ExtractNumberTag, FormatNumberTag, CdrTag,
                         ShortnameTag, Crc32Tag, RegexpTag>;

struct TagError {
  enum class Kind {
    UnknownTag,    // carries the trimmed tag text as written
    InvalidParam,  // carries the offending parameter (COL's column: the whole trimmed tag text)
    AdvancedTag,   // carries the upper-cased tag name
  };
  Kind kind;
  std::string text;

  // The Spanish message shown for the file.
  std::string message() const;
  bool operator==(const TagError&) const = default;
};

struct ColParams {
  std::vector<std::string> words;
  std::optional<std::int32_t> part;
  bool with_ext = false;
};

// Reads a tag text (the characters between the brackets).
Result<Tag, TagError> parse_tag(std::string_view tag_text);
// The B, Z and I parameters of a numbering tag.
Result<NumberFormat, TagError> parse_number_format(std::span<const std::string_view> params);
// The parameters of COL after the column.
ColParams parse_col_params(std::span<const std::string_view> params);

}  // namespace tolvo
