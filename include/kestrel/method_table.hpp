// MethodTable: the messages a class answers by name, built one line per member.
//
// Every class of the library answers `Send(name, args)` (object.hpp) from a table of this
// kind. A table is built once per class, in a function-local static, one line per name:
//
//   MethodTable t("TKestrelSrv", &Object::Methods());
//   t.Member<&TKestrelSrv::lError>("lError");         // "lError" reads, "_lError" assigns
//   t.Member<&TKestrelSrv::nQueryId>("nQueryId");     // class-wide data: a static member
//   t.Method<&TKestrelSrv::SqlQuery>("SqlQuery");     // arguments and result from the signature
//
// A method's positional arguments are converted to its parameter types (`const Value&`
// parameters take the argument itself; a missing argument is nil, which is why the
// library's methods default their parameters to nil); its result becomes a value (void is
// nil). A method whose behaviour depends on how many arguments were passed is added with
// `AddMethod` and a function of its own.
//
// Names are found without regard to letter case (the case fold of text.hpp), in this table
// first and then in the base tables. Not thread-safe beyond building the table once.
#pragma once

#include <concepts>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>

#include "kestrel/value.hpp"

namespace kestrel {

class Object;

// ---- Conversions between values and member types --------------------------------------
//
// `MemberValue(member)` gives a member's value; `AssignMember(member, value)` stores a
// value into a member and returns false when the value cannot be held there (the member
// then keeps its value). Overloads for the library's own member types live beside those
// types and are found by argument-dependent lookup.

inline Value MemberValue(const Value& member) { return member; }
inline Value MemberValue(const Array& member) { return member; }
inline Value MemberValue(const Hash& member) { return member; }
inline Value MemberValue(const Closure& member) { return member ? Value(member) : Value(); }
inline Value MemberValue(const Handle& member) { return member; }
inline Value MemberValue(const std::string& member) { return member; }
inline Value MemberValue(bool member) { return member; }
template <std::integral T>
  requires(!std::same_as<T, bool>)
Value MemberValue(T member) { return member; }
template <class T>
  requires std::derived_from<T, Object>
Value MemberValue(const std::shared_ptr<T>& member) { return member; }

inline bool AssignMember(Value& member, const Value& value) {
  member = value;
  return true;
}
inline bool AssignMember(std::string& member, const Value& value) {
  member = value.AsText();
  return true;
}
inline bool AssignMember(bool& member, const Value& value) {
  member = value.AsLogical();
  return true;
}
template <std::integral T>
  requires(!std::same_as<T, bool>)
bool AssignMember(T& member, const Value& value) {
  member = static_cast<T>(value.AsNumber().AsInt());
  return true;
}
// A shared kind takes a value of its kind; any other value leaves it empty.
inline bool AssignMember(Array& member, const Value& value) {
  member = value.IsArray() ? value.AsArray() : Array();
  return true;
}
inline bool AssignMember(Hash& member, const Value& value) {
  member = value.IsHash() ? value.AsHash() : Hash();
  return true;
}
inline bool AssignMember(Closure& member, const Value& value) {
  member = value.IsClosure() ? value.AsClosure() : Closure();
  return true;
}
// An object member takes nil or an object of its class; anything else is refused.
template <class T>
  requires std::derived_from<T, Object>
bool AssignMember(std::shared_ptr<T>& member, const Value& value) {
  if (value.IsNil()) {
    member.reset();
    return true;
  }
  std::shared_ptr<T> object = value.As<T>();
  if (!object) return false;
  member = std::move(object);
  return true;
}

namespace detail {

// A positional argument as parameter type P.
template <class P>
decltype(auto) ArgumentAs(const Args& args, std::size_t index) {
  using Plain = std::remove_cvref_t<P>;
  if constexpr (std::is_same_v<Plain, Value>) {
    return Arg(args, index);
  } else if constexpr (requires { typename Plain::element_type; }) {
    return Arg(args, index).template As<typename Plain::element_type>();
  } else {
    Plain converted{};
    AssignMember(converted, Arg(args, index));
    return converted;
  }
}

// The class, result and parameters of a member function, and a call of it with
// positional arguments.
template <class C, class R, class... P>
struct MethodShape {
  using Class = C;
  using Result = R;
  static constexpr std::size_t arity = sizeof...(P);
  template <auto F, std::size_t... I>
  static R Call(C& self, const Args& args, std::index_sequence<I...>) {
    return (self.*F)(ArgumentAs<P>(args, I + 1)...);
  }
};
template <class F>
struct MethodTraits;
template <class C, class R, class... P>
struct MethodTraits<R (C::*)(P...)> : MethodShape<C, R, P...> {};
template <class C, class R, class... P>
struct MethodTraits<R (C::*)(P...) const> : MethodShape<C, R, P...> {};

template <class T>
struct MemberTraits;
template <class C, class T>
struct MemberTraits<T C::*> {
  using Class = C;
};

// Raises "BASE" 1005 "Assigned value is of the wrong class" for `member` of `self`.
Value WrongClassAssigned(const Object& self, std::string_view member);

}  // namespace detail

// What an assignment by name may store in a member: anything the member can hold, or
// anything but nil (an object member that must always hold an object).
enum class Assignment { Any, NotNil };

class MethodTable {
 public:
  using Function = std::function<Value(Object& self, const Args& args)>;

  // A table for class `className` (stored upper-cased) deriving from `base` (or none).
  MethodTable(std::string_view className, const MethodTable* base);

  // Answers `name` by reading the data member `M` and "_" + `name` by assigning the first
  // argument to it (returning the member's new value). `M` is a pointer to a non-static
  // member or the address of a static one (class-wide data). An assignment the member
  // cannot hold (an object of another class for an object member) leaves the member as
  // it was and raises "BASE" 1005 "Assigned value is of the wrong class" through the
  // current error handler, returning what the handler returns; with `rule` NotNil a nil is
  // refused the same way.
  template <auto M, Assignment rule = Assignment::Any>
  MethodTable& Member(std::string_view name) {
    AddMethod(name, [](Object& self, const Args&) -> Value { return MemberValue(MemberOf<M>(self)); });
    AddMethod("_" + std::string(name), [name = std::string(name)](Object& self, const Args& args) -> Value {
      const Value& value = Arg(args, 1);
      const bool refused = (rule == Assignment::NotNil && value.IsNil()) || !AssignMember(MemberOf<M>(self), value);
      if (refused) return detail::WrongClassAssigned(self, name);
      return MemberValue(MemberOf<M>(self));
    });
    return *this;
  }

  // Answers `name` by calling the member function `F` with the positional arguments
  // converted to its parameters; its result as a value (nil for void).
  template <auto F>
  MethodTable& Method(std::string_view name) {
    AddMethod(name, [](Object& self, const Args& args) -> Value {
      using Traits = detail::MethodTraits<decltype(F)>;
      auto& object = static_cast<typename Traits::Class&>(self);
      constexpr auto indices = std::make_index_sequence<Traits::arity>();
      if constexpr (std::is_void_v<typename Traits::Result>) {
        Traits::template Call<F>(object, args, indices);
        return Value();
      } else {
        return Value(Traits::template Call<F>(object, args, indices));
      }
    });
    return *this;
  }

  // Answers `name` with a function of its own (for methods that count their arguments).
  template <class T, class F>
  MethodTable& Add(std::string_view name, F method) {
    AddMethod(name, [method](Object& self, const Args& args) -> Value {
      return method(static_cast<T&>(self), args);
    });
    return *this;
  }
  MethodTable& AddMethod(std::string_view name, Function method);

  // The method for `name` here or in a base table; nullptr when none has it.
  const Function* Find(std::string_view name) const;

  const std::string& ClassName() const { return className_; }
  const MethodTable* Base() const { return base_; }

 private:
  template <auto M>
  static auto& MemberOf(Object& self) {
    if constexpr (std::is_member_object_pointer_v<decltype(M)>) {
      using Class = typename detail::MemberTraits<decltype(M)>::Class;
      return static_cast<Class&>(self).*M;
    } else {
      return *M;
    }
  }

  std::string className_;
  const MethodTable* base_;
  std::unordered_map<std::string, Function> methods_;  // keys through Lower (text.hpp)
};

}  // namespace kestrel
