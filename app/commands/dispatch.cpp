#include "commands/dispatch.hpp"

#include <boost/json/array.hpp>

#include <algorithm>
#include <array>
#include <new>

#include "codec/file_info_json.hpp"
#include "codec/plan_json.hpp"
#include "codec/rename_config_json.hpp"
#include "commands/arguments.hpp"
#include "commands/batch.hpp"
#include "commands/export.hpp"
#include "commands/list_dir.hpp"
#include "commands/srt_commands.hpp"
#include "commands/texts.hpp"
#include "commands/writers.hpp"
#include "json/read.hpp"
#include "json/write.hpp"
#include "plans/plan_builder.hpp"
#include "util/texts.hpp"

namespace tolvo {
namespace {

namespace bj = boost::json;

// What a command gives: the JSON text of its value, or the text the call is rejected with (a
// refused argument, the body's own error, or an answer that could not be written).
using Reply = Result<std::string>;

// The answer that `writer` wrote into `text`, or the refusal of an answer that could not be written.
Reply finished(const json::Writer& writer, std::string text) {
  if (writer.failed()) return fail(texts::json_error(texts::invalid_utf8_path));
  return text;
}

// The body's value written by `write`.
template <class T, class W>
Reply written(const T& value, W&& write) {
  std::string text;
  json::Writer writer(text);
  write(writer, value);
  return finished(writer, std::move(text));
}

Reply list_dir_command(const Arguments& args, AppState&) {
  const ListOptions options = TRY(args.read("opts", list_options_from_json));
  return written(TRY(list_dir(options)), write_list_entries);
}

// The records of `files` are read one at a time as their items are built, and each item is written
// at once: neither the list nor the plan of a long preview is ever held whole. A record refused late
// ends the call all the same, with the refusal of `files`.
Reply preview_command(const Arguments& args, AppState&) {
  const RenameConfig config = TRY(args.read("config", rename_config_from_json));
  const bj::array& files = *TRY(args.read("files", json::read_array));
  PlanBuilder plan(config, files.size());
  std::string text;
  json::Writer answer(text);
  begin_plan(answer);
  FileInfo file;  // one record at a time: each takes the place of the one before
  for (const bj::value& record : files) {
    file = TRY(args.part_of("files", file_info_from_json(record)));
    const PlanItem& item = plan.add(file);
    if (&record == &files.front()) reserve_plan(answer, item, files.size());
    write_plan_item(answer, item);
  }
  end_plan(answer);
  return finished(answer, std::move(text));
}

Reply apply_command(const Arguments& args, AppState& state) {
  const Plan plan = TRY(args.read("p", plan_from_json));
  return written(apply_plan(plan, state), write_rename_log);
}

Reply undo_command(const Arguments&, AppState& state) { return written(TRY(undo_last_batch(state)), write_rename_log); }

Reply export_txt_command(const Arguments& args, AppState&) {
  const std::string path = TRY(args.read("path", json::read_string));
  const std::vector<std::string> lines = TRY(args.read("lines", json::read_string_list));
  return written(TRY(export_lines(path, lines)), write_count);
}

Reply srt_plan_command(const Arguments& args, AppState&) {
  std::vector<FileInfo> files = TRY(args.read("files", file_infos_from_json));
  return written(TRY(plan_srt(std::move(files))), write_srt_plan);
}

Reply srt_apply_command(const Arguments& args, AppState& state) {
  std::vector<FileInfo> files = TRY(args.read("files", file_infos_from_json));
  return written(TRY(apply_srt_plan(state, std::move(files))), write_rename_log);
}

// The seven commands. A name is matched whole and exactly: letter case and blanks count.
struct Command {
  std::string_view name;
  Reply (*body)(const Arguments& args, AppState& state);
};

constexpr std::array<Command, 7> commands = {{
    {"list_dir", list_dir_command},
    {"preview", preview_command},
    {"apply", apply_command},
    {"undo", undo_command},
    {"export_txt", export_txt_command},
    {"srt_plan", srt_plan_command},
    {"srt_apply", srt_apply_command},
}};

Answer reject(std::string_view text) { return {false, error_text_to_invoke_error(text)}; }

}  // namespace

std::string error_text_to_invoke_error(std::string_view text) {
  std::string out;
  json::append_quoted(out, text);
  return out;
}

std::optional<Answer> dispatch_command(std::string_view name, const bj::value& args, AppState& state) {
  const auto command = std::ranges::find(commands, name, &Command::name);
  if (command == commands.end()) return std::nullopt;
  // A call that runs out of memory unwinds to here with what it held released; the state is as the
  // call left it (a batch records the renames it made before it stopped).
  try {
    Reply reply = command->body(Arguments(name, args), state);
    if (!reply) return reject(reply.error());
    return Answer{true, std::move(*reply)};
  } catch (const std::bad_alloc&) {
    return reject(texts::out_of_memory);
  }
}

}  // namespace tolvo
