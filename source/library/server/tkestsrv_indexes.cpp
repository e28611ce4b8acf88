// TKestrelSrv: adding and dropping indexes.
#include <string>

#include "kestrel/library_settings.hpp"
#include "kestrel/tkestsrv.hpp"
#include "sql/sql_names.hpp"

namespace kestrel {

namespace {

// Numbers 1 to 4 select a kind, and any other number gives a plain INDEX. Each text ends in a
// space so that a name or " (" can follow.
std::string IndexKind(const Value& nIndexType) {
  switch (nIndexType.AsNumber().AsInt()) {
    case 1: return "UNIQUE ";
    case 2: return "FULLTEXT ";
    case 3: return "SPATIAL ";
    case 4: return "PRIMARY KEY ";
    default: return "INDEX ";
  }
}

// Zero or any unknown number adds no USING clause, leaving the statement ending in ") ".
std::string IndexMethod(const Value& nIndexMethod) {
  switch (nIndexMethod.AsNumber().AsInt()) {
    case 1: return "USING BTREE";
    case 2: return "USING HASH";
    case 3: return "USING RTREE";
    default: return "";
  }
}

// One entry of the column list: a name, or a pair {name, order}.
std::string IndexColumn(const Value& field) {
  if (!field.IsArray()) return detail::QuoteName(field.AsText());
  const Array& pair = field.AsArray();
  std::string column = detail::QuoteName(pair.At(1).AsText());
  const std::int64_t order = pair.At(2).AsNumber().AsInt();
  // Order 1 adds ASC, 2 adds DESC, and anything else adds no direction. For example, {"name", 2}
  // gives the quoted name followed by " DESC".
  if (order == 1) column += " ASC";
  if (order == 2) column += " DESC";
  return column;
}

}  // namespace

bool TKestrelSrv::CreateIndex(const Value& cIndex, const Value& cTable, const Value& aFields,
                              const Value& nIndexType, const Value& nIndexMethod) {
  std::string sql = "ALTER TABLE " + detail::SqlName(cTable) + " ADD " + IndexKind(nIndexType);
  // An empty index name leaves the index unnamed in the statement.
  if (!K_LOWERCASE(cIndex).empty()) sql += detail::SqlName(cIndex);
  sql += " (";
  // An array is used as it is, and a single text becomes a one-column list. Anything else gives an
  // empty list, so the statement contains "()".
  const Array fields = aFields.IsArray() ? aFields.AsArray() : aFields.IsText() ? Array{aFields} : Array();
  // Arrays here are indexed from 1, so the comma goes before every column after the first.
  for (std::size_t i = 1; i <= fields.Len(); ++i) {
    if (i > 1) sql += ',';
    sql += IndexColumn(fields[i]);
  }
  sql += ") ";
  sql += IndexMethod(nIndexMethod);
  return RunStatement(sql);
}

bool TKestrelSrv::DeleteIndex(const Value& cIndex, const Value& cTable, const Value& lPrimary) {
  // With lPrimary true, cIndex is ignored and the index named PRIMARY is dropped.
  const std::string index = lPrimary.AsLogical() ? std::string("PRIMARY") : cIndex.AsText();
  return RunStatement("DROP INDEX " + detail::QuoteName(index) + " ON " + detail::SqlName(cTable));
}

}  // namespace kestrel
