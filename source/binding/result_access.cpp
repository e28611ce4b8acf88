// The library's access to stored results: column character sets.
#include "result_access.hpp"

#include "handles.hpp"

namespace kestrel::result_access {

std::vector<ColumnCharset> ColumnCharsets(const Value& hResult) {
  const binding::StoredResult* result = binding::resultParam(hResult);
  return result ? result->Charsets() : std::vector<ColumnCharset>();
}

}  // namespace kestrel::result_access
