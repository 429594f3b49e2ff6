// A libFuzzer target for the command handler. One input is a few tolvo-cmd lines,
//   {"cmd": NAME, "args": OBJECT}
// each parsed into an argument arena as the window and tolvo-cmd parse it, then run through
// dispatch_command with one AppState for the whole input, so that `apply` and `undo` meet.
//
// The commands touch the disk, so every input runs against a private folder made afresh for it
// (the same small tree each time, so that a saved input replays as it ran). In the arguments a
// string "~", or one starting with "~/", stands for that folder. Before any line runs, the paths it
// would touch are read with the handler's own readers, and a line that names anything outside the
// folder is not run: an absolute path elsewhere, a relative one (it would resolve against the
// fuzzer's own folder), a ".." component, or a file name holding "/" (which replaces the folder it is
// joined to). The folder's own links lead only to places inside it (a shortcut beside a folder, a
// loop back to the top, one to nothing), and no command creates a link, so no path inside the folder
// leads out of it.
#include <stdlib.h>
#include <unistd.h>
#include <boost/json/parse.hpp>
#include <boost/json/string.hpp>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "codec/file_info_json.hpp"
#include "codec/plan_json.hpp"
#include "commands/dispatch.hpp"
#include "commands/list_dir.hpp"
#include "json/arena.hpp"
#include "json/read.hpp"
#include "model/file_info.hpp"

namespace {

namespace bj = boost::json;
namespace fs = std::filesystem;

constexpr std::size_t most_lines = 8;

std::string sandbox;   // absolute, made once; emptied and laid out again for every input
bool verbose = false;  // TOLVO_FUZZ_VERBOSE=1: each call and the start of its answer, for replaying an input

void remove_sandbox() {
  std::error_code ec;
  fs::remove_all(sandbox, ec);
}

void lay_out_sandbox() {
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(sandbox, ec)) fs::remove_all(entry.path(), ec);
  auto file = [](const std::string& name, std::string_view contents) {
    std::ofstream(sandbox + "/" + name, std::ios::binary) << contents;
  };
  for (const char* folder : {"fotos", "fotos/viaje", "series", "vacía"})
    fs::create_directory(sandbox + "/" + folder, ec);
  file("fotos/IMG_0001.jpg", "uno");
  file("fotos/IMG_0002.JPG", "dos");
  file("fotos/Año Nuevo.png", "tres");
  file("fotos/viaje/mapa.pdf", "");
  file("series/S01E01.mkv", "v1");
  file("series/S01E02.mkv", "v2");
  file("series/ep1.srt", "s1");
  file("series/ep2.SRT", "s2");
  file("léeme", "sin extensión");
  fs::create_directory_symlink("fotos", sandbox + "/atajo", ec);
  fs::create_directory_symlink("../..", sandbox + "/fotos/viaje/arriba", ec);
  fs::create_symlink("nada.txt", sandbox + "/roto.txt", ec);
}

// A string "~" or "~/..." becomes the sandbox's path, wherever it stands in the arguments.
void place_in_sandbox(bj::value& v) {
  if (bj::string* s = v.if_string()) {
    const std::string_view text = *s;
    if (text == "~" || text.starts_with("~/")) {
      std::string path = sandbox;
      path += text.substr(1);
      *s = path;
    }
  } else if (bj::array* a = v.if_array()) {
    for (bj::value& element : *a) place_in_sandbox(element);
  } else if (bj::object* o = v.if_object()) {
    for (auto& member : *o) place_in_sandbox(member.value());
  }
}

bool has_dot_dot(std::string_view path) {
  for (std::size_t start = 0; start <= path.size();) {
    const std::size_t end = std::min(path.find('/', start), path.size());
    if (path.substr(start, end - start) == "..") return true;
    start = end + 1;
  }
  return false;
}

// A folder that is the sandbox or inside it.
bool folder_inside(std::string_view path) {
  if (has_dot_dot(path)) return false;
  return path == sandbox || (path.starts_with(sandbox) && path.size() > sandbox.size() && path[sandbox.size()] == '/');
}

// An entry strictly inside the sandbox (one that may be renamed or written).
bool entry_inside(std::string_view path) { return folder_inside(path) && path.size() > sandbox.size() + 1; }

// A name or extension joined to a folder: no "/" (an absolute name replaces the folder) and no "..".
bool plain_name(std::string_view name) { return name.find('/') == std::string_view::npos && name != ".."; }

// The name and extension are checked joined too: "" and "." make "..".
bool file_inside(const tolvo::FileInfo& f) {
  return folder_inside(f.dir) && plain_name(f.name) && plain_name(f.ext) && plain_name(tolvo::full_file_name(f)) &&
         entry_inside(tolvo::file_path(f));
}

const bj::value* arg(const bj::value& args, std::string_view key) {
  const bj::object* o = args.if_object();
  return o ? o->if_contains(key) : nullptr;
}

// Whether the call may run: every path it could touch is inside the sandbox. A value its reader
// refuses is let through, since the handler refuses it before it touches the disk; `preview`
// reads its files one by one, so only those before the first refused one count.
bool stays_inside(std::string_view command, const bj::value& args) {
  if (command == "list_dir") {
    const bj::value* opts = arg(args, "opts");
    if (!opts) return true;
    auto read = tolvo::list_options_from_json(*opts);
    return !read || folder_inside(read->path);
  }
  if (command == "preview") {
    const bj::value* files = arg(args, "files");
    const bj::array* list = files ? files->if_array() : nullptr;
    if (!list) return true;
    for (const bj::value& record : *list) {
      auto read = tolvo::file_info_from_json(record);
      if (!read) return true;
      if (!file_inside(*read)) return false;
    }
    return true;
  }
  if (command == "apply") {
    const bj::value* plan = arg(args, "p");
    if (!plan) return true;
    auto read = tolvo::plan_from_json(*plan);
    if (!read) return true;
    for (const tolvo::PlanItem& item : read->items)
      if (!entry_inside(item.source) || !entry_inside(item.target)) return false;
    return true;
  }
  if (command == "export_txt") {
    const bj::value* path = arg(args, "path");
    if (!path) return true;
    auto read = tolvo::json::read_string(*path);
    return !read || entry_inside(*read);
  }
  if (command == "srt_plan" || command == "srt_apply") {
    const bj::value* files = arg(args, "files");
    if (!files) return true;
    auto read = tolvo::file_infos_from_json(*files);
    if (!read) return true;
    for (const tolvo::FileInfo& f : *read)
      if (!file_inside(f)) return false;
    return true;
  }
  // `undo` reverses only what a checked batch recorded; any other name is declined unread.
  return true;
}

void run_line(std::string_view line, tolvo::AppState& state) {
  tolvo::json::ArgumentArena arena;
  boost::system::error_code ec;
  bj::value call = arena.parse(line, ec);
  if (ec) return;
  bj::object* object = call.if_object();
  bj::value* name = object ? object->if_contains("cmd") : nullptr;
  if (!name || !name->is_string()) return;
  static const bj::value no_args = bj::object();
  bj::value* args = object->if_contains("args");
  if (args) place_in_sandbox(*args);
  const std::string command(name->get_string());
  const bool inside = stays_inside(command, args ? *args : no_args);
  if (verbose) std::fprintf(stderr, "%s: %s\n", command.c_str(), inside ? "runs" : "not run: a path outside");
  if (!inside) return;
  auto answer = tolvo::dispatch_command(command, args ? *args : no_args, state);
  if (verbose && answer) std::fprintf(stderr, "  %s %.300s\n", answer->ok ? "ok" : "err", answer->json.c_str());
  if (answer && answer->ok) {
    // Every answer is JSON: a text the handler wrote that does not parse is a fault.
    bj::parse(answer->json, ec);
    if (ec) {
      std::fprintf(stderr, "answer of %s is not JSON: %s\n", command.c_str(), answer->json.c_str());
      std::abort();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/tolvo-fuzz-XXXXXX";
  if (!::mkdtemp(pattern.data())) {
    std::perror("mkdtemp");
    std::abort();
  }
  sandbox = fs::canonical(pattern).string();
  const char* say = std::getenv("TOLVO_FUZZ_VERBOSE");
  verbose = say && *say == '1';
  std::atexit(remove_sandbox);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  lay_out_sandbox();
  tolvo::AppState state;
  std::string_view input(reinterpret_cast<const char*>(data), size);
  for (std::size_t lines = 0; lines < most_lines && !input.empty(); ++lines) {
    const std::size_t end = input.find('\n');
    run_line(input.substr(0, end), state);
    if (end == std::string_view::npos) break;
    input.remove_prefix(end + 1);
  }
  return 0;
}
