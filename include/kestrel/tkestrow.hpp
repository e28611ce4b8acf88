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
// Ownership: every pointer to a row object that the library hands out (`New`, the query's
// GetRowObj, and the row's own shared_from_this()) shares one control block, which keeps
// the row object and its query alive. The query's own reference to its attached row
// (`oRow`) keeps the row object alive but not the query, so a query and its row object
// never hold each other; a copy of `oRow` is such a reference too.
// Not thread-safe: a row object stays on its query's thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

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

  // A new row object of `query`'s buffers, held by a reference that does not keep the
  // query alive (the query's `oRow` holds it this way).
  static std::shared_ptr<TKestrelRow> Attached(const std::shared_ptr<TKestrelQry>& query);
  // The owning pointer of the row that `attached` refers to: the one that the row's
  // shared_from_this() gives while any is held, else a new one; it keeps the row and its
  // query alive.
  static std::shared_ptr<TKestrelRow> Owning(const std::shared_ptr<TKestrelRow>& attached);

  // The stored row the copies were taken from, as fetched (texts, SQL NULLs marked), which
  // identifies it when the query saves the row object's buffers; none for a blank row.
  bool holdsFetchedRow_ = false;
  Array fetchedValues_;
  std::vector<bool> fetchedNulls_;
};

}  // namespace kestrel
