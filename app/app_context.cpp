/*
 * Builds the shell's fixed description of the program from build-time values: its identity and
 * version, one main window showing index.html, the embedded page files and icon, a dialog-only
 * grant for that window, and the scripts the page loads. Only `pages` comes from the caller;
 * everything else is the same on every call.
 */
#include "app_context.hpp"

#include <span>

#include "build_config.hpp"
#include "embedded.hpp"
#include "shell/bridge_script.hpp"
#include "shell/dialog.hpp"

namespace tolvo {

namespace {

constexpr std::string_view product_name = "Tolvo";  // also the window's title

}  // namespace

shell::Context build_app_context(shell::PageFiles pages) {
  shell::Context context;
  context.config.product_name = product_name;
  context.config.version = build_config::version;
  context.config.identifier = build_config::app_id;
  context.config.global_api = true;
  context.config.unique = true;

  shell::WindowConfig main;
  // The grant below names this same "main" label, so the two have to change together.
  main.label = "main";
  main.title = product_name;
  main.page = "index.html";
  main.width = 1100;
  main.height = 700;
  main.maximized = true;
  // The window is moved into the list, so `main` must not be read after this line.
  context.config.windows.push_back(std::move(main));

  context.pages = pages;
  context.default_icon = {32, 32, default_window_icon};
  context.package.name = product_name;
  context.package.version = {build_config::version_major, build_config::version_minor, build_config::version_patch};
  context.package.package_name = build_config::package_name;
  // The page reaches its seven commands without a grant; of the shell it may use only the dialogs.
  context.grants.push_back({"main", {std::begin(shell::dialog_calls), std::end(shell::dialog_calls)}});
  // These are the shell's core script and its dialog script, the only part of the shell the grant
  // lets the page use.
  context.api_scripts = {shell::core_api_script(), shell::dialog_api_script()};
  return context;
}

}  // namespace tolvo
