/*
 * Gives the behaviour shared by all Automation objects: the empty base method table, the answer to
 * unknown members, the application's Quit, and the argument checks that models use. Every failure
 * here goes through Fail, with an operation name "CLASS:MEMBER" built by OperationName. After
 * raising, a check answers empty (nullopt or false), so a member returns early when the error
 * handler returns.
 */
#include "automation_object.hpp"

#include <cmath>

#include "automation_failure.hpp"
#include "automation_registry.hpp"
#include "kestrel/text.hpp"

namespace kestrel::automation {

// No members of its own; it chains to Object's table so that every model table shares one root.
const MethodTable& AutomationObject::Methods() const {
  static const MethodTable table("AutomationObject", &Object::Methods());
  return table;
}

// Any name absent from every table lands here; the assignment underscore is dropped from the
// operation name.
Value AutomationObject::OnError(std::string_view message, const Args&) {
  return Fail(kUnknownName, OperationName(*this, message));
}

// Each new application starts a fresh instance state, marked running; objects it later hands out
// share it.
Application::Application(std::string progId)
    : AutomationObject(std::make_shared<InstanceState>(InstanceState{std::move(progId), true})) {}

Value Application::Quit() {
  // Through Invoke, a second Quit fails with 0x800706BA before reaching this method; a direct call
  // just answers nil.
  if (!Running()) return Value();
  // OnQuit runs while the instance still counts as running; only then is the flag cleared and the
  // application removed from the running table.
  OnQuit();
  Instance()->running = false;
  detail::Unregister(*this);
  return Value();
}

const MethodTable& Application::Methods() const {
  static const MethodTable table = [](const MethodTable* base) {
    MethodTable t("AutomationApplication", base);
    t.Method<&Application::Quit>("Quit");
    return t;
  }(&AutomationObject::Methods());
  return table;
}

std::string OperationName(const Object& self, std::string_view member) {
  const bool assignment = !member.empty() && member.front() == '_';
  // Stripping the underscore gives a read and an assignment of the same member one operation name.
  return self.ClassName() + ":" + Upper(assignment ? member.substr(1) : member);
}

bool AtMostArguments(const Args& args, std::size_t most, std::string_view operation) {
  if (args.size() <= most) return true;
  Fail(kBadParamCount, operation);
  return false;
}

std::optional<double> NumberArgument(const Args& args, std::size_t index, std::string_view operation) {
  const Value& argument = Arg(args, index);
  if (argument.IsNumber()) return argument.AsNumber().AsDouble();
  // A missing or nil argument is "not optional"; any other value that is not a number is a type
  // mismatch.
  Fail(argument.IsNil() ? kParamNotOptional : kTypeMismatch, operation);
  return std::nullopt;
}

std::optional<std::int64_t> WholeArgument(const Args& args, std::size_t index, std::string_view operation,
                                          std::int64_t lowest, std::int64_t highest) {
  const std::optional<double> number = NumberArgument(args, index, operation);
  if (!number) return std::nullopt;
  // The range check applies to the cut value: with bounds 1 to 3, 3.9 becomes 3 and passes. NaN
  // fails both comparisons, so the negated test reports it as an overflow.
  const double whole = std::trunc(*number);
  if (!(whole >= static_cast<double>(lowest) && whole <= static_cast<double>(highest))) {
    Fail(kOverflow, operation);
    return std::nullopt;
  }
  return static_cast<std::int64_t>(whole);
}

std::optional<bool> LogicalArgument(const Args& args, std::size_t index, std::string_view operation) {
  const Value& argument = Arg(args, index);
  if (argument.IsLogical()) return argument.AsLogical();
  // Any nonzero number counts as true, so 0.5 gives true.
  if (argument.IsNumber()) return argument.AsNumber().AsDouble() != 0;
  Fail(argument.IsNil() ? kParamNotOptional : kTypeMismatch, operation);
  return std::nullopt;
}

std::optional<std::string> TextArgument(const Args& args, std::size_t index, std::string_view operation) {
  const Value& argument = Arg(args, index);
  if (argument.IsText()) return argument.AsText();
  Fail(argument.IsNil() ? kParamNotOptional : kTypeMismatch, operation);
  return std::nullopt;
}

namespace detail {

void ObjectArgumentFailed(const Value& argument, std::string_view operation) {
  // Shared by every ObjectArgument instantiation; it only raises, and the template returns nullptr
  // itself.
  Fail(argument.IsNil() ? kParamNotOptional : kTypeMismatch, operation);
}

}  // namespace detail

}  // namespace kestrel::automation
