/*
 * Maps lower-cased method names to functions for one class, whose name is stored upper-cased. Find
 * walks the chain of base tables, so names match in any case and a derived table's entry hides its
 * base's.
 */
#include "kestrel/method_table.hpp"

#include "kestrel/error.hpp"
#include "kestrel/object.hpp"
#include "kestrel/text.hpp"

namespace kestrel {

MethodTable::MethodTable(std::string_view className, const MethodTable* base)
    : className_(Upper(className)), base_(base) {}

MethodTable& MethodTable::AddMethod(std::string_view name, Function method) {
  // Adding a name again replaces the earlier function; returning *this lets calls be chained.
  methods_[Lower(name)] = std::move(method);
  return *this;
}

const MethodTable::Function* MethodTable::Find(std::string_view name) const {
  const std::string key = Lower(name);
  for (const MethodTable* table = this; table; table = table->base_) {
    auto it = table->methods_.find(key);
    if (it != table->methods_.end()) return &it->second;
  }
  return nullptr;
}

namespace detail {

Value WrongClassAssigned(const Object& self, std::string_view member) {
  // The operation reads "CLASS:MEMBER", with the member upper-cased.
  Error error("BASE", 1005, "Assigned value is of the wrong class", self.ClassName() + ":" + Upper(member));
  return RaiseError(error);
}

}  // namespace detail

}  // namespace kestrel
