// TKestrelRow: a detached copy of a query's row buffers.
#include "kestrel/tkestrow.hpp"

#include "kestrel/text.hpp"
#include "kestrel/tkestqry.hpp"
#include "kestrel/tkestsrv.hpp"
#include "query/query_state.hpp"
#include "query/tkestqry_columns.hpp"

namespace kestrel {

namespace {

// The deleter of a row's owning pointer: it holds the row (through the reference the query
// keeps in `oRow`) and the row's query, and lets go of both when the last owning pointer
// goes.
struct RowOwner {
  std::shared_ptr<TKestrelRow> row;
  std::shared_ptr<TKestrelQry> query;
  void operator()(TKestrelRow*) {
    row.reset();
    query.reset();
  }
};

// The storage of a row object; references to the row alias it.
struct RowStorage {
  std::unique_ptr<TKestrelRow> row;
};

}  // namespace

std::shared_ptr<TKestrelRow> TKestrelRow::New(const std::shared_ptr<TKestrelQry>& oQuery) {
  return Owning(Attached(oQuery));
}

std::shared_ptr<TKestrelRow> TKestrelRow::Attached(const std::shared_ptr<TKestrelQry>& query) {
  // Made through a storage block, so that this reference leaves shared_from_this() to the
  // owning pointer.
  auto storage = std::make_shared<RowStorage>(RowStorage{std::unique_ptr<TKestrelRow>(new TKestrelRow())});
  TKestrelRow& row = *storage->row;
  row.oQuery = query;
  row.nRecno = query->nRecNo;
  row.uRow = query->hRow.DeepCopy();
  row.uOldRow = query->hOldRow.DeepCopy();
  const detail::QueryState& state = query->State();
  row.holdsFetchedRow_ = state.BuffersHoldFetchedRow();
  if (row.holdsFetchedRow_) {
    row.fetchedValues_ = state.Fetched().values.Clone();
    row.fetchedNulls_ = state.Fetched().isNull;
  }
  return std::shared_ptr<TKestrelRow>(storage, &row);
}

std::shared_ptr<TKestrelRow> TKestrelRow::Owning(const std::shared_ptr<TKestrelRow>& attached) {
  if (std::shared_ptr<Object> owning = attached->weak_from_this().lock()) {
    return std::static_pointer_cast<TKestrelRow>(owning);
  }
  return std::shared_ptr<TKestrelRow>(attached.get(), RowOwner{attached, attached->oQuery.lock()});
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
