/*
 * Cells: every copy of a cell reaches one slot, so a value written through either side, such as a
 * cancel flag set by a callback, is read by the other while an operation runs.
 */
#include "kestrel/cell.hpp"

#include <gtest/gtest.h>

namespace kestrel {
namespace {

// An operation that reads its cancel flag as it goes and lets a callback set it.
int CountUntilCancelled(Cell cancel, const Closure& onStep) {
  int steps = 0;
  // The cell is taken by value yet still reads the caller's slot; the 100-step cap ends the loop
  // if the flag is never set.
  while (!cancel.Get().AsLogical() && steps < 100) {
    ++steps;
    onStep(steps);
  }
  return steps;
}

TEST(Cell, CopiesShareOneSlotBothWays) {
  Cell flag(false);
  const Cell copy = flag;
  flag.Set(true);
  EXPECT_TRUE(copy.Get().AsLogical());
  EXPECT_TRUE(copy == flag);
  EXPECT_FALSE(Cell() == flag);
  EXPECT_TRUE(Cell().Get().IsNil());
}

TEST(Cell, AnOperationSeesWhatTheCallerWritesWhileItRuns) {
  Cell cancel(false);
  const int steps = CountUntilCancelled(cancel, Closure([&](const Args& args) -> Value {
                                          if (Arg(args, 1).AsNumber().AsInt() == 3) cancel.Set(true);
                                          return Value();
                                        }));
  EXPECT_EQ(steps, 3);
  EXPECT_TRUE(cancel.Get().AsLogical());
}

}  // namespace
}  // namespace kestrel
