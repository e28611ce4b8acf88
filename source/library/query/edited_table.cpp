#include "query/edited_table.hpp"

#include <vector>

#include "kestrel/text.hpp"
#include "kestrel/value.hpp"

namespace kestrel::detail {
namespace {

// A byte of a plain (unquoted) name: letters, digits, "_", "$" and every byte of a
// multi-byte character.
bool IsNameByte(char c) {
  return IsLetter(c) || IsDigit(c) || c == '_' || c == '$' || static_cast<unsigned char>(c) >= 0x80;
}

// Reads the entry word by word; a word is a name of one or more parts joined by ".".
class EntryReader {
 public:
  explicit EntryReader(std::string_view text) : text_(text) {}

  void SkipBlanks() {
    while (at_ < text_.size() && IsBlankChar(text_[at_])) ++at_;
  }
  bool AtEnd() const { return at_ >= text_.size(); }

  // The parts of the name that starts here, unquoted; empty when none starts here or a
  // backquote is not closed.
  std::vector<std::string> ReadName() {
    std::vector<std::string> parts;
    for (;;) {
      std::string part;
      if (!ReadPart(part)) return {};
      parts.push_back(std::move(part));
      if (at_ >= text_.size() || text_[at_] != '.') return parts;
      ++at_;
    }
  }

  // The text read since `from`.
  std::string_view Since(std::size_t from) const { return text_.substr(from, at_ - from); }
  std::size_t Position() const { return at_; }

 private:
  bool ReadPart(std::string& part) {
    if (at_ < text_.size() && text_[at_] == '`') {
      for (++at_; at_ < text_.size(); ++at_) {
        if (text_[at_] != '`') {
          part += text_[at_];
        } else if (at_ + 1 < text_.size() && text_[at_ + 1] == '`') {
          part += '`';
          ++at_;
        } else {
          ++at_;
          return true;
        }
      }
      return false;
    }
    const std::size_t start = at_;
    while (at_ < text_.size() && IsNameByte(text_[at_])) ++at_;
    part.assign(text_.substr(start, at_ - start));
    return !part.empty();
  }

  std::string_view text_;
  std::size_t at_ = 0;
};

}  // namespace

std::optional<EditedTable> EditedTableOf(std::string_view entry) {
  EntryReader reader(entry);
  reader.SkipBlanks();
  const std::size_t start = reader.Position();
  const std::vector<std::string> table = reader.ReadName();
  if (table.empty() || table.size() > 2) return std::nullopt;
  EditedTable edited{std::string(reader.Since(start)), table.back()};
  reader.SkipBlanks();
  if (reader.AtEnd()) return edited;
  std::vector<std::string> alias = reader.ReadName();
  if (alias.size() == 1 && EqualsNoCase(alias.front(), "AS")) {
    reader.SkipBlanks();
    alias = reader.ReadName();
  }
  reader.SkipBlanks();
  if (alias.size() != 1 || !reader.AtEnd()) return std::nullopt;
  return edited;
}

std::optional<EditedTable> EditedTableOf(const Array& tables) {
  if (tables.Len() != 1) return std::nullopt;
  const Value& entry = tables.At(1);
  return entry.IsText() ? EditedTableOf(std::string_view(entry.AsText())) : std::nullopt;
}

}  // namespace kestrel::detail
