/*
 * Turns parsed Boost.JSON values into typed results, and each refusal is built by a texts helper
 * and returned through fail. The integer readers share one template that checks both the signed
 * and the unsigned stored form against the target type's range. Variant tags and enumerations map
 * a string to its index in a list the caller gives. Record reads a struct from either an object or
 * an array: each field's next call moves the position on, and done closes the read by refusing
 * surplus array elements.
 */
#include "json/read.hpp"

#include <boost/json/object.hpp>

#include <limits>

namespace tolvo::json {

Result<std::string> read_string(const bj::value& v) {
  if (const bj::string* s = v.if_string()) return std::string(*s);
  return fail(texts::invalid_type(v, "a string"));
}

Result<std::string> read_path(const bj::value& v) {
  if (const bj::string* s = v.if_string()) return std::string(*s);
  return fail(texts::invalid_type(v, "path string"));
}

Result<bool> read_bool(const bj::value& v) {
  if (const bool* b = v.if_bool()) return *b;
  return fail(texts::invalid_type(v, "a boolean"));
}

namespace {

// Only JSON integers count; Boost.JSON keeps integers beyond 64 bits as doubles, which are refused
// as a wrong type like any fraction.
template <class T>
Result<T> read_integer(const bj::value& v, std::string_view expected) {
  // The check against zero keeps a negative from being cast to a huge unsigned value before the
  // maximum check. For u32, -1 is below the minimum 0 and 5000000000 is above 4294967295, so both
  // are refused as an invalid value rather than an invalid type.
  if (const std::int64_t* i = v.if_int64()) {
    if (*i < static_cast<std::int64_t>(std::numeric_limits<T>::min()) ||
        (*i > 0 && static_cast<std::uint64_t>(*i) > static_cast<std::uint64_t>(std::numeric_limits<T>::max())))
      return fail(texts::invalid_value(v, expected));
    return static_cast<T>(*i);
  }
  if (const std::uint64_t* u = v.if_uint64()) {
    // Only the upper bound can fail here, since the stored value is unsigned.
    if (*u > static_cast<std::uint64_t>(std::numeric_limits<T>::max())) return fail(texts::invalid_value(v, expected));
    return static_cast<T>(*u);
  }
  return fail(texts::invalid_type(v, expected));
}

}  // namespace

// The strings passed in are the "expected" words of the refusal messages.
Result<std::uint32_t> read_u32(const bj::value& v) { return read_integer<std::uint32_t>(v, "u32"); }
Result<std::uint64_t> read_u64(const bj::value& v) { return read_integer<std::uint64_t>(v, "u64"); }
Result<std::int32_t> read_i32(const bj::value& v) { return read_integer<std::int32_t>(v, "i32"); }

Result<const bj::array*> read_array(const bj::value& v) {
  if (const bj::array* array = v.if_array()) return array;
  return fail(texts::invalid_type(v, "a sequence"));
}

Result<std::vector<std::string>> read_string_list(const bj::value& v) { return read_list(v, read_string); }

Result<std::size_t> read_variant_tag(const bj::value& v, std::span<const std::string_view> tags) {
  const bj::string* s = v.if_string();
  if (!s) return fail(texts::invalid_type(v, "variant identifier"));
  // Linear search over the given tags, so the first equal tag decides the index.
  for (std::size_t i = 0; i < tags.size(); ++i)
    if (tags[i] == *s) return i;
  return fail(texts::unknown_variant(*s, tags));
}

Result<std::size_t> read_enum_index(const bj::value& v, std::span<const std::string_view> names,
                                    bool allow_empty_object) {
  auto find = [&](std::string_view text) -> Result<std::size_t> {
    for (std::size_t i = 0; i < names.size(); ++i)
      if (names[i] == text) return i;
    return fail(texts::unknown_variant(text, names));
  };
  if (const bj::string* s = v.if_string()) return find(*s);
  if (const bj::object* o = v.if_object()) {
    // An empty object and an object with two keys are both refused here, before any name is looked
    // up.
    if (o->size() != 1) return fail(texts::invalid_value(v, "map with a single key"));
    const auto& member = *o->begin();
    // TRY passes an unknown name on as the unknown-variant refusal. {"ready": null} gives the
    // index of "ready"; {"ready": 1} gets past this and is refused below as not a unit variant.
    const std::size_t index = TRY(find(member.key()));
    if (member.value().is_null()) return index;
    if (allow_empty_object && member.value().is_object() && member.value().get_object().empty()) return index;
    return fail(texts::invalid_type(member.value(), "unit variant"));
  }
  return fail(texts::invalid_type(v, "string or map"));
}

// The kind of value decides the mode: exactly one of object_ and array_ is set for the life of the
// record.
Result<Record> Record::open(const bj::value& v, std::string_view name, std::size_t field_count) {
  if (const bj::object* o = v.if_object()) return Record(o, nullptr, std::string(name), field_count);
  if (const bj::array* a = v.if_array()) return Record(nullptr, a, std::string(name), field_count);
  return fail(texts::invalid_type(v, "struct " + std::string(name)));
}

const bj::value* Record::next(std::string_view key) {
  if (object_) {
    // Records mostly come with their members in field order: the next place is tried before the
    // search. Keys of a parsed object are unique, so both find the same member.
    if (index_ < object_->size()) {
      const bj::key_value_pair& member = object_->begin()[index_];
      if (member.key() == key) {
        ++index_;
        return &member.value();
      }
    }
    return object_->if_contains(key);
  }
  // In array mode every call takes the next position, present or not, so fields map to elements
  // strictly by order.
  const std::size_t i = index_++;
  return i < array_->size() ? &(*array_)[i] : nullptr;
}

std::string Record::short_array() const {
  // Gives "element" for a count of one and "elements" otherwise.
  return texts::invalid_length(
      array_->size(), "struct " + name_ + " with " + std::to_string(count_) + " element" + (count_ == 1 ? "" : "s"));
}

Result<void> Record::done() const {
  // The object form is never refused here: keys that name no field are simply never read.
  if (array_ && array_->size() > count_) return fail(texts::surplus_elements(array_->size()));
  return {};
}

}  // namespace tolvo::json
