// TKestrelQry: a SELECT's whole result held on the client as a navigable record set.
#pragma once

#include <cstdint>
#include <memory>

#include "kestrel/object.hpp"
#include "kestrel/value.hpp"

namespace kestrel {

class TKestrelSrv;

class TKestrelQry : public Object {
 public:
  // ---- What the server object uses of its queries ----
  std::int64_t nQryId = 0;               // identifier given by the server
  Value hResult;                         // result handle of the stored result
  std::shared_ptr<TKestrelSrv> oServer;  // the server this query belongs to

  // Ends the query: unregisters it from its server and drops its result.
  void End();
  // Loads the query again on its server (after a reconnect).
  void Refresh();
};

}  // namespace kestrel
