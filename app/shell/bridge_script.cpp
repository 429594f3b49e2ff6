#include "shell/bridge_script.hpp"

namespace tolvo::shell {

namespace {

// `ipc(name, args)` sends one call and returns a promise of its answer. The arguments travel as one
// JSON text, which is the cheapest form for the message channel to carry and for the shell to read.
// What the page can reach of the channel is captured here, before any script of the page runs.
constexpr std::string_view transport_script = R"JS(
  const channel = window.webkit.messageHandlers.tolvo;
  const post = channel.postMessage.bind(channel);
  const parse = JSON.parse, stringify = JSON.stringify;
  const ipc = (name, args) => {
    let text;
    try {
      text = stringify(args);
    } catch (err) {
      return Promise.reject(String(err));
    }
    return post({ key, name, args: text === undefined ? "" : text }).then(
      (answer) => parse(answer),
      (err) => {
        throw err && typeof err === "object" && "message" in err ? err.message : err;
      });
  };
)JS";

constexpr std::string_view core_script = R"JS((tolvo, ipc) => {
  tolvo.invoke = (command, args = {}) => ipc(String(command), args);
})JS";

#ifdef TOLVO_AUTOMATION
// Under automation the message box and the question are the web view's own script dialogs, which the
// driver can read and answer; they are shown after the caller's turn so that it never blocks.
constexpr std::string_view dialog_script = R"JS((tolvo, ipc) => {
  const options = (o) => (o !== null && typeof o === "object" ? o : {});
  const title = (o) => (typeof options(o).title === "string" ? options(o).title : null);
  const text = (t) => (t === undefined ? "" : String(t));
  const nativeAlert = window.alert.bind(window), nativeConfirm = window.confirm.bind(window);
  const later = (f) => new Promise((resolve) => setTimeout(() => resolve(f()), 0));
  tolvo.dialog = Object.freeze({
    message: (t, o) => later(() => { nativeAlert(text(t)); }),
    confirm: (t, o) => later(() => nativeConfirm(text(t)) === true),
    open: (o) => ipc("shell:dialog.open", { directory: options(o).directory === true, title: title(o) }),
  });
  window.alert = (t) => tolvo.dialog.message(t);
  window.confirm = (t) => tolvo.dialog.confirm(t);
})JS";
#else
constexpr std::string_view dialog_script = R"JS((tolvo, ipc) => {
  const options = (o) => (o !== null && typeof o === "object" ? o : {});
  const title = (o) => (typeof options(o).title === "string" ? options(o).title : null);
  const text = (t) => (t === undefined ? "" : String(t));
  tolvo.dialog = Object.freeze({
    message: (t, o) => ipc("shell:dialog.message", { text: text(t), title: title(o) }).then(() => undefined),
    confirm: (t, o) => ipc("shell:dialog.confirm", { text: text(t), title: title(o) }),
    open: (o) => ipc("shell:dialog.open", { directory: options(o).directory === true, title: title(o) }),
  });
  window.alert = (t) => tolvo.dialog.message(t);
  window.confirm = (t) => tolvo.dialog.confirm(t);
})JS";
#endif

}  // namespace

std::string_view core_api_script() { return core_script; }
std::string_view dialog_api_script() { return dialog_script; }

std::string compose_bridge_script(std::string_view key, std::span<const std::string_view> api_scripts) {
  std::string script = "(() => {\n\"use strict\";\nconst key = \"";
  script += key;
  script += "\";\n";
  script += transport_script;
  script += "const tolvo = {};\n";
  for (std::string_view api : api_scripts) {
    script += '(';
    script += api;
    script += ")(tolvo, ipc);\n";
  }
  script +=
      "Object.defineProperty(window, \"tolvo\", { value: Object.freeze(tolvo), writable: false, "
      "enumerable: true, configurable: false });\n})();\n";
  return script;
}

}  // namespace tolvo::shell
