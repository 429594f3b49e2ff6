#pragma once
// The checksum of a file's contents, for the checksum tag.
#include <cstdint>
#include <optional>
#include <string>

namespace tolvo {

// CRC-32 (ISO-HDLC) of a regular file's whole contents, following links; none when it cannot be read
// or is no regular file.
std::optional<std::uint32_t> file_crc32(const std::string& path);

}  // namespace tolvo
