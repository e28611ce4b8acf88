// Value: the dynamic value that every variable, argument, element and field holds.
//
// A value is of one of ten kinds: nil, logical, number, date, text, array, hash, closure,
// object and handle. Copies are cheap: arrays, hashes, closures, objects and handles are
// shared by reference; a text is a byte string (NUL bytes allowed, no character set) whose
// bytes copies share (SharedText): a text is never changed while another value shares it,
// so a copy keeps its bytes whatever happens to the original. `Value()` is nil.
//
// The accessors `AsX` never fail for the value kinds that have a neutral value (logical
// false, number 0, the empty date, "", the empty handle, no object); the shared kinds
// (array, hash, closure) REQUIRE the kind and throw std::bad_variant_access otherwise,
// since a silent empty copy would lose writes.
//
// Not thread-safe: values, and what they share, stay on one thread.
#pragma once

#include <concepts>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

#include "kestrel/array.hpp"
#include "kestrel/closure.hpp"
#include "kestrel/date.hpp"
#include "kestrel/handle.hpp"
#include "kestrel/hash.hpp"
#include "kestrel/number.hpp"
#include "kestrel/shared_text.hpp"

namespace kestrel {

class Object;

enum class Kind : std::uint8_t { Nil, Logical, Number, Date, Text, Array, Hash, Closure, Object, Handle };

class Value {
  using Data = std::variant<std::monostate, bool, Number, Date, SharedText, Array, Hash, Closure,
                            std::shared_ptr<Object>, Handle>;

 public:
  Value() = default;
  Value(bool logical) : data_(logical) {}
  template <std::integral T>
    requires(!std::same_as<T, bool> && !std::same_as<T, char>)
  Value(T integer) : data_(Number::Integer(static_cast<std::int64_t>(integer))) {}
  Value(double real) : data_(Number::FromDouble(real)) {}
  Value(Number number) : data_(number) {}
  Value(Date date) : data_(date) {}
  Value(const char* text) : data_(SharedText(std::string(text))) {}
  Value(std::string text) : data_(SharedText(std::move(text))) {}
  Value(std::string_view text) : data_(SharedText(std::string(text))) {}
  Value(SharedText text) : data_(std::move(text)) {}
  Value(Array array) : data_(std::move(array)) {}
  Value(Hash hash) : data_(std::move(hash)) {}
  Value(Closure closure) : data_(std::move(closure)) {}
  Value(Handle handle) : data_(std::move(handle)) {}
  template <class T>
    requires std::derived_from<T, Object>
  Value(std::shared_ptr<T> object)
      : data_(object ? Data(std::shared_ptr<Object>(std::move(object))) : Data()) {}

  Kind kind() const { return static_cast<Kind>(data_.index()); }
  bool IsNil() const { return kind() == Kind::Nil; }
  bool IsLogical() const { return kind() == Kind::Logical; }
  bool IsNumber() const { return kind() == Kind::Number; }
  bool IsDate() const { return kind() == Kind::Date; }
  bool IsText() const { return kind() == Kind::Text; }
  bool IsArray() const { return kind() == Kind::Array; }
  bool IsHash() const { return kind() == Kind::Hash; }
  bool IsClosure() const { return kind() == Kind::Closure; }
  bool IsObject() const { return kind() == Kind::Object; }
  bool IsHandle() const { return kind() == Kind::Handle; }

  // The kind as its conventional letter: "U" nil, "L", "N", "D", "C" text, "A", "H",
  // "B" closure, "O" object, "P" handle.
  char ValType() const;

  // True only for the logical true.
  bool AsLogical() const { return IsLogical() && std::get<bool>(data_); }
  // The number; 0 for other kinds.
  const Number& AsNumber() const;
  // The date; the empty date for other kinds.
  Date AsDate() const { return IsDate() ? std::get<Date>(data_) : Date(); }
  // The text; "" for other kinds.
  const std::string& AsText() const;
  // The text, writable. REQUIRES: IsText(). When another value shares the bytes, this
  // value first gets a copy of its own, so the other values keep theirs.
  std::string& Text() { return std::get<SharedText>(data_).Writable(); }
  // Storage to write a new text into: the value becomes a text (when it was another kind,
  // the empty text) whose bytes no other value shares, and those bytes are returned as
  // they are, for the caller to clear or overwrite; their capacity is reused when the
  // value held a text of its own.
  std::string& TextToOverwrite();
  // Makes the value the text `bytes`, into storage of its own as TextToOverwrite() gives.
  void AssignText(std::string_view bytes);
  // Makes the value the number or the date given, in place (as `*this = Value(...)`).
  void AssignNumber(Number number) { data_ = std::move(number); }
  void AssignDate(Date date) { data_ = date; }
  // The shared bytes of a text; the empty text for other kinds.
  const SharedText& AsSharedText() const;
  // The shared array, hash or closure. REQUIRES the kind (std::bad_variant_access).
  const Array& AsArray() const { return std::get<Array>(data_); }
  const Hash& AsHash() const { return std::get<Hash>(data_); }
  const Closure& AsClosure() const { return std::get<Closure>(data_); }
  // The object; nullptr for other kinds.
  std::shared_ptr<Object> AsObject() const;
  // The object as a T; nullptr when it is none or of another class.
  template <class T>
  std::shared_ptr<T> As() const {
    return std::dynamic_pointer_cast<T>(AsObject());
  }
  // The handle; the empty handle for other kinds.
  const Handle& AsHandle() const;

  // Strict equality: same kind and same value (numbers by value, texts byte for byte,
  // dates by day, shared kinds by identity).
  friend bool operator==(const Value& a, const Value& b);

 private:
  Data data_;
};

// Argument `index` (1-based) of `args`, or nil when fewer were passed.
const Value& Arg(const Args& args, std::size_t index);

// The nil value, for functions that return a reference.
inline const Value& Nil();

// ---- Inline definitions of the hot accessors ----

namespace detail {
inline const Number kZeroNumber;
inline const SharedText kEmptySharedText;
inline const Handle kEmptyHandle;
inline const Value kNilValue;
}  // namespace detail

inline const Value& Nil() { return detail::kNilValue; }

inline const Number& Value::AsNumber() const {
  const Number* number = std::get_if<Number>(&data_);
  return number ? *number : detail::kZeroNumber;
}

inline const std::string& Value::AsText() const {
  const SharedText* text = std::get_if<SharedText>(&data_);
  return text ? text->str() : detail::kEmptyText;
}

inline const SharedText& Value::AsSharedText() const {
  const SharedText* text = std::get_if<SharedText>(&data_);
  return text ? *text : detail::kEmptySharedText;
}

inline std::string& Value::TextToOverwrite() {
  SharedText* text = std::get_if<SharedText>(&data_);
  if (!text) text = &data_.emplace<SharedText>();
  return text->Fresh();
}

inline void Value::AssignText(std::string_view bytes) {
  std::string& target = TextToOverwrite();
  const std::size_t size = bytes.size();
  if (size <= target.size()) {
    // Storage as long or longer: copy over it and cut it to the new length, without the
    // checks that growing needs. The bytes may come from this very storage: memmove, and
    // the cut (which writes the terminator) only once they are copied.
    if (size > 0) std::memmove(target.data(), bytes.data(), size);
    target.resize(size);
  } else {
    // clear and append copy straight into the storage; assign would first weigh an overlap.
    target.clear();
    target.append(bytes.data(), size);
  }
}

inline const Handle& Value::AsHandle() const {
  const Handle* handle = std::get_if<Handle>(&data_);
  return handle ? *handle : detail::kEmptyHandle;
}

inline std::size_t Array::Len() const { return data_->items.size(); }
inline Array::Items::iterator Array::begin() { return items().begin(); }
inline Array::Items::iterator Array::end() { return items().end(); }
inline Array::Items::const_iterator Array::begin() const { return items().cbegin(); }
inline Array::Items::const_iterator Array::end() const { return items().cend(); }

template <class... A>
Value Closure::operator()(A&&... args) const {
  return Call(Args{Value(std::forward<A>(args))...});
}

}  // namespace kestrel
