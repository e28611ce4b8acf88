/*
 * Keeps the process-wide text of the last Automation failure and turns failure codes into texts
 * and raised errors. FailureText gives the dispatch names listed in the switch and a hexadecimal
 * form for every other code. Fail stores that text as the last failure before building and raising
 * the error, so the error handler already sees it set.
 */
#include "automation_failure.hpp"

#include <cstdio>

#include "kestrel/error.hpp"

namespace kestrel::automation {

namespace {

std::string& LastFailureText() {
  static std::string text;
  return text;
}

// Codes outside the switch give nullptr, which sends FailureText to the hexadecimal form.
const char* SymbolicName(FailureCode code) {
  switch (code) {
    case kMemberNotFound: return "DISP_E_MEMBERNOTFOUND";
    case kTypeMismatch: return "DISP_E_TYPEMISMATCH";
    case kUnknownName: return "DISP_E_UNKNOWNNAME";
    case kException: return "DISP_E_EXCEPTION";
    case kOverflow: return "DISP_E_OVERFLOW";
    case kBadIndex: return "DISP_E_BADINDEX";
    case kBadParamCount: return "DISP_E_BADPARAMCOUNT";
    case kParamNotOptional: return "DISP_E_PARAMNOTOPTIONAL";
    default: return nullptr;
  }
}

}  // namespace

std::string FailureText(FailureCode code) {
  if (const char* name = SymbolicName(code)) return name;
  // Eleven bytes hold "0x", the eight digits a 32-bit code needs and the terminating null:
  // 0x800401F3 gives "0x800401F3".
  char text[11];
  std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(code));
  return text;
}

const std::string& LastFailure() { return LastFailureText(); }

void ClearLastFailure() { LastFailureText().clear(); }

Value Fail(FailureCode code, std::string_view operation, std::string_view reason) {
  LastFailureText() = FailureText(code);
  // The description is a copy, so the reason never becomes part of the last failure: kException
  // with "locked" gives "DISP_E_EXCEPTION: locked".
  std::string description = LastFailureText();
  if (!reason.empty()) description.append(": ").append(reason);
  // Only the low 16 bits become the subcode: 0x80020006 gives 6.
  const Error error("AUTOMATION", static_cast<int>(code & 0xFFFFu), std::move(description), std::string(operation));
  return RaiseError(error);
}

}  // namespace kestrel::automation
