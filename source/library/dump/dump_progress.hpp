// DumpProgress: the progress callback and the cancel flag of a backup or a restore.
// Internal to the library.
#pragma once

#include <utility>

#include "kestrel/cell.hpp"
#include "kestrel/value.hpp"

namespace kestrel::detail {

class DumpProgress {
 public:
  // `cancel` is the caller's flag (read, never written); `callback` is called only when it
  // is a closure.
  DumpProgress(Cell cancel, Value callback) : cancel_(std::move(cancel)), callback_(std::move(callback)) {}

  // True when there is a callback to call.
  bool Wanted() const { return callback_.IsClosure(); }

  // True when the flag holds the logical true now.
  bool Cancelled() const { return cancel_.Get().AsLogical(); }

  // Calls the callback with a phase code and that phase's arguments; its result is ignored.
  template <class... A>
  void operator()(A&&... args) const {
    if (callback_.IsClosure()) callback_.AsClosure()(std::forward<A>(args)...);
  }

 private:
  const Cell cancel_;
  const Value callback_;
};

}  // namespace kestrel::detail
