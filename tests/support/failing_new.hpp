#pragma once
// Replaces the program's allocation functions with ones that can be armed to fail once, so that a
// test can make the K-th allocation of a call throw std::bad_alloc, for K = 0, 1, 2, ... Include this
// header in exactly one file of a test program: a replacement serves the whole program. Unarmed, it
// is plain malloc and free (which AddressSanitizer watches as usual).
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <new>
#include <string>

namespace tolvo::testing {
namespace failing_new {

// Per thread, so that a helper thread of a library never takes the armed failure.
thread_local long countdown = -1;
thread_local bool fired = false;

void* allocate(std::size_t size, std::size_t alignment) {
  if (countdown >= 0 && countdown-- == 0) {
    fired = true;
    throw std::bad_alloc();
  }
  if (size == 0) size = 1;
  void* p = alignment > alignof(std::max_align_t)
                ? std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment)
                : std::malloc(size);
  if (!p) throw std::bad_alloc();
  return p;
}

}  // namespace failing_new

// From now on, the allocation after `count` others on this thread fails (0: the next one); a negative
// count disarms.
inline void fail_allocation_after(long count) {
  failing_new::countdown = count;
  failing_new::fired = false;
}

// Whether the armed failure has happened since the last fail_allocation_after.
inline bool allocation_failed() { return failing_new::fired; }

// Runs `body` with the allocation after `count` others failing, and disarms afterwards.
template <class F>
auto with_allocation_failing_after(long count, F&& body) {
  struct Disarm {
    ~Disarm() { failing_new::countdown = -1; }
  } disarm;
  fail_allocation_after(count);
  return body();
}

// Runs `check(k)` for k = 0, 1, 2, ... until it returns false, which it does once the call runs
// through without the armed allocation failing.
template <class F>
void for_each_failing_allocation(F&& check) {
  constexpr long most_allocations = 100000;
  long k = 0;
  for (;; ++k) {
    ASSERT_LT(k, most_allocations) << "the call never ran through";
    SCOPED_TRACE("failing allocation " + std::to_string(k));
    if (!check(k) || ::testing::Test::HasFatalFailure()) break;
  }
  EXPECT_GT(k, 0) << "no allocation failed: the test saw nothing";
}

}  // namespace tolvo::testing

void* operator new(std::size_t size) { return tolvo::testing::failing_new::allocate(size, 0); }
void* operator new[](std::size_t size) { return tolvo::testing::failing_new::allocate(size, 0); }
void* operator new(std::size_t size, std::align_val_t a) {
  return tolvo::testing::failing_new::allocate(size, static_cast<std::size_t>(a));
}
void* operator new[](std::size_t size, std::align_val_t a) {
  return tolvo::testing::failing_new::allocate(size, static_cast<std::size_t>(a));
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return tolvo::testing::failing_new::allocate(size, 0);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return tolvo::testing::failing_new::allocate(size, 0);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void* operator new(std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
  try {
    return tolvo::testing::failing_new::allocate(size, static_cast<std::size_t>(a));
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
  try {
    return tolvo::testing::failing_new::allocate(size, static_cast<std::size_t>(a));
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
