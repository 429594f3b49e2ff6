#include "shell/bridge_script.hpp"

#include "shell/build_kind.hpp"

namespace tolvo::shell {

namespace {

// `ipc(name, args)` sends one call and returns a promise of its answer. The arguments travel as one
// JSON text, the cheapest form to carry and for the shell to read. Two carriers reach the shell: the
// script message channel with its reply, and a POST to the program's own scheme; `ipc` is the one the
// shell serves (the faster, see bench/README.md). What the page could change of either is captured here, before any
// script of the page runs.
constexpr std::string_view transport_script = R"JS(
  const handlers = window.webkit && window.webkit.messageHandlers;
  const channel = handlers && handlers.tolvo;
  const post = channel ? channel.postMessage.bind(channel) : () => Promise.reject("the message channel is closed");
  const fetchNative = window.fetch.bind(window);
  const parse = JSON.parse, stringify = JSON.stringify, encodeName = encodeURIComponent;
  const rejection = (text) => {
    try {
      return parse(text);
    } catch {
      return text;
    }
  };
  const viaMessage = (name, text) =>
    post({ key, name, args: text }).then(parse, (err) => {
      throw rejection(err !== null && typeof err === "object" && "message" in err ? err.message : String(err));
    });
  const viaFetch = (name, text) =>
    fetchNative(callUrl, { method: "POST", headers: { "Tolvo-Key": key, "Tolvo-Call": encodeName(name) }, body: text })
      .then((res) => res.text().then((answer) => {
        if (res.headers.get("Tolvo-Answer") === "ok") return parse(answer);
        throw rejection(answer);
      }));
  const carrying = (carrier) => (name, args) => {
    let text;
    try {
      text = stringify(args);
    } catch (err) {
      return Promise.reject(String(err));
    }
    return carrier(name, text === undefined ? "" : text);
  };
  const transports = Object.freeze({ message: carrying(viaMessage), fetch: carrying(viaFetch) });
  const ipc = transports[transport];
)JS";

constexpr std::string_view core_script = R"JS((tolvo, ipc) => {
  tolvo.invoke = (command, args = {}) => ipc(String(command), args);
})JS";

// The dialog service's fragment is put together from three pieces: the options it reads, the message
// box and the question as this build shows them, and the service with the page's alert and confirm
// handed to it.
constexpr std::string_view dialog_options_script = R"JS((tolvo, ipc) => {
  const options = (o) => (o !== null && typeof o === "object" ? o : {});
  const title = (o) => (typeof options(o).title === "string" ? options(o).title : null);
  const text = (t) => (t === undefined ? "" : String(t));
)JS";

constexpr std::string_view shell_dialogs_script =
    R"JS(  const message = (t, o) => ipc("shell:dialog.message", { text: text(t), title: title(o) }).then(() => undefined);
  const confirm = (t, o) => ipc("shell:dialog.confirm", { text: text(t), title: title(o) });
)JS";

// The web view's own script dialogs, which a driver can read and answer; they are shown after the
// caller's turn so that it never blocks.
constexpr std::string_view script_dialogs_script =
    R"JS(  const nativeAlert = window.alert.bind(window), nativeConfirm = window.confirm.bind(window);
  const later = (f) => new Promise((resolve) => setTimeout(() => resolve(f()), 0));
  const message = (t, o) => later(() => { nativeAlert(text(t)); });
  const confirm = (t, o) => later(() => nativeConfirm(text(t)) === true);
)JS";

constexpr std::string_view dialog_service_script = R"JS(  tolvo.dialog = Object.freeze({
    message,
    confirm,
    open: (o) => ipc("shell:dialog.open", { directory: options(o).directory === true, title: title(o) }),
  });
  window.alert = (t) => tolvo.dialog.message(t);
  window.confirm = (t) => tolvo.dialog.confirm(t);
})JS";

}  // namespace

std::string_view core_api_script() { return core_script; }
std::string_view dialog_api_script() {
  static const std::string script =
      std::string(dialog_options_script) +
      std::string(this_build.script_dialogs ? script_dialogs_script : shell_dialogs_script) +
      std::string(dialog_service_script);
  return script;
}

std::string_view transport_name(Transport transport) { return transport == Transport::Fetch ? "fetch" : "message"; }

std::string compose_bridge_script(std::string_view key, std::span<const std::string_view> api_scripts,
                                  Transport transport) {
  std::string script = "(() => {\n\"use strict\";\nconst key = \"";
  script += key;
  script += "\";\nconst callUrl = \"";
  script += page_origin;
  script += call_path;
  script += "\";\nconst transport = \"";
  script += transport_name(transport);
  script += "\";\n";
  script += transport_script;
  script += "const tolvo = {};\n";
  for (std::string_view api : api_scripts) {
    script += '(';
    script += api;
    script += ")(tolvo, ipc, transports);\n";
  }
  script +=
      "Object.defineProperty(window, \"tolvo\", { value: Object.freeze(tolvo), writable: false, "
      "enumerable: true, configurable: false });\n})();\n";
  return script;
}

}  // namespace tolvo::shell
