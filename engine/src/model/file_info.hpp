#pragma once
// The facts of one listed entry, and broken-down dates.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tolvo {

struct DateTimeParts {
  std::int32_t year = 1970;
  std::uint32_t month = 1;
  std::uint32_t day = 1;
  std::uint32_t hour = 0;
  std::uint32_t minute = 0;
  std::uint32_t second = 0;
  std::uint32_t millis = 0;
  std::uint32_t dow = 4;  // ISO weekday: 1 Monday .. 7 Sunday

  bool operator==(const DateTimeParts&) const = default;
};

struct FileInfo {
  std::string dir;   // path bytes as the file system gave them
  std::string name;  // valid UTF-8 (U+FFFD where the name's bytes were not)
  std::string ext;   // valid UTF-8, without the dot
  std::uint64_t size = 0;
  std::optional<DateTimeParts> created;
  std::optional<DateTimeParts> modified;
  std::optional<DateTimeParts> accessed;
  std::string attributes;  // "", "R", "H" or "RH"
  std::string type_desc;
  std::optional<std::uint32_t> crc32;
  std::vector<std::string> regexp_matches;

  bool operator==(const FileInfo&) const = default;
};

// `name`, a dot and `ext`; `name` alone when `ext` is empty.
std::string full_file_name(const std::string& name, const std::string& ext);
inline std::string full_file_name(const FileInfo& f) { return full_file_name(f.name, f.ext); }

// The file's full path: `dir` joined with its full file name.
std::string file_path(const FileInfo& f);

}  // namespace tolvo
