#include "kestrel/object.hpp"

#include "kestrel/error.hpp"
#include "kestrel/text.hpp"

namespace kestrel {

MethodTable::MethodTable(std::string_view className, const MethodTable* base)
    : className_(Upper(className)), base_(base) {}

MethodTable& MethodTable::AddMethod(std::string_view name, Method method) {
  methods_[Upper(name)] = std::move(method);
  return *this;
}

const MethodTable::Method* MethodTable::Find(std::string_view name) const {
  const std::string key = Upper(name);
  for (const MethodTable* table = this; table; table = table->base_) {
    auto it = table->methods_.find(key);
    if (it != table->methods_.end()) return &it->second;
  }
  return nullptr;
}

const MethodTable& Object::Methods() const {
  static const MethodTable table("OBJECT", nullptr);
  return table;
}

bool Object::IsKindOf(std::string_view className) const {
  const std::string wanted = Upper(className);
  for (const MethodTable* table = &Methods(); table; table = table->Base()) {
    if (table->ClassName() == wanted) return true;
  }
  return false;
}

Value Object::Send(std::string_view message, const Args& args) {
  if (const MethodTable::Method* method = Methods().Find(message)) return (*method)(*this, args);
  return OnError(message, args);
}

Value Object::OnError(std::string_view message, const Args&) {
  const bool assignment = !message.empty() && message.front() == '_';
  Error error("BASE", assignment ? 1005 : 1004, "Message not found",
              ClassName() + ":" + std::string(assignment ? message.substr(1) : message));
  return RaiseError(error);
}

}  // namespace kestrel
