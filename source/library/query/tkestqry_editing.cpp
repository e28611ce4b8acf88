// TKestrelQry, the editing unit: blank rows, saving, deleting and undoing the current row,
// and the WHERE texts that find the row it was loaded from.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kestrel/binding.hpp"
#include "kestrel/error_codes.hpp"
#include "kestrel/library_settings.hpp"
#include "kestrel/sql_values.hpp"
#include "kestrel/text.hpp"
#include "kestrel/tkestqry.hpp"
#include "kestrel/tkestrow.hpp"
#include "kestrel/tkestsrv.hpp"
#include "sql/literal_forms.hpp"
#include "query/query_state.hpp"
#include "server/scoped_query.hpp"
#include "sql/sql_names.hpp"
#include "query/tkestqry_columns.hpp"

namespace kestrel {

namespace {

constexpr std::int64_t kNotNullFlag = 1;
constexpr std::int64_t kPrimaryKeyFlag = 2;
constexpr std::int64_t kUniqueKeyFlag = 4;  // set for a column with a one-column unique index

// `left` followed by the hex literal of `bytes`.
std::string WithHexLiteral(std::string left, std::string_view bytes) {
  detail::AppendHexLiteral(left, bytes);
  return left;
}

std::string JoinedWithAnd(const std::vector<std::string>& conditions) {
  std::string out;
  for (const std::string& condition : conditions) {
    if (!out.empty()) out += " AND ";
    out += condition;
  }
  return out;
}

}  // namespace

// The stored row the buffers were filled from, as fetched: a text per column and which
// columns were SQL NULL; no `values` when the buffers hold no stored row.
struct TKestrelQry::LoadedRow {
  const Array* values = nullptr;
  const std::vector<bool>* nulls = nullptr;
  bool Present() const { return values != nullptr; }
  const std::string& Text(std::size_t index) const { return (*values)[index + 1].AsText(); }
  bool IsNull(std::size_t index) const { return index < nulls->size() && (*nulls)[index]; }
};

std::int64_t TKestrelQry::ColumnFlags(std::size_t index) const {
  return Description(static_cast<std::int64_t>(index + 1), 7).AsNumber().AsInt();
}

std::string TKestrelQry::EditedTable() const { return AllTrim(aTables.At(1).AsText()); }

std::string TKestrelQry::Quoted(const std::string& text) const {
  return "'" + MYSQLESCAPE(text, oServer->hMysql) + "'";
}

std::int64_t TKestrelQry::PrimaryKeyParts() {
  const Value connection = oServer->hMysql;
  const detail::ScopedQuery keys(
      oServer->Query("SHOW KEYS FROM " + EditedTable() + " WHERE Key_name = 'PRIMARY'"));
  // A lookup that met a lost connection fails the edit, even when a reconnect refreshed it.
  if (!keys->hResult.AsHandle().HoldsObject() || !(oServer->hMysql == connection)) return -1;
  return keys->nRecCount;
}

std::string TKestrelQry::KeyCondition(std::size_t index, const LoadedRow& row) const {
  const detail::ColumnPlan& column = state_->Columns()[index];
  const std::string name = detail::QuoteName(column.name);
  if (row.IsNull(index)) return name + " IS NULL";
  const std::string& text = row.Text(index);
  if (column.bit) return WithHexLiteral(name + " = ", text);
  if (column.letter == 'N' && detail::IsPlainNumberText(text)) return name + " = " + text;
  return name + " = " + Quoted(text);
}

std::optional<std::string> TKestrelQry::KeyWhere(const LoadedRow& row) {
  if (!row.Present()) return std::string();
  const std::size_t count = state_->Columns().size();
  std::vector<std::string> conditions;
  for (std::size_t i = 0; i < count; ++i) {
    if (ColumnFlags(i) & kPrimaryKeyFlag) conditions.push_back(KeyCondition(i, row));
  }
  if (!conditions.empty()) {
    const std::int64_t parts = PrimaryKeyParts();
    if (parts < 0) return std::nullopt;  // the lookup failed (reported): nothing identifies the row
    if (static_cast<std::int64_t>(conditions.size()) == parts) return JoinedWithAnd(conditions);
  }
  for (std::size_t i = 0; i < count; ++i) {
    const std::int64_t flags = ColumnFlags(i);
    if ((flags & kUniqueKeyFlag) && (flags & kNotNullFlag)) return KeyCondition(i, row);
  }
  return std::string();
}

std::string TKestrelQry::DataWhere(const LoadedRow& row) const {
  if (!row.Present()) return std::string();
  std::vector<std::string> conditions;
  for (std::size_t i = 0; i < state_->Columns().size(); ++i) {
    const std::string name = detail::QuoteName(state_->Columns()[i].name);
    conditions.push_back(row.IsNull(i) ? name + " IS NULL"
                                       : WithHexLiteral("CAST(" + name + " AS BINARY) = ", row.Text(i)));
  }
  return JoinedWithAnd(conditions);
}

std::string TKestrelQry::RowWhere(const LoadedRow& row) {
  const std::optional<std::string> key = KeyWhere(row);
  if (!key) return std::string();
  if (!key->empty()) return " WHERE " + *key;
  const std::string data = DataWhere(row);
  return data.empty() ? std::string() : " WHERE " + data + " LIMIT 1";
}

std::string TKestrelQry::SetLiteral(std::size_t index, const Value& value) const {
  const detail::ColumnPlan& column = state_->Columns()[index];
  const bool notNull = (ColumnFlags(index) & kNotNullFlag) != 0;
  if (value.IsText()) {
    const std::string text = column.letter == 'M' ? value.AsText() : RTrim(value.AsText());
    if (IsBlank(text)) return notNull ? "''" : "NULL";
    return Quoted(text);
  }
  if (value.IsNil()) return notNull ? "''" : "NULL";
  return CLIPVALUE2SQL(value, Value(), true, notNull);
}

bool TKestrelQry::LeftToTheServer(std::size_t index) const {
  const detail::ColumnPlan& column = state_->Columns()[index];
  const Value& held = hRow.Get(column.key);
  return held.IsNil() || (column.letter == 'T' && IsBlank(held.AsText()));
}

std::shared_ptr<TKestrelRow> TKestrelQry::GetBlankRow(const Value& lObj) {
  if (!IsSingleTable()) {
    state_->Report(kErrBlankRowTables);
    return nullptr;
  }
  oRow.reset();
  lAppend = true;
  for (const detail::ColumnPlan& column : state_->Columns()) {
    const Value& d = column.defaultValue;
    switch (column.letter) {
      case 'M': state_->PutBoth(column, d.IsText() ? d : Value("")); break;
      case 'C':
      case 'N':
      case 'D': state_->PutBoth(column, state_->Convert(column, d.IsText() ? d : Value(""))); break;
      case 'L': state_->PutBoth(column, Value(d.AsText() == "1")); break;
      default: state_->PutBoth(column, Value()); break;
    }
  }
  state_->MarkBuffersBlank();
  if (lObj.IsLogical() && !lObj.AsLogical()) return nullptr;
  return GetRowObj();
}

Value TKestrelQry::Save() {
  if (!IsSingleTable()) {
    state_->Report(kErrSaveTables);
    return Value();
  }
  // The identity of the row to update is taken before the row object's buffers replace
  // the query's: it is the row object's own.
  Array identityValues;
  std::vector<bool> identityNulls;
  LoadedRow identity;
  if (oRow) {
    if (oRow->holdsFetchedRow_) {
      identityValues = oRow->fetchedValues_;
      identityNulls = oRow->fetchedNulls_;
      identity = LoadedRow{&identityValues, &identityNulls};
    }
    oRow->SetData();
    oRow.reset();
  } else if (state_->BuffersHoldFetchedRow()) {
    identityValues = state_->Fetched().values.Clone();
    identityNulls = state_->Fetched().isNull;
    identity = LoadedRow{&identityValues, &identityNulls};
  }
  const bool insert = lAppend;
  lAppend = false;
  std::string sets;
  for (std::size_t i = 0; i < state_->Columns().size(); ++i) {
    const detail::ColumnPlan& column = state_->Columns()[i];
    const Value value = FieldGet(column.name);
    const bool written = insert ? !LeftToTheServer(i) : !(value == hOldRow.Get(column.key));
    if (!written) continue;
    if (!sets.empty()) sets += ',';
    sets += detail::QuoteName(column.name) + "=" + SetLiteral(i, value);
  }
  if (sets.empty()) return false;
  std::string statement;
  if (insert) {
    statement = "INSERT INTO " + K_LOWERCASE(EditedTable()) + " SET " + sets;
  } else {
    const std::string where = RowWhere(identity);
    if (where.empty()) return false;
    statement = "UPDATE " + K_LOWERCASE(EditedTable()) + " SET " + sets + where;
  }
  if (!oServer->SqlQuery(statement)) return false;
  LoadQuery();
  return true;
}

bool TKestrelQry::Delete(const Value& lAll) {
  if (!IsSingleTable()) {
    state_->Report(kErrDeleteTables);
    return false;
  }
  std::string statement = "DELETE FROM " + EditedTable();
  if (!lAll.AsLogical()) {
    if (!state_->BuffersHoldFetchedRow()) return false;
    const Array values = state_->Fetched().values.Clone();
    const std::vector<bool> nulls = state_->Fetched().isNull;
    const LoadedRow identity{&values, &nulls};
    const std::string where = RowWhere(identity);
    if (where.empty()) return false;
    statement += where;
  }
  if (!oServer->SqlQuery(statement)) return false;
  LoadQuery();
  return true;
}

bool TKestrelQry::Zap() { return Delete(true); }

void TKestrelQry::Undo(const Value& uField) {
  const std::int64_t position = uField.IsNil() ? 0 : FieldToNum(uField);
  if (uField.IsText() && position == 0) return;
  Hash& current = oRow ? oRow->uRow : hRow;
  const Hash& loaded = oRow ? oRow->uOldRow : hOldRow;
  if (position == 0) {
    current = loaded.DeepCopy();
    return;
  }
  const detail::ColumnPlan* column = state_->Column(position);
  if (!column) return;
  if (oRow) {
    detail::Unshare(current);
    current.Set(column->key, loaded.Get(column->key));
  } else {
    state_->PutRow(*column, loaded.Get(column->key));
  }
}

std::string TKestrelQry::MakePrimaryKeyWhere() {
  if (!state_->BuffersHoldFetchedRow()) return std::string();
  const LoadedRow identity{&state_->Fetched().values, &state_->Fetched().isNull};
  return KeyWhere(identity).value_or(std::string());
}

std::string TKestrelQry::BuildDataWhere() {
  if (!state_->BuffersHoldFetchedRow()) return std::string();
  const LoadedRow identity{&state_->Fetched().values, &state_->Fetched().isNull};
  return DataWhere(identity);
}

}  // namespace kestrel
