/*
 * Implements the members of the document collection, document, range, table collection, table and
 * cell objects. Each member first reads its arguments through the shared argument helpers and
 * returns nil as soon as one of them returns nothing, so a table is added or formatted only after
 * every argument passed. Objects are made afresh on each call and share the document's
 * DocumentData and each table's TableData through shared_ptr, so a change made through any of them
 * is what the next save writes. Saving and closing go to saved_file.hpp with a writer bound to the
 * document's data.
 */
#include "word_objects.hpp"

#include <limits>
#include <utility>

#include "automation_failure.hpp"
#include "saved_file.hpp"
#include "word_document_file.hpp"

namespace kestrel::automation::word {

namespace {

constexpr std::int64_t kLargestWhole = std::numeric_limits<std::int32_t>::max();

// A count of rows or columns from 1 to `highest`: DISP_E_EXCEPTION outside it, with `what`
// in the reason.
std::optional<std::int64_t> Count(const Args& args, std::size_t index, std::string_view operation,
                                  std::int64_t highest, std::string_view what) {
  // The whole number is first read over the full 32-bit range, so a value like 0 or 64 reaches the
  // check below and fails with this range's reason: 64 columns gives "the number of columns must
  // be between 1 and 63".
  const auto count = WholeArgument(args, index, operation, std::numeric_limits<std::int32_t>::min(), kLargestWhole);
  if (!count) return std::nullopt;
  if (*count < 1 || *count > highest) {
    Fail(kException, operation,
         "the number of " + std::string(what) + " must be between 1 and " + std::to_string(highest));
    return std::nullopt;
  }
  return count;
}

}  // namespace

// ---- Documents --------------------------------------------------------------------------

WordDocuments::WordDocuments(const std::shared_ptr<WordApplication>& app)
    : AutomationObject(app->Instance()), app_(app) {}

Value WordDocuments::Add(const Args& args) {
  if (!AtMostArguments(args, 0, OperationName(*this, "Add"))) return Value();
  // The new data goes last in the application's list, which is what makes it the active document.
  return Value(std::make_shared<WordDocument>(app_, app_->AddDocument()));
}

const MethodTable& WordDocuments::Methods() const {
  static const MethodTable table = [](const MethodTable* base) {
    MethodTable t("Word.Documents", base);
    t.Add<WordDocuments>("Add", [](WordDocuments& d, const Args& args) { return d.Add(args); });
    return t;
  }(&AutomationObject::Methods());
  return table;
}

// ---- Document ---------------------------------------------------------------------------

Value WordDocument::RangeOf(const Args& args) {
  const std::string operation = OperationName(*this, "Range");
  if (!AtMostArguments(args, 2, operation)) return Value();
  // Both positions run from 0 to the largest 32-bit value, and the end need only not come before
  // the start. The range keeps only its start, so Range(0, 5) is a range at the document's start
  // and Range(3, 2) fails.
  const auto start = WholeArgument(args, 1, operation, 0, kLargestWhole);
  if (!start) return Value();
  const auto end = WholeArgument(args, 2, operation, 0, kLargestWhole);
  if (!end) return Value();
  if (*end < *start) return Fail(kException, operation, "the range ends before it starts");
  return Value(std::make_shared<WordRange>(App(), Data(), *start));
}

Value WordDocument::SaveAs(const Args& args) {
  // savedAs is the field of the shared data, so a successful save updates it for every wrapper of
  // this document and for a later Close(true).
  return SaveDocumentAs(*this, args, ".docx", Writer(), Data()->savedAs);
}

Value WordDocument::Close(const Args& args) {
  // Closing goes through the application, so the document leaves its list and the one added before
  // it becomes active.
  return CloseDocument(*this, args, Data()->savedAs, Writer(), [this] { App()->CloseDocument(Data()); });
}

DocumentWriter WordDocument::Writer() const {
  // The writer holds its own pointer to the data and writes the tables as they are when it runs.
  return [data = Data()](const std::string& path) { return WriteDocument(*data, path); };
}

const MethodTable& WordDocument::Methods() const {
  static const MethodTable table = [](const MethodTable* base) {
    MethodTable t("Word.Document", base);
    t.Add<WordDocument>("Range", [](WordDocument& d, const Args& args) { return d.RangeOf(args); });
    t.Add<WordDocument>("Tables", [](WordDocument& d, const Args&) {
      return Value(std::make_shared<WordTables>(d.App(), d.Data()));
    });
    t.Add<WordDocument>("SaveAs", [](WordDocument& d, const Args& args) { return d.SaveAs(args); });
    t.Add<WordDocument>("Close", [](WordDocument& d, const Args& args) { return d.Close(args); });
    return t;
  }(&AutomationObject::Methods());
  return table;
}

// ---- Range ------------------------------------------------------------------------------

WordRange::WordRange(const std::shared_ptr<WordApplication>& app, std::shared_ptr<DocumentData> data,
                     std::int64_t start)
    : DocumentPart(app, std::move(data)), start_(start) {}

WordRange::WordRange(const std::shared_ptr<WordApplication>& app, std::shared_ptr<DocumentData> data,
                     std::shared_ptr<TableData> table, std::int64_t row, std::int64_t column)
    : DocumentPart(app, std::move(data)), table_(std::move(table)), row_(row), column_(column) {}

Value WordRange::InsertBefore(const Args& args) {
  const std::string operation = OperationName(*this, "InsertBefore");
  if (!AtMostArguments(args, 1, operation)) return Value();
  // The text is read before the kind of range is checked, so a wrong argument fails as such even
  // on a range of the document.
  const std::optional<std::string> text = TextArgument(args, 1, operation);
  if (!text) return Value();
  if (!table_) return Fail(kException, operation, "the model holds text only in table cells");
  // row_ and column_ passed HasCell when the cell was made, and a table never changes its size, so
  // they still name a cell.
  table_->InsertBefore(row_, column_, *text);
  return Value();
}

const MethodTable& WordRange::Methods() const {
  static const MethodTable table = [](const MethodTable* base) {
    MethodTable t("Word.Range", base);
    t.Add<WordRange>("InsertBefore", [](WordRange& r, const Args& args) { return r.InsertBefore(args); });
    return t;
  }(&AutomationObject::Methods());
  return table;
}

// ---- Tables -----------------------------------------------------------------------------

Value WordTables::Add(const Args& args) {
  const std::string operation = OperationName(*this, "Add");
  if (!AtMostArguments(args, 3, operation)) return Value();
  // Arguments are checked in order, then the range's document and position: Add(doc.Range(0, 0),
  // 3, 4) adds a 3 by 4 table.
  const auto range = ObjectArgument<WordRange>(*this, args, 1, operation);
  if (!range) return Value();
  const auto rows = Count(args, 2, operation, kMaxTableRows, "rows");
  if (!rows) return Value();
  const auto columns = Count(args, 3, operation, kMaxTableColumns, "columns");
  if (!columns) return Value();
  if (range->Data() != Data()) return Fail(kException, operation, "a range of another document");
  if (!range->AtDocumentStart()) {
    return Fail(kException, operation, "the model adds tables only at the start of the document");
  }
  auto added = std::make_shared<TableData>(*rows, *columns);
  // The new table goes in front, so tables come out in the reverse of their adding: adding A, then
  // B, gives the order B, A in the file.
  Data()->tables.insert(Data()->tables.begin(), added);
  return Value(std::make_shared<WordTable>(App(), Data(), std::move(added)));
}

const MethodTable& WordTables::Methods() const {
  static const MethodTable table = [](const MethodTable* base) {
    MethodTable t("Word.Tables", base);
    t.Add<WordTables>("Add", [](WordTables& w, const Args& args) { return w.Add(args); });
    return t;
  }(&AutomationObject::Methods());
  return table;
}

// ---- Table ------------------------------------------------------------------------------

Value WordTable::Cell(const Args& args) {
  const std::string operation = OperationName(*this, "Cell");
  if (!AtMostArguments(args, 2, operation)) return Value();
  // Read over the whole 32-bit range so that any position outside the table reaches HasCell:
  // Cell(0, 2) fails with "the table has no cell (0, 2)".
  const auto row = WholeArgument(args, 1, operation, std::numeric_limits<std::int32_t>::min(), kLargestWhole);
  if (!row) return Value();
  const auto column = WholeArgument(args, 2, operation, std::numeric_limits<std::int32_t>::min(), kLargestWhole);
  if (!column) return Value();
  if (!table_->HasCell(*row, *column)) {
    return Fail(kException, operation,
                "the table has no cell (" + std::to_string(*row) + ", " + std::to_string(*column) + ")");
  }
  return Value(std::make_shared<WordCell>(App(), Data(), table_, *row, *column));
}

Value WordTable::AutoFormat(const Args& args) {
  const std::string operation = OperationName(*this, "AutoFormat");
  const auto format = WholeArgument(args, 1, operation, std::numeric_limits<std::int32_t>::min(), kLargestWhole);
  if (!format) return Value();
  if (*format != kTableFormatNone && *format != kTableFormatElegant) {
    return Fail(kException, operation, "a table format the model does not know");
  }
  // Only 0 and 36 pass the check, so the cast to int keeps the value; a later AutoFormat replaces
  // it.
  table_->format = static_cast<int>(*format);
  return Value();
}

const MethodTable& WordTable::Methods() const {
  static const MethodTable table = [](const MethodTable* base) {
    MethodTable t("Word.Table", base);
    t.Add<WordTable>("Cell", [](WordTable& w, const Args& args) { return w.Cell(args); });
    t.Add<WordTable>("AutoFormat", [](WordTable& w, const Args& args) { return w.AutoFormat(args); });
    return t;
  }(&AutomationObject::Methods());
  return table;
}

// ---- Cell -------------------------------------------------------------------------------

const MethodTable& WordCell::Methods() const {
  static const MethodTable table = [](const MethodTable* base) {
    MethodTable t("Word.Cell", base);
    t.Add<WordCell>("Range", [](WordCell& c, const Args&) {
      // Each call makes a new range over the same table and cell, so text inserted through any of
      // them lands in the one cell.
      return Value(std::make_shared<WordRange>(c.App(), c.Data(), c.table_, c.row_, c.column_));
    });
    return t;
  }(&AutomationObject::Methods());
  return table;
}

}  // namespace kestrel::automation::word
