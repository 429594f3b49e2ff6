// shell_setup_failure: in a real window, a set-up hook that fails (an icon that does not decode) ends
// the shell's run with the set-up failure text and closes the window. Run under a display; exits 0
// when the shell behaved so.
#include <cstdio>

#include "embedded.hpp"
#include "shell/app.hpp"
#include "startup.hpp"

int main() {
  tolvo::shell::Builder builder;
  bool hook_ran = false;
  builder.setup([&](tolvo::shell::App& app) -> std::expected<void, std::string> {
    hook_ran = app.window("main") != nullptr;
    static const unsigned char not_png[] = {'n', 'o', 't', ' ', 'p', 'n', 'g'};
    auto icon = tolvo::decode_window_icon(not_png);
    if (!icon) return std::unexpected(icon.error());
    return {};
  });
  tolvo::shell::Context context;
  context.config = {"Tolvo", "1.1.0", "io.tolvo.SetupFailureTest", {}, true, false};
  tolvo::shell::WindowConfig window;
  window.label = "main";
  window.title = "Tolvo";
  context.config.windows.push_back(window);
  context.pages = tolvo::embedded_page_files();
  auto ran = builder.run(std::move(context));
  const std::string expected = "the application's set-up failed: icono de ventana inválido: ";
  if (hook_ran && !ran && ran.error().kind == tolvo::shell::ShellError::Kind::setup &&
      ran.error().text.starts_with(expected)) {
    std::printf("ok: %s\n", ran.error().text.c_str());
    return 0;
  }
  std::printf("FAIL: hook ran in window main: %d, run %s: %s\n", hook_ran, ran ? "succeeded" : "failed",
              ran ? "" : ran.error().text.c_str());
  return 1;
}
