#include "query/tkestqry_splitter.hpp"

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "kestrel/text.hpp"
#include "sql/sql_literals.hpp"

namespace kestrel::detail {

namespace {

// Words that matter to the splitter. The clause keywords come first, in the order their
// clauses take in a SELECT.
enum class Word { Select, From, Where, Group, Having, Order, Limit, By, Desc, Asc, Foreign, Other };

constexpr bool IsClause(Word word) { return word <= Word::Limit; }

Word WordOf(std::string_view name) {
  static constexpr std::array<std::pair<std::string_view, Word>, 17> kWords{{
      {"SELECT", Word::Select},     {"FROM", Word::From},   {"WHERE", Word::Where},
      {"GROUP", Word::Group},       {"HAVING", Word::Having}, {"ORDER", Word::Order},
      {"LIMIT", Word::Limit},       {"BY", Word::By},       {"DESC", Word::Desc},
      {"ASC", Word::Asc},           {"UNION", Word::Foreign}, {"INTERSECT", Word::Foreign},
      {"EXCEPT", Word::Foreign},    {"FOR", Word::Foreign}, {"LOCK", Word::Foreign},
      {"INTO", Word::Foreign},      {"PROCEDURE", Word::Foreign},
  }};
  if (name.size() > 9) return Word::Other;
  const std::string upper = Upper(name);
  for (const auto& [text, word] : kWords) {
    if (upper == text) return word;
  }
  return Word::Other;
}

bool IsNameChar(char c) {
  const auto u = static_cast<unsigned char>(c);
  return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || IsDigit(c) || u == '_' || u == '$' ||
         u >= 0x80;
}

std::size_t OpaqueEnd(std::string_view text, std::size_t pos);

// End of the parenthesised group opened at `pos`; the text's end when it is not closed.
std::size_t GroupEnd(std::string_view text, std::size_t pos) {
  int depth = 0;
  std::size_t i = pos;
  while (i < text.size()) {
    const char c = text[i];
    if (c == '(' || c == ')') {
      depth += c == '(' ? 1 : -1;
      ++i;
      if (depth == 0) return i;
    } else if (const std::size_t end = std::max(OpaqueEnd(text, i), CommentEnd(text, i)); end > i) {
      i = end;
    } else {
      ++i;
    }
  }
  return text.size();
}

// End of the executable comment opened at `pos`: its first "*/" outside quoted parts.
std::size_t ExecutableCommentEnd(std::string_view text, std::size_t pos) {
  std::size_t i = pos + 3;
  while (i < text.size()) {
    if (IsSqlQuote(text[i])) {
      i = QuotedEnd(text, i);
    } else if (text.substr(i, 2) == "*/") {
      return i + 2;
    } else {
      ++i;
    }
  }
  return text.size();
}

// End of the opaque part (quoted part, parenthesised group, executable comment) that starts
// at `pos`, or `pos` itself when none starts there.
std::size_t OpaqueEnd(std::string_view text, std::size_t pos) {
  const char c = text[pos];
  if (IsSqlQuote(c)) return QuotedEnd(text, pos);
  if (c == '(') return GroupEnd(text, pos);
  if (IsExecutableCommentAt(text, pos)) return ExecutableCommentEnd(text, pos);
  return pos;
}

// A word of the text: an opaque part, a run of name characters, or one other character.
struct Token {
  std::size_t begin;
  std::size_t end;
  Word word;
};

std::vector<Token> Tokens(std::string_view text) {
  std::vector<Token> tokens;
  std::size_t i = 0;
  while (i < text.size()) {
    if (IsSqlSpace(text[i])) {
      ++i;
      continue;
    }
    if (const std::size_t end = CommentEnd(text, i); end > i) {
      i = end;
      continue;
    }
    const std::size_t begin = i;
    if (const std::size_t end = OpaqueEnd(text, i); end > i) {
      i = end;
      tokens.push_back({begin, i, Word::Other});
    } else if (IsNameChar(text[i])) {
      while (i < text.size() && IsNameChar(text[i])) ++i;
      const bool qualified = begin > 0 && (text[begin - 1] == '.' || text[begin - 1] == '@');
      tokens.push_back({begin, i, qualified ? Word::Other : WordOf(text.substr(begin, i - begin))});
    } else {
      tokens.push_back({begin, ++i, Word::Other});
    }
  }
  return tokens;
}

bool IsSemicolon(std::string_view text, const Token& token) { return text.substr(token.begin, token.end - token.begin) == ";"; }

bool IsDash(std::string_view text, const Token& token) { return text.substr(token.begin, token.end - token.begin) == "-"; }

// True when token `last` ends a clause whose text then ends in "--": two dashes that a
// comment or the keyword kept apart from what follows, and that would start a comment once
// the rebuild puts a blank after the clause.
bool EndsInDoubleDash(std::string_view text, const std::vector<Token>& tokens, std::size_t last) {
  return last > 0 && IsDash(text, tokens[last]) && IsDash(text, tokens[last - 1]) &&
         tokens[last - 1].end == tokens[last].begin;
}

// The tokens of one SELECT that the clause members can hold; nothing when the text is none.
std::optional<std::vector<Token>> SelectTokens(std::string_view text) {
  std::vector<Token> tokens = Tokens(text);
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    if (!IsSemicolon(text, tokens[i])) continue;
    if (i + 1 < tokens.size()) return std::nullopt;
    tokens.pop_back();
  }
  if (tokens.empty() || tokens.front().word != Word::Select) return std::nullopt;
  std::optional<Word> last;
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    const Token& token = tokens[i];
    if (token.word == Word::Foreign) return std::nullopt;
    if (!IsClause(token.word)) continue;
    if (last && token.word <= *last) return std::nullopt;
    if (i > 0 && EndsInDoubleDash(text, tokens, i - 1)) return std::nullopt;
    last = token.word;
  }
  if (EndsInDoubleDash(text, tokens, tokens.size() - 1)) return std::nullopt;
  return tokens;
}

class Splitter {
 public:
  Splitter(std::string_view text, std::vector<Token> tokens, SelectClauses& clauses)
      : text_(text), tokens_(std::move(tokens)), clauses_(clauses) {}

  void Run() {
    std::size_t i = 0;
    while (i < tokens_.size()) {
      std::size_t next = i + 1;
      while (next < tokens_.size() && !IsClause(tokens_[next].word)) ++next;
      Apply(tokens_[i].word, ClauseStart(i), next);
      i = next;
    }
  }

 private:
  // The first token of the clause whose keyword is token `i`: after its BY for GROUP and ORDER.
  std::size_t ClauseStart(std::size_t i) const {
    const Word keyword = tokens_[i].word;
    const bool takesBy = keyword == Word::Group || keyword == Word::Order;
    return takesBy && i + 1 < tokens_.size() && tokens_[i + 1].word == Word::By ? i + 2 : i + 1;
  }

  // The text of tokens [first, last), from the start of the first to the end of the last;
  // "" when the range is empty.
  std::string Text(std::size_t first, std::size_t last) const {
    if (first >= last) return {};
    return std::string(text_.substr(tokens_[first].begin, tokens_[last - 1].end - tokens_[first].begin));
  }

  // The ORDER BY text of tokens [first, last), its direction words in upper case.
  std::string OrderText(std::size_t first, std::size_t last) const {
    std::string order = Text(first, last);
    for (std::size_t i = first; i < last; ++i) {
      const Token& token = tokens_[i];
      if (token.word != Word::Desc && token.word != Word::Asc) continue;
      const std::size_t at = token.begin - tokens_[first].begin;
      order.replace(at, token.end - token.begin, Upper(order.substr(at, token.end - token.begin)));
    }
    return order;
  }

  void Apply(Word keyword, std::size_t first, std::size_t last) {
    switch (keyword) {
      case Word::Select: clauses_.aColumns = SplitTopLevelList(Text(first, last)); break;
      case Word::From:
        if (clauses_.aTables.Empty()) clauses_.aTables = SplitTopLevelList(Text(first, last));
        break;
      case Word::Where: FillIfEmpty(clauses_.cWhere, first, last); break;
      case Word::Group: FillIfEmpty(clauses_.cGroup, first, last); break;
      case Word::Having: FillIfEmpty(clauses_.cHaving, first, last); break;
      case Word::Order:
        if (IsEmpty(clauses_.cOrder)) clauses_.cOrder = OrderText(first, last);
        break;
      case Word::Limit: FillIfEmpty(clauses_.cLimit, first, last); break;
      default: break;
    }
  }

  void FillIfEmpty(Value& member, std::size_t first, std::size_t last) const {
    if (IsEmpty(member)) member = Text(first, last);
  }

  std::string_view text_;
  std::vector<Token> tokens_;
  SelectClauses& clauses_;
};

}  // namespace

Array SplitTopLevelList(std::string_view list) {
  Array pieces;
  std::size_t start = 0;
  std::size_t i = 0;
  while (i < list.size()) {
    if (const std::size_t end = std::max(OpaqueEnd(list, i), CommentEnd(list, i)); end > i) {
      i = end;
      continue;
    }
    if (list[i] == ',') {
      pieces.Append(std::string(list.substr(start, i - start)));
      start = i + 1;
    }
    ++i;
  }
  pieces.Append(std::string(list.substr(start)));
  return pieces;
}

std::string DerivedTableBody(std::string_view text, bool keepOrder) {
  // The greatest row count a LIMIT takes: it keeps every row and, with them, their order.
  constexpr std::string_view kEveryRow = " LIMIT 18446744073709551615";
  std::vector<Token> tokens = Tokens(text);
  if (!tokens.empty() && IsSemicolon(text, tokens.back())) tokens.pop_back();
  if (tokens.empty()) return std::string();
  const std::size_t begin = tokens.front().begin;
  const std::size_t end = tokens.back().end;
  std::optional<std::size_t> insertAt;  // just past a trailing ORDER BY that no LIMIT follows
  bool inOrder = false;                 // the tokens so far end in that ORDER BY's list
  for (std::size_t i = 0; keepOrder && i < tokens.size(); ++i) {
    const Word word = tokens[i].word;
    if (word == Word::Order && i + 1 < tokens.size() && tokens[i + 1].word == Word::By) {
      inOrder = true;
      insertAt = end;
    } else if (word == Word::Limit) {
      inOrder = false;
      insertAt.reset();
    } else if (word == Word::Foreign && inOrder) {  // FOR UPDATE, LOCK IN SHARE MODE, INTO
      inOrder = false;
      insertAt = tokens[i - 1].end;
    }
  }
  std::string body(text.substr(begin, end - begin));
  if (insertAt) body.insert(*insertAt - begin, kEveryRow);
  return body;
}

bool SplitSelect(std::string_view text, SelectClauses& clauses) {
  std::optional<std::vector<Token>> tokens = SelectTokens(text);
  if (!tokens) return false;
  Splitter(text, std::move(*tokens), clauses).Run();
  return true;
}

}  // namespace kestrel::detail
