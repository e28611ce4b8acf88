// What the two Automation exporters (spreadsheet and word processor) share: attaching to
// or starting their application, the extra text of a failed run's report, and the error a
// run raises for a fault of its own. Internal to the export module.
#pragma once

#include <string>
#include <string_view>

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

// The extra text of the report of a run that `error` ended (9029, 9032): the Automation
// layer's text of its last failure, or, when that is empty (the cause was no Automation
// call), the error's own description. Call it as soon as the error is caught: the
// recovery's own Automation calls replace the last failure.
std::string FailureExtra(const Error& error);

// Raises the "BASE" error 1081 "Argument error: " `description` for `operation` through
// the current error handler (a protected run breaks out there) and returns its answer.
Value RunFault(std::string_view operation, const std::string& description);

}  // namespace kestrel::detail
