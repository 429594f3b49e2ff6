#pragma once
// The arguments of one call, read parameter by parameter with the readers of their types.
#include <boost/json/object.hpp>
#include <boost/json/value.hpp>

#include <string_view>
#include <type_traits>

#include "commands/texts.hpp"
#include "util/result.hpp"

namespace tolvo {

class Arguments {
 public:
  // `args` is the call's arguments object; anything else lacks every key.
  Arguments(std::string_view command, const boost::json::value& args) : command_(command), args_(args) {}

  // The parameter `key`, read by `reader`. A missing key or a value the reader refuses is the refusal of
  // the whole call, naming the key and the command.
  template <class F>
  auto read(std::string_view key, F&& reader) const -> std::invoke_result_t<F, const boost::json::value&> {
    const boost::json::object* object = args_.if_object();
    const boost::json::value* value = object ? object->if_contains(key) : nullptr;
    if (!value) return refused(key, texts::missing_key(command_, key));
    return part_of(key, reader(*value));
  }

  // A part of the parameter `key` that is read later (an element of a list read one at a time): its
  // refusal is the refusal of `key`, as if it had been read with the rest.
  template <class T>
  Result<T> part_of(std::string_view key, Result<T> outcome) const {
    if (!outcome) return refused(key, outcome.error());
    return outcome;
  }

 private:
  std::unexpected<std::string> refused(std::string_view key, std::string_view inner) const {
    return fail(texts::invalid_args(key, command_, inner));
  }

  std::string_view command_;
  const boost::json::value& args_;
};

}  // namespace tolvo
