// ScopedQuery: a query that an operation of the library opens for itself and ends before it
// returns, also when a report breaks out of the operation (a throwing error handler).
// Internal to the library.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>

#include "kestrel/tkestqry.hpp"

namespace kestrel::detail {

class ScopedQuery {
 public:
  // Takes `query` (may be nullptr) to end it when the scope is left.
  explicit ScopedQuery(std::shared_ptr<TKestrelQry> query) : query_(std::move(query)) {}
  ~ScopedQuery() {
    if (query_) query_->End();
  }
  ScopedQuery(const ScopedQuery&) = delete;
  ScopedQuery& operator=(const ScopedQuery&) = delete;

  // True when the query loaded a result that holds at least one row.
  bool HasRow() const { return query_ && query_->hResult.AsHandle().HoldsObject() && query_->nRecCount > 0; }

  TKestrelQry* operator->() const { return query_.get(); }

 private:
  std::shared_ptr<TKestrelQry> query_;
};

}  // namespace kestrel::detail
