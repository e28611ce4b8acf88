// Library settings: three process-wide switches that govern how names and values are read
// and written, and `K_LOWERCASE`, the form a name takes inside generated SQL.
//
//   setting               function             starts as  governs
//   case-sensitive names  K_SETCASESENSITIVE   false      K_LOWERCASE lower-cases only while it
//                                                         is off; while on, column descriptions
//                                                         keep the server's table names
//   right-pad text        K_SETPADRIGHT        true       "C" and "T" values a query reads, "C"
//                                                         defaults of blank rows and initial values
//   logical values        K_LOGICALVALUE       true       one-byte integer and bit columns of
//                                                         display width 1 (TINYINT(1), BOOL,
//                                                         BIT(1)) read as logical values; other
//                                                         TINYINT and BIT columns are numbers
//
// Each setting function returns the value the setting had before the call and changes it
// only when called with exactly one argument that is a logical value: a call without
// arguments only reads, and a call with nil, with a value of another kind or with two or
// more arguments changes nothing. A change is seen by every server and query at its next
// use of the setting.
//
// Plain process-wide values without locks: the library runs on its caller's one thread.
#pragma once

#include <string>

#include "kestrel/value.hpp"

namespace kestrel {

// The case-sensitive names setting: read it, or set it to `lOnOff` when that is logical.
bool K_SETCASESENSITIVE();
bool K_SETCASESENSITIVE(const Value& lOnOff);
template <class A, class B, class... More>
bool K_SETCASESENSITIVE(const A&, const B&, const More&...) {
  return K_SETCASESENSITIVE();
}

// The right-pad text setting: read it, or set it to `lOnOff` when that is logical.
bool K_SETPADRIGHT();
bool K_SETPADRIGHT(const Value& lOnOff);
template <class A, class B, class... More>
bool K_SETPADRIGHT(const A&, const B&, const More&...) {
  return K_SETPADRIGHT();
}

// The logical values setting: read it, or set it to `lOnOff` when that is logical.
bool K_LOGICALVALUE();
bool K_LOGICALVALUE(const Value& lOnOff);
template <class A, class B, class... More>
bool K_LOGICALVALUE(const A&, const B&, const More&...) {
  return K_LOGICALVALUE();
}

// The name `cName` as the library writes it into SQL: trimmed (leading blanks, tabs, CR and
// LF, trailing blanks) and, while the case-sensitive setting is off, lower-cased (A to Z
// only). A name is plain text, quoted as an identifier afterwards: a quote or backquote in
// it is an ordinary character ("Customer's Data" gives "customer's data"). SQL text such as
// a column expression is lower-cased by SQLSTRINGFROMARRAY instead, which keeps literals.
// A value that is not text gives "".
std::string K_LOWERCASE(const Value& cName = {});

}  // namespace kestrel
