// The spreadsheet application model, installed as "Excel.Application": an application
// with workbooks of one sheet each, answering the members that a program driving the
// spreadsheet through Automation uses, and saving a workbook as a real .xlsx file
// (excel_workbook_file.hpp).
//
// Members (by name without regard to letter case; "_" + name assigns):
//   application  DisplayAlerts, ScreenUpdating (logicals, read and assigned);
//                Workbooks (the collection); ActiveSheet (the sheet of the active
//                workbook; nil without one); Selection (the active sheet's selected
//                block; nil without a workbook); Hwnd (the main window's handle, a number
//                of its own per instance); LanguageSettings, whose LanguageID(n) (n from 1
//                to 5) gives the user-interface language's Windows identifier;
//                International(19), (20), (21): the language's letters for the year,
//                month and day in date formats; Quit().
//   Workbooks    Add() adds a workbook, makes it the active one and returns it; Count.
//   workbook     SaveAs(cFileName); Close() and Close(lSaveChanges).
//   sheet        Cells(row, column); Columns(column); Rows(row); Range(cell, cell), the
//                block the two cells span; Paste(), the clipboard's text at the selected
//                block's first cell (excel_paste.hpp).
//   range        Value and Formula (read and assigned); Select(); Address(lRowAbsolute,
//                lColumnAbsolute), both true when missing ("$C$2:$C$41", with false and
//                false "C2:C41"); ColumnWidth; NumberFormat; HorizontalAlignment (1
//                general, -4131 left, -4108 centre, -4152 right); WrapText; Font (its
//                Bold); Borders(edge) for the edges 7 left, 8 top, 9 bottom and 10 right
//                (their LineStyle, 1 continuous or -4142 none, and Weight, 1 hairline, 2
//                thin, -4138 medium or 4 thick).
// A whole column's or row's format applies to every cell of it that has none of its own.
//
// The user-interface language follows the process's locale when the instance starts
// (excel_language.hpp) and can be set for tests (SetLanguage). A Formula is written with
// the language's words (its sum function, its words for true and false), a NumberFormat
// with the language's date letters and the calling thread's locale separators; both are
// stored in the file's own words. A Value assigned keeps its kind: a text is always a
// text cell, never a formula.
//
// SaveAs: a name that is empty, blank or holds a NUL byte fails and nothing is written; a
// name whose last part has no extension gets ".xlsx"; an existing file that the process
// may not write fails and stays as it was; otherwise an existing file is replaced. Every
// failure of a member is an Automation failure (DISP_E_EXCEPTION for a member that cannot
// do its work, with the reason; the dispatch codes for wrong arguments); a workbook that
// was closed and every object of it fail every call with 0x80010108.
//
// The paste reads the clipboard through the reader that SetClipboardReader installed
// (the program's text clipboard); without one, or when it holds no text, Paste fails.
//
// Not thread-safe.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "automation_object.hpp"
#include "document_model.hpp"
#include "excel_sheet.hpp"

namespace kestrel::automation::excel {

inline constexpr const char* kProgId = "Excel.Application";

// Where Paste takes its text from: the plain text on the clipboard, nothing when it holds
// none.
using ClipboardReader = std::optional<std::string> (*)();

// Installs the clipboard that Paste reads (process-wide); returns the previous reader.
ClipboardReader SetClipboardReader(ClipboardReader reader);

// One workbook of an instance: its one sheet, whether it is still open, the name it was
// last saved under.
struct WorkbookData {
  Sheet sheet;
  bool open = true;
  std::string savedAs;
};

class ExcelApplication : public Application {
 public:
  // A new instance; what CreateObject("Excel.Application") calls.
  static std::shared_ptr<Application> Start();

  ExcelApplication();

  // ---- For tests and the model's objects ------------------------------------------------

  // The user-interface language (a Windows language identifier).
  int Language() const { return language_; }
  void SetLanguage(int languageId) { language_ = languageId; }
  bool DisplayAlerts() const { return displayAlerts_; }
  bool ScreenUpdating() const { return screenUpdating_; }
  std::int64_t Hwnd() const { return hwnd_; }
  // The open workbooks, the active one last.
  const std::vector<std::shared_ptr<WorkbookData>>& Workbooks() const { return workbooks_.All(); }
  // Adds a workbook and makes it the active one.
  std::shared_ptr<WorkbookData> AddWorkbook() { return workbooks_.Add(); }
  // Closes `workbook`: it leaves the list; the one added before it becomes active.
  void CloseWorkbook(const std::shared_ptr<WorkbookData>& workbook) { workbooks_.Close(workbook); }

  const MethodTable& Methods() const override;

 protected:
  void OnQuit() override;

 private:
  int language_;
  bool displayAlerts_ = true;
  bool screenUpdating_ = true;
  std::int64_t hwnd_;
  OpenDocuments<WorkbookData> workbooks_;
};

}  // namespace kestrel::automation::excel
