#pragma once
// The application description: everything the shell needs before it opens a window. The program
// builds it once at start; the shell owns it from then on and never changes it. Every member has a
// default (the shell's), so that a description names only what it sets.
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "shell/page_files.hpp"

namespace tolvo::shell {

struct WindowConfig {
  std::string label;
  std::string title;
  std::string page = "index.html";  // a key of the page files, without its "/"
  double width = 800;
  double height = 600;
  bool maximized = false;
  bool resizable = true;
  bool decorated = true;
  bool centered = false;
  bool visible = true;
  bool fullscreen = false;
};

struct SemVer {
  unsigned major = 0, minor = 0, patch = 0;
};

struct AppConfig {
  std::string product_name{};
  std::string version{};     // "MAJOR.MINOR.PATCH"
  std::string identifier{};  // reverse-domain; also the desktop session's application id
  std::vector<WindowConfig> windows{};
  bool global_api = true;  // the page finds the bridge as the global object `tolvo`
  bool unique = true;      // a second start hands over to the running copy
};

// Raw image rows from the top, 4 bytes (R, G, B, A) a pixel.
struct RgbaImage {
  int width = 0;
  int height = 0;
  std::span<const unsigned char> rgba;
};

// What the program says of itself as a package; the automation session reports its version to the driver.
struct PackageInfo {
  std::string name{};
  SemVer version{};
  std::string authors{};
  std::string description{};
  std::string package_name{};  // the build package
};

// The shell calls a window may make: "dialog.message", ...
struct Grant {
  std::string window;
  std::vector<std::string> calls;
};

struct Context {
  AppConfig config{};
  PageFiles pages{};
  RgbaImage default_icon{};
  PackageInfo package{};
  std::vector<Grant> grants{};
  // Script fragments that add to the global object, each `(tolvo, ipc) => { ... }`.
  std::vector<std::string_view> api_scripts{};
};

}  // namespace tolvo::shell
