// Escaping: VAL2ESCAPE and MYSQLESCAPE.
#include "escape.hpp"

#include <optional>

#include "arguments.hpp"
#include "client_library.hpp"
#include "handles.hpp"
#include "kestrel/binding.hpp"

namespace kestrel {
namespace binding {

std::string Escape(MYSQL* mysql, std::string_view text) {
  const std::optional<unsigned long> length = ClientSize<unsigned long>(text.size());
  // Room is the longest input whose doubled size plus the terminating zero still fits in a
  // std::string.
  const std::string::size_type room = (std::string().max_size() - 1) / 2;
  // The empty text, an oversize text, or a connectionless call whose library set-up fails all give
  // "".
  if (text.empty() || !length || text.size() > room || (!mysql && !PrepareClientLibrary())) return std::string();
  // Room for every byte doubled and the terminating zero; the buffer becomes the result.
  std::string escaped(2 * text.size() + 1, '\0');
  // The connection's form follows that connection's character set and escaping mode; the
  // connectionless form has neither.
  const unsigned long written =
      mysql ? mysql_real_escape_string(mysql, escaped.data(), text.data(), *length)
            : mysql_escape_string(escaped.data(), text.data(), *length);
  // A count that leaves no room for the terminating zero is refused as "".
  if (written >= escaped.size()) return std::string();
  escaped.resize(written);
  return escaped;
}

}  // namespace binding

std::string VAL2ESCAPE(const Value& cText) {
  return binding::Escape(nullptr, binding::TextOrEmpty(cText));
}

std::string MYSQLESCAPE(const Value& cText, const Value& hMysql) {
  return binding::Escape(binding::mysqlParam(hMysql), binding::TextOrEmpty(cText));
}

}  // namespace kestrel
