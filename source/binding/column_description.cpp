// MYSQLRESULTSTRUCTURE: the nine-element description of every column of a result.
#include "column_description.hpp"

#include "arguments.hpp"
#include "handles.hpp"
#include "kestrel/binding.hpp"
#include "kestrel/text.hpp"

namespace kestrel {
namespace {

// A client text up to its first NUL; "" for none.
std::string TextOf(const char* text) { return text ? std::string(text) : std::string(); }

// A client's unsigned number as the signed 32-bit number the description holds
// (4294967295 reads as -1).
Value Signed32(unsigned long value) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
}

Array DescribeColumn(const MYSQL_FIELD& field, bool caseSensitive, bool logical) {
  const std::string table = TextOf(field.table);
  return Array{Lower(TextOf(field.name)),
               caseSensitive ? table : Lower(table),
               TextOf(field.def),
               Signed32(field.type),
               Signed32(field.length),
               Signed32(field.max_length),
               Signed32(field.flags),
               Signed32(field.decimals),
               std::string(1, detail::FieldTypeLetter(static_cast<int>(field.type), field.length, logical))};
}

}  // namespace

Array MYSQLRESULTSTRUCTURE(const Value& hResult, const Value& lCaseSensitive, const Value& lLogical) {
  binding::StoredResult* result = binding::resultParam(hResult);
  if (!result) return Array();
  const bool caseSensitive = binding::LogicalArg(lCaseSensitive);
  const bool logical = binding::LogicalArg(lLogical);
  const MYSQL_FIELD* fields = mysql_fetch_fields(result->get());
  const unsigned count = result->ColumnCount();
  Array::Items columns;
  columns.reserve(count);
  for (unsigned i = 0; i < count; ++i) columns.emplace_back(DescribeColumn(fields[i], caseSensitive, logical));
  return Array::FromItems(std::move(columns));
}

}  // namespace kestrel
