#pragma once
// The data generated at build time by tolvo-embed (see app/CMakeLists.txt).
#include <span>

#include "shell/page_files.hpp"

namespace tolvo {

// The three files of src/, Brotli-compressed.
shell::PageFiles embedded_page_files();
// icons/128x128.png as it is on disk.
extern const std::span<const unsigned char> window_icon_png;
// icons/32x32.png as raw RGBA rows: 4,096 bytes.
extern const std::span<const unsigned char> default_window_icon;

}  // namespace tolvo
