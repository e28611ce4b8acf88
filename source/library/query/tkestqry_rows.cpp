// TKestrelQry: copies of its rows: row objects, arrays of rows and a row as a hash.
#include <string>
#include <vector>

#include "kestrel/text.hpp"
#include "kestrel/tkestqry.hpp"
#include "kestrel/tkestrow.hpp"
#include "query/query_state.hpp"

namespace kestrel {

// Moves only when `nRow` is given and differs from `nRecNo`; a nil `nRow` keeps the current row.
// oRow is reset before a new row object is attached to this query, and the caller gets an owning
// handle on that object.
std::shared_ptr<TKestrelRow> TKestrelQry::GetRowObj(const Value& nRow) {
  if (!nRow.IsNil() && nRow.AsNumber().AsInt() != nRecNo) GoTo(nRow);
  oRow.reset();
  oRow = TKestrelRow::Attached(std::static_pointer_cast<TKestrelQry>(shared_from_this()));
  return TKestrelRow::Owning(oRow);
}

// Collects from the current row onward, not from the top, by calling Skip until lEof. It leaves
// the cursor on the last row. For example, standing on row 3 of 5 gives 3 rows. Named fields
// become "_" plus the name; otherwise every column's own key is used. The block receives each row
// and its count starting at 1.
Array TKestrelQry::FillArray(const Value& bBlock, const Value& aFields) {
  const Closure block = bBlock.IsClosure() ? bBlock.AsClosure() : bOnFillArray;
  std::vector<std::string> keys;
  if (aFields.IsArray() && !aFields.AsArray().Empty()) {
    for (const Value& name : aFields.AsArray()) {
      FieldPos(name);
      keys.push_back("_" + name.AsText());
    }
  } else {
    for (const detail::ColumnPlan& column : state_->Columns()) keys.push_back(column.key);
  }
  Array rows;
  std::int64_t count = 0;
  while (nRecCount > 0 && !lEof) {
    Array row;
    row.items().reserve(keys.size());
    for (const std::string& key : keys) row.Append(hRow.Get(key));
    if (block) block(row, ++count);
    rows.Append(row);
    Skip();
  }
  return rows;
}

// The hash is keyed by plain column names, not the "_" keys. When lNil is true, every value is
// nil, which gives an empty row with the right shape.
Hash TKestrelQry::FillHRow(const Value& lNil) {
  const bool nils = lNil.AsLogical();
  Hash row;
  const std::vector<detail::ColumnPlan> columns = state_->Columns();  // a report may reload the query
  for (const detail::ColumnPlan& column : columns) row.Set(column.name, nils ? Value() : FieldGet(column.name));
  return row;
}

}  // namespace kestrel
