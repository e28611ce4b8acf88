// TKestrelQry, the editing unit: blank rows, saving, deleting and undoing the current row,
// and the WHERE texts that find the row it was loaded from.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "dump/dump_table.hpp"
#include "kestrel/binding.hpp"
#include "kestrel/error_codes.hpp"
#include "kestrel/library_settings.hpp"
#include "kestrel/sql_values.hpp"
#include "kestrel/text.hpp"
#include "kestrel/tkestqry.hpp"
#include "kestrel/tkestrow.hpp"
#include "kestrel/tkestsrv.hpp"
#include "query/edited_table.hpp"
#include "query/query_state.hpp"
#include "query/tkestqry_columns.hpp"
#include "result_access.hpp"
#include "server/results_charset.hpp"
#include "sql/literal_forms.hpp"
#include "sql/sql_names.hpp"

namespace kestrel {

namespace {

constexpr std::int64_t kNotNullFlag = 1;
constexpr std::int64_t kEnumFlag = 256;
constexpr std::int64_t kAutoIncrementFlag = 512;
constexpr std::int64_t kNoDefaultValueFlag = 4096;
constexpr std::int64_t kFloatTypeCode = 4;
constexpr std::int64_t kDoubleTypeCode = 5;
constexpr std::int64_t kTimestampTypeCode = 7;
constexpr std::int64_t kTimeTypeCode = 11;
constexpr std::int64_t kDateTimeTypeCode = 12;

// The zero value of a date-time type (DATETIME, TIMESTAMP, TIME) as a literal; "" for a
// column of any other type.
std::string_view ZeroDateTime(std::int64_t typeCode) {
  switch (typeCode) {
    case kDateTimeTypeCode:
    case kTimestampTypeCode: return "'0000-00-00 00:00:00'";
    case kTimeTypeCode: return "'00:00:00'";
    default: return {};
  }
}

// Nil or a text of nothing but blanks: a value that holds nothing.
bool HoldsNothing(const Value& value) { return value.IsNil() || (value.IsText() && IsBlank(value.AsText())); }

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

// The rows of a lookup statement's result, each as MYSQLFETCHROW gives it; nullopt when
// the statement failed (reported by the server; a lost connection fails it also when a
// reconnect replaced the connection).
std::optional<std::vector<Array>> LookUp(TKestrelSrv& server, const std::string& sql) {
  const Handle result = detail::StoreResultOf(server, sql);
  if (!result.HoldsObject()) return std::nullopt;
  std::vector<Array> rows;
  for (std::int64_t left = MYSQLNUMROWS(result); left > 0; --left) rows.push_back(MYSQLFETCHROW(result));
  return rows;
}

// The keys of `table` that identify a row, the primary key first: each the names of its
// columns in key order. A unique key counts only when every column of it is NOT NULL; a
// non-unique index never does. nullopt when the lookup failed (reported).
std::optional<std::vector<std::vector<std::string>>> IdentifyingKeys(TKestrelSrv& server, const std::string& table) {
  const std::optional<std::vector<Array>> rows = LookUp(server, "SHOW KEYS FROM " + table);
  if (!rows) return std::nullopt;
  struct Key {
    std::string name;
    std::vector<std::string> columns;
    bool nullable = false;
  };
  std::vector<Key> keys;
  for (const Array& row : *rows) {
    if (row.At(2).AsText() != "0") continue;  // Non_unique
    const std::string& name = row.At(3).AsText();
    if (keys.empty() || keys.back().name != name) keys.push_back(Key{name, {}, false});
    keys.back().columns.push_back(row.At(5).AsText());
    if (row.At(10).AsText() == "YES") keys.back().nullable = true;
  }
  std::vector<std::vector<std::string>> identifying;
  for (const bool primary : {true, false}) {
    for (Key& key : keys) {
      if ((key.name == "PRIMARY") == primary && !key.nullable) identifying.push_back(std::move(key.columns));
    }
  }
  return identifying;
}

// True for the Extra text SHOW COLUMNS gives a generated column ("VIRTUAL GENERATED",
// "STORED GENERATED"; PERSISTENT is the server's other name for STORED).
bool IsGeneratedExtra(std::string_view extra) {
  for (const std::string_view kind : {"VIRTUAL", "STORED", "PERSISTENT"}) {
    if (extra.size() > kind.size() && EqualsNoCase(extra.substr(0, kind.size()), kind) && extra[kind.size()] == ' ')
      return true;
  }
  return false;
}

// Every column of `table`, in table order; nullopt when the lookup failed (reported).
std::optional<std::vector<detail::EditedColumn>> TableColumns(TKestrelSrv& server, const std::string& table) {
  const std::optional<std::vector<Array>> rows = LookUp(server, "SHOW COLUMNS FROM " + table);
  if (!rows) return std::nullopt;
  std::vector<detail::EditedColumn> columns;
  columns.reserve(rows->size());
  for (const Array& row : *rows) columns.push_back({row.At(1).AsText(), IsGeneratedExtra(row.At(6).AsText())});
  return columns;
}

// The first result column that holds `column` of `table`, as its origin says; npos when
// none does.
std::size_t ResultColumnOf(const std::vector<result_access::ColumnOrigin>& origins, const std::string& table,
                           std::string_view column) {
  for (std::size_t i = 0; i < origins.size(); ++i) {
    if (!origins[i].column.empty() && EqualsNoCase(origins[i].column, column) && EqualsNoCase(origins[i].table, table))
      return i;
  }
  return std::string::npos;
}

}  // namespace

// Which result columns identify the loaded row, and how they are compared.
struct TKestrelQry::RowIdentity {
  enum class Outcome { Found, Refused, Failed };
  Outcome outcome = Outcome::Failed;
  std::vector<std::size_t> columns;  // result columns, 0-based
  bool byKey = false;                // a key; else every column of the table (LIMIT 1)
  std::string charset;               // without a key: the results' character set ("": none)
  std::vector<result_access::ColumnOrigin> origins;  // of every result column
};

std::optional<TKestrelQry::StoredRow> TKestrelQry::RowOfBuffers() const {
  if (keptEdit_ && keptFill_ == state_->FillCount()) return keptRow_;
  if (!state_->BuffersHoldFetchedRow()) return std::nullopt;
  return StoredRow{state_->Fetched().values.Clone(), state_->Fetched().isNull};
}

TKestrelQry::RowIdentity TKestrelQry::IdentityOf(const detail::EditedTable& table, bool withKeyOnly,
                                                 const std::vector<detail::EditedColumn>* tableColumns) {
  RowIdentity identity;
  identity.origins = result_access::ColumnOrigins(hResult);
  const std::vector<result_access::ColumnOrigin>& origins = identity.origins;
  const auto keys = IdentifyingKeys(*oServer, table.name);
  if (!keys) return identity;
  for (const std::vector<std::string>& key : *keys) {
    identity.columns.clear();
    for (const std::string& column : key) {
      const std::size_t at = ResultColumnOf(origins, table.table, column);
      if (at == std::string::npos) break;
      identity.columns.push_back(at);
    }
    if (identity.columns.size() == key.size()) {
      identity.outcome = RowIdentity::Outcome::Found;
      identity.byKey = true;
      return identity;
    }
  }
  identity.columns.clear();
  identity.outcome = RowIdentity::Outcome::Refused;
  if (withKeyOnly) return identity;
  std::optional<std::vector<detail::EditedColumn>> looked;
  if (!tableColumns && (looked = TableColumns(*oServer, table.name))) tableColumns = &*looked;
  const auto charset = tableColumns ? detail::ResultsCharset(*oServer) : std::nullopt;
  if (!charset) {
    identity.outcome = RowIdentity::Outcome::Failed;
    return identity;
  }
  identity.charset = *charset;
  for (const detail::EditedColumn& column : *tableColumns) {
    const std::size_t at = ResultColumnOf(origins, table.table, column.name);
    if (at == std::string::npos) return identity;  // refused: the result lacks a column
    identity.columns.push_back(at);
  }
  if (!identity.columns.empty()) identity.outcome = RowIdentity::Outcome::Found;
  return identity;
}

std::string TKestrelQry::Quoted(const std::string& text) const {
  return "'" + MYSQLESCAPE(text, oServer->hMysql) + "'";
}

std::string TKestrelQry::MatchCondition(std::size_t index, const RowIdentity& identity, const StoredRow& row) const {
  const detail::ColumnPlan& column = state_->Columns()[index];
  const std::string name = detail::QuoteName(identity.origins[index].column);
  if (index < row.nulls.size() && row.nulls[index]) return name + " IS NULL";
  const std::string& text = row.values.At(static_cast<std::int64_t>(index) + 1).AsText();
  // A BIT column is compared by the number it holds: the server never finds it equal to
  // a string of its bytes.
  if (column.bit) return name + " = " + std::to_string(detail::BitValue(text));
  // A float is compared as the text the server sent for it, which the literal of its
  // number would miss (3.14159 is no FLOAT value).
  if (column.typeCode == kFloatTypeCode || column.typeCode == kDoubleTypeCode)
    return "CAST(" + name + " AS CHAR) = " + Quoted(text);
  if (column.letter == 'N' && detail::IsPlainNumberText(text)) return name + " = " + text;
  if (identity.byKey) return column.exact ? WithHexLiteral(name + " = ", text) : name + " = " + Quoted(text);
  // Without a key every byte counts: a text is compared in the character set the client
  // received it in, so a column of another set matches what was read from it.
  if (!column.binary && !identity.charset.empty())
    return WithHexLiteral("CAST(CONVERT(" + name + " USING " + identity.charset + ") AS BINARY) = ", text);
  return WithHexLiteral("CAST(" + name + " AS BINARY) = ", text);
}

std::string TKestrelQry::MatchWhere(const RowIdentity& identity, const StoredRow& row) const {
  std::vector<std::string> conditions;
  for (const std::size_t index : identity.columns) conditions.push_back(MatchCondition(index, identity, row));
  return JoinedWithAnd(conditions);
}

std::string TKestrelQry::SetLiteral(std::size_t index, const Value& value, bool unchangedBlank) const {
  const detail::ColumnPlan& column = state_->Columns()[index];
  const bool notNull = (ColumnFlags(index) & kNotNullFlag) != 0;
  // A date-time column that holds nothing gets no value: NULL, or its type's zero value
  // where NULL is not allowed (which a session mode that refuses zero dates refuses).
  if (const std::string_view zero = ZeroDateTime(column.typeCode); !zero.empty() && HoldsNothing(value))
    return notNull ? std::string(zero) : "NULL";
  if (value.IsNil()) return notNull ? "''" : "NULL";
  if (!value.IsText()) return CLIPVALUE2SQL(value, Value(), true, notNull);
  const std::string& held = value.AsText();
  // A blank row's text that no one wrote stands for no value.
  if (unchangedBlank && !notNull && IsBlank(held)) return "NULL";
  if (column.exact) return column.binary ? WithHexLiteral(std::string(), held) : Quoted(held);
  return Quoted(RTrim(held));
}

std::int64_t TKestrelQry::ColumnFlags(std::size_t index) const {
  return Description(static_cast<std::int64_t>(index + 1), 7).AsNumber().AsInt();
}

bool TKestrelQry::Inserted(std::size_t index, bool blankRow) const {
  const detail::ColumnPlan& column = state_->Columns()[index];
  const Value& held = hRow.Get(column.key);
  if (!blankRow) return !held.IsNil() && !(column.letter == 'T' && IsBlank(held.AsText()));
  // Set by the caller: changed from the blank value, where a blank text for a blank one
  // (a pad difference) is no change but in a column whose bytes count.
  const Value& blank = hOldRow.Get(column.key);
  if (!(held == blank) && (column.exact || !HoldsNothing(held) || !HoldsNothing(blank))) return true;
  const std::int64_t flags = ColumnFlags(index);
  if ((flags & kAutoIncrementFlag) != 0) return true;
  return (flags & kNoDefaultValueFlag) != 0 && (flags & kEnumFlag) == 0;
}

std::optional<detail::EditedTable> TKestrelQry::TableToEdit(int refusal) {
  std::optional<detail::EditedTable> table = detail::EditedTableOf(aTables);
  if (!table) state_->Report(refusal);
  return table;
}

std::optional<std::string> TKestrelQry::SetList(const detail::EditedTable& table, bool insert, bool blankRow,
                                                std::optional<std::vector<detail::EditedColumn>>& tableColumns) {
  const std::vector<result_access::ColumnOrigin> origins = result_access::ColumnOrigins(hResult);
  std::vector<std::string> written;  // the table's columns written so far
  std::string sets;
  for (std::size_t i = 0; i < state_->Columns().size() && i < origins.size(); ++i) {
    const detail::ColumnPlan& column = state_->Columns()[i];
    const result_access::ColumnOrigin& origin = origins[i];
    // A computed column, or one of another table, is never written; a column that the
    // result holds twice is written once.
    if (origin.column.empty() || !EqualsNoCase(origin.table, table.table)) continue;
    const Value& held = hRow.Get(column.key);
    const Value value = column.exact ? held : FieldGet(column.name);
    const bool unchanged = value == hOldRow.Get(column.key);
    if (insert ? !Inserted(i, blankRow) : unchanged) continue;
    bool twice = false;
    for (const std::string& name : written) twice = twice || EqualsNoCase(name, origin.column);
    if (twice) continue;
    // Nor is a generated column, which the server computes: the table's columns are
    // looked up once, at the first column to write.
    if (!tableColumns && !(tableColumns = TableColumns(*oServer, table.name))) return std::nullopt;
    bool generated = false;
    for (const detail::EditedColumn& own : *tableColumns)
      generated = generated || (own.generated && EqualsNoCase(own.name, origin.column));
    if (generated) continue;
    written.push_back(origin.column);
    if (!sets.empty()) sets += ',';
    sets += detail::QuoteName(origin.column) + "=" + SetLiteral(i, value, insert && unchanged);
  }
  return sets;
}

// Keeps an edit in the buffers when a Save fails, however it fails (a refusal, a statement
// the server refused, a lost connection whose reconnect reloaded the query, a report that
// breaks out): the buffers get back the edits and the stored row they belong to, and a
// failed insert stays an insert until the next row read (GetRow ends it), so that a
// second Save sends them again.
class TKestrelQry::EditKeeper {
 public:
  EditKeeper(TKestrelQry& query, std::optional<StoredRow> row)
      : query_(query), row_(std::move(row)), hRow_(query.hRow), hOldRow_(query.hOldRow),
        append_(query.lAppend), stored_(query.state_->StoredResults()) {}
  EditKeeper(const EditKeeper&) = delete;
  EditKeeper& operator=(const EditKeeper&) = delete;
  ~EditKeeper() {
    if (done_) return;
    if (query_.state_->StoredResults() != stored_) {
      query_.hRow = hRow_;
      query_.hOldRow = hOldRow_;
    }
    query_.lAppend = append_;
    query_.keptRow_ = std::move(row_);
    query_.keptEdit_ = true;
    query_.keptFill_ = query_.state_->FillCount();
  }

  const std::optional<StoredRow>& Row() const { return row_; }

  // The Save is over: nothing is kept.
  void Done() {
    done_ = true;
    query_.keptEdit_ = false;
    query_.keptRow_.reset();
  }

 private:
  TKestrelQry& query_;
  std::optional<StoredRow> row_;
  Hash hRow_;
  Hash hOldRow_;
  bool append_;
  std::uint64_t stored_;
  bool done_ = false;
};

void TKestrelQry::RefreshOnNewConnection() {
  std::optional<EditKeeper> keeper;
  if (keptEdit_ && keptFill_ == state_->FillCount()) keeper.emplace(*this, keptRow_);
  Refresh();
}

bool TKestrelQry::MatchedRows() {
  const std::optional<std::uint64_t> matched = result_access::RowsMatched(oServer->hMysql);
  if (matched && *matched == 0) {
    state_->Report(kErrRowNotFound);
    return false;
  }
  return true;
}

std::string TKestrelQry::StoredBytesWhere(const detail::EditedTable& table, const RowIdentity& identity,
                                          const StoredRow& row) {
  std::string columns;
  for (const std::size_t index : identity.columns) {
    if (!columns.empty()) columns += ',';
    columns += "CAST(" + detail::QuoteName(identity.origins[index].column) + " AS BINARY)";
  }
  const std::optional<std::vector<Array>> found =
      LookUp(*oServer, "SELECT " + columns + " FROM " + table.name + " WHERE " + MatchWhere(identity, row) + " LIMIT 1");
  if (!found) return std::string();
  if (found->empty()) {
    state_->Report(kErrRowNotFound);
    return std::string();
  }
  std::vector<std::string> conditions;
  for (std::size_t k = 0; k < identity.columns.size(); ++k) {
    const std::size_t index = identity.columns[k];
    const std::string name = detail::QuoteName(identity.origins[index].column);
    const bool isNull = index < row.nulls.size() && row.nulls[index];
    conditions.push_back(isNull ? name + " IS NULL"
                                : WithHexLiteral("CAST(" + name + " AS BINARY) = ", found->front().At(k + 1).AsText()));
  }
  return JoinedWithAnd(conditions);
}

std::string TKestrelQry::RowWhere(const detail::EditedTable& table, const std::optional<StoredRow>& row,
                                  const std::vector<detail::EditedColumn>* tableColumns) {
  if (!row) return std::string();
  const RowIdentity identity = IdentityOf(table, false, tableColumns);
  if (identity.outcome == RowIdentity::Outcome::Refused) state_->Report(kErrNoRowIdentity);
  if (identity.outcome != RowIdentity::Outcome::Found) return std::string();
  if (identity.byKey) return " WHERE " + MatchWhere(identity, *row);
  // Without a key the row that matches what the client received is looked up first, and
  // the statement matches its stored bytes: a strict session refuses an UPDATE or DELETE
  // whose WHERE converts a character that the connection's set lacks.
  const std::string stored = StoredBytesWhere(table, identity, *row);
  return stored.empty() ? std::string() : " WHERE " + stored + " LIMIT 1";
}

std::shared_ptr<TKestrelRow> TKestrelQry::GetBlankRow(const Value& lObj) {
  if (!IsSingleTable()) {
    state_->Report(kErrBlankRowTables);
    return nullptr;
  }
  oRow.reset();
  lAppend = true;
  keptEdit_ = false;
  keptRow_.reset();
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
  const std::optional<detail::EditedTable> table = TableToEdit(kErrSaveTables);
  if (!table) return Value();
  // The row to update is the one the saved buffers were loaded from: the row object's own
  // when one is attached.
  std::optional<StoredRow> row = RowOfBuffers();
  if (oRow) {
    row.reset();
    if (oRow->holdsFetchedRow_) row = StoredRow{oRow->fetchedValues_, oRow->fetchedNulls_};
    oRow->SetData();
    oRow.reset();
  }
  EditKeeper keeper(*this, std::move(row));
  const bool insert = lAppend;
  // A blank row (no stored row behind the buffers) leaves what the caller did not set to
  // the table's defaults; a row read into the buffers since GetBlankRow is inserted whole.
  std::optional<std::vector<detail::EditedColumn>> tableColumns;
  const std::optional<std::string> sets = SetList(*table, insert, insert && !keeper.Row(), tableColumns);
  if (!sets) return false;
  if (sets->empty()) {
    keeper.Done();
    lAppend = false;
    return false;
  }
  std::string statement;
  if (insert) {
    statement = "INSERT INTO " + K_LOWERCASE(table->name) + " SET " + *sets;
  } else {
    const std::string where = RowWhere(*table, keeper.Row(), &*tableColumns);
    if (where.empty()) return false;
    statement = "UPDATE " + K_LOWERCASE(table->name) + " SET " + *sets + where;
  }
  if (!oServer->SqlQuery(statement) || !MatchedRows()) return false;
  keeper.Done();
  lAppend = false;
  LoadQuery();
  return true;
}

bool TKestrelQry::Delete(const Value& lAll) {
  const std::optional<detail::EditedTable> table = TableToEdit(kErrDeleteTables);
  if (!table) return false;
  std::string statement = "DELETE FROM " + table->name;
  const bool one = !lAll.AsLogical();
  if (one) {
    const std::string where = RowWhere(*table, RowOfBuffers(), nullptr);
    if (where.empty()) return false;
    statement += where;
  }
  if (!oServer->SqlQuery(statement) || (one && !MatchedRows())) return false;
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
  const std::optional<StoredRow> row = RowOfBuffers();
  const std::optional<detail::EditedTable> table = detail::EditedTableOf(aTables);
  if (!row || !table) return std::string();
  const RowIdentity identity = IdentityOf(*table, true, nullptr);
  return identity.outcome == RowIdentity::Outcome::Found ? MatchWhere(identity, *row) : std::string();
}

std::string TKestrelQry::BuildDataWhere() {
  const std::optional<StoredRow> row = RowOfBuffers();
  const std::optional<detail::EditedTable> table = detail::EditedTableOf(aTables);
  if (!row || !table) return std::string();
  const std::optional<std::string> charset = detail::ResultsCharset(*oServer);
  if (!charset) return std::string();
  RowIdentity identity;
  identity.charset = *charset;
  identity.origins = result_access::ColumnOrigins(hResult);
  for (std::size_t i = 0; i < identity.origins.size() && i < state_->Columns().size(); ++i) {
    const result_access::ColumnOrigin& origin = identity.origins[i];
    if (!origin.column.empty() && EqualsNoCase(origin.table, table->table)) identity.columns.push_back(i);
  }
  return MatchWhere(identity, *row);
}

}  // namespace kestrel
