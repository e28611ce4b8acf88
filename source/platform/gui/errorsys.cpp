/*
 * Builds an error report and a dialog text from an Error, shows the dialog through the current
 * backend and then ends the process. WriteErrorLog's stream is closed when that function returns,
 * so the report is on disk before the dialog appears.
 */
#include "errorsys.hpp"

#include <cstdlib>
#include <fstream>
#include <string>

#include "kestrel/date_format.hpp"
#include "backend.hpp"

namespace kestrel::gui {
namespace {

void WriteErrorLog(const Error& error) {
  // Truncation keeps only the latest error's report; if the file cannot be opened the stream fails
  // and every write to it is dropped.
  std::ofstream log("Error.log", std::ios::binary | std::ios::trunc);
  log << "Date: " << DateToText(Today()) << "  Time: " << TimeText() << '\n'
      << "Subsystem: " << error.subSystem << '\n'
      << "Subcode: " << error.subCode << '\n'
      << "Description: " << error.description << '\n'
      << "Operation: " << error.operation << '\n';
}

std::string DialogText(const Error& error) {
  // Example: subsystem "BASE" with subcode 2 gives the first line "Error BASE/2", then the
  // description; the operation line is added only when the operation is non-empty.
  std::string text = "Error " + error.subSystem + "/" + std::to_string(error.subCode) + "\n" +
                     error.description;
  if (!error.operation.empty()) text += "\n" + error.operation;
  return text;
}

}  // namespace

Value ERRORSYS(const Error& error) {
  WriteErrorLog(error);
  const std::string text = detail::DisplayText(DialogText(error));
  detail::CurrentBackend().ShowBox({detail::BoxKind::Error, "Error", text, "Quit"});
  std::exit(1);
}

}  // namespace kestrel::gui
