// What the two Automation exporters (spreadsheet and word processor) share: attaching to
// or starting their application, the protected writing of a run with its recovery, the
// extra text of a failed run's report, and the error a run raises for a fault of its own.
// Internal to the export module.
#pragma once

#include <exception>
#include <string>
#include <string_view>

#include "export/tkestexp_run.hpp"
#include "kestrel/error.hpp"
#include "kestrel/value.hpp"

namespace kestrel::detail {

// An application object as an exporter's New obtained it.
struct AutomationApplication {
  Value object;           // nil when it could be neither attached nor started
  bool attached = false;  // true: the instance was running already
};

// Attaches to the running instance registered under `progId`, else starts a new one, each
// step in a protected section of its own (their failures are not reported). When neither
// worked, `object` is nil and the Automation layer's last failure holds the start's.
AutomationApplication AttachOrStart(std::string_view progId);

// The extra text of the report of a run that `error` ended (9029, 9032):
//   - after an Automation failure, the failure's text and the application's reason
//     ("DISP_E_EXCEPTION: a cell's text is longer than 32767 characters"); the Automation
//     layer's last failure alone when the error is no Automation failure of its own (a
//     call on a missing application, whose last failure is the failed start's);
//   - else the error's subsystem, code and description ("TKESTREL/9012 Internal Error"),
//     followed by the name of `run`'s column list that the lookup did not find when the
//     error is that lookup's report (... column list name "qty" is no column of the result).
// Call it as soon as the error is caught: the recovery's own Automation calls replace the
// last failure.
std::string FailureExtra(const Error& error, const ExportRun& run);

// Why `name` of a run's column list fails the run: it is no column of the result.
std::string UnknownColumnText(const Value& name);

// Raises the "BASE" error 1081 "Argument error: " `description` for `operation` through
// the current error handler (a protected run breaks out there) and returns its answer.
Value RunFault(std::string_view operation, const std::string& description);

// Runs `run.Write()` in a protected section. When it ran to its end, `run.Finish()`.
// When any exception ended it, `run.Recover()`, and then: a kestrel::Error is handed to
// `report` with FailureExtra, another std::exception with its what(); an exception of any
// other type passes on to the caller (after the recovery). `run.Taken()` gives the run's
// ExportRun.
template <class Run, class Report>
void WriteOrRecover(Run& run, Report&& report) {
  std::string extra;
  try {
    if (Protect([&] { run.Write(); }, [&](const Error& error) { extra = FailureExtra(error, run.Taken()); })) {
      run.Finish();
      return;
    }
  } catch (const std::exception& exception) {
    extra = exception.what();
  } catch (...) {
    run.Recover();
    throw;
  }
  run.Recover();
  report(extra);
}

}  // namespace kestrel::detail
