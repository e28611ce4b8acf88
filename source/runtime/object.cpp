/*
 * Gives base object behaviour: a class check that walks the method-table chain, and message
 * sending that calls the matching function or else OnError.
 */
#include "kestrel/object.hpp"

#include "kestrel/error.hpp"
#include "kestrel/text.hpp"

namespace kestrel {

const MethodTable& Object::Methods() const {
  // The root table, named OBJECT, has no base, and that is where every IsKindOf walk ends.
  static const MethodTable table("OBJECT", nullptr);
  return table;
}

bool Object::IsKindOf(std::string_view className) const {
  // Upper-cased because tables store their class names upper-cased.
  const std::string wanted = Upper(className);
  for (const MethodTable* table = &Methods(); table; table = table->Base()) {
    if (table->ClassName() == wanted) return true;
  }
  return false;
}

Value Object::Send(std::string_view message, const Args& args) {
  if (const MethodTable::Function* method = Methods().Find(message)) return (*method)(*this, args);
  return OnError(message, args);
}

Value Object::OnError(std::string_view message, const Args&) {
  // A message that starts with "_" counts as an assignment. It is reported as 1005 with the
  // underscore removed, so "_total" gives "CLASS:total"; any other message is reported as 1004.
  const bool assignment = !message.empty() && message.front() == '_';
  Error error("BASE", assignment ? 1005 : 1004, "Message not found",
              ClassName() + ":" + std::string(assignment ? message.substr(1) : message));
  return RaiseError(error);
}

}  // namespace kestrel
