// TKestrelSrv: opening a query on this server.
#include "kestrel/tkestqry.hpp"
#include "kestrel/tkestsrv.hpp"

namespace kestrel {

std::shared_ptr<TKestrelQry> TKestrelSrv::Query(const Value& cQuery) {
  return TKestrelQry::New(cQuery, Value(std::static_pointer_cast<TKestrelSrv>(shared_from_this())));
}

}  // namespace kestrel
