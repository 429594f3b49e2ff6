#pragma once
// Reading the facts of one entry from the file system.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/file_info.hpp"
#include "engine/regex.hpp"

namespace tolvo {

// One metadata call (statx, or lstat), not following a final link. Never fails: unreadable
// metadata gives size 0, no dates and empty attributes.
FileInfo file_info_from_path(const std::string& path);

// The same facts for the entry `name` of the open folder `folder_fd`, whose path has the parent
// `dir`; the listing's form, which spares the system the walk down the whole path for each entry.
FileInfo file_info_at(int folder_fd, const char* name, std::string dir);

// Seconds since the epoch and a nanosecond part, in UTC; none before 1970, past the year 262142 or
// with nanoseconds of 1e9 or more.
std::optional<DateTimeParts> file_time_date_parts(std::int64_t seconds, std::uint32_t nanoseconds);

// The capture texts of every match of `expression` in `name`, match by match, group by group.
std::vector<std::string> collect_regexp_matches(const Regex& expression, std::string_view name);

}  // namespace tolvo
