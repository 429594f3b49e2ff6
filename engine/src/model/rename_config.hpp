/*
 * A job is two rule pipelines, one for the base name and one for the extension, plus the options
 * that rules and tags read and an optional mask. Each rule is one variant alternative carrying its
 * own parameters. The pipeline applies every rule of one kind before any rule of the next kind,
 * following the variant's order. Defaulted equality compares whole jobs field by field.
 */
#pragma once
// One rename job as the page sends it with `preview`.
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace tolvo {

enum class CaseMode { Upper, Lower, TitleCase, FirstLetter };
enum class AutonumberMode { Decimal, Hexadecimal, Octal, Binary, Excel, Manual };

struct ReplaceWith {
  std::string text;
  bool operator==(const ReplaceWith&) const = default;
};
struct LeftCrop {
  // Counts and positions in the crop and insert rules are characters, turned into byte offsets
  // when applied; a RightCrop of at least the text's length empties it.
  std::uint32_t n = 0;
  bool operator==(const LeftCrop&) const = default;
};
struct RightCrop {
  std::uint32_t n = 0;
  bool operator==(const RightCrop&) const = default;
};
struct CropAt {
  std::uint32_t pos = 0;
  std::uint32_t n = 0;
  bool operator==(const CropAt&) const = default;
};
struct InsertBefore {
  std::string text;
  bool operator==(const InsertBefore&) const = default;
};
struct InsertAfter {
  std::string text;
  bool operator==(const InsertAfter&) const = default;
};
struct InsertAtPos {
  std::uint32_t pos = 0;
  std::string text;
  bool operator==(const InsertAtPos&) const = default;
};
struct ReplaceText {
  std::string find;
  std::string to;
  // Without match_case both texts are lower-cased for the comparison: by ASCII when both are
  // ASCII, by the Unicode mapping otherwise.
  bool match_case = false;
  bool operator==(const ReplaceText&) const = default;
};
struct Case {
  CaseMode mode = CaseMode::Upper;
  bool operator==(const Case&) const = default;
};
struct RemoveAccents {
  bool operator==(const RemoveAccents&) const = default;
};

// The variants in declaration order; the index is also the order in which the pipeline runs them.
using Rule = std::variant<ReplaceWith, LeftCrop, RightCrop, CropAt, InsertBefore, InsertAfter, InsertAtPos, ReplaceText,
                          Case, RemoveAccents>;

struct Pipeline {
  std::vector<Rule> rules;
  bool operator==(const Pipeline&) const = default;
};

struct AutonumberConfig {
  std::uint64_t start_at = 1;
  std::uint64_t increment = 1;
  std::uint32_t zero_fill = 0;
  std::uint32_t base = 10;  // carried only: the radix comes from `mode` and the tag
  AutonumberMode mode = AutonumberMode::Decimal;
  std::string manual_alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  bool by_path = false;
  bool operator==(const AutonumberConfig&) const = default;
};

struct EngineOptions {
  AutonumberConfig autonumber;
  bool use_gmt = false;
  std::uint64_t random_seed = 0;
  std::vector<std::string> text_lines;
  bool operator==(const EngineOptions&) const = default;
};

struct RenameConfig {
  Pipeline name;
  Pipeline extension;
  EngineOptions options;
  std::optional<std::string> mask;
  bool operator==(const RenameConfig&) const = default;
};

}  // namespace tolvo
