/*
 * Serves page files from the Brotli table carried in the executable: serve finds the entry by its
 * key, unpacks it into a buffer of its recorded size, and pairs the bytes with a media type chosen
 * from the path's extension.
 */
#include "shell/page_files.hpp"

#include <brotli/decode.h>

#include <algorithm>
#include <array>
#include <utility>

namespace tolvo::shell {

std::string_view media_type_for(std::string_view name) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 7> types{{
      {".html", "text/html"},
      {".js", "text/javascript"},
      {".mjs", "text/javascript"},
      {".css", "text/css"},
      {".json", "application/json"},
      {".png", "image/png"},
      {".svg", "image/svg+xml"},
  }};
  // The first matching suffix wins, and the match is case-sensitive, so "/A.HTML" gets
  // application/octet-stream.
  for (const auto& [ext, type] : types)
    if (name.ends_with(ext)) return type;
  return "application/octet-stream";
}

std::optional<ServedFile> PageFiles::serve(std::string_view path) const {
  auto found = std::ranges::find(files_, path, &PageFile::key);
  if (found == files_.end()) return std::nullopt;
  // The buffer holds exactly the recorded size; anything but a successful unpack that fills it
  // exactly gives none.
  std::string bytes(found->size, '\0');
  std::size_t unpacked = bytes.size();
  auto* out = reinterpret_cast<std::uint8_t*>(bytes.data());
  if (BrotliDecoderDecompress(found->brotli.size(), found->brotli.data(), &unpacked, out) !=
          BROTLI_DECODER_RESULT_SUCCESS ||
      unpacked != found->size)
    return std::nullopt;
  return ServedFile{std::move(bytes), media_type_for(path)};
}

}  // namespace tolvo::shell
