#pragma once
// Errors are values: anything that can fail returns Result<T>, whose error is the text shown to the
// user (or a small error type of its own). It is std::expected, marked so that a result nobody looks
// at is a compile-time warning.
#include <expected>
#include <string>
#include <utility>

namespace tolvo {

template <class T, class E = std::string>
class [[nodiscard]] Result : public std::expected<T, E> {
 public:
  using std::expected<T, E>::expected;
  Result(std::expected<T, E> other) : std::expected<T, E>(std::move(other)) {}
};

inline std::unexpected<std::string> fail(std::string text) { return std::unexpected(std::move(text)); }

}  // namespace tolvo

// Unwraps a Result, or returns its error from the enclosing function (a GNU statement expression).
// For Result<void> it is a statement of its own: TRY(write_all(fd, text));
#define TRY(...)                                                                          \
  ({                                                                                      \
    auto tolvo_try_result_ = (__VA_ARGS__);                                               \
    if (!tolvo_try_result_) return std::unexpected(std::move(tolvo_try_result_).error()); \
    std::move(tolvo_try_result_).value();                                                 \
  })
