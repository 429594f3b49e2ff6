#pragma once
// Storage for one parsed command argument. A large argument (the facts of 100,000 files) parses into
// a tree of a few hundred megabytes that lives only while the command runs; first touches of fresh
// memory are what that costs, so the arena takes its blocks in huge pages where the system offers
// them, and releases them all at once when the call is done.
#include <boost/json/monotonic_resource.hpp>
#include <boost/json/parse.hpp>
#include <boost/json/value.hpp>

#include <cstddef>
#include <string_view>
#include <vector>

namespace tolvo::json {

// Blocks aligned to 2 MiB and advised for transparent huge pages; each goes back when deallocated.
// The size a block was mapped with is kept here: the monotonic resource asks for a block and its own
// header together but gives back the block's size alone, and unmapping that would leave the rest of
// each mapping behind until the process may map no more.
class HugePageBlocks final : public boost::container::pmr::memory_resource {
 public:
  HugePageBlocks() = default;
  HugePageBlocks(const HugePageBlocks&) = delete;
  HugePageBlocks& operator=(const HugePageBlocks&) = delete;
  ~HugePageBlocks() override;

 private:
  struct Mapping {
    void* start;
    std::size_t size;
  };
  void* do_allocate(std::size_t bytes, std::size_t alignment) override;
  void do_deallocate(void* p, std::size_t bytes, std::size_t alignment) override;
  bool do_is_equal(const memory_resource& other) const noexcept override { return this == &other; }

  // Each block at least doubles the one before, so a call never holds more than a few dozen.
  std::vector<Mapping> mappings_;
};

// A monotonic arena over HugePageBlocks that holds one call's parsed arguments.
class ArgumentArena {
 public:
  ArgumentArena() : arena_(initial_block, &blocks_) {}
  ArgumentArena(const ArgumentArena&) = delete;
  ArgumentArena& operator=(const ArgumentArena&) = delete;

  boost::json::monotonic_resource* resource() { return &arena_; }

  // `text` parsed into this arena, nested at most 256 deep (the window, the runner and the fuzz target
  // all read a call this way); on a syntax error, `ec` says what and the value is null. The value
  // lives as long as the arena.
  boost::json::value parse(std::string_view text, boost::system::error_code& ec) {
    boost::json::parse_options options;
    options.max_depth = 256;
    return boost::json::parse(text, ec, &arena_, options);
  }

 private:
  static constexpr std::size_t initial_block = 2 << 20;
  HugePageBlocks blocks_;
  boost::json::monotonic_resource arena_;
};

}  // namespace tolvo::json
