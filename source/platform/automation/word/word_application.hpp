// The word-processor application model, installed as "Word.Application": an application
// with documents that hold tables, answering the members that a program driving the word
// processor through Automation uses, and saving a document as a real .docx file
// (word_document_file.hpp).
//
// Members (by name without regard to letter case; "_" + name assigns):
//   application  Visible, DisplayAlerts, ScreenUpdating (logicals, read and assigned; a
//                started instance is hidden, with alerts and screen updating on);
//                Documents (the collection); ActiveDocument (the document added last that
//                is still open; fails when none is); Quit().
//   Documents    Add() adds an empty document, makes it the active one and returns it.
//   document     Range(start, end), the range between two character positions (whole
//                numbers, 0 <= start <= end); Tables (the collection); SaveAs(cFileName);
//                Close() and Close(lSaveChanges) (closes without saving unless
//                lSaveChanges is true: then it saves under the name it was saved as).
//   Tables       Add(range, rows, columns) adds a table of `rows` (1 to 2^20) by `columns`
//                (1 to 63) empty cells at `range`, which must be a range of this document
//                at its start (Range(0, 0): the model places tables only there, before
//                every table the document holds), and returns it.
//   table        Cell(row, column), one cell (a cell outside the table fails);
//                AutoFormat(format): 0 no table format, 36 the format that the file holds
//                as the table style "Table Elegant" (word_document.hpp); others fail.
//   cell         Range, the cell's range.
//   range        InsertBefore(text) puts `text` before what a cell's range holds (on a
//                range of the document itself it fails: the model holds text only in
//                cells).
//
// SaveAs: a name that is empty, blank or holds a NUL byte fails and nothing is written; a
// name whose last part has no extension gets ".docx"; whatever the extension, the file is
// a .docx package; an existing file that the process may not write fails and stays as it
// was; otherwise an existing file is replaced. Every failure of a member is an Automation
// failure (DISP_E_EXCEPTION for a member that cannot do its work, with the reason; the
// dispatch codes for wrong arguments); a document that was closed and every object of it
// fail every call with 0x80010108.
//
// Not thread-safe.
#pragma once

#include <memory>
#include <vector>

#include "automation_object.hpp"
#include "document_model.hpp"
#include "word_document.hpp"

namespace kestrel::automation::word {

inline constexpr const char* kProgId = "Word.Application";

class WordApplication : public Application {
 public:
  // A new instance; what CreateObject("Word.Application") calls.
  static std::shared_ptr<Application> Start();

  WordApplication();

  // ---- For tests and the model's objects ------------------------------------------------

  bool Visible() const { return visible_; }
  bool DisplayAlerts() const { return displayAlerts_; }
  bool ScreenUpdating() const { return screenUpdating_; }
  // The open documents, the active one last.
  const std::vector<std::shared_ptr<DocumentData>>& Documents() const { return documents_.All(); }
  // Adds an empty document and makes it the active one.
  std::shared_ptr<DocumentData> AddDocument() { return documents_.Add(); }
  // Closes `document`: it leaves the list; the one added before it becomes active.
  void CloseDocument(const std::shared_ptr<DocumentData>& document) { documents_.Close(document); }

  const MethodTable& Methods() const override;

 protected:
  void OnQuit() override;

 private:
  bool visible_ = false;
  bool displayAlerts_ = true;
  bool screenUpdating_ = true;
  OpenDocuments<DocumentData> documents_;
};

}  // namespace kestrel::automation::word
