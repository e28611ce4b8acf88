// Handle: the handle kind of a dynamic value.
//
// A handle is a reference-counted holder of one foreign object (a client connection, a
// stored result, ...) with a kind that names what it holds and a release function that
// runs exactly once, when the last copy of the handle goes. Copying a handle (into a
// member, an array, a hash, a local) adds a reference.
//
// A kind is a HandleKind object, and handles compare kinds by that object's identity, never
// by its name: only the code that owns a kind object can make handles of that kind, so a
// handle made elsewhere with the same name ("connection") never passes for one.
//
// The empty handle holds nothing, has no kind (the name "") and releases nothing. It is
// still a handle value: a value holding it is not nil.
//
// Not thread-safe: copies of one handle must stay on one thread.
#pragma once

#include <memory>
#include <string_view>

namespace kestrel {

// The kind of a handle: one object per kind, living as long as the program (a namespace-
// scope constant). Two kind objects are two kinds, whatever their names. Not copyable.
class HandleKind {
 public:
  explicit constexpr HandleKind(std::string_view name) : name_(name) {}
  HandleKind(const HandleKind&) = delete;
  HandleKind& operator=(const HandleKind&) = delete;

  // The name, for messages; it identifies nothing.
  constexpr std::string_view Name() const { return name_; }

 private:
  std::string_view name_;
};

class Handle {
 public:
  using Release = void (*)(void* object);

  // The empty handle.
  Handle() = default;

  // A handle holding `object` of `kind` (which must outlive every handle of it);
  // `release(object)` runs once when the last copy goes. A null `object` gives the empty
  // handle (nothing is released). When the holder cannot be made, `release(object)` runs
  // at once and std::bad_alloc propagates: the object never leaks.
  Handle(const HandleKind& kind, void* object, Release release);

  // True when the handle holds an object (a non-empty handle whose object was not taken).
  bool HoldsObject() const { return holder_ && holder_->object; }

  // The name of its kind; "" for the empty handle.
  std::string_view Kind() const { return holder_ ? holder_->kind->Name() : std::string_view(); }

  // True when the handle holds an object of this very kind object.
  bool Is(const HandleKind& kind) const { return HoldsObject() && holder_->kind == &kind; }

  // The held object, or nullptr.
  void* Get() const { return holder_ ? holder_->object : nullptr; }

  // How many handle values share this holder (0 for the empty handle).
  long UseCount() const { return holder_.use_count(); }

  // Same holder (or both empty).
  friend bool operator==(const Handle& a, const Handle& b) { return a.holder_ == b.holder_; }

 private:
  struct Holder {
    const HandleKind* kind;
    void* object = nullptr;
    Release release = nullptr;
    Holder(const HandleKind* k, void* o, Release r) : kind(k), object(o), release(r) {}
    Holder(const Holder&) = delete;
    Holder& operator=(const Holder&) = delete;
    ~Holder();
  };
  std::shared_ptr<Holder> holder_;
};

}  // namespace kestrel
