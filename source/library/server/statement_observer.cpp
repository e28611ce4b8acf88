/*
 * Holds the single observer in a function-local static. Setting a new observer swaps it in and
 * hands back the old one.
 */
#include "server/statement_observer.hpp"

#include <utility>

namespace kestrel::detail {

namespace {
StatementObserver& ObserverSlot() {
  static StatementObserver observer;
  return observer;
}
}  // namespace

StatementObserver SetStatementObserver(StatementObserver observer) {
  return std::exchange(ObserverSlot(), std::move(observer));
}

void ObserveStatement(std::string_view statement) {
  // An empty std::function tests false, so no call is made while no observer is installed.
  if (const StatementObserver& observer = ObserverSlot()) observer(statement);
}

}  // namespace kestrel::detail
