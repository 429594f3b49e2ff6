// Files created at the targets while a batch runs are never replaced or lost.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <thread>

#include "commands/batch.hpp"
#include "support/temp_folder.hpp"

namespace {

using namespace tolvo;
using tolvo::testing::TempFolder;

constexpr int item_count = 2000;

std::string source_name(int i) { return "src-" + std::to_string(i); }
std::string target_name(int i) { return "dst-" + std::to_string(i); }
std::string marker(int i) { return "made by the other thread " + std::to_string(i); }

TEST(RenameRace, TargetsCreatedDuringApplyAreKept) {
  for (int round = 0; round < 3; ++round) {
    TempFolder dir;
    Plan plan;
    for (int i = 0; i < item_count; ++i) {
      dir.file(source_name(i), "source " + std::to_string(i));
      plan.items.push_back({dir / source_name(i), dir / target_name(i), Ready{}});
    }

    std::vector<std::atomic<bool>> created(item_count);
    std::atomic<bool> started = false, done = false;
    // The other thread follows the batch: it waits until an odd item's source is gone (the batch has
    // just renamed it and goes on to the next item) and then makes the next item's target. Odd items
    // are left to the batch, so their sources always go; when it falls behind, it skips ahead.
    std::thread other([&] {
      started = true;
      for (int i = 1; i + 1 < item_count && !done; i += 2) {
        while (i + 3 < item_count && ::access((dir / source_name(i)).c_str(), F_OK) != 0) i += 2;
        const std::string odd_source = dir / source_name(i);
        while (!done && ::access(odd_source.c_str(), F_OK) == 0) {
        }
        const int next = i + 1;
        const int fd = ::open((dir / target_name(next)).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0) continue;
        const std::string text = marker(next);
        EXPECT_EQ(::write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
        ::close(fd);
        created[next] = true;
      }
    });
    while (!started) std::this_thread::yield();
    AppState state;
    const RenameLog log = apply_plan(plan, state);
    done = true;
    other.join();

    std::vector<int> moved(item_count, 0), refused(item_count, 0);
    for (const auto& [from, to] : log.moves) {
      const int i = std::stoi(std::filesystem::path(from).filename().string().substr(4));
      EXPECT_EQ(to, dir / target_name(i));
      ++moved[i];
    }
    for (const auto& [path, reason] : log.failures) {
      EXPECT_EQ(reason, "el destino ya existe") << path;
      ++refused[std::stoi(std::filesystem::path(path).filename().string().substr(4))];
    }

    std::size_t markers = 0;
    for (int i = 0; i < item_count; ++i) {
      ASSERT_EQ(moved[i] + refused[i], 1) << "item " << i;
      const auto source = TempFolder::contents(dir / source_name(i));
      const auto target = TempFolder::contents(dir / target_name(i));
      if (created[i]) {
        ++markers;
        EXPECT_EQ(target, marker(i)) << "the file made at the target was replaced";
        EXPECT_EQ(refused[i], 1);
        EXPECT_EQ(source, "source " + std::to_string(i));
      } else {
        EXPECT_EQ(moved[i], 1);
        EXPECT_EQ(target, "source " + std::to_string(i));
        EXPECT_FALSE(source.has_value());
      }
    }
    const auto entries = std::distance(std::filesystem::directory_iterator(dir.path()), {});
    EXPECT_EQ(static_cast<std::size_t>(entries), item_count + markers);
    std::printf("round %d: the other thread made %zu of %d targets\n", round, markers, item_count);
  }
}

}  // namespace
