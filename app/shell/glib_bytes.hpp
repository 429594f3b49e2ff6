#pragma once
// A string's bytes handed to GLib without a copy: the page scheme's answers and the window icon's rows.
#include <glib.h>

#include <string>

namespace tolvo::shell {

// The string is freed with the last reference to the bytes.
inline GBytes* bytes_of(std::string text) {
  auto* owned = new std::string(std::move(text));
  return g_bytes_new_with_free_func(
      owned->data(), owned->size(), [](gpointer p) { delete static_cast<std::string*>(p); }, owned);
}

}  // namespace tolvo::shell
