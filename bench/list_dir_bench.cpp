// list_dir over 100,000 files through the command handler (JSON answer included), side by side with
// `find DIR -printf '%p %s %T@\n' > /dev/null` over the same tree, and the peak memory of a process
// that serves one such listing.
//
//   list_dir_bench [RUNS]       (default 7; trees go under $TMPDIR or /tmp)
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <boost/json/parse.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "commands/dispatch.hpp"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

void make_files(const std::string& folder, int count) {
  std::filesystem::create_directories(folder);
  char name[64];
  for (int i = 0; i < count; ++i) {
    std::snprintf(name, sizeof name, "/IMG_%06d.jpg", i);
    const int fd = open((folder + name).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0 || write(fd, name, std::strlen(name)) < 0 || close(fd) != 0) {
      std::perror(name);
      std::exit(1);
    }
  }
}

std::string list_args(const std::string& path) {
  return R"({"opts":{"path":")" + path +
         R"(","mask":null,"recursive":true,"include_files":true,"include_dirs":false}})";
}

struct Listing {
  double ms;
  std::size_t answer_bytes;
};

Listing list_once(const std::string& path) {
  tolvo::AppState state;
  const auto start = Clock::now();
  const boost::json::value args = boost::json::parse(list_args(path));
  auto answer = tolvo::dispatch_command("list_dir", args, state);
  const double ms = ms_since(start);
  if (!answer || !answer->ok) {
    std::fprintf(stderr, "list_dir failed: %s\n", answer ? answer->json.c_str() : "declined");
    std::exit(1);
  }
  return {ms, answer->json.size()};
}

// Runs a program with standard output to /dev/null; its wall time, and its peak resident set in KiB.
std::pair<double, long> run_child(std::vector<std::string> argv) {
  std::vector<char*> args;
  for (std::string& a : argv) args.push_back(a.data());
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  const auto start = Clock::now();
  pid_t pid;
  if (posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ) != 0) {
    std::perror(args[0]);
    std::exit(1);
  }
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  const double ms = ms_since(start);
  posix_spawn_file_actions_destroy(&actions);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "%s failed: %d\n", args[0], status);
    std::exit(1);
  }
  return {ms, usage.ru_maxrss};
}

struct Tree {
  const char* label;
  std::string path;
  int folders;  // 0: all files straight in the listed folder
};

}  // namespace

int main(int argc, char** argv) {
  // A fresh process for one listing, so its peak memory is that listing's alone.
  if (argc == 3 && std::strcmp(argv[1], "--one") == 0) {
    if (std::strcmp(argv[2], "-") != 0) list_once(argv[2]);
    return 0;
  }
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
  const char* base = std::getenv("TMPDIR");
  std::string root = std::string(base && *base ? base : "/tmp") + "/tolvo-list-bench-XXXXXX";
  if (!mkdtemp(root.data())) {
    std::perror("mkdtemp");
    return 1;
  }
  constexpr int total = 100'000;
  std::vector<Tree> trees = {{"one folder of 100,000", root + "/flat", 0},
                             {"10 folders of 10,000", root + "/split", 10}};
  for (const Tree& t : trees) {
    if (t.folders == 0)
      make_files(t.path, total);
    else
      for (int f = 0; f < t.folders; ++f) make_files(t.path + "/folder" + std::to_string(f), total / t.folders);
  }
  // Peak memory first, while this process is still small: a spawned child counts the memory of its
  // parent until it starts its own program.
  const std::string self = std::filesystem::read_symlink("/proc/self/exe");
  auto find_args = [](const std::string& path) {
    return std::vector<std::string>{"/usr/bin/find", path, "-printf", "%p %s %T@\\n"};
  };
  const long idle_kib = run_child({self, "--one", "-"}).second;
  std::vector<long> ours_kib, find_kib;
  for (const Tree& t : trees) {
    ours_kib.push_back(run_child({self, "--one", t.path}).second);
    find_kib.push_back(run_child(find_args(t.path)).second);
  }

  std::printf("%d runs each, medians (range); list_dir and find alternate over a warm cache\n\n", runs);
  std::printf("| tree | list_dir | find | ratio | answer | peak RSS list_dir | peak RSS find |\n");
  std::printf("|---|---|---|---|---|---|---|\n");
  for (std::size_t k = 0; k < trees.size(); ++k) {
    const Tree& t = trees[k];
    list_once(t.path);  // warm the caches for both
    std::vector<double> ours, theirs;
    std::size_t answer = 0;
    for (int i = 0; i < runs; ++i) {
      const Listing l = list_once(t.path);
      ours.push_back(l.ms);
      answer = l.answer_bytes;
      theirs.push_back(run_child(find_args(t.path)).first);
    }
    const double a = median(ours), b = median(theirs);
    const auto [ours_min, ours_max] = std::ranges::minmax(ours);
    const auto [find_min, find_max] = std::ranges::minmax(theirs);
    std::printf("| %s | %.0f ms (%.0f-%.0f) | %.0f ms (%.0f-%.0f) | %.2f | %.1f MB | %.1f MB | %.1f MB |\n", t.label, a,
                ours_min, ours_max, b, find_min, find_max, a / b, static_cast<double>(answer) / 1e6,
                static_cast<double>(ours_kib[k]) / 1024.0, static_cast<double>(find_kib[k]) / 1024.0);
  }
  std::printf("\npeak RSS of the same process doing no listing: %.1f MB\n", static_cast<double>(idle_kib) / 1024.0);
  std::error_code ec;
  std::filesystem::remove_all(root, ec);
  return 0;
}
