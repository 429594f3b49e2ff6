// tolvo-transport-bench: times the two carriers of page calls (script message with reply, and a POST
// to the page scheme) in the real shell, with calls as large as a preview of 100,000 files.
// Needs a display: xvfb-run -a dbus-run-session -- build/app/shell/tolvo-transport-bench
// Prints one JSON line of medians (milliseconds) and ends.
#include <boost/json/serialize.hpp>

#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "shell/app.hpp"

namespace tolvo {
shell::PageFiles bench_page_files();
}

namespace {

std::string big_answer(std::size_t files) {
  std::string out = "[";
  for (std::size_t i = 0; i < files; ++i) {
    if (i) out += ',';
    out +=
        R"({"path":"/home/usuario/Imágenes/2024/vacaciones en la costa/IMG_2024071418)" + std::to_string(i) +
        R"(_copia.jpg","info":{"dir":"/home/usuario/Imágenes/2024/vacaciones en la costa","name":"IMG_)" +
        std::to_string(i) +
        R"(","ext":"jpg","size":2345678,"created":null,"modified":{"year":2024,"month":7,"day":14,"hour":18,"minute":30,"second":5,"millis":250,"dow":7},"accessed":null,"attributes":"-rw-r--r--","type_desc":"Imagen JPEG","crc32":null,"regexp_matches":[]}})";
  }
  return out + "]";
}

}  // namespace

int main() {
  const std::string answer = big_answer(100000);
  tolvo::shell::Builder builder;
  builder.transport(tolvo::shell::Transport::Fetch, true);
  builder.handler([&](tolvo::shell::Invoke& call) {
    const auto& args = call.args.as_object();
    if (call.command == "small")
      call.responder.resolve("0");
    else if (call.command == "count")
      call.responder.resolve(std::to_string(args.at("files").as_array().size()));
    else if (call.command == "big_answer")
      call.responder.resolve(answer);
    else if (call.command == "report") {
      std::cout << boost::json::serialize(call.args) << "\nanswer_bytes " << answer.size() << std::endl;
      std::exit(0);
    } else
      return false;
    return true;
  });
  auto ran = builder.run({
      .config = {.identifier = "io.tolvo.TransportBench",
                 .windows = {{.label = "main", .title = "Tolvo bench"}},
                 .unique = false},
      .pages = tolvo::bench_page_files(),
      .api_scripts = {tolvo::shell::core_api_script(),
                      "(tolvo, ipc, transports) => { window.tolvoBench = transports; }"},
  });
  if (!ran) {
    std::fprintf(stderr, "tolvo-transport-bench: %s\n", ran.error().text.c_str());
    return 1;
  }
}
