// Closure: the closure kind of a dynamic value.
//
// A callable value, shared by reference, that takes positional arguments and returns one
// value. Callbacks held in data members (`bOnError`, `bOnRow`, ...) are closures. A closure
// made from nothing is empty; calling it returns nil.
#pragma once

#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

namespace kestrel {

class Value;

// Positional arguments of a closure or message; Arg() reads them 1-based.
using Args = std::vector<Value>;

class Closure {
 public:
  using Function = std::function<Value(const Args&)>;

  // The empty closure.
  Closure() = default;
  // A closure over `function` (a Function, or anything a Function is made of). A template
  // that never takes a Closure, so that copying a Closure never asks whether a Function
  // can be made of one (which needs the complete Value; clang refuses that).
  template <class F>
    requires(!std::is_same_v<std::remove_cvref_t<F>, Closure> && std::is_constructible_v<Function, F>)
  Closure(F&& function) : function_(std::make_shared<const Function>(std::forward<F>(function))) {}

  // Calls the closure with `args`; nil for the empty closure. Exceptions of the function
  // pass through.
  Value Call(const Args& args) const;

  // Calls the closure with the given arguments.
  template <class... A>
  Value operator()(A&&... args) const;

  explicit operator bool() const { return function_ && *function_; }

  // Same shared closure.
  friend bool operator==(const Closure& a, const Closure& b) { return a.function_ == b.function_; }

 private:
  std::shared_ptr<const Function> function_;
};

}  // namespace kestrel

// The call operator needs the complete Value: value.hpp defines it, so this header
// brings it in after the class. (value.hpp includes this header first; either order works.)
#include "kestrel/value.hpp"
