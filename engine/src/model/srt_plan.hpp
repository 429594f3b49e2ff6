#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace tolvo {

// Subtitle renames: (source, target) pairs that change something, and the counts of both kinds.
struct SrtPlan {
  std::vector<std::pair<std::string, std::string>> moves;
  std::uint64_t non_srt_count = 0;
  std::uint64_t srt_count = 0;
  bool operator==(const SrtPlan&) const = default;
};

}  // namespace tolvo
