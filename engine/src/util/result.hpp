#pragma once
// Errors are values: anything that can fail returns Result<T>, whose error is the text shown to the user.
#include <expected>
#include <string>
#include <utility>

namespace tolvo {

template <class T>
using Result = std::expected<T, std::string>;

inline std::unexpected<std::string> fail(std::string text) { return std::unexpected(std::move(text)); }

}  // namespace tolvo

// Unwraps a Result or returns its error from the enclosing function (GNU statement expression).
#define TRY(...)                                                        \
  ({                                                                    \
    auto tolvo_try_result_ = (__VA_ARGS__);                             \
    if (!tolvo_try_result_) return std::unexpected(std::move(tolvo_try_result_).error()); \
    std::move(tolvo_try_result_).value();                              \
  })

// The same for Result<void>.
#define TRY_VOID(...)                                                   \
  do {                                                                  \
    auto tolvo_try_result_ = (__VA_ARGS__);                             \
    if (!tolvo_try_result_) return std::unexpected(std::move(tolvo_try_result_).error()); \
  } while (0)
