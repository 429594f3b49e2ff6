/*
 * Lower-cases and upper-cases whole UTF-8 texts through ICU. map_case converts to UTF-16, putting
 * U+FFFD in place of invalid bytes, runs the mapping in the root locale and converts the result
 * back. Any ICU failure returns the input unchanged.
 */
#include "text/case.hpp"

#include <unicode/ustring.h>

#include <vector>

namespace tolvo::text {
namespace {

using CaseFn = int32_t (*)(UChar*, int32_t, const UChar*, int32_t, const char*, UErrorCode*);

// Runs an ICU whole-string case mapping in the root locale (no tailoring) over UTF-8.
std::string map_case(std::string_view utf8, CaseFn fn) {
  if (utf8.empty()) return {};
  UErrorCode status = U_ZERO_ERROR;
  int32_t length = 0;
  // A UTF-8 text never needs more UTF-16 units than it has bytes, so size + 1 is enough.
  std::vector<UChar> source(utf8.size() + 1);
  u_strFromUTF8WithSub(source.data(), static_cast<int32_t>(source.size()), &length, utf8.data(),
                       static_cast<int32_t>(utf8.size()), 0xFFFD, nullptr, &status);
  if (U_FAILURE(status)) return std::string(utf8);
  // Three units per source unit plus slack covers usual mappings in one call. On overflow ICU
  // reports the length it needs, and the call is repeated once with that size.
  std::vector<UChar> mapped(static_cast<std::size_t>(length) * 3 + 8);
  status = U_ZERO_ERROR;
  int32_t mapped_length = fn(mapped.data(), static_cast<int32_t>(mapped.size()), source.data(), length, "", &status);
  if (status == U_BUFFER_OVERFLOW_ERROR) {
    mapped.resize(static_cast<std::size_t>(mapped_length));
    status = U_ZERO_ERROR;
    mapped_length = fn(mapped.data(), static_cast<int32_t>(mapped.size()), source.data(), length, "", &status);
  }
  if (U_FAILURE(status)) return std::string(utf8);
  // Each UTF-16 unit becomes at most three UTF-8 bytes, and a surrogate pair becomes four, so this
  // buffer always has room.
  std::string out(static_cast<std::size_t>(mapped_length) * 3, '\0');
  int32_t out_length = 0;
  status = U_ZERO_ERROR;
  u_strToUTF8(out.data(), static_cast<int32_t>(out.size()), &out_length, mapped.data(), mapped_length, &status);
  if (U_FAILURE(status)) return std::string(utf8);
  out.resize(static_cast<std::size_t>(out_length));
  return out;
}

}  // namespace

std::string to_lower(std::string_view utf8) { return map_case(utf8, u_strToLower); }
std::string to_upper(std::string_view utf8) { return map_case(utf8, u_strToUpper); }

}  // namespace tolvo::text
