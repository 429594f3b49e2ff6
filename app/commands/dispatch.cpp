#include "commands/dispatch.hpp"

#include <boost/json/object.hpp>

#include <new>
#include <type_traits>

#include "commands/batch.hpp"
#include "commands/export.hpp"
#include "commands/list_dir.hpp"
#include "commands/srt_commands.hpp"
#include "commands/writers.hpp"
#include "codec/file_info_json.hpp"
#include "plans/plan_builder.hpp"
#include "codec/plan_json.hpp"
#include "codec/rename_config_json.hpp"
#include "json/read.hpp"
#include "json/write.hpp"
#include "util/texts.hpp"

namespace tolvo {
namespace {

namespace bj = boost::json;

// Reads the parameter `key` of `command`; the first refusal ends the call.
template <class F>
auto read_arg(std::string_view command, const bj::value& args, std::string_view key, F&& read)
    -> std::invoke_result_t<F, const bj::value&> {
  auto refusal = [&](std::string_view inner) {
    std::string text = "invalid args `";
    text += key;
    text += "` for command `";
    text += command;
    text += "`: ";
    text += inner;
    return fail(std::move(text));
  };
  const bj::object* object = args.if_object();
  const bj::value* value = object ? object->if_contains(key) : nullptr;
  if (!value) {
    std::string inner = "command ";
    inner += command;
    inner += " missing required key ";
    inner += key;
    return refusal(inner);
  }
  auto result = read(*value);
  if (!result) return refusal(result.error());
  return result;
}

Answer reject(std::string_view text) { return {false, error_text_to_invoke_error(text)}; }

// The written answer, or the writer's refusal.
Answer written(Result<std::string> text) {
  if (!text) return reject("JSON error: " + text.error());
  return {true, std::move(*text)};
}

// Encodes a body's value with `write`, or rejects with the body's error text.
template <class T, class W>
Answer respond(const Result<T>& outcome, W&& write) {
  if (!outcome) return reject(outcome.error());
  return written(json::write_json([&](json::Writer& w) { write(w, *outcome); }));
}

// The body of `preview`: the `files` argument is read record by record and each plan item written as
// soon as it is built, so that neither the records nor the plan of a long list are ever held whole.
// Refusals are those of file_infos_from_json.
Result<void> write_preview(json::Writer& w, const bj::value& files, const RenameConfig& config) {
  const bj::array* list = TRY(json::read_array(files));
  auto next = list->begin();
  auto read_file = [&](FileInfo& slot) -> Result<void> {
    slot = TRY(file_info_from_json(*next++));
    return {};
  };
  bool first = true;
  auto write_item = [&](const PlanItem& item) {
    if (first) reserve_plan(w, item, list->size());
    first = false;
    write_plan_item(w, item);
  };
  Result<void> built;
  write_plan_items(w, [&] { built = build_plan(list->size(), read_file, config, write_item); });
  return built;
}

}  // namespace

std::string error_text_to_invoke_error(std::string_view text) {
  std::string out;
  json::append_quoted(out, text);
  return out;
}

std::string command_not_found_text(std::string_view name) {
  std::string text = "Command ";
  text += name;
  text += " not found";
  return text;
}

namespace {

std::optional<Answer> run_command(std::string_view name, const bj::value& args, AppState& state) {
  if (name == "list_dir") {
    auto opts = read_arg(name, args, "opts", list_options_from_json);
    if (!opts) return reject(opts.error());
    return respond(list_dir(*opts), write_list_entries);
  }
  if (name == "preview") {
    auto config = read_arg(name, args, "config", rename_config_from_json);
    if (!config) return reject(config.error());
    Result<void> files_read;
    auto text = json::write_json([&](json::Writer& w) {
      files_read = read_arg(name, args, "files", [&](const bj::value& files) { return write_preview(w, files, *config); });
    });
    if (!files_read) return reject(files_read.error());
    return written(std::move(text));
  }
  if (name == "apply") {
    auto plan = read_arg(name, args, "p", plan_from_json);
    if (!plan) return reject(plan.error());
    return respond(Result<RenameLog>(apply_plan(*plan, state)), write_rename_log);
  }
  if (name == "undo") return respond(undo_last_batch(state), write_rename_log);
  if (name == "export_txt") {
    auto path = read_arg(name, args, "path", json::read_string);
    if (!path) return reject(path.error());
    auto lines = read_arg(name, args, "lines", json::read_string_list);
    if (!lines) return reject(lines.error());
    return respond(export_lines(*path, *lines), [](json::Writer& w, std::uint64_t count) { w.u64(count); });
  }
  if (name == "srt_plan") {
    auto files = read_arg(name, args, "files", file_infos_from_json);
    if (!files) return reject(files.error());
    return respond(plan_srt(std::move(*files)), write_srt_plan);
  }
  if (name == "srt_apply") {
    auto files = read_arg(name, args, "files", file_infos_from_json);
    if (!files) return reject(files.error());
    return respond(apply_srt_plan(state, std::move(*files)), write_rename_log);
  }
  return std::nullopt;
}

}  // namespace

std::optional<Answer> dispatch_command(std::string_view name, const bj::value& args, AppState& state) {
  // A call that runs out of memory unwinds to here with what it held released; the state is as the
  // call left it (a batch records the renames it made before it stopped).
  try {
    return run_command(name, args, state);
  } catch (const std::bad_alloc&) {
    return reject(texts::out_of_memory);
  }
}

}  // namespace tolvo
