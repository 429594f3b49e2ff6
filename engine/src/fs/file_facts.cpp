#include "fs/file_facts.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>

#include "model/paths.hpp"
#include "text/utf8.hpp"

namespace tolvo {
namespace {

constexpr std::int32_t last_year = 262142;

std::optional<DateTimeParts> parts_of(std::int64_t seconds, long nanoseconds) {
  if (nanoseconds < 0 || nanoseconds > static_cast<long>(UINT32_MAX)) return std::nullopt;
  return file_time_date_parts(seconds, static_cast<std::uint32_t>(nanoseconds));
}

std::optional<DateTimeParts> parts_of(const statx_timestamp& t) { return parts_of(t.tv_sec, t.tv_nsec); }

// Set once a kernel answers that it has no statx; lstat serves from then on.
std::atomic<bool> statx_missing{false};

}  // namespace

// `path` may have several components; relative to `folder_fd` unless it is absolute.
std::optional<EntryMetadata> read_entry_metadata(int folder_fd, const char* path) {
  EntryMetadata m;
  if (!statx_missing.load(std::memory_order_relaxed)) {
    struct statx sx;
    // AT_NO_AUTOMOUNT: like lstat, describe an automount point rather than mount it.
    if (statx(folder_fd, path, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT, STATX_BASIC_STATS | STATX_BTIME, &sx) == 0) {
      m.size = sx.stx_size;
      m.mode = sx.stx_mode;
      if (sx.stx_mask & STATX_MTIME) m.modified = parts_of(sx.stx_mtime);
      if (sx.stx_mask & STATX_ATIME) m.accessed = parts_of(sx.stx_atime);
      if (sx.stx_mask & STATX_BTIME) m.created = parts_of(sx.stx_btime);
      return m;
    }
    if (errno != ENOSYS) return std::nullopt;
    statx_missing.store(true, std::memory_order_relaxed);
  }
  struct stat st;
  if (fstatat(folder_fd, path, &st, AT_SYMLINK_NOFOLLOW) != 0) return std::nullopt;
  m.size = static_cast<std::uint64_t>(st.st_size);
  m.mode = st.st_mode;
  m.modified = parts_of(st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
  m.accessed = parts_of(st.st_atim.tv_sec, st.st_atim.tv_nsec);
  return m;
}

// `file_name` is the entry's last component as bytes (empty when it is no plain name).
FileInfo file_info_from_metadata(std::string dir, std::string_view file_name,
                                 const std::optional<EntryMetadata>& metadata) {
  FileInfo info;
  info.dir = std::move(dir);
  const std::string decoded = text::to_valid_utf8(file_name);
  // A final dot stays in the name ("archive." keeps it, with no extension), so that the name and the
  // extension always give back the entry's own name.
  const std::size_t dot = decoded.rfind('.');
  if (dot == std::string::npos || dot + 1 == decoded.size()) {
    info.name = decoded;
  } else {
    info.name = decoded.substr(0, dot);
    info.ext = decoded.substr(dot + 1);
  }
  if (!metadata) return info;
  info.size = metadata->size;
  info.created = metadata->created;
  info.modified = metadata->modified;
  info.accessed = metadata->accessed;
  if ((metadata->mode & 0222) == 0) info.attributes += 'R';
  if (!decoded.empty() && decoded[0] == '.') info.attributes += 'H';
  return info;
}

FileInfo file_info_from_path(const std::string& path) {
  const SplitPath split = split_path(path);
  std::string dir = split.has_parent ? std::string(split.parent) : std::string(".");
  // A path holding a NUL names nothing that can exist; the system must never see its prefix.
  const bool nameable = path.find('\0') == std::string::npos;
  return file_info_from_metadata(std::move(dir), split.last,
                                 nameable ? read_entry_metadata(AT_FDCWD, path.c_str()) : std::nullopt);
}

std::optional<DateTimeParts> file_time_date_parts(std::int64_t seconds, std::uint32_t nanoseconds) {
  if (seconds < 0 || nanoseconds >= 1'000'000'000u) return std::nullopt;
  const std::int64_t days = seconds / 86'400;
  const std::int64_t s = seconds % 86'400;

  // Civil date of a day count from 1970-01-01, proleptic Gregorian, in 400-year eras counted from
  // 0000-03-01 (so the leap day ends the year); exact over the whole non-negative int64 range.
  const std::int64_t z = days + 719'468;
  const std::int64_t era = z / 146'097;
  const std::int64_t doe = z - era * 146'097;                                         // day of era, 0..146096
  const std::int64_t yoe = (doe - doe / 1'460 + doe / 36'524 - doe / 146'096) / 365;  // 0..399
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);                   // 0..365
  const std::int64_t mp = (5 * doy + 2) / 153;                                        // March = 0
  const std::int64_t day = doy - (153 * mp + 2) / 5 + 1;
  const std::int64_t month = mp < 10 ? mp + 3 : mp - 9;
  const std::int64_t year = yoe + era * 400 + (month <= 2 ? 1 : 0);
  if (year > last_year) return std::nullopt;

  DateTimeParts p;
  p.year = static_cast<std::int32_t>(year);
  p.month = static_cast<std::uint32_t>(month);
  p.day = static_cast<std::uint32_t>(day);
  p.hour = static_cast<std::uint32_t>(s / 3'600);
  p.minute = static_cast<std::uint32_t>(s % 3'600 / 60);
  p.second = static_cast<std::uint32_t>(s % 60);
  p.millis = nanoseconds / 1'000'000;
  p.dow = static_cast<std::uint32_t>((days + 3) % 7 + 1);  // 1970-01-01 was a Thursday
  return p;
}

std::vector<std::string> collect_regexp_matches(const Regex& expression, std::string_view name) {
  std::vector<std::string> out;
  if (expression.capture_count() == 0) return out;
  expression.for_each_match(name, [&](const Regex::Match& match) {
    for (std::size_t i = 1; i <= match.group_count(); ++i)
      if (auto text = match.group(i)) out.emplace_back(*text);
  });
  return out;
}

}  // namespace tolvo
