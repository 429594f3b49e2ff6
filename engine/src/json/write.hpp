#pragma once
// The one compact JSON writer: appends straight to a single string, members in the order they are
// written, no blanks between tokens, standard escapes. Writing a path that is not valid UTF-8 marks
// the whole answer as failed.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "util/result.hpp"
#include "util/texts.hpp"

namespace tolvo::json {

class Writer {
 public:
  explicit Writer(std::string& out) : out_(out) {}

  Writer& begin_object();
  Writer& end_object();
  Writer& begin_array();
  Writer& end_array();
  Writer& key(std::string_view name);

  Writer& string(std::string_view utf8);
  // A path's bytes, written as text; bytes that are not valid UTF-8 fail the answer.
  Writer& path(std::string_view bytes);
  Writer& u64(std::uint64_t n);
  Writer& i64(std::int64_t n);
  Writer& boolean(bool b);
  Writer& null();
  // A value that is already JSON text.
  Writer& raw(std::string_view json);

  bool failed() const { return failed_; }
  // Room for `bytes` more, so that a large answer is not copied as it grows.
  void reserve(std::size_t bytes) { out_.reserve(out_.size() + bytes); }

 private:
  template <class Integer>
  Writer& integer(Integer n);
  void before_value();
  Writer& close(char bracket);
  void after_value() { first_ = false; }

  std::string& out_;
  std::vector<bool> outer_first_;
  bool first_ = true;
  bool after_key_ = false;
  bool failed_ = false;
};

// Appends `text` as a JSON string literal.
void append_quoted(std::string& out, std::string_view text);

// Runs `write` on a fresh writer; the text, or the writer's failure message.
template <class F>
Result<std::string> write_json(F&& write) {
  std::string out;
  Writer w(out);
  write(w);
  if (w.failed()) return fail(std::string(texts::invalid_utf8_path));
  return out;
}

}  // namespace tolvo::json
