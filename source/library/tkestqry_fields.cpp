// TKestrelQry: field access by position or name, column metadata and value conversion.
#include <cstdint>
#include <vector>

#include "kestrel/binding.hpp"
#include "kestrel/internal_errors.hpp"
#include "kestrel/library_settings.hpp"
#include "kestrel/text.hpp"
#include "kestrel/tkestqry.hpp"
#include "kestrel/tkestsrv.hpp"
#include "tkestqry_columns.hpp"

namespace kestrel {

namespace {

// Padding follows the global K_SETPADRIGHT setting at each call.
Value Convert(const detail::ColumnPlan& column, const Value& value) {
  Value converted;
  detail::ConvertInto(column, value, K_SETPADRIGHT(), converted);
  return converted;
}

}  // namespace

const detail::ColumnPlan* TKestrelQry::Column(std::int64_t position) const {
  const std::vector<detail::ColumnPlan>& columns = rows_->columns;
  // Positions are 1-based; 0, negatives and positions past the last column give nullptr, which
  // callers turn into nil or "U".
  if (position < 1 || position > static_cast<std::int64_t>(columns.size())) return nullptr;
  return &columns[static_cast<std::size_t>(position - 1)];
}

const Value& TKestrelQry::Description(std::int64_t position, std::size_t element) const {
  if (!aStructure.IsArray()) return Nil();
  const Value& description = aStructure.AsArray().At(position);
  return description.IsArray() ? description.AsArray().At(static_cast<std::int64_t>(element)) : Nil();
}

Value TKestrelQry::VerifyValue(const Value& nField, const Value& uValue) {
  const detail::ColumnPlan* column = Column(nField.AsNumber().AsInt());
  return column ? Convert(*column, uValue) : Value();
}

Value TKestrelQry::FieldGet(const Value& uField) {
  if (uField.IsNumber()) {
    const std::int64_t position = uField.AsNumber().AsInt();
    const detail::ColumnPlan* column = Column(position);
    if (!column || !aRowOriginal.IsArray()) return Value();
    // A numeric field is converted from aRowOriginal, the raw fetched values, not from hRow, so
    // FieldPut changes are not seen here.
    return Convert(*column, aRowOriginal.AsArray().At(position));
  }
  if (!uField.IsText()) return Value();
  const std::int64_t position = FieldToNum(uField);
  const detail::ColumnPlan* column = Column(position);
  // A text that names no column is still looked up in hRow under "_" plus its normalised form, so
  // an unknown key is reported; a key that exists there still yields nil, since no plan can
  // convert it.
  const Value* held = column ? rows_->rowSlots[static_cast<std::size_t>(position - 1)].Find(hRow, column->key)
                             : hRow.Find("_" + K_LOWERCASE(uField));
  if (!held) {
    Report(kErrNoRowEntry);
    return Value();
  }
  return column ? Convert(*column, *held) : Value();
}

Value TKestrelQry::FieldPut(const Value& uField, const Value& uValue) {
  const detail::ColumnPlan* column = Column(FieldToNum(uField));
  if (!column) return Value();
  const Value& held = hRow.Get(column->key);
  // A value whose kind differs from the one already held is rejected; a nil entry accepts any
  // kind.
  if (!held.IsNil() && held.kind() != uValue.kind()) {
    Report(kErrValueKind);
    return Value();
  }
  // Text is trimmed and escaped through the server's connection before being stored, and the
  // stored form is what the caller gets back.
  Value stored = uValue.IsText() ? Value(MYSQLESCAPE(AllTrim(uValue.AsText()), oServer->hMysql)) : uValue;
  hRow.Set(column->key, stored);
  return stored;
}

std::int64_t TKestrelQry::FieldPos(const Value& cName) {
  std::int64_t position = 0;
  if (cName.IsText() && !IsBlank(cName.AsText())) {
    const std::vector<detail::ColumnPlan>& columns = rows_->columns;
    // The first case-insensitive match wins; the loop stops as soon as a position is set.
    for (std::size_t i = 0; i < columns.size() && position == 0; ++i) {
      if (EqualsNoCase(columns[i].name, cName.AsText())) position = static_cast<std::int64_t>(i) + 1;
    }
  }
  // Blank or non-text names and names matching no column all report and give 0.
  if (position == 0) Report(kErrNoSuchColumn);
  return position;
}

std::int64_t TKestrelQry::FieldToNum(const Value& uField) {
  // A number passes through unchecked; later Column or Description calls reject positions that are
  // out of range.
  return uField.IsText() ? FieldPos(uField) : uField.AsNumber().AsInt();
}

std::string TKestrelQry::FieldName(const Value& nField) {
  const detail::ColumnPlan* column = Column(nField.AsNumber().AsInt());
  if (!column) {
    Report(kErrColumnNumber);
    return {};
  }
  return column->name;
}

std::int64_t TKestrelQry::FieldLen(const Value& uField) {
  // Element 5 of the description; FieldDec reads element 8 the same way.
  return Description(FieldToNum(uField), 5).AsNumber().AsInt();
}

std::int64_t TKestrelQry::FieldDec(const Value& uField) {
  return Description(FieldToNum(uField), 8).AsNumber().AsInt();
}

std::string TKestrelQry::FieldType(const Value& uField) {
  const detail::ColumnPlan* column = Column(FieldToNum(uField));
  return column ? std::string(1, column->letter) : "U";
}

Value TKestrelQry::FieldMySqlType(const Value& uField) {
  const std::int64_t position = FieldToNum(uField);
  // The range is checked through the plan, then the raw element 4 of the description is returned.
  return Column(position) ? Description(position, 4) : Value("U");
}

void TKestrelQry::SetData(const Value& uField, const Value& uValue) {
  if (const detail::ColumnPlan* column = Column(FieldToNum(uField))) {
    // Both hRow and hOldRow receive the value, so the two agree for this column afterwards.
    hRow.Set(column->key, uValue);
    hOldRow.Set(column->key, uValue);
  }
}

}  // namespace kestrel
