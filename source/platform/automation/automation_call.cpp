/*
 * Implements Invoke, the one path by which callers reach Automation members, and Put on top of it,
 * together with a process-wide journal of calls. Invoke rejects targets that are not Automation
 * objects, counts the call and records it while recording is on, then clears the last failure. It
 * then refuses calls on ended or disconnected objects, and only after that sends the member to the
 * object.
 */
#include "automation_call.hpp"

#include "automation_failure.hpp"
#include "automation_object.hpp"
#include "kestrel/error.hpp"
#include "kestrel/text.hpp"

namespace kestrel::automation {

namespace {

// `count` grows across every StartJournal and TakeJournal; `calls` grows only while `recording` is
// true.
struct Journal {
  bool recording = false;
  std::vector<CallRecord> calls;
  std::uint64_t count = 0;
};

Journal& TheJournal() {
  static Journal journal;
  return journal;
}

Value NoAutomationObject(std::string_view member) {
  // The last failure is left untouched here, because ClearLastFailure runs only after the target
  // check. For example, Put(nil, "Visible", x) raises 1005 with the operation
  // "AUTOMATION:VISIBLE".
  const bool assignment = !member.empty() && member.front() == '_';
  const Error error("BASE", assignment ? 1005 : 1004, "Message not found",
                    "AUTOMATION:" + Upper(assignment ? member.substr(1) : member));
  return RaiseError(error);
}

}  // namespace

Value Invoke(const Value& object, std::string_view member, const Args& args) {
  const std::shared_ptr<AutomationObject> target = object.As<AutomationObject>();
  if (!target) return NoAutomationObject(member);
  Journal& journal = TheJournal();
  // Counting and recording happen before the running checks, so calls on a quit application or a
  // closed document are counted and recorded too.
  ++journal.count;
  if (journal.recording) journal.calls.push_back({target->ClassName(), std::string(member), args});
  ClearLastFailure();
  // The quit check comes first, so an object of an ended application fails with 0x800706BA even
  // when it is also disconnected.
  if (!target->Running()) return Fail(kServerUnavailable, OperationName(*target, member));
  if (target->Disconnected()) return Fail(kDisconnected, OperationName(*target, member));
  return target->Send(member, args);
}

Value Put(const Value& object, std::string_view property, const Value& value) {
  return Invoke(object, "_" + std::string(property), Args{value});
}

void StartJournal() {
  Journal& journal = TheJournal();
  journal.calls.clear();
  journal.recording = true;
}

std::vector<CallRecord> TakeJournal() {
  Journal& journal = TheJournal();
  journal.recording = false;
  return std::move(journal.calls);
}

std::uint64_t CallCount() { return TheJournal().count; }

}  // namespace kestrel::automation
