#pragma once
#include <cstdint>

#include "model/file_info.hpp"
#include "model/rename_config.hpp"

namespace tolvo {

// What the rules and the template tags may read of one file. Built once per file by the plan
// builder and only read afterwards.
struct TagContext {
  const FileInfo& file;
  const EngineOptions& options;
  std::uint64_t index = 0;        // 0-based place of the file in the list
  std::uint64_t dir_counter = 1;  // 1-based count among the files with the same `dir` text
};

}  // namespace tolvo
