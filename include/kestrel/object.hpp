// Object: the base of every class of the library, with message dispatch by name.
//
// C++ callers use an object's members directly; that is the main API. Beside it every
// object answers `Send(name, args)`: the name is looked up without regard to letter case in
// the class's method table (method_table.hpp), which includes the tables of its base classes; a name that no
// table holds goes to the class's on-error method `OnError`. An assignment arrives as the
// member name with a leading underscore ("_cWhere").
//
// Class tests: `ClassName()` and `IsKindOf(name)` follow the same tables.
// Class-wide data are C++ static members of the class.
//
// Objects are made by static factories returning std::shared_ptr and are not copyable.
// Not thread-safe.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "kestrel/method_table.hpp"
#include "kestrel/value.hpp"

namespace kestrel {

class Object : public std::enable_shared_from_this<Object> {
 public:
  virtual ~Object() = default;
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  // The class name, upper case ("TKESTRELSRV").
  const std::string& ClassName() const { return Methods().ClassName(); }

  // True when the class is `className` or derives from it (names without regard to case).
  bool IsKindOf(std::string_view className) const;

  // Sends `message` with `args`: the method of that name, else `OnError(message, args)`.
  Value Send(std::string_view message, const Args& args = {});

  // The table of the object's class. Every class overrides it with a function-local
  // static table whose base is its base class's table.
  virtual const MethodTable& Methods() const;

 protected:
  Object() = default;

  // Receives every message that the tables do not hold. The default raises a "BASE"
  // error "Message not found" (subcode 1005 for an assignment, 1004 otherwise) through
  // the current error handler and returns what the handler returns.
  virtual Value OnError(std::string_view message, const Args& args);
};

}  // namespace kestrel
