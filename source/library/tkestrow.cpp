// TKestrelRow: a detached copy of a query's row buffers.
#include "kestrel/tkestrow.hpp"

#include "kestrel/binding.hpp"
#include "kestrel/text.hpp"
#include "kestrel/tkestqry.hpp"
#include "kestrel/tkestsrv.hpp"

namespace kestrel {

namespace {

// The deleter of a row pointer that keeps the row's query alive: the last copy of the
// pointer lets go of both.
struct QueryKeeper {
  // Fields of the deleter: `row` owns the detached row itself and `query` keeps the query alive;
  // the raw pointer passed to the call is ignored because `row` deletes the object once this
  // keeper drops what may be the last reference to it.
  std::shared_ptr<TKestrelRow> row;
  std::shared_ptr<TKestrelQry> query;
  void operator()(TKestrelRow*) {
    row.reset();
    query.reset();
  }
};

}  // namespace

// The returned pointer keeps the query alive for as long as any copy of it exists; the row itself
// refers to the query only weakly.
std::shared_ptr<TKestrelRow> TKestrelRow::New(const std::shared_ptr<TKestrelQry>& oQuery) {
  return HoldingQuery(Detached(oQuery));
}

std::shared_ptr<TKestrelRow> TKestrelRow::Detached(const std::shared_ptr<TKestrelQry>& query) {
  // Both buffers are deep copies, so later edits to the row and to the query's buffers never reach
  // each other until SetData copies them back.
  std::shared_ptr<TKestrelRow> row(new TKestrelRow());
  row->oQuery = query;
  row->nRecno = query->nRecNo;
  row->uRow = query->hRow.DeepCopy();
  row->uOldRow = query->hOldRow.DeepCopy();
  return row;
}

std::shared_ptr<TKestrelRow> TKestrelRow::HoldingQuery(const std::shared_ptr<TKestrelRow>& row) {
  TKestrelRow* object = row.get();
  // If the query is already gone, lock() gives an empty pointer and the keeper holds only the row.
  return std::shared_ptr<TKestrelRow>(object, QueryKeeper{row, row->oQuery.lock()});
}

void TKestrelRow::SetData() {
  // Copies the row back into the query's buffers as new deep copies; nothing happens once the
  // query has been released.
  if (std::shared_ptr<TKestrelQry> query = oQuery.lock()) {
    query->hRow = uRow.DeepCopy();
    query->hOldRow = uOldRow.DeepCopy();
  }
}

Value TKestrelRow::OnError(std::string_view message, const Args& args) {
  // A leading underscore marks an assignment; the column name is lowered, and row keys carry an
  // underscore prefix, so "_NAME" and "NAME" both look up "_name". Inside the row, a nil argument
  // always reads and any other value writes. Text is escaped with the server's connection, or with
  // a nil connection when there is none. Unknown columns go to the query with the same prefix, or
  // to the base handler when the query is gone.
  const bool assignment = !message.empty() && message.front() == '_';
  const std::string column = Lower(assignment ? message.substr(1) : message);
  const Value& value = Arg(args, 1);
  const std::shared_ptr<TKestrelQry> query = oQuery.lock();
  if (Value* held = uRow.Find("_" + column)) {
    if (value.IsNil()) return *held;
    const Value connection = query && query->oServer ? query->oServer->hMysql : Value();
    *held = value.IsText() ? Value(MYSQLESCAPE(value, connection)) : value;
    return value;
  }
  if (!query) return Object::OnError(message, args);
  return query->Send(assignment ? "_" + column : column, value.IsNil() ? Args{} : Args{value});
}

const MethodTable& TKestrelRow::Methods() const {
  // Built once on first use and shared by every row; oQuery is answered by the Query method rather
  // than by the stored weak reference.
  static const MethodTable table = [](const MethodTable* base) {
    using R = TKestrelRow;
    MethodTable t("TKestrelRow", base);
    t.Member<&R::uRow>("uRow");
    t.Member<&R::uOldRow>("uOldRow");
    t.Method<&R::Query>("oQuery");
    t.Member<&R::nRecno>("nRecno");
    t.Method<&R::SetData>("SetData");
    return t;
  }(&Object::Methods());
  return table;
}

}  // namespace kestrel
