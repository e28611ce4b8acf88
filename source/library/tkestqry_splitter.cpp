/*
 * Splits a SELECT statement into its clauses. SplitWords cuts the text at white space and
 * comments, while quoted parts and parenthesised groups stay inside one word. Splitter then walks
 * those words, starts a clause at each keyword and takes the words up to the next keyword as that
 * clause's text. Literals, comments and groups are skipped by mutually recursive helpers, so
 * commas and keywords inside them are never seen. SplitTopLevelList splits a clause at commas
 * outside those parts.
 */
#include "tkestqry_splitter.hpp"

#include <array>
#include <string>

#include "kestrel/number_text.hpp"
#include "kestrel/text.hpp"
#include "sql_literals.hpp"

namespace kestrel::detail {

namespace {

// A fixed set of characters, so the result does not depend on the locale as std::isspace can.
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }


std::size_t SkipToLineEnd(std::string_view text, std::size_t pos) {
  const std::size_t end = text.find('\n', pos);
  return end == std::string_view::npos ? text.size() : end;
}

bool StartsLineComment(std::string_view text, std::size_t pos) {
  if (text[pos] == '#') return true;
  // "--" opens a comment only when white space or the end of the text follows it, so "5--3" is not
  // cut.
  return text.substr(pos, 2) == "--" && (pos + 2 == text.size() || IsSpace(text[pos + 2]));
}

// End of the comment that starts at `pos`, or `pos` itself when none starts there.
std::size_t SkipComment(std::string_view text, std::size_t pos) {
  if (StartsLineComment(text, pos)) return SkipToLineEnd(text, pos);
  if (text.substr(pos, 2) == "/*") {
    const std::size_t close = text.find("*/", pos + 2);
    return close == std::string_view::npos ? text.size() : close + 2;
  }
  return pos;
}

std::size_t SkipOpaque(std::string_view text, std::size_t pos);

// End of the parenthesised group opened at `pos`; the text's end when it is not closed.
std::size_t SkipParentheses(std::string_view text, std::size_t pos) {
  int depth = 0;
  std::size_t i = pos;
  while (i < text.size()) {
    // Parentheses are counted here instead of going through SkipOpaque, which would call back into
    // SkipParentheses at the same '(' and never advance.
    const std::size_t opaqueEnd = text[i] == '(' || text[i] == ')' ? i : SkipOpaque(text, i);
    if (opaqueEnd > i) {
      i = opaqueEnd;
      continue;
    }
    if (text[i] == '(') ++depth;
    // For "(a,(b))" the depth goes 1, 2, 1, 0 and the group ends after the last ')'.
    if (text[i] == ')' && --depth == 0) return i + 1;
    ++i;
  }
  return text.size();
}

// End of the literal or parenthesised group that starts at `pos`, or `pos` itself.
std::size_t SkipLiteralOrGroup(std::string_view text, std::size_t pos) {
  const char c = text[pos];
  if (IsSqlQuote(c)) return QuotedEnd(text, pos);
  if (c == '(') return SkipParentheses(text, pos);
  return pos;
}

// End of the opaque part (literal, comment, parenthesised group) that starts at `pos`, or
// `pos` itself when none starts there.
std::size_t SkipOpaque(std::string_view text, std::size_t pos) {
  const std::size_t end = SkipLiteralOrGroup(text, pos);
  // Literals and groups are tried before comments.
  return end > pos ? end : SkipComment(text, pos);
}

// The position of the next byte at or after `pos` that is neither white space nor part of
// a comment.
std::size_t SkipSeparators(std::string_view text, std::size_t pos) {
  while (pos < text.size()) {
    if (IsSpace(text[pos])) {
      ++pos;
    } else if (const std::size_t end = SkipComment(text, pos); end > pos) {
      pos = end;
    } else {
      break;
    }
  }
  return pos;
}

// Calls `visit(i)` for every byte of `text` that stands outside opaque parts.
template <class Visit>
void ForEachTopLevelByte(std::string_view text, Visit visit) {
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t opaqueEnd = SkipOpaque(text, i);
    if (opaqueEnd > i) {
      i = opaqueEnd;
      continue;
    }
    visit(i);
    ++i;
  }
}

enum class Keyword { None, Select, Where, Group, Having, Limit, Order, From, Desc, Asc };

Keyword KeywordOf(std::string_view word) {
  static constexpr std::array<std::pair<std::string_view, Keyword>, 9> kKeywords{{
      {"SELECT", Keyword::Select}, {"WHERE", Keyword::Where}, {"GROUP", Keyword::Group},
      {"HAVING", Keyword::Having}, {"LIMIT", Keyword::Limit}, {"ORDER", Keyword::Order},
      {"FROM", Keyword::From},     {"DESC", Keyword::Desc},   {"ASC", Keyword::Asc},
  }};
  // The longest keyword has six letters, so longer words skip the upper-casing.
  if (word.size() > 6) return Keyword::None;
  const std::string upper = Upper(word);
  for (const auto& [name, keyword] : kKeywords) {
    if (upper == name) return keyword;
  }
  return Keyword::None;
}

// The text of words [first, last) of `words`, from the start of the first to the end of
// the last; "" when the range is empty.
std::string WordsText(std::string_view text, const std::vector<TextSpan>& words, std::size_t first,
                      std::size_t last) {
  if (first >= last) return {};
  return std::string(text.substr(words[first].begin, words[last - 1].end - words[first].begin));
}

class Splitter {
 public:
  Splitter(std::string_view text, bool pagination, SelectClauses& clauses)
      : text_(text), pagination_(pagination), clauses_(clauses), words_(SplitWords(text)) {}

  void Run() {
    std::size_t i = 0;
    while (i < words_.size() && KeywordOf(Word(i)) == Keyword::None) ++i;
    while (i < words_.size()) {
      const Keyword keyword = KeywordOf(Word(i));
      std::size_t next = i + 1;
      while (next < words_.size() && KeywordOf(Word(next)) == Keyword::None) ++next;
      Apply(keyword, i + 1, next);
      i = next;
    }
  }

 private:
  std::string_view Word(std::size_t i) const { return text_.substr(words_[i].begin, words_[i].end - words_[i].begin); }

  void Apply(Keyword keyword, std::size_t first, std::size_t last) {
    const bool skipsBy = keyword == Keyword::Group || keyword == Keyword::Order;
    // The word right after GROUP or ORDER is dropped, whatever it is, so "ORDER BY a" gives "a".
    const std::string clause = WordsText(text_, words_, skipsBy ? first + 1 : first, last);
    switch (keyword) {
      case Keyword::Select: clauses_.aColumns = SplitTopLevelList(clause); break;
      case Keyword::From:
        // Only the first FROM list is taken, and only when the caller left aTables empty.
        if (clauses_.aTables.Empty()) clauses_.aTables = SplitTopLevelList(clause);
        break;
      // Clauses the caller has already set are kept, and among repeated keywords only the first
      // fills the clause.
      case Keyword::Where: FillIfEmpty(clauses_.cWhere, clause); break;
      case Keyword::Group: FillIfEmpty(clauses_.cGroup, clause); break;
      case Keyword::Having: FillIfEmpty(clauses_.cHaving, clause); break;
      // orderFilled_ records whether this split wrote cOrder, so DESC and ASC only extend an order
      // taken from this text: "ORDER BY a DESC" gives "a DESC".
      case Keyword::Order: orderFilled_ = FillIfEmpty(clauses_.cOrder, clause); break;
      case Keyword::Limit:
        FillIfEmpty(clauses_.cLimit, clause);
        ApplyLimitRule();
        break;
      case Keyword::Desc: AppendDirection(" DESC", clause); break;
      case Keyword::Asc: AppendDirection(" ASC", clause); break;
      case Keyword::None: break;
    }
  }

  static bool FillIfEmpty(Value& member, const std::string& clause) {
    if (!IsEmpty(member)) return false;
    member = clause;
    return true;
  }

  void AppendDirection(std::string_view direction, const std::string& rest) {
    if (orderFilled_ && !IsEmpty(clauses_.cOrder)) {
      std::string order = clauses_.cOrder.AsText();
      order += direction;
      if (!rest.empty()) order += " " + rest;
      clauses_.cOrder = std::move(order);
    }
    // The limit rule runs again after DESC and ASC as well as after LIMIT.
    ApplyLimitRule();
  }

  void ApplyLimitRule() {
    // Without pagination, a limit whose numeric value is 1 or less is cleared, so "LIMIT 1" leaves
    // cLimit empty.
    if (!pagination_ && Val(clauses_.cLimit.AsText()).AsDouble() <= 1) clauses_.cLimit = "";
  }

  std::string_view text_;
  bool pagination_;
  SelectClauses& clauses_;
  std::vector<TextSpan> words_;
  bool orderFilled_ = false;
};

}  // namespace

std::vector<TextSpan> SplitWords(std::string_view text) {
  std::vector<TextSpan> words;
  std::size_t i = SkipSeparators(text, 0);
  while (i < text.size()) {
    const std::size_t begin = i;
    // A word ends at white space or where a comment starts; a literal or group is jumped over
    // whole, so "f(a b)" stays one word.
    while (i < text.size() && !IsSpace(text[i]) && SkipComment(text, i) == i) {
      const std::size_t end = SkipLiteralOrGroup(text, i);
      i = end > i ? end : i + 1;
    }
    words.push_back({begin, i});
    i = SkipSeparators(text, i);
  }
  return words;
}

Array SplitTopLevelList(std::string_view list) {
  Array pieces;
  std::size_t start = 0;
  ForEachTopLevelByte(list, [&](std::size_t i) {
    if (list[i] == ',') {
      // Pieces keep their surrounding blanks: "a, (b,c)" gives "a" and " (b,c)".
      pieces.Append(std::string(list.substr(start, i - start)));
      start = i + 1;
    }
  });
  // The last piece is always appended, so an empty list gives one empty piece.
  pieces.Append(std::string(list.substr(start)));
  return pieces;
}

void SplitSelect(std::string_view text, bool pagination, SelectClauses& clauses) {
  Splitter(text, pagination, clauses).Run();
}

}  // namespace kestrel::detail
