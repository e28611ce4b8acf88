// The objects that the word-processor model's application hands out: the document
// collection, documents, ranges, the table collection, tables and cells. Their members are
// listed in word_application.hpp. Each object of a document shares the document's data
// and fails every call once the document is closed.
//
// Not thread-safe.
#pragma once

#include <cstdint>
#include <memory>

#include "automation_object.hpp"
#include "document_model.hpp"
#include "saved_file.hpp"
#include "word_application.hpp"
#include "word_document.hpp"

namespace kestrel::automation::word {

// The base of the objects of one document.
using DocumentPart = PartOfDocument<WordApplication, DocumentData>;

class WordDocuments : public AutomationObject {
 public:
  explicit WordDocuments(const std::shared_ptr<WordApplication>& app);
  const MethodTable& Methods() const override;

 private:
  Value Add(const Args& args);
  std::shared_ptr<WordApplication> app_;
};

class WordDocument : public DocumentPart {
 public:
  using DocumentPart::DocumentPart;
  const MethodTable& Methods() const override;

 private:
  Value RangeOf(const Args& args);
  Value SaveAs(const Args& args);
  Value Close(const Args& args);
  // Writes the document's file.
  DocumentWriter Writer() const;
};

// A range: of the document itself (between two character positions), or of one cell.
class WordRange : public DocumentPart {
 public:
  // A range of the document that begins at character position `start` (where it ends
  // does not matter to the model: it places tables at a range's start only).
  WordRange(const std::shared_ptr<WordApplication>& app, std::shared_ptr<DocumentData> data, std::int64_t start);
  // The range of the cell (`row`, `column`) of `table`.
  WordRange(const std::shared_ptr<WordApplication>& app, std::shared_ptr<DocumentData> data,
            std::shared_ptr<TableData> table, std::int64_t row, std::int64_t column);

  // True for a range of the document that starts at its start.
  bool AtDocumentStart() const { return !table_ && start_ == 0; }
  const MethodTable& Methods() const override;

 private:
  Value InsertBefore(const Args& args);

  std::shared_ptr<TableData> table_;  // the cell's table; null for a range of the document
  std::int64_t start_ = 0;            // where a range of the document begins
  std::int64_t row_ = 0, column_ = 0; // a cell's range
};

class WordTables : public DocumentPart {
 public:
  using DocumentPart::DocumentPart;
  const MethodTable& Methods() const override;

 private:
  Value Add(const Args& args);
};

class WordTable : public DocumentPart {
 public:
  WordTable(const std::shared_ptr<WordApplication>& app, std::shared_ptr<DocumentData> data,
            std::shared_ptr<TableData> table)
      : DocumentPart(app, std::move(data)), table_(std::move(table)) {}
  const MethodTable& Methods() const override;

 private:
  Value Cell(const Args& args);
  Value AutoFormat(const Args& args);
  std::shared_ptr<TableData> table_;
};

class WordCell : public DocumentPart {
 public:
  WordCell(const std::shared_ptr<WordApplication>& app, std::shared_ptr<DocumentData> data,
           std::shared_ptr<TableData> table, std::int64_t row, std::int64_t column)
      : DocumentPart(app, std::move(data)), table_(std::move(table)), row_(row), column_(column) {}
  const MethodTable& Methods() const override;

 private:
  std::shared_ptr<TableData> table_;
  std::int64_t row_, column_;
};

}  // namespace kestrel::automation::word
