#pragma once
// The command `list_dir`: a folder's entries, optionally the whole tree, filtered by a mask.
#include <boost/json/value.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/file_info.hpp"
#include "util/result.hpp"

namespace tolvo {

struct ListOptions {
  std::string path;
  std::optional<std::string> mask;  // none stands for "*.*"; ":" starts a regular expression
  bool recursive = false;
  bool include_files = true;
  bool include_dirs = false;
};

struct ListEntry {
  std::string path;
  FileInfo info;
};

Result<ListOptions> list_options_from_json(const boost::json::value& v);

// The body of `list_dir`: the qualifying entries, sorted by path.
Result<std::vector<ListEntry>> list_dir(const ListOptions& options);

// Whether the lower-cased name matches the lower-cased wildcard mask ("?" one character, "*" any run).
bool match_wildcard(std::u32string_view mask, std::u32string_view name);

}  // namespace tolvo
