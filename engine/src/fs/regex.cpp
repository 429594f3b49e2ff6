#include "fs/regex.hpp"

#include <new>

namespace tolvo {
namespace {

// The offset of the character after the one at `offset` in valid UTF-8.
std::size_t next_char(std::string_view s, std::size_t offset) {
  ++offset;
  while (offset < s.size() && (static_cast<unsigned char>(s[offset]) & 0xC0) == 0x80) ++offset;
  return offset;
}

}  // namespace

std::optional<Regex> Regex::compile(std::string_view pattern) {
  int error = 0;
  PCRE2_SIZE error_offset = 0;
  pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(), PCRE2_UTF | PCRE2_UCP,
                                   &error, &error_offset, nullptr);
  if (!code && error == PCRE2_ERROR_HEAP_FAILED) throw std::bad_alloc();
  if (!code) return std::nullopt;
  // Without JIT support, or without the memory to compile for it, the interpreter serves; the results
  // are the same.
  pcre2_jit_compile(code, PCRE2_JIT_COMPLETE);
  std::uint32_t captures = 0;
  pcre2_pattern_info(code, PCRE2_INFO_CAPTURECOUNT, &captures);
  pcre2_match_data* data = pcre2_match_data_create_from_pattern(code, nullptr);
  if (!data) {
    pcre2_code_free(code);
    throw std::bad_alloc();
  }
  return Regex(code, data, captures);
}

std::optional<std::string_view> Regex::Match::group(std::size_t i) const {
  const PCRE2_SIZE start = ovector_[2 * i], end = ovector_[2 * i + 1];
  if (start == PCRE2_UNSET || end < start) return std::nullopt;
  return subject_.substr(start, end - start);
}

bool Regex::match_at(std::string_view subject, std::size_t offset) const {
  const auto* bytes = reinterpret_cast<PCRE2_SPTR>(subject.data());
  int rc = pcre2_match(code_.get(), bytes, subject.size(), offset, PCRE2_NO_UTF_CHECK, match_data_.get(), nullptr);
  // The JIT's small default stack can run out on deep patterns where the interpreter, which
  // keeps its backtracking on the heap, still finds the answer.
  if (rc == PCRE2_ERROR_JIT_STACKLIMIT)
    rc = pcre2_match(code_.get(), bytes, subject.size(), offset, PCRE2_NO_UTF_CHECK | PCRE2_NO_JIT, match_data_.get(),
                     nullptr);
  // Running out of memory is not an answer about the name. No match, and the match and heap limits
  // that stop a runaway pattern, all read as no match.
  if (rc == PCRE2_ERROR_NOMEMORY) throw std::bad_alloc();
  return rc >= 0;
}

bool Regex::search(std::string_view subject) const { return match_at(subject, 0); }

bool Regex::next_match(std::string_view subject, Cursor& cursor) const {
  while (cursor.offset <= subject.size()) {
    if (!match_at(subject, cursor.offset)) return false;
    const PCRE2_SIZE* ov = ovector();
    const std::size_t start = ov[0], end = ov[1];
    if (start == end && cursor.last_end == end) {
      // An empty match where the previous one ended is not a match of its own: look again from
      // the next character.
      if (cursor.offset >= subject.size()) return false;
      cursor.offset = next_char(subject, cursor.offset);
      continue;
    }
    cursor.last_end = end;
    cursor.offset = end;
    return true;
  }
  return false;
}

}  // namespace tolvo
