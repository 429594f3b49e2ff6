#include "json/arena.hpp"

#include <sys/mman.h>

#include <cstdint>
#include <iterator>
#include <new>

namespace tolvo::json {
namespace {

constexpr std::size_t huge_page = 2 << 20;

std::size_t rounded_up(std::size_t n, std::size_t to) { return (n + to - 1) / to * to; }

}  // namespace

HugePageBlocks::~HugePageBlocks() {
  for (const Mapping& m : mappings_) ::munmap(m.start, m.size);
}

// The mapping is made one huge page larger than asked and cut to an aligned window, so that the
// whole block can be backed by huge pages; the cut-off ends are unmapped at once.
void* HugePageBlocks::do_allocate(std::size_t bytes, std::size_t alignment) {
  if (alignment > huge_page || bytes > SIZE_MAX - 2 * huge_page) throw std::bad_alloc();
  mappings_.reserve(mappings_.size() + 1);  // before the mapping, so that recording it cannot fail
  const std::size_t size = rounded_up(bytes, huge_page);
  void* raw = ::mmap(nullptr, size + huge_page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) throw std::bad_alloc();
  const auto start = reinterpret_cast<std::uintptr_t>(raw);
  const std::uintptr_t aligned = rounded_up(start, huge_page);
  if (aligned > start) ::munmap(raw, aligned - start);
  if (const std::size_t tail = start + size + huge_page - (aligned + size); tail > 0)
    ::munmap(reinterpret_cast<void*>(aligned + size), tail);
  void* block = reinterpret_cast<void*>(aligned);
  ::madvise(block, size, MADV_HUGEPAGE);  // only advice: where it is refused, ordinary pages serve
  mappings_.push_back({block, size});
  return block;
}

void HugePageBlocks::do_deallocate(void* p, std::size_t, std::size_t) {
  // The monotonic resource releases its newest block first: the search ends at once.
  for (auto it = mappings_.rbegin(); it != mappings_.rend(); ++it) {
    if (it->start != p) continue;
    ::munmap(it->start, it->size);
    mappings_.erase(std::next(it).base());
    return;
  }
}

}  // namespace tolvo::json
