// Closures: callables taking positional arguments, shared by reference.
#include "kestrel/closure.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "kestrel/value.hpp"

namespace kestrel {
namespace {

TEST(Closure, EmptyClosureReturnsNil) {
  const Closure empty;
  EXPECT_FALSE(empty);
  // An empty closure, whether default-made or made from an empty function, tests false and returns
  // nil whatever it is passed.
  EXPECT_TRUE(empty.Call({Value(1)}).IsNil());
  EXPECT_TRUE(empty().IsNil());
  EXPECT_FALSE(Closure(Closure::Function()));
}

TEST(Closure, ReceivesPositionalArguments) {
  const Closure describe([](const Args& args) {
    std::string out = std::to_string(args.size());
    for (const Value& v : args) out += std::string(1, ' ') + v.ValType();
    return Value(out);
  });
  EXPECT_TRUE(describe);
  EXPECT_EQ(describe(), Value("0"));
  // ValType gives one letter per argument; here nil reads as U, and both the integer and 2.5 as N.
  EXPECT_EQ(describe(1, "a", 2.5, true, Value(), Date()), Value("6 N C N L U D"));
  EXPECT_EQ(describe.Call({Value(1), Value(2)}), Value("2 N N"));
}

TEST(Closure, MissingArgumentsReadAsNil) {
  const Closure second([](const Args& args) { return Arg(args, 2); });
  // Arg takes a 1-based position and yields nil past the arguments given.
  EXPECT_TRUE(second(1).IsNil());
  EXPECT_EQ(second(1, "b"), Value("b"));
}

TEST(Closure, SharesItsStateBetweenCopies) {
  auto calls = std::make_shared<int>(0);
  const Closure counter([calls](const Args&) { return Value(++*calls); });
  // The copy calls the same function with the same captured counter, so after one call through
  // counter the copy's call is the second, and the copies compare equal.
  const Closure copy = counter;
  counter();
  EXPECT_EQ(copy(), Value(2));
  EXPECT_EQ(copy, counter);
  const Value held(counter);
  EXPECT_EQ(held.AsClosure()(), Value(3));
}

TEST(Closure, CallerAndCalleeShareACell) {
  // The way a cancel flag passes by reference: both sides read and write one cell.
  auto cancel = std::make_shared<Value>(false);
  // The closure and the loop share one heap value, so setting it on the third step ends the loop
  // with steps at 3.
  const Closure progress([cancel](const Args& args) {
    if (Arg(args, 1).AsNumber().AsInt() >= 3) *cancel = true;
    return Value();
  });
  int steps = 0;
  while (!cancel->AsLogical()) progress(++steps);
  EXPECT_EQ(steps, 3);
}

TEST(Closure, ExceptionsPassThrough) {
  const Closure failing([](const Args&) -> Value { throw std::runtime_error("boom"); });
  EXPECT_THROW(failing(), std::runtime_error);
}

}  // namespace
}  // namespace kestrel
