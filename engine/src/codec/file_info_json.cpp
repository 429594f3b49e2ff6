/*
 * Writes FileInfo and its dates as JSON through json::Writer and reads them back from boost::json
 * values through json::Record. A missing date or CRC is written as null, and the reader maps null
 * back to none. Each date is built as text in a stack buffer and handed to the writer in one raw
 * call. file_infos_from_json reads the whole `files` array through file_info_from_json.
 */
#include "codec/file_info_json.hpp"

#include <algorithm>
#include <charconv>

#include "json/read.hpp"

namespace tolvo {
namespace {

// A DateTimeParts value that is not null.
Result<DateTimeParts> read_date_time_parts(const boost::json::value& v) {
  // All eight members are required here. A null date is turned away before this reader is reached.
  auto r = TRY(json::Record::open(v, "DateTimeParts", 8));
  DateTimeParts d;
  d.year = TRY(r.required("year", json::read_i32));
  d.month = TRY(r.required("month", json::read_u32));
  d.day = TRY(r.required("day", json::read_u32));
  d.hour = TRY(r.required("hour", json::read_u32));
  d.minute = TRY(r.required("minute", json::read_u32));
  d.second = TRY(r.required("second", json::read_u32));
  d.millis = TRY(r.required("millis", json::read_u32));
  d.dow = TRY(r.required("dow", json::read_u32));
  TRY(r.done());
  return d;
}

}  // namespace

void write_date_time_parts_field(json::Writer& w, std::string_view key, const std::optional<DateTimeParts>& date) {
  w.key(key);
  if (!date) {
    w.null();
    return;
  }
  // Written in one piece: a listing writes three dates for every entry.
  char text[192];
  // 192 bytes are enough: names, quotes, colons and separators take 69, eight numbers at most 81
  // (an i32 year of 11 characters and seven u32 of 10), and the brace 1, for 151.
  char* at = text;
  auto member = [&](std::string_view name, auto value) {
    // The first member opens the object and each later member is preceded by a comma.
    const char separator = at == text ? '{' : ',';
    *at++ = separator;
    *at++ = '"';
    at = std::copy(name.begin(), name.end(), at);
    *at++ = '"';
    *at++ = ':';
    // to_chars writes plain decimal digits with no padding, so month 3 is written as 3 and not 03.
    at = std::to_chars(at, text + sizeof text, value).ptr;
  };
  member("year", date->year);
  member("month", date->month);
  member("day", date->day);
  member("hour", date->hour);
  member("minute", date->minute);
  member("second", date->second);
  member("millis", date->millis);
  member("dow", date->dow);
  *at++ = '}';
  w.raw(std::string_view(text, static_cast<std::size_t>(at - text)));
}

void write_crc32_field(json::Writer& w, const std::optional<std::uint32_t>& crc32) {
  w.key("crc32");
  // An absent CRC is written as null rather than left out, so all eleven members are always
  // written.
  if (crc32)
    w.u64(*crc32);
  else
    w.null();
}

void write_file_info(json::Writer& w, const FileInfo& info) {
  // One member a line, as the record reads.
  // clang-format off
  w.begin_object()
      .key("dir").path(info.dir)
      .key("name").string(info.name)
      .key("ext").string(info.ext)
      .key("size").u64(info.size);
  // clang-format on
  write_date_time_parts_field(w, "created", info.created);
  write_date_time_parts_field(w, "modified", info.modified);
  write_date_time_parts_field(w, "accessed", info.accessed);
  w.key("attributes").string(info.attributes).key("type_desc").string(info.type_desc);
  write_crc32_field(w, info.crc32);
  // regexp_matches is always written as an array, empty when there are no matches.
  w.key("regexp_matches").begin_array();
  for (const std::string& text : info.regexp_matches) w.string(text);
  w.end_array().end_object();
}

Result<std::optional<DateTimeParts>> date_time_parts_from_json(const boost::json::value& v) {
  // null gives an empty optional before the record reader is tried.
  if (v.is_null()) return std::nullopt;
  return read_date_time_parts(v);
}

Result<FileInfo> file_info_from_json(const boost::json::value& v) {
  // The three dates and crc32 are read through r.optional, which matches the null the writers
  // produce for them.
  auto r = TRY(json::Record::open(v, "FileInfo", 11));
  FileInfo f;
  f.dir = TRY(r.required("dir", json::read_path));
  f.name = TRY(r.required("name", json::read_string));
  f.ext = TRY(r.required("ext", json::read_string));
  f.size = TRY(r.required("size", json::read_u64));
  f.created = TRY(r.optional("created", read_date_time_parts));
  f.modified = TRY(r.optional("modified", read_date_time_parts));
  f.accessed = TRY(r.optional("accessed", read_date_time_parts));
  f.attributes = TRY(r.required("attributes", json::read_string));
  f.type_desc = TRY(r.required("type_desc", json::read_string));
  f.crc32 = TRY(r.optional("crc32", json::read_u32));
  f.regexp_matches = TRY(r.required("regexp_matches", json::read_string_list));
  TRY(r.done());
  return f;
}

Result<std::vector<FileInfo>> file_infos_from_json(const boost::json::value& v) {
  // Each element of the array is read by file_info_from_json.
  return json::read_list(v, file_info_from_json);
}

}  // namespace tolvo
