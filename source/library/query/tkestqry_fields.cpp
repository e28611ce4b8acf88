// TKestrelQry: field access by position or name, column metadata and value conversion.
#include <cstdint>
#include <utility>
#include <vector>

#include "kestrel/error_codes.hpp"
#include "kestrel/library_settings.hpp"
#include "kestrel/text.hpp"
#include "kestrel/tkestqry.hpp"
#include "kestrel/tkestsrv.hpp"
#include "query/query_state.hpp"

namespace kestrel {

// Returns entry `element` of the description that aStructure holds for column `position`, or nil
// when aStructure is no array or that description is no array; FieldDec reads entry 8 through it,
// FieldMySqlType entry 4 and ColumnFlags entry 7.
const Value& TKestrelQry::Description(std::int64_t position, std::size_t element) const {
  if (!aStructure.IsArray()) return Nil();
  const Value& description = aStructure.AsArray().At(position);
  return description.IsArray() ? description.AsArray().At(static_cast<std::int64_t>(element)) : Nil();
}

// Converts uValue as the column's plan says, through the same state conversion the buffers use;
// nil when nField names no column.
Value TKestrelQry::VerifyValue(const Value& nField, const Value& uValue) {
  const detail::ColumnPlan* column = state_->Column(nField.AsNumber().AsInt());
  return column ? state_->Convert(*column, uValue) : Value();
}

namespace {

// FieldGet by name: the value `hRow` holds under the key of the column named `name`,
// converted by the column's type; nil, reported with 9013, for a name that is no column
// (FieldPos reports 9012 first) or whose key `hRow` lacks; nil alone for a name that is
// no column while `hRow` holds its key.
Value FieldByName(TKestrelQry& query, detail::QueryState& state, const Value& name) {
  // FieldPos has already reported an unknown name here, so such a name can be reported twice.
  const std::int64_t position = query.FieldPos(name);
  if (state.Column(position)) {
    // A deferred value for the column wins over what hRow holds.
    if (const Value* deferred = state.DeferredField(position)) return *deferred;
    Value held;
    if (state.HeldFieldConverted(position, held)) return held;
  } else if (query.hRow.Has("_" + K_LOWERCASE(name))) {
    return Value();
  }
  state.Report(kErrNoRowEntry);
  return Value();
}

}  // namespace

// A number reads the fetched row at that position, a text goes by name, and any other kind gives
// nil without a report.
Value TKestrelQry::FieldGet(const Value& uField) {
  detail::QueryState& state = *state_;
  if (uField.IsNumber()) {
    const std::int64_t position = uField.AsNumber().AsInt();
    return state.Column(position) ? state.FetchedField(position) : Value();
  }
  return uField.IsText() ? FieldByName(*this, state, uField) : Value();
}

// A value of another kind than the non-nil one held is refused and reported; a nil buffer entry
// takes any kind, so " ab " put into a column that is not exact is stored as "ab".
Value TKestrelQry::FieldPut(const Value& uField, const Value& uValue) {
  const detail::ColumnPlan* column = state_->Column(FieldToNum(uField));
  if (!column) return Value();
  const Value& held = hRow.Get(column->key);
  if (!held.IsNil() && held.kind() != uValue.kind()) {
    state_->Report(kErrValueKind);
    return Value();
  }
  Value stored = uValue.IsText() && !column->exact ? Value(AllTrim(uValue.AsText())) : uValue;
  state_->PutRow(*column, stored);
  return stored;
}

// Position 0 means no column matched the name.
std::int64_t TKestrelQry::FieldPos(const Value& cName) {
  const std::int64_t position = state_->NamedColumnPosition(cName);
  if (position == 0) state_->Report(kErrNoSuchColumn);
  return position;
}

std::int64_t TKestrelQry::FieldToNum(const Value& uField) { return state_->FieldToNum(uField); }

// An unknown position is reported and gives an empty name.
std::string TKestrelQry::FieldName(const Value& nField) {
  const detail::ColumnPlan* column = state_->Column(nField.AsNumber().AsInt());
  if (!column) {
    state_->Report(kErrColumnNumber);
    return {};
  }
  return column->name;
}

// An unknown field gives width 0.
std::int64_t TKestrelQry::FieldLen(const Value& uField) {
  const detail::ColumnPlan* column = state_->Column(FieldToNum(uField));
  return column ? column->width : 0;
}

std::int64_t TKestrelQry::FieldDec(const Value& uField) {
  return Description(FieldToNum(uField), 8).AsNumber().AsInt();
}

// "U" stands for a field that is no column.
std::string TKestrelQry::FieldType(const Value& uField) {
  const detail::ColumnPlan* column = state_->Column(FieldToNum(uField));
  return column ? std::string(1, column->letter) : "U";
}

Value TKestrelQry::FieldMySqlType(const Value& uField) {
  const std::int64_t position = FieldToNum(uField);
  return state_->Column(position) ? Description(position, 4) : Value("U");
}

// Writes the value into both buffers; an unknown field is ignored with no report.
void TKestrelQry::SetData(const Value& uField, const Value& uValue) {
  if (const detail::ColumnPlan* column = state_->Column(FieldToNum(uField))) state_->PutBoth(*column, uValue);
}

}  // namespace kestrel
