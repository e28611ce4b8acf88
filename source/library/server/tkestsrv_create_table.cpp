// TKestrelSrv: CREATE TABLE from a structure array, one row per column.
#include <string>

#include "kestrel/binding.hpp"
#include "kestrel/error_codes.hpp"
#include "kestrel/library_settings.hpp"
#include "kestrel/sql_values.hpp"
#include "kestrel/text.hpp"
#include "kestrel/tkestsrv.hpp"
#include "sql/sql_literals.hpp"
#include "sql/sql_names.hpp"

namespace kestrel {

namespace {

// The elements of a structure row.
constexpr std::size_t kName = 1;
constexpr std::size_t kLetter = 2;
constexpr std::size_t kLength = 3;
constexpr std::size_t kDecimals = 4;
constexpr std::size_t kNotNull = 5;
constexpr std::size_t kDefault = 6;
constexpr std::size_t kRowElements = 6;

// The widest integer column written with an integer type.
const Number kMaxIntegerLength = Number::Integer(18);

// The key and auto-increment column names, through K_LOWERCASE ("" when not given).
struct Keys {
  std::string primary;
  std::string unique;
  std::string autoIncrement;
};

std::string KeyName(const Value& name) { return IsEmpty(name) ? std::string() : K_LOWERCASE(name); }

// The extra text, SQL written by the caller: trimmed and, while the case-sensitive setting
// is off, lower-cased outside its literals, quoted names and comments, so that no value in
// it changes ("" when empty).
std::string ExtraText(const Value& cExtra) {
  if (IsEmpty(cExtra)) return std::string();
  std::string sql = AllTrim(cExtra.AsText());
  if (!K_SETCASESENSITIVE()) detail::LowerSqlOutsideQuotes(sql);
  return sql;
}

const Value& Element(const Value& row, std::size_t index) {
  return row.IsArray() ? row.AsArray().At(static_cast<std::int64_t>(index)) : Nil();
}

// A length or decimals count: a number, anything else 0.
Number Count(const Value& row, std::size_t index) { return Element(row, index).AsNumber(); }

std::string CountText(const Number& count) { return CLIPVALUE2SQL(Value(count), "N"); }

// The structure check (VERIFYSTRUCTURE): 9001 for the first row with fewer than six
// elements, 9002 for the first whose not-null flag is neither nil nor logical; 0 when every
// row holds.
int VerifyStructure(const Array& rows) {
  for (const Value& row : rows) {
    if (!row.IsArray() || row.AsArray().Len() < kRowElements) return kErrStructureTooShort;
    const Value& notNull = row.AsArray()[kNotNull];
    if (!notNull.IsNil() && !notNull.IsLogical()) return kErrStructureNotNull;
  }
  return 0;
}

bool NamesARow(const Array& rows, const std::string& key) {
  for (const Value& row : rows) {
    if (K_LOWERCASE(Element(row, kName)) == key) return true;
  }
  return false;
}

// 9003, 9004 or 9005 for the first key given that names no row; 0 when each names one.
int KeyFault(const Array& rows, const Keys& keys) {
  if (!keys.primary.empty() && !NamesARow(rows, keys.primary)) return kErrPrimaryKeyColumn;
  if (!keys.unique.empty() && !NamesARow(rows, keys.unique)) return kErrUniqueKeyColumn;
  if (!keys.autoIncrement.empty() && !NamesARow(rows, keys.autoIncrement)) return kErrAutoIncrementColumn;
  return 0;
}

class ColumnWriter {
 public:
  ColumnWriter(const Keys& keys, const Value& hMysql) : keys_(keys), hMysql_(hMysql) {}

  // The row's quoted name and its definition by its letter.
  std::string Column(const Value& row) const {
    const std::string name = K_LOWERCASE(Element(row, kName));
    const bool autoIncrement = !keys_.autoIncrement.empty() && name == keys_.autoIncrement;
    const std::string notNull = NotNullPart(row, name);
    const std::string letter = Element(row, kLetter).AsText();
    const std::string length = CountText(Count(row, kLength));
    std::string column = detail::QuoteName(Element(row, kName).AsText());
    if (letter == "M") return column + " text" + notNull;
    if (letter == "N") return column + Numeric(row, autoIncrement, notNull);
    column += letter == "D"   ? " date " + notNull
              : letter == "L" ? " tinyint (1)" + notNull
              : letter == "B" ? " mediumblob " + notNull
              : letter == "I" ? " mediumint " + notNull
              : letter == "T" ? " timestamp(" + length + ")" + notNull
                              : " char(" + length + ")" + notNull;
    return column + DefaultPart(row);
  }

 private:
  // FNOTNULL: " NOT NULL " for a true flag and for the primary-key and auto-increment
  // columns, else "".
  std::string NotNullPart(const Value& row, const std::string& name) const {
    const bool key = !name.empty() && (name == keys_.primary || name == keys_.autoIncrement);
    return Element(row, kNotNull).AsLogical() || key ? " NOT NULL " : "";
  }

  std::string DefaultPart(const Value& row) const {
    const Value& value = Element(row, kDefault);
    if (value.IsNil()) return "";
    return " DEFAULT " + CLIPVALUE2SQL(value.IsText() ? Value(MYSQLESCAPE(value, hMysql_)) : value);
  }

  std::string Numeric(const Value& row, bool autoIncrement, const std::string& notNull) const {
    const Number length = Count(row, kLength);
    const Number decimals = Count(row, kDecimals);
    const std::string lengthText = CountText(length);
    if (decimals != Number() || kMaxIntegerLength < length) {
      return " decimal(" + lengthText + "," + CountText(decimals) + ")" + notNull + DefaultPart(row);
    }
    if (autoIncrement) return " int(" + lengthText + ")" + notNull + " auto_increment";
    const std::int64_t digits = length.AsInt();
    const char* type = digits <= 4 ? " smallint(" : digits <= 6 ? " mediumint(" : digits <= 9 ? " int(" : " bigint(";
    return type + lengthText + ")" + notNull + DefaultPart(row);
  }

  const Keys& keys_;
  const Value& hMysql_;
};

}  // namespace

bool TKestrelSrv::CreateTable(const Value& cTable, const Value& aStruct, const Value& cPrimaryKey,
                              const Value& cUniqueKey, const Value& cAutoIncrement, const Value& cExtra,
                              const Value& lIfNotExists, const Value& lVerify) {
  const Array rows = aStruct.IsArray() ? aStruct.AsArray() : Array();
  const Keys keys{KeyName(cPrimaryKey), KeyName(cUniqueKey), KeyName(cAutoIncrement)};
  if (!rows.Empty() && (lVerify.IsNil() || lVerify.AsLogical())) {
    if (const int fault = VerifyStructure(rows); fault != 0) {
      CheckError(fault);
      return false;
    }
    if (const int fault = KeyFault(rows, keys); fault != 0) {
      ReportInternal(fault);
      return false;
    }
  }
  std::string sql = "CREATE TABLE ";
  if (lIfNotExists.IsNil() || lIfNotExists.AsLogical()) sql += " IF NOT EXISTS ";
  sql += detail::SqlName(cTable);
  const std::string extra = ExtraText(cExtra);
  if (rows.Empty()) return RunStatement(sql + " " + extra + ";");
  sql += " (";
  const ColumnWriter writer(keys, hMysql);
  for (const Value& row : rows) sql += writer.Column(row) + ",";
  if (!keys.primary.empty()) sql += " PRIMARY KEY (" + detail::QuoteName(keys.primary) + "),";
  if (!keys.unique.empty()) {
    const std::string unique = detail::QuoteName(keys.unique);
    sql += " UNIQUE " + unique + " (" + unique + "),";
  }
  sql.pop_back();
  return RunStatement(sql + ")" + extra + ";");
}

}  // namespace kestrel
