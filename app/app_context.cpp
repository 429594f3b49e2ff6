#include "app_context.hpp"

#include <span>

#include "embedded.hpp"
#include "shell/bridge_script.hpp"
#include "shell/dialog.hpp"

namespace tolvo {

shell::Context build_app_context(shell::PageFiles pages) {
  shell::Context context;
  context.config.product_name = "Tolvo";
  context.config.version = "1.1.0";
  context.config.identifier = app_identifier;
  context.config.global_api = true;
  context.config.unique = true;

  shell::WindowConfig main;
  main.label = "main";
  main.title = "Tolvo";
  main.page = "index.html";
  main.width = 1100;
  main.height = 700;
  main.maximized = true;
  context.config.windows.push_back(std::move(main));

  context.pages = pages;
  context.default_icon = {32, 32, default_window_icon};
  context.package = {"Tolvo", {1, 1, 0}, "", "", "tolvo"};
  // The page reaches its seven commands without a grant; of the shell it may use only the dialogs.
  context.grants.push_back({"main", {std::begin(shell::dialog_calls), std::end(shell::dialog_calls)}});
  context.api_scripts = {shell::core_api_script(), shell::dialog_api_script()};
  return context;
}

}  // namespace tolvo
