#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "util/result.hpp"

namespace tolvo {

// The body of `export_txt`: writes the lines, each ended by a line feed; the number of lines.
Result<std::uint64_t> export_lines(const std::string& path, const std::vector<std::string>& lines);

}  // namespace tolvo
