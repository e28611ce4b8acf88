// QueryState: the state of a query that its internal units share, and the narrow interface
// through which they reach it.
//
// TKestrelQry (kestrel/tkestqry.hpp) is the façade and the manual: its public methods say
// what each operation does, and forward the work to internal units, each in files of its
// own that reach the query only through a QueryState:
//
//   row reader  loading, positioning, conversion into the buffers, field access
//               (tkestqry_load.cpp, tkestqry_navigation.cpp, tkestqry_fields.cpp)
//   row copies  row objects, FillArray, FillHRow (tkestqry_rows.cpp, tkestrow.cpp)
//   editing     blank rows, saving, deleting, undoing
//   search      finding, locating and seeking rows
//   paging      pages of a LIMIT over the whole result
//
// A unit is a set of functions in kestrel::detail that take the query's QueryState (for
// example `bool Save(QueryState& state)`); the façade's method calls it with State(). A
// unit uses:
//   - Query(): the façade, for its public members (clauses, counts, flags, callbacks,
//     `hResult`, `oServer`, `oRow`) and its public methods (GetRow, Skip, GoTo, FieldGet,
//     FieldPut, ...): moves and field access go through them, so the cursor rules, the
//     callbacks and the reports stay in one place;
//   - Report(code): an internal error code reported through the query's server;
//   - FieldToNum(uField): a column given by name or position as its position;
//   - Columns(), Column(position), ColumnPosition(name): the plans of the loaded result's
//     columns (name, buffer key, type letter, widths in characters, default);
//   - Convert(): a value converted for a column, as VerifyValue does;
//   - FetchedIsNull(position): whether the current row's value was SQL NULL (the fetched
//     texts hand NULL over as ""), for row identity;
//   - PutRow, PutOldRow, PutBoth: writes into the row buffers that never change a hash a
//     caller holds;
//   - Fetched(), BuffersHoldFetchedRow(), MarkBuffersBlank(), FillCount(): which stored row
//     the buffers came from, for row identity;
//   - StoredResults(): how many results the query has stored, to tell whether a load did.
// Beyond these, OwnLimit() belongs to the paging unit; the rest belongs to the row reader.
//
// Internal to the library; not thread-safe (one query, one thread). The state lives as long
// as its query and refers to it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "result_access.hpp"
#include "query/tkestqry_columns.hpp"
#include "kestrel/library_settings.hpp"
#include "kestrel/text.hpp"
#include "kestrel/value.hpp"

namespace kestrel {
class TKestrelQry;
}

namespace kestrel::detail {

class QueryState {
 public:
  explicit QueryState(TKestrelQry& query);
  QueryState(const QueryState&) = delete;
  QueryState& operator=(const QueryState&) = delete;

  // ---- For every unit ------------------------------------------------------------------

  // The façade.
  TKestrelQry& Query() const { return query_; }

  // Sets the server's `nInternalError` to `code` and calls its CheckError() (which may
  // reconnect and refresh the query, or break out through the error handler).
  void Report(int code) const;

  // The position of a column given as `uField`: a text is a name, found by the query's
  // FieldPos (which reports 9012 and gives 0 for a name that no column has); any other
  // value is read as a number (nil and other kinds give 0).
  std::int64_t FieldToNum(const Value& uField) const;

  // The plans of the loaded result's columns, in result order; empty before a load.
  const std::vector<ColumnPlan>& Columns() const { return columns_; }

  // The plan of column `position` (1-based); nullptr outside 1 to the column count.
  const ColumnPlan* Column(std::int64_t position) const {
    if (position < 1 || position > static_cast<std::int64_t>(columns_.size())) return nullptr;
    return &columns_[static_cast<std::size_t>(position - 1)];
  }

  // The position of the first column whose name equals `name` once its letters A to Z
  // are lower-cased (blanks count); 0 when none does. Reports nothing.
  std::int64_t ColumnPosition(std::string_view name) const {
    // Callers mostly read the columns in order: the column after the one found last is
    // tried first. It answers only when it is the first column of its name.
    const std::size_t next = lastFound_ + 1 < columns_.size() ? lastFound_ + 1 : 0;
    if (next < columns_.size() && columns_[next].firstOfName && NameIs(columns_[next].name, name)) {
      lastFound_ = next;
      return static_cast<std::int64_t>(next) + 1;
    }
    return SearchColumn(name);
  }

  // What FieldPos finds for `name`: ColumnPosition of its text, or 0 when `name` is no
  // text or the column found has a blank name (a blank name could only equal a column
  // name that is blank too). Reports nothing. A name value that found the column tried
  // first before (or a copy of it) finds it again without comparing its bytes: the text
  // found last for each column is kept, and bytes shared with a kept text are the same
  // bytes, since shared bytes are never changed.
  std::int64_t NamedColumnPosition(const Value& name) const {
    const SharedText& text = name.AsSharedText();
    const std::size_t count = names_.size();
    const std::size_t next = lastFound_ + 1 < count ? lastFound_ + 1 : 0;
    if (next < count && names_[next].findsByName) {
      NameLookup& lookup = names_[next];
      const bool same = lookup.found.SharesBytesWith(text);
      if (same || NameIs(columns_[next].name, text.str())) {
        if (!same) lookup.found = text;
        lastFound_ = next;
        return static_cast<std::int64_t>(next) + 1;
      }
    }
    return name.IsText() ? SearchNamedColumn(text.str()) : 0;
  }

  // `value` converted for `column` by its type letter, padded while K_SETPADRIGHT() is on
  // (see TKestrelQry::VerifyValue).
  Value Convert(const ColumnPlan& column, const Value& value) const;

  // True when the current row's value of column `position` was SQL NULL; false outside
  // the columns and before a row was read.
  bool FetchedIsNull(std::int64_t position) const;

  // The row read last as fetched, SQL NULLs marked: the stored row that the buffers were
  // filled from, while BuffersHoldFetchedRow().
  const result_access::NullMarkedRow& Fetched() const { return fetched_; }

  // True while the buffers were last filled by a row read (not by a blank row, and not
  // after a read that found no row).
  bool BuffersHoldFetchedRow() const { return buffersHoldFetchedRow_; }

  // The buffers now hold a row of the library's own making (a blank row).
  void MarkBuffersBlank() { buffersHoldFetchedRow_ = false; }

  // Changes whenever a load or a row read fills the buffers anew: an edit kept beside the
  // buffers belongs to them while it stays the same.
  std::uint64_t FillCount() const { return generation_; }

  // Store `value` under `column`'s key in `hRow`, in `hOldRow`, or in both. A buffer that a
  // caller holds a copy of is replaced by a hash of the query's own first.
  void PutRow(const ColumnPlan& column, Value value);
  void PutOldRow(const ColumnPlan& column, Value value);
  void PutBoth(const ColumnPlan& column, const Value& value);

  // How many results the query has stored since it was made; a load that stored none (a
  // failed statement, one without a result set) leaves the count as it was.
  std::uint64_t StoredResults() const { return storedResults_; }

  // ---- The paging unit's own -------------------------------------------------------------

  // The query's own LIMIT text while the page LIMIT stands in `cLimit`; empty while paging
  // has not replaced it (before the first SetPages, and once it was given back).
  std::optional<Value>& OwnLimit() { return ownLimit_; }

  // ---- The row reader's own -------------------------------------------------------------
  //
  // A row read copies and converts nothing: it takes the views of the row's bytes in the
  // stored result (holding the result's handle, so that they stay valid), and marks both
  // buffers (Hash::Defer) and the fetched array `aRowOriginal` (Array::Defer) for a
  // deferred fill from those bytes; each column is converted straight from its bytes when
  // it is first read, once per row and pad setting, by the converter its plan chose at
  // the load. Every read of `hRow`, `hOldRow` and `aRowOriginal` sees what filling them
  // at the read gives: each is filled at its first access, and one that a caller holds is
  // filled before the query moves on or lets go of the result, so it keeps its row.

  ~QueryState();

  // Fills whatever is still deferred from the current row and lets go of the stored
  // result that row came from; the load calls it before the query drops its result, and
  // the query's End after its server dropped it.
  void LetGoOfResult();

  // Plans the columns of a newly stored result and counts it as stored; deferred buffers
  // are filled first, with the columns and row they were deferred for.
  void Plan(const Array& aStructure, const std::vector<result_access::ColumnCharset>& charsets);

  // Fetches the 0-based row `row` of `hResult` into `aRowOriginal` and makes both buffers
  // hold it converted (padded when `pad`). `aRowOriginal` becomes `nFCount` nils, and the
  // buffers stay as they were, when there is no such row. An array or hash a caller holds
  // is never refilled.
  void ReadRow(std::uint64_t row, bool pad);

  // FieldGet of column `position` (1 to the column count): the row as fetched, converted
  // with the current pad setting.
  Value FetchedField(std::int64_t position) {
    if (bytesCurrent_ && HoldsFetchedArray(rowOriginal_)) {
      return Converted(static_cast<std::size_t>(position - 1), K_SETPADRIGHT());
    }
    return ConvertedOriginal(position);
  }

  // FieldGet by name of column `position` (1 to the column count) while `hRow` still waits
  // for its fill from the current row and what it will hold under the column's key is this
  // column's value converted with the current pad setting: that value, which lives until
  // the next read or move. nullptr otherwise (see HeldFieldConverted).
  const Value* DeferredField(std::int64_t position) {
    const auto column = static_cast<std::size_t>(position - 1);
    // The deferred fill writes the last column of each key under that key.
    if (lastOfKey_[column] != column || K_SETPADRIGHT() != padAtRead_ || !row_.MemberDeferred()) return nullptr;
    return &Converted(column, padAtRead_);
  }

  // FieldGet by name of column `position` (1 to the column count): what `hRow` holds (or
  // its deferred fill will hold) under the column's key, converted by the column's type,
  // into `out`; false, leaving `out` as it was, when `hRow` lacks the key.
  bool HeldFieldConverted(std::int64_t position, Value& out);

 private:
  // Fills the fetched array (`aRowOriginal`) with the texts of the current row's bytes.
  class FetchedFiller final : public Array::Filler {
   public:
    explicit FetchedFiller(QueryState& state) : state_(state) {}
    void Fill(Array& array) override { state_.FillFetched(array); }

   private:
    QueryState& state_;
  };

  // Fills the values of one buffer from the current row.
  class BufferFiller final : public Hash::Filler {
   public:
    BufferFiller(QueryState& state, std::vector<std::size_t>& slots) : state_(state), slots_(slots) {}
    void Fill(Hash& hash) override { state_.FillBuffer(hash, slots_); }

   private:
    QueryState& state_;
    std::vector<std::size_t>& slots_;
  };

  // One buffer of the query (`hRow` or `hOldRow`) and the hash this state deferred last.
  struct Buffer {
    Hash& member;
    std::vector<std::size_t> slots;  // per column, its entry's index in the buffer
    BufferFiller filler;
    std::optional<Hash> deferred;    // the hash whose fill this state deferred last

    Buffer(QueryState& state, Hash& buffer) : member(buffer), filler(state, slots) {}
    // True when the query's buffer is still waiting for its fill from this state.
    bool MemberDeferred() const { return deferred && *deferred == member && member.Deferred(); }
  };

  // True when `name` is the lower-case column name `columnName` once its letters A to Z
  // are lower-cased.
  static bool NameIs(const std::string& columnName, std::string_view name) {
    if (columnName.size() != name.size()) return false;
    for (std::size_t i = 0; i < name.size(); ++i) {
      if (LowerChar(name[i]) != columnName[i]) return false;
    }
    return true;
  }
  // ColumnPosition's search of every column, in result order.
  std::int64_t SearchColumn(std::string_view name) const;
  // NamedColumnPosition's search: SearchColumn, 0 for a column with a blank name.
  std::int64_t SearchNamedColumn(std::string_view name) const;

  // The index of `column`'s key in `buffer`, found again only when the remembered one no
  // longer holds it; the key is added with nil when `buffer` lacks it and `add` is true,
  // else npos.
  std::size_t SlotOf(Hash& buffer, std::vector<std::size_t>& slots, std::size_t column, bool add);

  // The current row's value of `column` converted (padded when `pad`), converted at most
  // once per row and pad setting.
  const Value& Converted(std::size_t column, bool pad) {
    ConvertedField& field = converted_[column];
    const std::uint64_t stamp = generation_ * 2 + (pad ? 1 : 0);
    if (field.stamp != stamp) {
      ConvertBytesInto(columns_[column], bytes_.values[column], pad, field.value);
      field.stamp = stamp;
    }
    return field.value;
  }

  // True when `value` is the fetched array, as handed out as `aRowOriginal`.
  bool HoldsFetchedArray(const Value& value) const { return value.IsArray() && value.AsArray() == fetched_.values; }
  // FetchedField of an `aRowOriginal` that is not the fetched array: its element converted.
  Value ConvertedOriginal(std::int64_t position) const;

  // Writes the current row's converted values into `hash`, in column order.
  void FillBuffer(Hash& hash, std::vector<std::size_t>& slots);
  // Writes the current row's bytes into `array` as texts.
  void FillFetched(Array& array);
  // Before the row changes: the fetched array is filled now when a caller holds it (it
  // then stays the caller's, and the query takes a new one); else its fill is dropped.
  void SettleFetched();

  // Before the row changes: a deferred hash that a caller holds is filled now; one that
  // only the query holds stays deferred; any other is dropped.
  void Settle(Buffer& buffer);
  // Fills every hash still deferred, wherever it is held.
  void ResolveAll();
  // After a row read: the buffer becomes a hash of the query's own, deferred to this row.
  void Defer(Buffer& buffer);
  // Before a write into the buffer: it is filled and becomes a hash of the query's own.
  void Own(Buffer& buffer);

  TKestrelQry& query_;
  const Value& rowOriginal_;              // the query's aRowOriginal
  std::vector<ColumnPlan> columns_;
  std::vector<std::size_t> lastOfKey_;    // per column, the last column sharing its key
  mutable std::size_t lastFound_ = 0;     // the column ColumnPosition found last
  // What a lookup by name knows of a column.
  struct NameLookup {
    SharedText found;          // the name NamedColumnPosition found it by last
    bool findsByName = false;  // the column's name is the first of its kind and not blank
  };
  mutable std::vector<NameLookup> names_;  // per column
  Buffer row_;                            // hRow
  Buffer oldRow_;                         // hOldRow
  result_access::NullMarkedRow fetched_;  // the row read last; its values are aRowOriginal
  FetchedFiller fetchedFiller_{*this};
  result_access::RowBytes bytes_;         // the bytes of the row read last, in the result
  Value bytesResult_;                     // the result handle that holds those bytes
  bool bytesCurrent_ = false;             // the bytes are the current result's row
  bool buffersHoldFetchedRow_ = false;
  std::uint64_t generation_ = 0;          // counts the rows read
  bool padAtRead_ = false;                // the pad setting at the last row read
  // A column's value of the current row, converted.
  struct ConvertedField {
    Value value;
    std::uint64_t stamp = 0;  // 2 * generation + pad of that value; 0 before any
  };
  std::vector<ConvertedField> converted_;  // per column
  std::uint64_t storedResults_ = 0;       // results stored so far
  std::optional<Value> ownLimit_;         // the query's own LIMIT while paging replaces it
};

}  // namespace kestrel::detail
