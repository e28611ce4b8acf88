// A failing allocation on demand, for tests of what code does when memory runs out: this
// header replaces the program's global operator new and delete (include it in exactly one
// test file of a program), and FailNextAllocation() makes a later operator new throw
// std::bad_alloc. Allocations by malloc (the client library's own) are not touched.
//
// Not thread-safe: arm it only from the test's own thread.
#pragma once

#include <cstdlib>
#include <new>

namespace kestrel::testing {

namespace detail {
// Allocations to let through before the one that fails; below 0 when disarmed.
inline long allocationsBeforeFailure = -1;
}  // namespace detail

// Makes the operator new call after `passing` further successful ones throw
// std::bad_alloc (once; later calls succeed again).
inline void FailNextAllocation(long passing = 0) { detail::allocationsBeforeFailure = passing; }

// True while an armed failure has not happened yet; disarms it.
inline bool DisarmAllocationFailure() {
  const bool pending = detail::allocationsBeforeFailure >= 0;
  detail::allocationsBeforeFailure = -1;
  return pending;
}

}  // namespace kestrel::testing

// Every form of operator new and delete that is not over-aligned is replaced, so that no
// memory given out by one allocator is returned to another (the sanitizers check that).
void* operator new(std::size_t size) {
  long& countdown = kestrel::testing::detail::allocationsBeforeFailure;
  if (countdown == 0) {
    countdown = -1;
    throw std::bad_alloc();
  }
  if (countdown > 0) --countdown;
  if (void* memory = std::malloc(size ? size : 1)) return memory;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return operator new(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t& nothrow) noexcept { return operator new(size, nothrow); }

// Not inlined, so that the compiler never pairs a `new` with the free() inside.
[[gnu::noinline]] void operator delete(void* memory) noexcept { std::free(memory); }
[[gnu::noinline]] void operator delete[](void* memory) noexcept { std::free(memory); }
[[gnu::noinline]] void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
[[gnu::noinline]] void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }
[[gnu::noinline]] void operator delete(void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
[[gnu::noinline]] void operator delete[](void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
