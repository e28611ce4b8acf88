/*
 * Cuts a script at each semicolon, using find from just past the previous one.
 */
#include "server/script_pieces.hpp"

#include <string>

namespace kestrel::detail {

Array ScriptPieces(std::string_view script) {
  Array pieces;
  for (std::size_t start = 0;;) {
    const std::size_t semicolon = script.find(';', start);
    // The last piece is whatever follows the final semicolon, so "a;b;" gives "a", "b" and "".
    if (semicolon == std::string_view::npos) {
      pieces.Append(std::string(script.substr(start)));
      return pieces;
    }
    pieces.Append(std::string(script.substr(start, semicolon - start)));
    start = semicolon + 1;
  }
}

}  // namespace kestrel::detail
