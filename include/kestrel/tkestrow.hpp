// TKestrelRow: a detached copy of one row of a query.
//
// A row object holds copies of its query's two row buffers (`uRow` current values,
// `uOldRow` values as loaded) and reads and writes its columns like properties through
// `Send` ("name" reads, "_name" with a value writes), without touching the query. Its
// writes reach the query only when it hands them back with `SetData` (the query's Save
// does so for its attached row object). Every message that is no member of the row object
// and no column of its copy goes on to the query, with at most its first argument: a row
// object can stand in for its query.
//
// Ownership: the row object returned by `New` or by the query's GetRowObj keeps its query
// alive. The query's own reference to its attached row (`oRow`) does not keep the query
// alive, so a query and its row object never hold each other.
// Not thread-safe: a row object stays on its query's thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "kestrel/object.hpp"
#include "kestrel/value.hpp"

namespace kestrel {

class TKestrelQry;

class TKestrelRow : public Object {
 public:
  // A row object of `oQuery`'s buffers as they are now: `uRow` and `uOldRow` get deep
  // copies of `hRow` and `hOldRow` (same case rule), `nRecno` the query's `nRecNo`.
  // REQUIRES: `oQuery` is not null.
  static std::shared_ptr<TKestrelRow> New(const std::shared_ptr<TKestrelQry>& oQuery);

  // Hands the row back: the query's `hRow` and `hOldRow` become copies of `uRow` and
  // `uOldRow`. The query's cursor and fetched row are not touched; the row object keeps its
  // own buffers. Does nothing when the query is gone.
  void SetData();

  // The query the row was taken from; nullptr when it is gone (only a row reached through
  // the query's `oRow` can outlive its query).
  std::shared_ptr<TKestrelQry> Query() const { return oQuery.lock(); }

  Hash uRow;                        // copy of the query's hRow; the column properties edit it
  Hash uOldRow;                     // copy of the query's hOldRow
  std::weak_ptr<TKestrelQry> oQuery;  // the query the row was taken from
  std::int64_t nRecno = 0;          // the query's nRecNo when the copy was taken

  const MethodTable& Methods() const override;

 protected:
  TKestrelRow() = default;

  // Column properties of the copy: with a first argument that is not nil and a key
  // "_" + name in `uRow`, stores it there as it came (neither escaped, trimmed nor
  // kind-tested; a `uRow` that a caller holds a copy of is replaced by a hash of the row's
  // own first) and returns it; without one,
  // returns `uRow`'s value as held. Any other message goes to the query ("_name" for an
  // assignment), with the first argument when it is not nil, and its answer is returned.
  Value OnError(std::string_view message, const Args& args) override;

 private:
  friend class TKestrelQry;

  // A row object of `query`'s buffers owned only by the returned pointer (the query's
  // `oRow` holds it this way).
  static std::shared_ptr<TKestrelRow> Detached(const std::shared_ptr<TKestrelQry>& query);
  // A pointer to `row` that also keeps its query alive (what callers are given).
  static std::shared_ptr<TKestrelRow> HoldingQuery(const std::shared_ptr<TKestrelRow>& row);
};

}  // namespace kestrel
