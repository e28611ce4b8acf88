/*
 * Converts a value to SQL literal text according to a type letter, reads a date back from date
 * text, and formats values as display strings. CLIPVALUE2SQL builds a Literal holding the quote
 * and the NOT NULL flag and passes it to SqlByLetter, which picks the converter for N/I, D, C, M,
 * L or T. When no letter is given, the value's own ValType letter is used. Under NOT NULL, the
 * numeric, date, logical and nil-text converters write a zero, a zero date or an empty quoted text
 * where they would otherwise write NULL.
 */
#include "kestrel/sql_values.hpp"

#include "kestrel/binding.hpp"
#include "kestrel/date_format.hpp"
#include "kestrel/number_text.hpp"
#include "kestrel/picture.hpp"
#include "kestrel/text.hpp"

namespace kestrel {

namespace {

struct Literal {
  // With lQuote false the quote is empty, so dates, texts and Empty() come out bare.
  std::string_view quote;  // "'" or ""
  bool notNull = false;

  std::string Quoted(std::string_view text) const {
    std::string out;
    out.reserve(text.size() + 2 * quote.size());
    out.append(quote).append(text).append(quote);
    return out;
  }
  std::string Empty() const { return Quoted(""); }
};

constexpr std::string_view kNull = "NULL";

// A number as SQL: a literal the server reads back as the same value; NULL for an
// infinity or NaN, which no literal holds.
std::string NumberLiteral(const Number& n) {
  // An empty RoundTripText result stands for a value with no literal, such as an infinity or NaN,
  // and becomes NULL.
  std::string text = RoundTripText(n);
  return text.empty() ? std::string(kNull) : text;
}

std::string LogicalLiteral(bool value) { return value ? "1" : "0"; }

std::string NumericNil(const Literal& lit) { return lit.notNull ? "0" : std::string(kNull); }

std::string NumericSql(const Value& value, const Literal& lit) {
  switch (value.kind()) {
    case Kind::Number:
      return NumberLiteral(value.AsNumber());
    case Kind::Text:
      // Blank text counts as no value. Other text is converted by Val and written as a number,
      // never quoted.
      return IsBlank(value.AsText()) ? NumericNil(lit) : NumberLiteral(Val(value.AsText()));
    case Kind::Logical:
      return LogicalLiteral(value.AsLogical());
    default:
      return NumericNil(lit);
  }
}

std::string DateSql(Date date, const Literal& lit) {
  if (!date.IsEmpty()) return lit.Quoted(DateToIso(date));
  // Example: an empty date gives NULL, or '0000-00-00' under NOT NULL.
  return lit.notNull ? lit.Quoted("0000-00-00") : std::string(kNull);
}

std::string DateValueSql(const Value& value, const Literal& lit) {
  if (value.IsDate()) return DateSql(value.AsDate(), lit);
  if (value.IsText()) return DateSql(SQLDATE2CLIP(value), lit);
  return DateSql(Date(), lit);
}

std::string OwnLetterSql(const Value& value, const Literal& lit);

std::string TextSql(const Value& value, const Literal& lit) {
  if (value.IsText()) {
    // Blank text is NULL unless NOT NULL is set, in which case it is trimmed to ''. C text is
    // trimmed but not escaped here, whereas M text goes through VAL2ESCAPE.
    if (IsBlank(value.AsText()) && !lit.notNull) return std::string(kNull);
    return lit.Quoted(AllTrim(value.AsText()));
  }
  if (value.IsNil()) return lit.notNull ? lit.Empty() : std::string(kNull);
  // A number, date or logical value typed as C is written as its own kind's literal.
  return OwnLetterSql(value, lit);
}

std::string MemoSql(const Value& value, const Literal& lit) {
  // A blank or non-text memo always gives the empty literal, never NULL. Memo text is not trimmed
  // here.
  if (!value.IsText() || IsBlank(value.AsText())) return lit.Empty();
  return lit.Quoted(VAL2ESCAPE(value));
}

std::string LogicalSql(const Value& value, const Literal& lit) {
  if (value.IsLogical()) return LogicalLiteral(value.AsLogical());
  // Any number other than zero counts as true.
  if (value.IsNumber()) return LogicalLiteral(!(value.AsNumber() == Number()));
  return lit.notNull ? "0" : std::string(kNull);
}

std::string TimestampSql(const Value& value, const Literal& lit) {
  switch (value.kind()) {
    case Kind::Number:
      // Negative numbers give NULL and other numbers give their literal. Blank T text is NULL even
      // under NOT NULL; other text is trimmed and quoted.
      return value.AsNumber() < Number() ? std::string(kNull) : NumberLiteral(value.AsNumber());
    case Kind::Text:
      return IsBlank(value.AsText()) ? std::string(kNull) : lit.Quoted(AllTrim(value.AsText()));
    case Kind::Date:
      // Dates are converted with NOT NULL turned off, so an empty date is always NULL here.
      return DateSql(value.AsDate(), Literal{lit.quote, false});
    default:
      return std::string(kNull);
  }
}

std::string SqlByLetter(const Value& value, std::string_view letter, const Literal& lit) {
  if (letter == "N" || letter == "I") return NumericSql(value, lit);
  if (letter == "D") return DateValueSql(value, lit);
  if (letter == "C") return TextSql(value, lit);
  if (letter == "M") return MemoSql(value, lit);
  if (letter == "L") return LogicalSql(value, lit);
  if (letter == "T") return TimestampSql(value, lit);
  // Letters are matched exactly and in upper case, so "n" or "NUM" falls through to the empty
  // literal ('' when quoting).
  return lit.Empty();
}

// The literal of a number, date or logical value by its own kind; Q Q for other kinds.
std::string OwnLetterSql(const Value& value, const Literal& lit) {
  switch (value.kind()) {
    case Kind::Number:
      return NumberLiteral(value.AsNumber());
    case Kind::Date:
      return DateSql(value.AsDate(), lit);
    case Kind::Logical:
      return LogicalLiteral(value.AsLogical());
    default:
      return lit.Empty();
  }
}

bool IsDigits(std::string_view text) {
  for (char c : text) {
    if (!IsDigit(c)) return false;
  }
  return true;
}

int Digits(std::string_view text) {
  int value = 0;
  for (char c : text) value = value * 10 + (c - '0');
  return value;
}

}  // namespace

std::string CLIPVALUE2SQL(const Value& uValue, const Value& cType, const Value& lQuote,
                          const Value& lNotNull) {
  // Quoting stays on unless lQuote is the logical false; nil keeps it on.
  const bool quoted = !(lQuote.IsLogical() && !lQuote.AsLogical());
  const Literal lit{quoted ? "'" : "", lNotNull.AsLogical()};
  if (cType.IsNil()) {
    // The value's own ValType letter picks the converter, viewed as a one-character string.
    const char own = uValue.ValType();
    return SqlByLetter(uValue, std::string_view(&own, 1), lit);
  }
  // A type that is neither nil nor text gives the empty literal.
  if (!cType.IsText()) return lit.Empty();
  return SqlByLetter(uValue, cType.AsText(), lit);
}

Date SQLDATE2CLIP(const Value& cDate) {
  const std::string& text = cDate.AsText();
  // The year comes from bytes 0 to 3, the month from bytes 5 and 6, and the day from the last two
  // bytes; separators are not checked. For YYYY-MM-DD the digits are YYYYMMDD.
  if (text.size() < 4) return Date();
  const std::string_view view(text);
  const std::string_view month = view.size() > 5 ? view.substr(5, 2) : std::string_view();
  const std::string ymd =
      std::string(view.substr(0, 4)) + std::string(month) + std::string(view.substr(view.size() - 2));
  // Texts shorter than 7 bytes give fewer than eight digits and yield an empty date, and so does
  // any non-digit among the eight.
  if (ymd.size() != 8 || !IsDigits(ymd)) return Date();
  const std::string_view digits(ymd);
  return Date::FromYmd(Digits(digits.substr(0, 4)), Digits(digits.substr(4, 2)), Digits(digits.substr(6, 2)));
}

void AppendCLIP2STR(std::string& out, const Value& uValue, const Value& cPicture, YearDigits years) {
  switch (uValue.kind()) {
    case Kind::Logical:
      out.append(uValue.AsLogical() ? ".T." : ".F.");
      return;
    case Kind::Number:
    case Kind::Date:
    case Kind::Text:
      // A blank picture is passed as an empty view. Kinds other than logical, number, date and
      // text append nothing.
      AppendTransform(out, uValue, IsBlank(cPicture.AsText()) ? std::string_view() : cPicture.AsText(), years);
      return;
    default:
      return;
  }
}

std::string CLIP2STR(const Value& uValue, const Value& cPicture) {
  std::string text;
  AppendCLIP2STR(text, uValue, cPicture);
  return text;
}

}  // namespace kestrel
