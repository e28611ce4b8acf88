/*
 * Gives the Automation exporters their shared help. AttachOrStart tries to attach to a running
 * application and starts one only when that fails, each attempt in its own protected section whose
 * errors are dropped. FailureExtra builds a failed run's report text, preferring the Automation
 * layer's last failure, and RunFault raises the argument error a run reports for itself.
 */
#include "export/tkestexp_automation.hpp"

#include "automation.hpp"
#include "kestrel/error_codes.hpp"
#include "kestrel/text.hpp"

namespace kestrel::detail {

namespace {

// The application attached to (true) or started (false) in a protected section; nil when
// the step failed.
Value Obtain(std::string_view progId, bool attach) {
  Value application;
  Protect([&] { application = attach ? automation::GetActiveObject(progId) : automation::CreateObject(progId); },
          [](const Error&) {});
  return application;
}

bool IsAutomationFailure(const Error& error) { return error.subSystem == "AUTOMATION"; }

bool IsUnknownColumnReport(const Error& error) {
  return error.subSystem == "TKESTREL" && error.subCode == kErrNoSuchColumn;
}

}  // namespace

AutomationApplication AttachOrStart(std::string_view progId) {
  AutomationApplication application{Obtain(progId, true), true};
  if (application.object.IsNil()) application = {Obtain(progId, false), false};
  return application;
}

std::string FailureExtra(const Error& error, const ExportRun& run) {
  const std::string& failure = automation::LastFailure();
  // An Automation error carries its own description; any other error, while a last failure is set,
  // gets the layer's text instead.
  if (!failure.empty()) return IsAutomationFailure(error) ? error.description : failure;
  std::string extra = error.subSystem + "/" + std::to_string(error.subCode) + " " + RTrim(error.description);
  if (const ExportColumn* unknown = run.UnknownColumn(); unknown && IsUnknownColumnReport(error)) {
    extra += " " + UnknownColumnText(unknown->name);
  }
  return extra;
}

std::string UnknownColumnText(const Value& name) {
  if (!name.IsText()) return "a column list name that is no text is no column of the result";
  return "column list name \"" + name.AsText() + "\" is no column of the result";
}

Value RunFault(std::string_view operation, const std::string& description) {
  return RaiseError(Error("BASE", 1081, "Argument error: " + description, std::string(operation)));
}

}  // namespace kestrel::detail
