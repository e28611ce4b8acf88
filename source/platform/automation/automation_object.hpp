// Automation objects: the base of every object an application model hands out, and of the
// application objects themselves.
//
// An Automation object answers its members by name without regard to letter case through
// its class's method table (kestrel/method_table.hpp): a property read is the member's
// name, an assignment the name with a leading underscore and the value as the one
// argument, a method call the name with positional arguments. A name that the tables do
// not hold fails with DISP_E_UNKNOWNNAME (automation_failure.hpp). Callers reach the
// members through Invoke (automation_call.hpp), which keeps the layer's last failure.
//
// Every object belongs to one instance of its application (`InstanceState`, shared by the
// application object and everything it hands out). Once the application has quit, every
// call on it or on any of its objects fails with the code 0x800706BA; an object that is
// Disconnected (the document it belongs to was closed) fails every call with 0x80010108.
//
// A model's members check their arguments with the helpers at the end of this header,
// which raise the dispatch failures (type mismatch, missing or surplus arguments); a member
// that fails returns nil when the error handler returns.
//
// Not thread-safe: objects stay on the caller's thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "kestrel/method_table.hpp"
#include "kestrel/object.hpp"
#include "kestrel/value.hpp"

namespace kestrel::automation {

// The life of one application instance, shared by all its objects.
struct InstanceState {
  std::string progId;  // the name the application is registered under, as the model gives it
  bool running = true;
};

class AutomationObject : public Object {
 public:
  // The instance this object belongs to.
  const std::shared_ptr<InstanceState>& Instance() const { return instance_; }
  // True while the instance runs (until its application's Quit).
  bool Running() const { return instance_->running; }
  // True when the object no longer stands for anything (its document was closed): every
  // call on it then fails with 0x80010108. A model's objects override it; false here.
  virtual bool Disconnected() const { return false; }

  // The base table: no members of its own. Every model's table derives from it.
  const MethodTable& Methods() const override;

 protected:
  explicit AutomationObject(std::shared_ptr<InstanceState> instance) : instance_(std::move(instance)) {}

  // A member that no table holds: fails with DISP_E_UNKNOWNNAME.
  Value OnError(std::string_view message, const Args& args) override;

 private:
  std::shared_ptr<InstanceState> instance_;
};

// An application object: the object that attach and start give (automation_registry.hpp).
// Its table answers `Quit()`.
class Application : public AutomationObject {
 public:
  // Ends the instance: it leaves the running table (automation_registry.hpp), the model's
  // OnQuit runs (documents still open are dropped unsaved), and every later call on the
  // application or its objects fails with 0x800706BA. Returns nil.
  Value Quit();

  const MethodTable& Methods() const override;

 protected:
  explicit Application(std::string progId);

  // What the model does when its instance ends (close its documents unsaved).
  virtual void OnQuit() {}
};

// ---- Argument checks for the models' members ------------------------------------------
//
// Each reads one positional argument (1-based) for `operation` (the member, for the error
// object) and raises the failure named when the argument does not suit; the result is then
// empty.

// Fails with DISP_E_BADPARAMCOUNT when more than `most` arguments were passed.
bool AtMostArguments(const Args& args, std::size_t most, std::string_view operation);

// A number, as a whole number (cut toward zero): DISP_E_PARAMNOTOPTIONAL when missing or
// nil, DISP_E_TYPEMISMATCH when no number, DISP_E_OVERFLOW outside [lowest, highest].
std::optional<std::int64_t> WholeArgument(const Args& args, std::size_t index, std::string_view operation,
                                          std::int64_t lowest, std::int64_t highest);

// A number (as a double): DISP_E_PARAMNOTOPTIONAL when missing or nil, DISP_E_TYPEMISMATCH
// when no number.
std::optional<double> NumberArgument(const Args& args, std::size_t index, std::string_view operation);

// A logical (a number counts as true when not 0): DISP_E_PARAMNOTOPTIONAL when missing or
// nil, DISP_E_TYPEMISMATCH otherwise.
std::optional<bool> LogicalArgument(const Args& args, std::size_t index, std::string_view operation);

// A text: DISP_E_PARAMNOTOPTIONAL when missing or nil, DISP_E_TYPEMISMATCH when no text.
std::optional<std::string> TextArgument(const Args& args, std::size_t index, std::string_view operation);

// An object of the model's class T of the same instance as `self`: DISP_E_PARAMNOTOPTIONAL
// when missing or nil, DISP_E_TYPEMISMATCH otherwise.
template <class T>
std::shared_ptr<T> ObjectArgument(const AutomationObject& self, const Args& args, std::size_t index,
                                  std::string_view operation);

// The operation name of `member` of `self` for error objects: "CLASS:MEMBER".
std::string OperationName(const Object& self, std::string_view member);

// Adds the logical property `name` of class T to `table`: reading it gives `T::*Flag`;
// assigning it ("_" + name) takes a logical (LogicalArgument: a number counts), stores it
// and answers it.
template <class T, bool T::*Flag>
void AddLogicalProperty(MethodTable& table, std::string_view name);

// ---- Template definitions ----

namespace detail {
// Raises the failure of a missing or mismatched object argument; returns nothing.
void ObjectArgumentFailed(const Value& argument, std::string_view operation);
}  // namespace detail

template <class T>
std::shared_ptr<T> ObjectArgument(const AutomationObject& self, const Args& args, std::size_t index,
                                  std::string_view operation) {
  const Value& argument = Arg(args, index);
  std::shared_ptr<T> object = argument.As<T>();
  if (object && object->Instance() == self.Instance()) return object;
  detail::ObjectArgumentFailed(argument, operation);
  return nullptr;
}

template <class T, bool T::*Flag>
void AddLogicalProperty(MethodTable& table, std::string_view name) {
  table.Add<T>(name, [](T& self, const Args&) { return Value(self.*Flag); });
  table.Add<T>("_" + std::string(name), [name = std::string(name)](T& self, const Args& args) -> Value {
    const std::optional<bool> on = LogicalArgument(args, 1, OperationName(self, name));
    if (!on) return Value();
    self.*Flag = *on;
    return Value(*on);
  });
}

}  // namespace kestrel::automation
