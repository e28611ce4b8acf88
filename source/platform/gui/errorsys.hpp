// ERRORSYS: the window kit's process-wide error handler and its error dialog.
//
// A program installs it at start-up (SetErrorHandler(ERRORSYS)); it then receives every
// error object raised outside a protected section. It writes a report to "Error.log" in
// the working directory, shows the error dialog and ends the process. The library's error
// objects allow neither retry nor default, so the dialog offers only to quit; this
// stand-in offers only that for every error.
//
// The report holds the date and time, subsystem, subcode, description and operation of
// the error, one a line:
//
//     Date: 16/12/25  Time: 14:03:52
//     Subsystem: MYSQL
//     Subcode: 1146
//     Description: Table 'kestrel_man.president' doesn't exist
//     Operation:
//
// It holds nothing else of the program (no settings, no passwords); the library keeps
// passwords out of its error objects' texts.
#pragma once

#include "kestrel/error.hpp"

namespace kestrel::gui {

// Writes `error` to "Error.log" (replacing an older report; a report that cannot be
// written is skipped), shows the error dialog with a single "Quit" button and, once the
// user has closed it, ends the process with exit status 1. Never returns.
[[noreturn]] Value ERRORSYS(const Error& error);

}  // namespace kestrel::gui
