// SharedText: the bytes of a text value, shared by the values that copy it.
//
// Copying a SharedText copies a pointer and counts a reference; the bytes are never changed
// while more than one SharedText holds them: Writable() and Fresh() first give a holder
// that shares them bytes of its own, so every other copy keeps what it held. The empty
// text holds no storage at all.
//
// Not thread-safe: the count is a plain integer, like the values that hold it.
#pragma once

#include <string>
#include <utility>

namespace kestrel {

namespace detail {
inline const std::string kEmptyText;
}  // namespace detail

class SharedText {
 public:
  // The empty text.
  SharedText() = default;
  // A text of the bytes of `bytes`; the empty text when `bytes` is empty.
  explicit SharedText(std::string bytes) : block_(bytes.empty() ? nullptr : new Block{1, std::move(bytes)}) {}

  SharedText(const SharedText& other) noexcept : block_(other.block_) {
    if (block_) ++block_->references;
  }
  SharedText(SharedText&& other) noexcept : block_(std::exchange(other.block_, nullptr)) {}
  SharedText& operator=(const SharedText& other) noexcept {
    Block* const block = other.block_;  // taken first: Release clears it when other is this
    if (block) ++block->references;
    Release();
    block_ = block;
    return *this;
  }
  SharedText& operator=(SharedText&& other) noexcept {
    if (this != &other) {
      Release();
      block_ = std::exchange(other.block_, nullptr);
    }
    return *this;
  }
  ~SharedText() { Release(); }

  // The bytes.
  const std::string& str() const { return block_ ? block_->bytes : detail::kEmptyText; }

  // The bytes, writable: copied first into storage of this holder's own when another
  // holder shares them.
  std::string& Writable() {
    if (!block_) {
      block_ = new Block{1, {}};
    } else if (block_->references > 1) {
      Block* own = new Block{1, block_->bytes};
      Release();
      block_ = own;
    }
    return block_->bytes;
  }

  // Storage of this holder's own to write a new text into: its bytes as they are when no
  // other holder shares them (their capacity is reused), else new empty storage. The
  // caller clears or overwrites what it finds.
  std::string& Fresh() {
    if (!block_ || block_->references > 1) {
      Release();
      block_ = new Block{1, {}};
    }
    return block_->bytes;
  }

  // True when both hold the very same bytes (not the empty text): then they hold equal
  // texts, whatever happened since either was made.
  bool SharesBytesWith(const SharedText& other) const { return block_ && block_ == other.block_; }

  // How many holders share these bytes; 0 for the empty text without storage.
  long UseCount() const { return block_ ? block_->references : 0; }

  // Byte-for-byte equality.
  friend bool operator==(const SharedText& a, const SharedText& b) {
    return a.block_ == b.block_ || a.str() == b.str();
  }

 private:
  struct Block {
    long references;
    std::string bytes;
  };

  void Release() noexcept {
    if (block_ && --block_->references == 0) delete block_;
    block_ = nullptr;
  }

  Block* block_ = nullptr;
};

}  // namespace kestrel
