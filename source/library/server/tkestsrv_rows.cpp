// TKestrelSrv: INSERT and UPDATE statements built from field and value lists.
#include <string>

#include "server/check_array.hpp"
#include "kestrel/binding.hpp"
#include "kestrel/error_codes.hpp"
#include "kestrel/library_settings.hpp"
#include "kestrel/sql_builders.hpp"
#include "kestrel/sql_values.hpp"
#include "kestrel/text.hpp"
#include "kestrel/tkestsrv.hpp"
#include "sql/sql_names.hpp"

namespace kestrel {

namespace {

constexpr std::size_t kColumnName = 1;
constexpr std::size_t kColumnLetter = 9;

bool IsFilledList(const Value& list) { return list.IsArray() && !list.AsArray().Empty(); }

// `row` with each text escaped by the connection's escape; other values as they are.
Array EscapedRow(const Array& row, const Value& hMysql) {
  Array escaped = Array::OfLength(row.Len());
  for (std::size_t i = 1; i <= row.Len(); ++i) {
    escaped[i] = row[i].IsText() ? Value(MYSQLESCAPE(row[i], hMysql)) : row[i];
  }
  return escaped;
}

Array EscapedRows(const Array& rows, const Value& hMysql) {
  Array escaped = Array::OfLength(rows.Len());
  for (std::size_t i = 1; i <= rows.Len(); ++i) {
    escaped[i] = rows[i].IsArray() ? Value(EscapedRow(rows[i].AsArray(), hMysql)) : rows[i];
  }
  return escaped;
}

// The type letter of the first column named `field` (compared without regard to case; the
// column's name trimmed, the field's not); nullptr when no column has that name.
const std::string* ColumnLetter(const Array& structure, const std::string& field) {
  for (const Value& description : structure) {
    const Array& column = description.AsArray();
    if (EqualsNoCase(AllTrim(column[kColumnName].AsText()), field)) return &column[kColumnLetter].AsText();
  }
  return nullptr;
}

// The literal of `value` for a column of letter `letter`, a text escaped once with the
// connection's escape (memo texts too, in place of CLIPVALUE2SQL's connectionless one).
std::string ColumnLiteral(const Value& value, const std::string& letter, const Value& hMysql) {
  if (!value.IsText()) return CLIPVALUE2SQL(value, letter);
  const Value escaped(MYSQLESCAPE(value, hMysql));
  if (letter != "M") return CLIPVALUE2SQL(escaped, letter);
  return IsBlank(value.AsText()) ? CLIPVALUE2SQL(value, letter) : "'" + escaped.AsText() + "'";
}

// One item of the SET list: a new value, or a value added to the column's own.
std::string SetItem(const std::string& field, const std::string& letter, const Value& value, const Value& hMysql) {
  const std::string name = detail::QuoteName(field);
  if (!value.IsArray()) return name + " = " + ColumnLiteral(value, letter, hMysql);
  const Array& operand = value.AsArray();
  if (operand.Empty()) return name + " = " + name;
  const std::string literal = ColumnLiteral(operand[1], letter, hMysql);
  if (letter == "M") return name + " = CONCAT(" + name + ", " + literal + ")";
  return name + " = " + name + " + " + literal;
}

// The code of the first failed check of a row statement's lists, 0 when they pass: 9007 an
// empty list (or no array), 9008 an empty table name, 9009 a field count other than the
// value count (the first row's when `rows` allows rows and the first value is one).
int ListFault(const Value& cTable, const Value& fields, const Value& values, bool rows) {
  if (!IsFilledList(fields) || !IsFilledList(values)) return kErrEmptyFieldsOrValues;
  if (IsEmpty(cTable)) return kErrEmptyTableName;
  const Array& list = values.AsArray();
  const std::size_t count = rows && list[1].IsArray() ? list[1].AsArray().Len() : list.Len();
  return fields.AsArray().Len() == count ? 0 : kErrFieldValueCount;
}

// The keys and the values of a hash, in key order; empty lists for anything else.
struct HashLists {
  explicit HashLists(const Value& hValues) {
    if (!hValues.IsHash()) return;
    for (const auto& [key, value] : hValues.AsHash().entries()) {
      fields.Append(Value(key));
      values.Append(value);
    }
  }
  Array fields;
  Array values;
};

}  // namespace

bool TKestrelSrv::Insert(const Value& cTable, const Value& aFields, const Value& aValues) {
  const Value fields = detail::CHECKARRAY(aFields);
  if (const int fault = ListFault(cTable, fields, aValues, true); fault != 0) {
    ReportInternal(fault);
    return false;
  }
  const Array& values = aValues.AsArray();
  const bool manyRows = values[1].IsArray();
  const Array escaped = manyRows ? EscapedRows(values, hMysql) : EscapedRow(values, hMysql);
  return RunStatement(BUILDINSERT(cTable, fields, escaped, true, manyRows));
}

bool TKestrelSrv::hInsert(const Value& cTable, const Value& hValues) {
  const HashLists lists(hValues);
  return Insert(cTable, lists.fields, lists.values);
}

bool TKestrelSrv::Update(const Value& cTable, const Value& aFields, const Value& aValues, const Value& cWhere) {
  const Value fields = detail::CHECKARRAY(aFields);
  const Value values = detail::CHECKARRAY(aValues);
  // The table the statement names: the same name form as the UPDATE below.
  const Array structure = TableStructure(K_LOWERCASE(cTable));
  if (const int fault = ListFault(cTable, fields, values, false); fault != 0) {
    ReportInternal(fault);
    return false;
  }
  const Array& fieldList = fields.AsArray();
  const Array& valueList = values.AsArray();
  std::string sql = "UPDATE " + detail::SqlName(cTable) + " SET ";
  for (std::size_t i = 1; i <= fieldList.Len(); ++i) {
    const std::string& field = fieldList[i].AsText();
    const std::string* letter = ColumnLetter(structure, field);
    if (!letter) {
      ReportInternal(kErrNoSuchColumn);
      return false;
    }
    sql += SetItem(field, *letter, valueList[i], hMysql);
    sql += ',';
  }
  sql.pop_back();
  if (cWhere.IsText() && !IsBlank(cWhere.AsText())) sql += " WHERE " + cWhere.AsText();
  return RunStatement(sql);
}

bool TKestrelSrv::hUpdate(const Value& cTable, const Value& hValues, const Value& cWhere) {
  const HashLists lists(hValues);
  return Update(cTable, lists.fields, lists.values, cWhere);
}

}  // namespace kestrel
