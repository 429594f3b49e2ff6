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
  builder.setup([&](tolvo::shell::App& app) -> tolvo::Result<void> {
    hook_ran = app.window("main") != nullptr;
    static const unsigned char not_png[] = {'n', 'o', 't', ' ', 'p', 'n', 'g'};
    TRY(tolvo::decode_window_icon(not_png));
    return {};
  });
  auto ran = builder.run({
      .config = {.identifier = "io.tolvo.SetupFailureTest",
                 .windows = {{.label = "main", .title = "Tolvo"}},
                 .unique = false},
      .pages = tolvo::embedded_page_files(),
  });
  const std::string expected = "the application's set-up failed: icono de ventana inválido: ";
  if (hook_ran && !ran && ran.error().kind == tolvo::shell::ShellError::Kind::Setup &&
      ran.error().text.starts_with(expected)) {
    std::printf("ok: %s\n", ran.error().text.c_str());
    return 0;
  }
  std::printf("FAIL: hook ran in window main: %d, run %s: %s\n", hook_ran, ran ? "succeeded" : "failed",
              ran ? "" : ran.error().text.c_str());
  return 1;
}
