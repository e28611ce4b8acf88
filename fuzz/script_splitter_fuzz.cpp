// Fuzz target: the split of a script file into the statements ExecuteScript runs.
//
// Input: a script's text. Properties: the pieces hold no ";", there is one more piece than
// the text has semicolons, and the pieces joined again with ";" give the text.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_check.hpp"
#include "server/script_pieces.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kestrel;
  const std::string_view script(reinterpret_cast<const char*>(data), size);
  const Array pieces = detail::ScriptPieces(script);
  const auto semicolons = static_cast<std::size_t>(std::count(script.begin(), script.end(), ';'));
  fuzz::Check(pieces.Len() == semicolons + 1, "one more piece than semicolons", std::to_string(pieces.Len()),
              std::to_string(semicolons + 1));
  std::string joined;
  for (std::size_t i = 1; i <= pieces.Len(); ++i) {
    const std::string& piece = pieces[i].AsText();
    fuzz::Check(piece.find(';') == std::string::npos, "a piece without semicolons", piece);
    if (i > 1) joined += ';';
    joined += piece;
  }
  fuzz::CheckEqual(joined, script, "the pieces joined again");
  return 0;
}
