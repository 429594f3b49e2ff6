#pragma once
// Reading the facts of one entry from the file system.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fs/regex.hpp"
#include "model/file_info.hpp"

namespace tolvo {

// One metadata call (statx, or lstat), not following a final link. Never fails: unreadable
// metadata gives size 0, no dates and empty attributes.
FileInfo file_info_from_path(const std::string& path);

// What the one metadata call says of an entry.
struct EntryMetadata {
  std::uint64_t size = 0;
  std::uint32_t mode = 0;  // type and permission bits, as st_mode
  std::optional<DateTimeParts> created, modified, accessed;
};

// The listing's form of the same facts, in two steps, so that the one call also tells the walk what
// the entry is: the metadata of the entry `name` of the open folder `folder_fd` (not following a final
// link; none when it cannot be read), and the facts of an entry whose path has the parent `dir` and
// the last component `file_name`.
std::optional<EntryMetadata> read_entry_metadata(int folder_fd, const char* name);
FileInfo file_info_from_metadata(std::string dir, std::string_view file_name,
                                 const std::optional<EntryMetadata>& metadata);

// Seconds since the epoch and a nanosecond part, in UTC; none before 1970, past the year 262142 or
// with nanoseconds of 1e9 or more.
std::optional<DateTimeParts> file_time_date_parts(std::int64_t seconds, std::uint32_t nanoseconds);

// The capture texts of every match of `expression` in `name`, match by match, group by group.
std::vector<std::string> collect_regexp_matches(const Regex& expression, std::string_view name);

}  // namespace tolvo
