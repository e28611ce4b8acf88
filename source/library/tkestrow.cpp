// TKestrelRow: a detached copy of a query's row buffers.
#include "kestrel/tkestrow.hpp"

#include "kestrel/text.hpp"
#include "kestrel/tkestqry.hpp"
#include "kestrel/tkestsrv.hpp"
#include "library/tkestqry_columns.hpp"

namespace kestrel {

namespace {

// The deleter of a row pointer that keeps the row's query alive: the last copy of the
// pointer lets go of both.
struct QueryKeeper {
  std::shared_ptr<TKestrelRow> row;
  std::shared_ptr<TKestrelQry> query;
  void operator()(TKestrelRow*) {
    row.reset();
    query.reset();
  }
};

}  // namespace

std::shared_ptr<TKestrelRow> TKestrelRow::New(const std::shared_ptr<TKestrelQry>& oQuery) {
  return HoldingQuery(Detached(oQuery));
}

std::shared_ptr<TKestrelRow> TKestrelRow::Detached(const std::shared_ptr<TKestrelQry>& query) {
  std::shared_ptr<TKestrelRow> row(new TKestrelRow());
  row->oQuery = query;
  row->nRecno = query->nRecNo;
  row->uRow = query->hRow.DeepCopy();
  row->uOldRow = query->hOldRow.DeepCopy();
  return row;
}

std::shared_ptr<TKestrelRow> TKestrelRow::HoldingQuery(const std::shared_ptr<TKestrelRow>& row) {
  TKestrelRow* object = row.get();
  return std::shared_ptr<TKestrelRow>(object, QueryKeeper{row, row->oQuery.lock()});
}

void TKestrelRow::SetData() {
  if (std::shared_ptr<TKestrelQry> query = oQuery.lock()) {
    query->hRow = uRow.DeepCopy();
    query->hOldRow = uOldRow.DeepCopy();
  }
}

Value TKestrelRow::OnError(std::string_view message, const Args& args) {
  const bool assignment = !message.empty() && message.front() == '_';
  const std::string column = Lower(assignment ? message.substr(1) : message);
  const Value& value = Arg(args, 1);
  const std::shared_ptr<TKestrelQry> query = oQuery.lock();
  const std::string key = "_" + column;
  if (const Value* held = uRow.Find(key)) {
    if (value.IsNil()) return *held;
    detail::Unshare(uRow);
    uRow.Set(key, value);
    return value;
  }
  if (!query) return Object::OnError(message, args);
  return query->Send(assignment ? "_" + column : column, value.IsNil() ? Args{} : Args{value});
}

const MethodTable& TKestrelRow::Methods() const {
  static const MethodTable table = [](const MethodTable* base) {
    MethodTable methods("TKestrelRow", base);
    using R = TKestrelRow;
    methods.Add<R>("uRow", [](R& r, const Args&) { return Value(r.uRow); });
    methods.Add<R>("_uRow", [](R& r, const Args& a) {
      if (Arg(a, 1).IsHash()) r.uRow = Arg(a, 1).AsHash();
      return Value(r.uRow);
    });
    methods.Add<R>("uOldRow", [](R& r, const Args&) { return Value(r.uOldRow); });
    methods.Add<R>("_uOldRow", [](R& r, const Args& a) {
      if (Arg(a, 1).IsHash()) r.uOldRow = Arg(a, 1).AsHash();
      return Value(r.uOldRow);
    });
    methods.Add<R>("oQuery", [](R& r, const Args&) { return Value(r.Query()); });
    methods.Add<R>("nRecno", [](R& r, const Args&) { return Value(r.nRecno); });
    methods.Add<R>("_nRecno", [](R& r, const Args& a) {
      r.nRecno = Arg(a, 1).AsNumber().AsInt();
      return Value(r.nRecno);
    });
    methods.Add<R>("SetData", [](R& r, const Args&) {
      r.SetData();
      return Value();
    });
    return methods;
  }(&Object::Methods());
  return table;
}

}  // namespace kestrel
