// The objects that the spreadsheet model's application hands out: the workbook
// collection, workbooks, sheets, ranges, fonts, edge lines and the language settings.
// Their members are listed in excel_application.hpp. Each object of a workbook shares the
// workbook's data and fails every call once the workbook is closed.
//
// Not thread-safe.
#pragma once

#include <memory>

#include "automation_object.hpp"
#include "document_model.hpp"
#include "excel_application.hpp"
#include "excel_sheet.hpp"
#include "saved_file.hpp"

namespace kestrel::automation::excel {

// The base of the objects of one workbook.
using WorkbookPart = PartOfDocument<ExcelApplication, WorkbookData>;

class ExcelWorkbooks : public AutomationObject {
 public:
  explicit ExcelWorkbooks(const std::shared_ptr<ExcelApplication>& app);
  const MethodTable& Methods() const override;

 private:
  Value Add(const Args& args);
  std::weak_ptr<ExcelApplication> app_;
};

class ExcelWorkbook : public WorkbookPart {
 public:
  using WorkbookPart::WorkbookPart;
  const MethodTable& Methods() const override;

 private:
  Value SaveAs(const Args& args);
  Value Close(const Args& args);
  // Writes the workbook's file.
  DocumentWriter Writer() const;
};

class ExcelWorksheet : public WorkbookPart {
 public:
  using WorkbookPart::WorkbookPart;
  const MethodTable& Methods() const override;

 private:
  Value Cells(const Args& args);
  Value Columns(const Args& args);
  Value Rows(const Args& args);
  Value RangeOf(const Args& args);
  Value Paste(const Args& args);
};

class ExcelRange : public WorkbookPart {
 public:
  ExcelRange(const std::shared_ptr<ExcelApplication>& app, std::shared_ptr<WorkbookData> data, const Block& block)
      : WorkbookPart(app, std::move(data)), block_(block) {}
  const Block& Cells() const { return block_; }
  const MethodTable& Methods() const override;

 private:
  Value ReadValue(const Args& args);
  Value AssignValue(const Args& args);
  Value ReadFormula(const Args& args);
  Value AssignFormula(const Args& args);
  Value Address(const Args& args);
  Value AssignColumnWidth(const Args& args);
  Value AssignNumberFormat(const Args& args);
  Value AssignAlignment(const Args& args);
  Value AssignWrap(const Args& args);
  Value Borders(const Args& args);
  // The cell values of the block set by `set` (Cell&), within the assignable size.
  template <class Set>
  Value SetCells(std::string_view member, Set&& set);

  Block block_;
};

class ExcelFont : public WorkbookPart {
 public:
  ExcelFont(const std::shared_ptr<ExcelApplication>& app, std::shared_ptr<WorkbookData> data, const Block& block)
      : WorkbookPart(app, std::move(data)), block_(block) {}
  const MethodTable& Methods() const override;

 private:
  Block block_;
};

class ExcelBorder : public WorkbookPart {
 public:
  ExcelBorder(const std::shared_ptr<ExcelApplication>& app, std::shared_ptr<WorkbookData> data, const Block& edgeCells, int edge)
      : WorkbookPart(app, std::move(data)), cells_(edgeCells), edge_(edge) {}
  const MethodTable& Methods() const override;

 private:
  Value Assign(const Args& args, bool lineStyle);
  BorderLine Line() const;
  Block cells_;  // the cells along the edge
  int edge_;     // 7 to 10
};

class ExcelLanguageSettings : public AutomationObject {
 public:
  explicit ExcelLanguageSettings(const std::shared_ptr<ExcelApplication>& app)
      : AutomationObject(app->Instance()), app_(app) {}
  const MethodTable& Methods() const override;

 private:
  std::weak_ptr<ExcelApplication> app_;
};

}  // namespace kestrel::automation::excel
