/*
 * Joins a name and extension with a dot, so "a" and "tar.gz" give "a.tar.gz", then the folder with
 * that name.
 */
#include "model/file_info.hpp"

#include "model/paths.hpp"

namespace tolvo {

std::string full_file_name(const std::string& name, const std::string& ext) {
  if (ext.empty()) return name;
  std::string out;
  out.reserve(name.size() + 1 + ext.size());
  out += name;
  out += '.';
  out += ext;
  return out;
}

std::string file_path(const FileInfo& f) { return folder_join(f.dir, full_file_name(f)); }

}  // namespace tolvo
