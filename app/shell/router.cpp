#include "shell/router.hpp"

#include <boost/json/serialize.hpp>
#include <boost/json/string.hpp>

#include <algorithm>
#include <new>

#include "json/arena.hpp"
#include "shell/run_key.hpp"
#include "shell/texts.hpp"

namespace tolvo::shell {

namespace bj = boost::json;

Responder& Responder::operator=(Responder&& other) noexcept {
  if (this != &other) {
    if (sink_) reject_quietly(texts::dropped);
    sink_ = std::exchange(other.sink_, nullptr);
  }
  return *this;
}

Responder::~Responder() {
  if (sink_) reject_quietly(texts::dropped);
}

void Responder::answer(bool ok, std::string json) {
  if (!sink_) return;
  auto sink = std::exchange(sink_, nullptr);
  sink(ok, std::move(json));
}

void Responder::resolve(std::string json) { answer(true, std::move(json)); }
void Responder::reject_value(std::string json_value) { answer(false, std::move(json_value)); }
void Responder::reject(std::string_view text) { answer(false, bj::serialize(bj::string(text))); }

void Responder::reject_quietly(std::string_view text) noexcept {
  try {
    reject(text);
  } catch (...) {
  }
}

bool Router::granted(std::string_view window, std::string_view call) const {
  return std::ranges::any_of(
      grants_, [&](const Grant& g) { return g.window == window && std::ranges::find(g.calls, call) != g.calls.end(); });
}

void Router::route(std::string_view window, std::string_view key, std::string_view name, std::string_view args_json,
                   Responder responder) {
  // Nothing may escape into the window's main loop: a call that runs out of memory anywhere, the
  // parse of its arguments included, is refused, and the next call is served as usual.
  try {
    if (!keys_match(key_, key)) return responder.reject(texts::wrong_key);

    // The arguments live only as long as the call is being handled, so one arena serves them; as in
    // tolvo-cmd, its blocks come in huge pages, which halves the parse of a large preview's arguments.
    tolvo::json::ArgumentArena arena;
    boost::system::error_code ec;
    bj::value args = arena.parse(args_json, ec);
    if (ec) return responder.reject(texts::not_json(name, ec.message()));
    if (!args.is_object()) return responder.reject(texts::not_an_object(name, args.kind()));

    if (name.starts_with(shell_call_prefix)) {
      std::string_view call = name.substr(shell_call_prefix.size());
      auto op = ops_.find(call);
      if (op == ops_.end() || !granted(window, call)) return responder.reject(texts::shell_call_not_allowed(call));
      ShellCall shell_call{window, args, std::move(responder)};
      try {
        op->second(shell_call);
      } catch (const std::bad_alloc&) {
        shell_call.responder.reject_quietly(texts::out_of_memory);
      }
      return;
    }

    if (!handler_) return responder.reject(texts::declined_text(name));
    Invoke invoke{name, args, responder, state_};
    if (!handler_(invoke) && !responder.answered()) responder.reject(texts::declined_text(name));
  } catch (const std::bad_alloc&) {
    responder.reject_quietly(texts::out_of_memory);
  }
}

}  // namespace tolvo::shell
