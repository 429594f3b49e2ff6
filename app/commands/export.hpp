#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "util/result.hpp"

namespace tolvo {

// The body of `export_txt`: writes the lines, each ended by a line feed, into a new file that then
// takes the place of what is at `path`, so that a failure leaves the old file whole and a link there is
// replaced, not followed. A folder at `path` is refused; a device is written as it stands. The result
// is the number of lines.
Result<std::uint64_t> export_lines(const std::string& path, const std::vector<std::string>& lines);

}  // namespace tolvo
