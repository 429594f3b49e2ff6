#pragma once
// The road of one page call, from what the transport received to its answer: the key check, the
// decoding of the arguments, the shell's own services and their grants, and the program's command
// handler. No GTK here, so all of it can be tested headless.
#include <boost/json/value.hpp>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <utility>
#include <vector>

#include "shell/context.hpp"

namespace tolvo::shell {

// Where a call's answer goes: `ok` with a JSON text, or not with the error as a JSON value.
using AnswerSink = std::function<void(bool ok, std::string json)>;

// Answers one call exactly once. A call dropped without an answer is rejected, so no promise in the
// page waits for ever.
class Responder {
 public:
  explicit Responder(AnswerSink sink) : sink_(std::move(sink)) {}
  Responder(Responder&&) noexcept = default;
  Responder& operator=(Responder&&) noexcept;
  Responder(const Responder&) = delete;
  Responder& operator=(const Responder&) = delete;
  ~Responder();

  void resolve(std::string json);
  // `json_value` is the rejection as JSON (an error text is a JSON string).
  void reject_value(std::string json_value);
  // Rejects with a text of the shell's own.
  void reject(std::string_view text);
  // reject, for places where nothing may escape (a destructor, a move, a memory refusal): a
  // rejection that cannot even be built is given up rather than ending the program.
  void reject_quietly(std::string_view text) noexcept;
  bool answered() const { return !sink_; }

 private:
  void answer(bool ok, std::string json);
  AnswerSink sink_;
};

// The values the program hands to the shell to keep, one per type, for the life of the process.
class StateStore {
 public:
  template <class T, class... Args>
  T& emplace(Args&&... args) {
    auto value = std::make_shared<T>(std::forward<Args>(args)...);
    T& ref = *value;
    values_[std::type_index(typeid(T))] = std::move(value);
    return ref;
  }
  template <class T>
  T* find() const {
    auto it = values_.find(std::type_index(typeid(T)));
    return it == values_.end() ? nullptr : static_cast<T*>(it->second.get());
  }

 private:
  std::map<std::type_index, std::shared_ptr<void>> values_;
};

// A call of a program command. `args` is a JSON object, valid only while the handler runs.
struct Invoke {
  std::string_view command;
  const boost::json::value& args;
  Responder& responder;
  StateStore& state;
};
// Answers the call through its responder and returns true, or returns false to decline the name.
using CommandHandler = std::function<bool(Invoke&)>;

// A call of one of the shell's own services ("shell:" and the service call's name).
struct ShellCall {
  std::string_view window;
  const boost::json::value& args;  // a JSON object, valid only while the service call runs
  Responder responder;             // may be moved away and answered later
};
using ShellOp = std::function<void(ShellCall&)>;

inline constexpr std::string_view shell_call_prefix = "shell:";

class Router {
 public:
  explicit Router(std::string key) : key_(std::move(key)) {}

  void set_grants(std::vector<Grant> grants) { grants_ = std::move(grants); }

  void set_handler(CommandHandler handler) { handler_ = std::move(handler); }
  void add_op(std::string name, ShellOp op) { ops_[std::move(name)] = std::move(op); }
  StateStore& state() { return state_; }
  const std::string& key() const { return key_; }

  // One call from the page of `window`: `key` as the call carried it, the call's name and its
  // arguments as JSON text.
  void route(std::string_view window, std::string_view key, std::string_view name, std::string_view args_json,
             Responder responder);

 private:
  bool granted(std::string_view window, std::string_view call) const;

  std::string key_;
  std::vector<Grant> grants_;
  CommandHandler handler_;
  std::map<std::string, ShellOp, std::less<>> ops_;
  StateStore state_;
};

}  // namespace tolvo::shell
