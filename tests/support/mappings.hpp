#pragma once
// The number of mappings in a process's address space, read from /proc: what a leak of mappings
// grows until the system refuses to map more.
#include <fstream>
#include <string>

namespace tolvo::testing {

// `process` is a process id, or "self".
inline std::size_t mapping_count(const std::string& process = "self") {
  std::ifstream maps("/proc/" + process + "/maps");
  std::size_t lines = 0;
  for (std::string line; std::getline(maps, line);) ++lines;
  return lines;
}

}  // namespace tolvo::testing
