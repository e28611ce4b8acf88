/*
 * Implements the spreadsheet application's own members. A method table, built once and shared by
 * every instance, maps each name to a function that reads the instance or hands out a new object
 * for its workbooks, active sheet or selection. Each such object gets a shared pointer to the
 * instance through Self, so the object keeps the instance alive. Quit closes every workbook, which
 * disconnects the objects made for them.
 */
#include "excel_application.hpp"

#include <algorithm>

#include "automation_failure.hpp"
#include "excel_language.hpp"
#include "excel_objects.hpp"

namespace kestrel::automation::excel {

namespace {

// Window handles of the instances: a number of its own each.
std::int64_t NextWindowHandle() {
  static std::int64_t next = 0x10010;
  // Pre-increments the counter, so the first instance gets 0x10020 and each later instance 0x10
  // more.
  return next += 0x10;
}

using App = ExcelApplication;

// Valid only while the instance is owned by a shared_ptr, as the make_shared in Start ensures.
std::shared_ptr<App> Self(App& app) { return std::static_pointer_cast<App>(app.shared_from_this()); }

Value ActiveSheet(App& app) {
  // The active workbook is the last one in the list; with no workbook open, the member answers
  // nil.
  if (app.Workbooks().empty()) return Value();
  return Value(std::make_shared<ExcelWorksheet>(Self(app), app.Workbooks().back()));
}

Value Selection(App& app) {
  if (app.Workbooks().empty()) return Value();
  const std::shared_ptr<WorkbookData>& active = app.Workbooks().back();
  return Value(std::make_shared<ExcelRange>(Self(app), active, active->sheet.Selection()));
}

Value International(App& app, const Args& args) {
  const std::string operation = OperationName(app, "International");
  if (!AtMostArguments(args, 1, operation)) return Value();
  // The index is read within -5000 to 5000, and only 19, 20 and 21 are answered. A German instance
  // (1031) gives "J" for International(19), and 22 fails with kBadIndex.
  const auto index = WholeArgument(args, 1, operation, -5000, 5000);
  if (!index) return Value();
  const LanguageWords& words = WordsOf(app.Language());
  switch (*index) {
    case 19: return Value(std::string(words.year));
    case 20: return Value(std::string(words.month));
    case 21: return Value(std::string(words.day));
    default: return Fail(kBadIndex, operation);
  }
}

}  // namespace

std::shared_ptr<Application> ExcelApplication::Start() { return std::make_shared<ExcelApplication>(); }

// The language is read from the process's locale once, when the instance starts; a later locale
// change does not affect the instance, only SetLanguage does.
ExcelApplication::ExcelApplication() : Application(kProgId), language_(ProcessLanguage()), hwnd_(NextWindowHandle()) {}

void ExcelApplication::OnQuit() { workbooks_.CloseAll(); }

const MethodTable& ExcelApplication::Methods() const {
  static const MethodTable table = [](const MethodTable* base) {
    MethodTable t("Excel.Application", base);
    AddLogicalProperty<App, &App::displayAlerts_>(t, "DisplayAlerts");
    AddLogicalProperty<App, &App::screenUpdating_>(t, "ScreenUpdating");
    t.Add<App>("Workbooks", [](App& a, const Args&) { return Value(std::make_shared<ExcelWorkbooks>(Self(a))); });
    t.Add<App>("ActiveSheet", [](App& a, const Args&) { return ActiveSheet(a); });
    t.Add<App>("Selection", [](App& a, const Args&) { return Selection(a); });
    t.Add<App>("Hwnd", [](App& a, const Args&) { return Value(a.hwnd_); });
    t.Add<App>("LanguageSettings",
               [](App& a, const Args&) { return Value(std::make_shared<ExcelLanguageSettings>(Self(a))); });
    t.Add<App>("International", [](App& a, const Args& args) { return International(a, args); });
    return t;
  }(&Application::Methods());
  return table;
}

}  // namespace kestrel::automation::excel
