// Handle: the handle kind of a dynamic value.
//
// A handle is a reference-counted holder of one foreign object (a client connection, a
// stored result, ...) with a kind tag that names what it holds and a release function
// that runs exactly once, when the last copy of the handle goes. Copying a handle (into a
// member, an array, a hash, a local) adds a reference.
//
// The empty handle holds nothing, has the kind tag "" and releases nothing. It is still a
// handle value: a value holding it is not nil.
//
// Not thread-safe: copies of one handle must stay on one thread.
#pragma once

#include <memory>
#include <string_view>

namespace kestrel {

class Handle {
 public:
  using Release = void (*)(void* object);

  // The empty handle.
  Handle() = default;

  // A handle holding `object` under `kind`; `release(object)` runs once when the last copy
  // goes. A null `object` gives the empty handle (nothing is released). `kind` must be a
  // string that lives as long as the program (a literal).
  Handle(std::string_view kind, void* object, Release release);

  // True when the handle holds an object (a non-empty handle whose object was not taken).
  bool HoldsObject() const { return holder_ && holder_->object; }

  // The kind tag; "" for the empty handle.
  std::string_view Kind() const { return holder_ ? holder_->kind : std::string_view(); }

  // True when the handle holds an object of this kind.
  bool Is(std::string_view kind) const { return HoldsObject() && holder_->kind == kind; }

  // The held object, or nullptr.
  void* Get() const { return holder_ ? holder_->object : nullptr; }

  // How many handle values share this holder (0 for the empty handle).
  long UseCount() const { return holder_.use_count(); }

  // Same holder (or both empty).
  friend bool operator==(const Handle& a, const Handle& b) { return a.holder_ == b.holder_; }

 private:
  struct Holder {
    std::string_view kind;
    void* object = nullptr;
    Release release = nullptr;
    Holder(std::string_view k, void* o, Release r) : kind(k), object(o), release(r) {}
    Holder(const Holder&) = delete;
    Holder& operator=(const Holder&) = delete;
    ~Holder();
  };
  std::shared_ptr<Holder> holder_;
};

}  // namespace kestrel
