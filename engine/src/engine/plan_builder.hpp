#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/file_info.hpp"
#include "engine/plan.hpp"
#include "engine/rename_config.hpp"

namespace tolvo {

// The body of `preview`: one item per file, in list order. Never fails as a whole.
Plan build_plan(std::vector<FileInfo> files, RenameConfig config);

// CRC-32 (ISO-HDLC) of a regular file's whole contents; none when it cannot be read.
std::optional<std::uint32_t> file_crc32(const std::string& path);

}  // namespace tolvo
