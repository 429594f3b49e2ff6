#pragma once
// The per-run key that every page call must carry: calls without it did not come from our bridge.
#include <string>
#include <string_view>

#include "util/result.hpp"

namespace tolvo::shell {

// 16 bytes of the system's random source as 32 lower-case hex digits.
Result<std::string> make_run_key();

// Compares without an early exit, so the time taken says nothing about how much matched.
bool keys_match(std::string_view expected, std::string_view given);

}  // namespace tolvo::shell
