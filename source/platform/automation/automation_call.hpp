// Automation calls: how callers reach the members of Automation objects, and a journal of
// the calls for tests.
//
// `Invoke(object, member, args)` is the one call of the layer: a property read (`member`
// with the property's arguments, such as `Cells(2, 3)`), an assignment (`"_" + member`,
// the value as the one argument) or a method call, by name without regard to letter case.
// It empties the layer's last failure, then calls the member; a failing member makes its
// failure the last failure and raises it (automation_failure.hpp). So after Invoke returns
// normally LastFailure() is "" exactly when the call succeeded.
//
// Usage:
//   Value app = automation::CreateObject("Excel.Application");
//   automation::Put(app, "DisplayAlerts", false);
//   Value book = automation::Invoke(automation::Invoke(app, "Workbooks"), "Add");
//
// Not thread-safe.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "kestrel/value.hpp"

namespace kestrel::automation {

// Calls `member` of `object` with `args` and returns its result (nil for a member without
// one, and for a failure when the handler returns). The last failure is emptied first.
// Fails with 0x800706BA when the object's application has quit, 0x80010108 when the object
// is disconnected (its document was closed), DISP_E_UNKNOWNNAME when
// the object has no such member, and as each member says otherwise. An `object` that is
// no Automation object (nil, a number, another object) is no Automation call: it raises
// the "BASE" error "Message not found" (1004; 1005 for an assignment) and leaves the last
// failure as it was.
Value Invoke(const Value& object, std::string_view member, const Args& args = {});

// Assigns `value` to the property `property` of `object`: Invoke(object, "_" + property,
// {value}).
Value Put(const Value& object, std::string_view property, const Value& value);

// ---- Journal, for tests -----------------------------------------------------------------

// One call that reached an Automation object: its class (upper case, as its table names
// it), the member as the caller wrote it, and the arguments.
struct CallRecord {
  std::string objectClass;
  std::string member;
  Args args;
};

// Starts recording every Invoke that reaches an Automation object, dropping what was
// recorded before.
void StartJournal();
// The calls recorded since StartJournal, in order; recording stops.
std::vector<CallRecord> TakeJournal();
// The number of Invoke calls of the process so far (recorded or not).
std::uint64_t CallCount();

}  // namespace kestrel::automation
