// TKestrelToExcel: creation with attach or start, the application's language, the text of
// one value, and the messages it answers.
#include "kestrel/tkestexp_excel.hpp"

#include <algorithm>
#include <initializer_list>

#include "automation.hpp"
#include "clipboard.hpp"
#include "excel/excel_application.hpp"
#include "export/tkestexp_automation.hpp"
#include "export/tkestexp_excel_values.hpp"
#include "export/tkestexp_run.hpp"
#include "kestrel/error_codes.hpp"
#include "kestrel/text.hpp"
#include "kestrel/tkestqry.hpp"

namespace kestrel {

namespace {

// One row per application language: the identifiers it covers and the sum function and logical
// words that SetExcelLanguage copies into cxlSum, cxlTrue and cxlFalse. The sum keeps its opening
// parenthesis; Totals appends the range address and ")".
struct LanguageRow {
  std::initializer_list<int> identifiers;
  const char* sum;
  const char* trueWord;
  const char* falseWord;
};

// The application's languages, tried in this order.
const LanguageRow kLanguages[] = {
    {{1033, 2057, 10249, 4105, 9225, 14345, 6153, 8201, 5129, 13321, 7177, 11273, 12297}, "SUM(", "TRUE", "FALSE"},
    {{3082, 1034, 11274, 16394, 13322, 9226, 5130, 7178, 12298, 17418, 4106, 18442, 58378, 2058, 19466, 6154, 15370,
      10250, 20490, 21514, 14346, 8202},
     "SUMA(", "VERDADERO", "FALSO"},
    {{1040, 2064}, "SOMMA(", "VERO", "FALSO"},
    {{1031, 3079, 5127, 4103, 2055}, "SUMME(", "WAHR", "FALSCH"},
    {{1036, 2060, 11276, 3084, 9228, 12300, 15372, 5132, 13324, 6156, 14348, 58380, 8204, 10252, 4108, 7180},
     "SOMME(", "VRAI", "FAUX"},
    {{2070, 1046}, "SOMA(", "VERDADEIRO", "FALSO"},
};

// A non-number gives nullptr, and so does an identifier found in no row. The int list is compared
// with the double, so 1033.0 matches the first row and 1033.5 matches nothing. The first row that
// holds the identifier wins, in table order.
const LanguageRow* LanguageOf(const Value& identifier) {
  if (!identifier.IsNumber()) return nullptr;
  const double id = identifier.AsNumber().AsDouble();
  for (const LanguageRow& row : kLanguages) {
    if (std::find(row.identifiers.begin(), row.identifiers.end(), id) != row.identifiers.end()) return &row;
  }
  return nullptr;
}

}  // namespace

// lOpened records whether an application was attached rather than started, so that Finish and
// Recover close only the workbook instead of quitting. When no application object comes back, the
// failure is reported and the exporter is still returned, with no language settings read.
std::shared_ptr<TKestrelToExcel> TKestrelToExcel::New(const std::shared_ptr<TKestrelExport>& oMain) {
  // The spreadsheet model pastes from the process's text clipboard.
  automation::excel::SetClipboardReader(&desktop::ClipboardText);
  std::shared_ptr<TKestrelToExcel> exporter(new TKestrelToExcel());
  exporter->oMain = oMain;
  exporter->lAddHeader = true;
  const detail::AutomationApplication application = detail::AttachOrStart(automation::excel::kProgId);
  exporter->oExcel = application.object;
  exporter->lOpened = application.attached;
  if (exporter->oExcel.IsNil()) {
    exporter->Report(kErrSpreadsheetStart, automation::LastFailure());
    return exporter;
  }
  exporter->SetExcelLanguage();
  return exporter;
}

// The year, month and day entries are stored in lower case; DateFormatOf puts them in place of y,
// m and d in a date picture. An identifier that matches no row leaves cxlSum, cxlTrue and cxlFalse
// as they were. The result is always nil.
Value TKestrelToExcel::SetExcelLanguage() {
  const Value identifier = automation::Invoke(automation::Invoke(oExcel, "LanguageSettings"), "LanguageID", {2});
  cxyearformat = Lower(automation::Invoke(oExcel, "International", {19}).AsText());
  cxmonthformat = Lower(automation::Invoke(oExcel, "International", {20}).AsText());
  cxdayformat = Lower(automation::Invoke(oExcel, "International", {21}).AsText());
  if (const LanguageRow* row = LanguageOf(identifier)) {
    cxlSum = row->sum;
    cxlTrue = row->trueWord;
    cxlFalse = row->falseWord;
  }
  return Value();
}

// A number is formatted by the width and decimals of the query's description at nField (1-based).
// Without a main exporter or query the description is nil, and ExcelNumberText raises error 1132.
// A logical gives cxlTrue or cxlFalse as stored, which is nil when no language matched. Any other
// kind is returned unchanged.
Value TKestrelToExcel::ConvertToExcel(const Value& uValue, const Value& nField) {
  if (uValue.IsNumber()) {
    const std::shared_ptr<TKestrelExport> main = Main();
    const Value description =
        main && main->oQuery ? detail::DescriptionAt(*main->oQuery, nField.AsNumber().AsInt()) : Value();
    return Value(detail::ExcelNumberText(uValue.AsNumber(), description));
  }
  if (uValue.IsLogical()) return uValue.AsLogical() ? cxlTrue : cxlFalse;
  if (uValue.IsDate()) return Value(detail::ExcelDateText(uValue.AsDate()));
  return uValue;
}

// The table is built once, on the first call, with TKestrelExport's table as its base. It exposes
// the listed fields and the three methods by name.
const MethodTable& TKestrelToExcel::Methods() const {
  static const MethodTable table = [](const MethodTable* base) {
    using E = TKestrelToExcel;
    MethodTable t("TKestrelToExcel", base);
    t.Member<&E::lOpened>("lOpened");
    t.Member<&E::cxlSum>("cxlSum");
    t.Member<&E::cxlTrue>("cxlTrue");
    t.Member<&E::cxlFalse>("cxlFalse");
    t.Member<&E::cxyearformat>("cxyearformat");
    t.Member<&E::cxmonthformat>("cxmonthformat");
    t.Member<&E::cxdayformat>("cxdayformat");
    t.Member<&E::lMakeTotals>("lMakeTotals");
    t.Member<&E::oExcel>("oExcel");
    t.Member<&E::nRow>("nRow");
    t.Member<&E::nCol>("nCol");
    t.Method<&E::ConvertToExcel>("ConvertToExcel");
    t.Method<&E::Export>("Export");
    t.Method<&E::SetExcelLanguage>("SetExcelLanguage");
    return t;
  }(&TKestrelExport::Methods());
  return table;
}

}  // namespace kestrel
