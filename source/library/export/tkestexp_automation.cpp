#include "export/tkestexp_automation.hpp"

#include "automation.hpp"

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

}  // namespace

AutomationApplication AttachOrStart(std::string_view progId) {
  AutomationApplication application{Obtain(progId, true), true};
  if (application.object.IsNil()) application = {Obtain(progId, false), false};
  return application;
}

std::string FailureExtra(const Error& error) {
  const std::string& failure = automation::LastFailure();
  return failure.empty() ? error.description : failure;
}

Value RunFault(std::string_view operation, const std::string& description) {
  return RaiseError(Error("BASE", 1081, "Argument error: " + description, std::string(operation)));
}

}  // namespace kestrel::detail
