#pragma once
// JSON forms of FileInfo and DateTimeParts.
#include <boost/json/value.hpp>

#include <optional>
#include <vector>

#include "json/write.hpp"
#include "model/file_info.hpp"
#include "util/result.hpp"

namespace tolvo {

void write_date_time_parts_field(json::Writer& w, std::string_view key, const std::optional<DateTimeParts>& date);
void write_crc32_field(json::Writer& w, const std::optional<std::uint32_t>& crc32);
// The eleven members in field order; a `dir` that is not valid UTF-8 fails the writer.
void write_file_info(json::Writer& w, const FileInfo& info);

// null gives none; an object (or the 8-element array form) gives the parts.
Result<std::optional<DateTimeParts>> date_time_parts_from_json(const boost::json::value& v);
Result<FileInfo> file_info_from_json(const boost::json::value& v);
// The `files` argument: an array of FileInfo.
Result<std::vector<FileInfo>> file_infos_from_json(const boost::json::value& v);

}  // namespace tolvo
