// Statement observer: a callback that sees each statement text the server object hands to
// the client library, before it is sent. For tests that check the SQL a library operation
// generates. Internal to the library; one observer per process, none at start.
#pragma once

#include <functional>
#include <string_view>

namespace kestrel::detail {

using StatementObserver = std::function<void(std::string_view statement)>;

// Installs `observer` (an empty function removes it) and returns the previous one.
StatementObserver SetStatementObserver(StatementObserver observer);

// Shows `statement` to the observer, if one is installed.
void ObserveStatement(std::string_view statement);

// Installs an observer for its own lifetime and restores the previous one at its end.
class ScopedStatementObserver {
 public:
  explicit ScopedStatementObserver(StatementObserver observer)
      : previous_(SetStatementObserver(std::move(observer))) {}
  ~ScopedStatementObserver() { SetStatementObserver(std::move(previous_)); }
  ScopedStatementObserver(const ScopedStatementObserver&) = delete;
  ScopedStatementObserver& operator=(const ScopedStatementObserver&) = delete;

 private:
  StatementObserver previous_;
};

}  // namespace kestrel::detail
