#pragma once
// A real folder for one test, removed with everything in it when the test ends.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>

namespace tolvo::testing {

class TempFolder {
 public:
  TempFolder() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/tolvo-test-XXXXXX";
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  ~TempFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::string& path() const { return path_; }
  // The folder joined with a relative name.
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

  // Creates (or replaces) a file with the given contents; returns its path.
  std::string file(const std::string& name, const std::string& contents = "") const {
    const std::string p = *this / name;
    std::ofstream(p, std::ios::binary) << contents;
    return p;
  }
  std::string folder(const std::string& name) const {
    const std::string p = *this / name;
    std::filesystem::create_directories(p);
    return p;
  }
  std::string link(const std::string& name, const std::string& points_to) const {
    const std::string p = *this / name;
    std::filesystem::create_symlink(points_to, p);
    return p;
  }

  // Whether an entry of any kind is there, a dangling link included.
  static bool has(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
  }
  // Every entry directly in the folder with its contents ("<unreadable>" for a folder or what cannot be
  // read): to see that a call changed nothing there, or what it changed.
  std::map<std::string, std::string> entries() const {
    std::map<std::string, std::string> out;
    for (const auto& entry : std::filesystem::directory_iterator(path_)) {
      const std::string name = entry.path().filename();
      out[name] = contents(*this / name).value_or("<unreadable>");
    }
    return out;
  }

  // The contents of a file, or none when it cannot be read.
  static std::optional<std::string> contents(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::string out;
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0) out.append(buffer, static_cast<std::size_t>(n));
    ::close(fd);
    if (n < 0) return std::nullopt;
    return out;
  }

 private:
  std::string path_;
};

}  // namespace tolvo::testing
