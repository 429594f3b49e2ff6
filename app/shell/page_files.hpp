#pragma once
// The page files the program carries inside its executable, stored Brotli-compressed, and how the
// shell serves one of them to the web view.
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tolvo::shell {

// One stored file: its key ("/" and the file name), its compressed bytes and its size unpacked.
struct PageFile {
  std::string_view key;
  std::span<const unsigned char> brotli;
  std::size_t size;
};

// A file ready to be sent: its bytes as they were in the front-end folder and its media type.
struct ServedFile {
  std::string bytes;
  std::string_view media_type;
};

// The media type of a file, from its name's extension; "application/octet-stream" when unknown.
std::string_view media_type_for(std::string_view name);

// A read-only table over constant data; copying it copies only the view.
class PageFiles {
 public:
  PageFiles() = default;
  explicit PageFiles(std::span<const PageFile> files) : files_(files) {}

  std::span<const PageFile> files() const { return files_; }

  // The file stored under `path`, unpacked; none for any path the table does not hold, or for a
  // stored file whose data does not unpack to its recorded size.
  std::optional<ServedFile> serve(std::string_view path) const;

 private:
  std::span<const PageFile> files_;
};

}  // namespace tolvo::shell
