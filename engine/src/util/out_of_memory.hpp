#pragma once
// The refusal of a call that ran out of memory. Whatever the call had reached, it is refused with
// this text alone, and the program goes on to the next call.
#include <string_view>

namespace tolvo {

inline constexpr std::string_view out_of_memory_text = "memoria insuficiente para esta orden";

}  // namespace tolvo
