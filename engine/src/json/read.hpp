#pragma once
// Typed readers over parsed JSON values. Their refusals are worded by util/texts, in one style:
//   invalid type: string "3", expected u32
//   invalid value: integer -1, expected u32
//   missing field `size`
//   unknown variant `Ready`, expected one of `ready`, `skipped`, `target_exists`, `error`
//   invalid length 3, expected struct FileInfo with 11 elements
#include <boost/json/value.hpp>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "util/result.hpp"
#include "util/texts.hpp"

namespace tolvo::json {

namespace bj = boost::json;

// Scalars.
Result<std::string> read_string(const bj::value& v);  // expected "a string"
Result<std::string> read_path(const bj::value& v);    // expected "path string"
Result<bool> read_bool(const bj::value& v);           // expected "a boolean"
Result<std::uint32_t> read_u32(const bj::value& v);
Result<std::uint64_t> read_u64(const bj::value& v);
Result<std::int32_t> read_i32(const bj::value& v);

// A JSON array, for reading element by element; anything else: expected "a sequence".
Result<const bj::array*> read_array(const bj::value& v);

// A JSON array, each element by `read_element`; anything else as read_array refuses it.
template <class F>
auto read_list(const bj::value& v, F&& read_element)
    -> Result<std::vector<typename std::invoke_result_t<F, const bj::value&>::value_type>> {
  using T = typename std::invoke_result_t<F, const bj::value&>::value_type;
  const bj::array* array = TRY(read_array(v));
  std::vector<T> out;
  out.reserve(array->size());
  for (const bj::value& element : *array) out.push_back(TRY(read_element(element)));
  return out;
}

Result<std::vector<std::string>> read_string_list(const bj::value& v);

// The tag of an internally tagged union: a string among `tags`, giving its index. A value that is no
// string is refused as expected "variant identifier".
Result<std::size_t> read_variant_tag(const bj::value& v, std::span<const std::string_view> tags);

// An enumeration written as one of its texts. Also accepts the single-key object form
// {"text": null} (and, when `allow_empty_object`, {"text": {}}).
Result<std::size_t> read_enum_index(const bj::value& v, std::span<const std::string_view> names,
                                    bool allow_empty_object = false);

// Reads a record field by field, in declaration order. An object is read by key (members whose key
// names no field are passed over unread); an array is read positionally. Usage:
//   auto r = TRY(Record::open(v, "ListOptions", 5));
//   o.path = TRY(r.required("path", read_path));
//   o.mask = TRY(r.optional("mask", read_string));
//   TRY(r.done());
class Record {
 public:
  // `name` is the record's type name; a value of another kind is refused as "struct NAME".
  static Result<Record> open(const bj::value& v, std::string_view name, std::size_t field_count);

  // A field that must be present.
  template <class F>
  auto required(std::string_view key, F&& read) -> std::invoke_result_t<F, const bj::value&> {
    const bj::value* v = next(key);
    if (!v) return fail(array_ ? short_array() : texts::missing_field(key));
    return read(*v);
  }

  // A field that takes `fallback` when absent (also a missing trailing element of the array form).
  template <class F, class T>
  auto defaulted(std::string_view key, F&& read, T fallback) -> std::invoke_result_t<F, const bj::value&> {
    const bj::value* v = next(key);
    if (!v) return fallback;
    return read(*v);
  }

  // A field that is none when absent or null (the array form must still hold it, as null).
  template <class F>
  auto optional(std::string_view key, F&& read)
      -> Result<std::optional<typename std::invoke_result_t<F, const bj::value&>::value_type>> {
    const bj::value* v = next(key);
    if (!v) {
      if (array_) return fail(short_array());
      return std::nullopt;
    }
    if (v->is_null()) return std::nullopt;
    return TRY(read(*v));
  }

  // The object being read (null for the array form).
  const bj::object* object() const { return object_; }

  // Refuses surplus elements of the array form.
  Result<void> done() const;

 private:
  Record(const bj::object* object, const bj::array* array, std::string name, std::size_t count)
      : object_(object), array_(array), name_(std::move(name)), count_(count) {}
  const bj::value* next(std::string_view key);
  std::string short_array() const;

  const bj::object* object_;
  const bj::array* array_;
  std::string name_;
  std::size_t count_;
  std::size_t index_ = 0;
};

}  // namespace tolvo::json
