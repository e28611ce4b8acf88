// TKestrelSrv: the messages the server object answers by name.
#include "kestrel/tkestqry.hpp"
#include "kestrel/tkestsrv.hpp"

namespace kestrel {

namespace {

using Srv = TKestrelSrv;

// Connection messages; Connect passes positions 1 to 6 through Arg, which yields nil for any
// position the caller left out.
void AddConnectionMethods(MethodTable& table) {
  table.Add<Srv>("Connect", [](Srv& s, const Args& a) -> Value {
    return s.Connect(Arg(a, 1), Arg(a, 2), Arg(a, 3), Arg(a, 4), Arg(a, 5), Arg(a, 6));
  });
  // Messages whose C++ method returns nothing answer nil.
  table.Add<Srv>("ReConnect", [](Srv& s, const Args&) -> Value {
    s.ReConnect();
    return {};
  });
  table.Add<Srv>("End", [](Srv& s, const Args&) -> Value {
    s.End();
    return {};
  });
  table.Add<Srv>("SetNameServer", [](Srv& s, const Args& a) -> Value {
    s.SetNameServer(Arg(a, 1));
    return {};
  });
}

// Execute and SqlQuery answer the same way, since Execute only forwards to SqlQuery; CheckError
// takes its first two arguments.
void AddStatementMethods(MethodTable& table) {
  table.Add<Srv>("SqlQuery", [](Srv& s, const Args& a) -> Value { return s.SqlQuery(Arg(a, 1)); });
  table.Add<Srv>("Execute", [](Srv& s, const Args& a) -> Value { return s.Execute(Arg(a, 1)); });
  table.Add<Srv>("CheckError", [](Srv& s, const Args& a) -> Value {
    s.CheckError(Arg(a, 1), Arg(a, 2));
    return {};
  });
  // Asking for the error number also clears the server's lError flag.
  table.Add<Srv>("ErrorNo", [](Srv& s, const Args&) -> Value { return s.ErrorNo(); });
  table.Add<Srv>("ErrorTxt", [](Srv& s, const Args&) -> Value { return s.ErrorTxt(); });
  table.Add<Srv>("GetServerInfo", [](Srv& s, const Args&) -> Value { return s.GetServerInfo(); });
  table.Add<Srv>("GetClientInfo", [](Srv& s, const Args&) -> Value { return s.GetClientInfo(); });
  table.Add<Srv>("Ping", [](Srv& s, const Args&) -> Value { return s.Ping(); });
  table.Add<Srv>("NextResult", [](Srv& s, const Args&) -> Value { return s.NextResult(); });
}

void AddQueryListMethods(MethodTable& table) {
  table.Add<Srv>("Query", [](Srv& s, const Args& a) -> Value { return s.Query(Arg(a, 1)); });
  table.Add<Srv>("GetQueryId", [](Srv& s, const Args&) -> Value { return s.GetQueryId(); });
  // The first argument is handed over as the query object it holds.
  table.Add<Srv>("AddQuery",
                 [](Srv& s, const Args& a) -> Value { return s.AddQuery(Arg(a, 1).As<TKestrelQry>()); });
  table.Add<Srv>("CloseQuery", [](Srv& s, const Args& a) -> Value {
    s.CloseQuery(Arg(a, 1));
    return {};
  });
  table.Add<Srv>("CloseAllQuery", [](Srv& s, const Args&) -> Value {
    s.CloseAllQuery();
    return {};
  });
}

}  // namespace

const MethodTable& TKestrelSrv::Methods() const {
  // The table is built on the first call and then shared by every server object. Object's table is
  // its base, so names this table lacks are looked up there. The three groups are added in order:
  // connection, statement, query list.
  static const MethodTable table = [this] {
    MethodTable methods("TKestrelSrv", &Object::Methods());
    AddConnectionMethods(methods);
    AddStatementMethods(methods);
    AddQueryListMethods(methods);
    return methods;
  }();
  return table;
}

}  // namespace kestrel
