#pragma once
// The shell: a GTK application with one web view per window, the program's own page scheme, the
// script bridge and the shell's extensions. The program registers its pieces on a Builder, hands it
// the application description, and the Builder runs the event loop until the last window closes.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "shell/bridge_script.hpp"
#include "shell/context.hpp"
#include "shell/router.hpp"
#include "util/result.hpp"

typedef struct _GtkWindow GtkWindow;

namespace tolvo::shell {

// The scheme the page is served under, and the page's address.
inline constexpr std::string_view page_scheme = "tolvo";

// A window and the web view it carries, under the window's label.
class Window {
 public:
  virtual ~Window() = default;
  virtual const std::string& label() const = 0;
  virtual GtkWindow* gtk_window() const = 0;
  virtual Result<void> set_icon(const RgbaImage& image) = 0;
};

// The running application as set-up hooks and extensions see it.
class App {
 public:
  virtual ~App() = default;
  virtual Window* window(std::string_view label) = 0;
  virtual StateStore& state() = 0;
};

// Why the shell's run failed: in its own start-up, in the set-up hook, or while running.
struct ShellError {
  enum class Kind { Startup, Setup, Run } kind;
  std::string text;
};

using SetupHook = std::function<Result<void>(App&)>;

// A set of shell services that the page reaches by name; `install` adds them to the router once the
// application exists.
struct Extension {
  std::string name;
  std::function<void(App&, Router&)> install;
};

class Builder {
 public:
  // Makes the run's key; the bridge script is built from it when the description arrives.
  Builder();
  ~Builder();
  Builder(const Builder&) = delete;
  Builder& operator=(const Builder&) = delete;

  Builder& extension(Extension extension);
  template <class T, class... Args>
  Builder& manage(Args&&... args) {
    router().state().emplace<T>(std::forward<Args>(args)...);
    return *this;
  }
  Builder& setup(SetupHook hook);
  Builder& handler(CommandHandler handler);
  // Which carrier `invoke` uses and the shell serves; the default is the faster for large calls.
  // `serve_both` keeps the other open too, for comparing them.
  Builder& transport(Transport transport, bool serve_both = false);

  // Initialises GTK, registers the application under the description's identifier and runs the event
  // loop. A second start activates the running copy and comes back at once without a window.
  Result<void, ShellError> run(Context context);

  struct Impl;

 private:
  Router& router();
  std::unique_ptr<Impl> impl_;
};

}  // namespace tolvo::shell
