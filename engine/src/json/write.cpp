/*
 * Appends compact JSON to a caller's string. The comma goes before each value except the first at
 * its level; first_ records whether the current level is still empty. A key writes its own comma
 * and sets after_key_, so the value after it adds none. For begin_object, key("a"), u64(1),
 * key("b"), null(), end_object the output is {"a":1,"b":null}. After a close, the level outside
 * counts as having a value, so the next sibling gets a comma.
 */
#include "json/write.hpp"

#include <charconv>

#include "text/utf8.hpp"

namespace tolvo::json {

// Bytes of 0x80 and above pass through unchanged, so multibyte UTF-8 is copied as is. Runs of such
// bytes are appended in one go rather than byte by byte.
void append_quoted(std::string& out, std::string_view text) {
  static constexpr char hex[] = "0123456789abcdef";
  out.push_back('"');
  std::size_t run = 0;  // start of the pending stretch that needs no escape
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c >= 0x20 && c != '"' && c != '\\') continue;
    // The plain stretch up to the escaped byte is flushed first, so output order is kept.
    out.append(text, run, i - run);
    run = i + 1;
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        out += "\\u00";
        out.push_back(hex[c >> 4]);
        out.push_back(hex[c & 0xF]);
    }
  }
  // Flushes the last plain stretch; for text with no escapes this is the only append.
  out.append(text, run, text.size() - run);
  out.push_back('"');
}

void Writer::before_value() {
  if (after_key_) {
    after_key_ = false;
    return;
  }
  if (!first_) out_.push_back(',');
}

Writer& Writer::begin_object() {
  before_value();
  out_.push_back('{');
  outer_first_.push_back(false);
  first_ = true;
  return *this;
}

Writer& Writer::close(char bracket) {
  out_.push_back(bracket);
  first_ = outer_first_.back();
  outer_first_.pop_back();
  after_value();
  return *this;
}

Writer& Writer::end_object() { return close('}'); }

Writer& Writer::begin_array() {
  before_value();
  out_.push_back('[');
  outer_first_.push_back(false);
  first_ = true;
  return *this;
}

Writer& Writer::end_array() { return close(']'); }

Writer& Writer::key(std::string_view name) {
  if (!first_) out_.push_back(',');
  append_quoted(out_, name);
  out_.push_back(':');
  after_key_ = true;
  return *this;
}

Writer& Writer::string(std::string_view utf8) {
  before_value();
  append_quoted(out_, utf8);
  after_value();
  return *this;
}

Writer& Writer::path(std::string_view bytes) {
  // The flag is sticky and the bytes are still written, so the answer keeps its shape while
  // write_json discards it.
  if (!text::is_valid_utf8(bytes)) failed_ = true;
  return string(bytes);
}

template <class Integer>
Writer& Writer::integer(Integer n) {
  before_value();
  // Twenty characters hold the longest uint64 and the signed minimum of int64 with its sign, so 24
  // is enough.
  char buffer[24];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, n);
  out_.append(buffer, end);
  after_value();
  return *this;
}

Writer& Writer::u64(std::uint64_t n) { return integer(n); }
Writer& Writer::i64(std::int64_t n) { return integer(n); }

Writer& Writer::boolean(bool b) {
  before_value();
  out_ += b ? "true" : "false";
  after_value();
  return *this;
}

Writer& Writer::null() {
  before_value();
  out_ += "null";
  after_value();
  return *this;
}

// The text is not checked: the caller must pass exactly one well-formed value.
Writer& Writer::raw(std::string_view json) {
  before_value();
  out_ += json;
  after_value();
  return *this;
}

}  // namespace tolvo::json
