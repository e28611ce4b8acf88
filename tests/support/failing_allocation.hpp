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

// Not inlined, so that the compiler never pairs a `new` with the free() inside.
[[gnu::noinline]] void operator delete(void* memory) noexcept { std::free(memory); }
[[gnu::noinline]] void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
