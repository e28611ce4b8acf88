// Automation failures: the codes the Automation stand-in fails with, their texts, the
// layer's text of its last failure, and the raising of a failure.
//
// Every failure of an Automation call (an unknown member, a wrong argument, a call on an
// application that has ended, an application that is not running or not installed, a
// method that cannot do its work) is raised the same way: `Fail` makes the failure's text
// the layer's last failure and hands an error object to the current error handler. The
// text is the symbolic name of the code ("DISP_E_EXCEPTION") for the dispatch codes the
// layer names, else "0x" and the code's eight upper-case hexadecimal digits
// ("0x800401F3"). A call that succeeds leaves the last failure empty (Invoke clears it
// first, automation_call.hpp).
//
// The error object: subsystem "AUTOMATION", general code 0, subcode the low 16 bits of
// the code, severity 2, description the failure's text (followed by ": " and the reason
// when one is given), operation the call that failed ("EXCEL.APPLICATION:WORKBOOKS").
//
// Process-wide state; not thread-safe (Automation calls stay on the caller's thread).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "kestrel/value.hpp"

namespace kestrel::automation {

using FailureCode = std::uint32_t;

// Dispatch failures, with their symbolic names as texts.
inline constexpr FailureCode kMemberNotFound = 0x80020003;    // DISP_E_MEMBERNOTFOUND: a read-only property assigned, or the like
inline constexpr FailureCode kTypeMismatch = 0x80020005;      // DISP_E_TYPEMISMATCH: an argument of the wrong kind
inline constexpr FailureCode kUnknownName = 0x80020006;       // DISP_E_UNKNOWNNAME: no member of that name
inline constexpr FailureCode kException = 0x80020009;         // DISP_E_EXCEPTION: the member failed at its work
inline constexpr FailureCode kOverflow = 0x8002000A;          // DISP_E_OVERFLOW: a number out of the member's range
inline constexpr FailureCode kBadIndex = 0x8002000B;          // DISP_E_BADINDEX: an index outside a collection or sheet
inline constexpr FailureCode kBadParamCount = 0x8002000E;     // DISP_E_BADPARAMCOUNT: too many or too few arguments
inline constexpr FailureCode kParamNotOptional = 0x8002000F;  // DISP_E_PARAMNOTOPTIONAL: a required argument missing
// Application failures, written as hexadecimal codes.
inline constexpr FailureCode kNotRunning = 0x800401E3;         // no running instance registered under the name
inline constexpr FailureCode kNotInstalled = 0x800401F3;       // no application installed under the name
inline constexpr FailureCode kServerUnavailable = 0x800706BA;  // the application has ended (Quit)
inline constexpr FailureCode kDisconnected = 0x80010108;       // the object's document was closed

// The text of `code`: its symbolic name for the dispatch codes above, else "0x" and eight
// upper-case hexadecimal digits.
std::string FailureText(FailureCode code);

// The text of the layer's last failure; "" when the last Automation call succeeded (or
// none was made yet).
const std::string& LastFailure();

// Empties the last failure: what a call does before it starts.
void ClearLastFailure();

// Makes FailureText(`code`) the last failure and raises the error object described above
// for `operation`, with `reason` (may be empty) after the text in its description. Returns
// what the current error handler returns (a throwing handler breaks out here); a member
// that fails returns that value as its result.
Value Fail(FailureCode code, std::string_view operation, std::string_view reason = {});

}  // namespace kestrel::automation
