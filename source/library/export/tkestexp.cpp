// TKestrelExport: the export facade, its exporter by type code, the messages it passes on,
// and the query's Export.
#include "kestrel/tkestexp.hpp"

#include <cmath>
#include <utility>

#include "kestrel/error_codes.hpp"
#include "kestrel/text.hpp"
#include "kestrel/tkestexp_dbf.hpp"
#include "kestrel/tkestexp_excel.hpp"
#include "kestrel/tkestexp_word.hpp"
#include "kestrel/tkestqry.hpp"
#include "export/output_file.hpp"
#include "export/tkestexp_run.hpp"

namespace kestrel {

namespace {

constexpr std::string_view kCrLf = "\r\n";

// The whole number 1 to 6 that `nType` is (nil counts as 1); 0 for every other value.
int TypeCode(const Value& nType) {
  if (nType.IsNil()) return TKestrelExport::kText;
  if (!nType.IsNumber()) return 0;
  const double code = nType.AsNumber().AsDouble();
  // Example: 2.5 fails the whole-number test and 7 the range, both giving 0, for which
  // MakeExporter returns nullptr.
  return code >= 1 && code <= 6 && std::floor(code) == code ? static_cast<int>(code) : 0;
}

std::shared_ptr<TKestrelExport> MakeExporter(int code, const std::shared_ptr<TKestrelExport>& facade) {
  switch (code) {
    case TKestrelExport::kText: return TKestrelToText::New(facade);
    case TKestrelExport::kSpreadsheet: return TKestrelToExcel::New(facade);
    case TKestrelExport::kDbf: return TKestrelToDbf::New(facade);
    case TKestrelExport::kHtml: return TKestrelToHtml::New(facade);
    case TKestrelExport::kWord: return TKestrelToWord::New(facade);
    case TKestrelExport::kSqlScript: return TKestrelToSql::New(facade);
    default: return nullptr;  // no export type code
  }
}

// An assignment's message is the member's name with a leading underscore.
bool IsAssignment(std::string_view message) { return !message.empty() && message.front() == '_'; }

}  // namespace

std::shared_ptr<TKestrelExport> TKestrelExport::New(const Value& nType, const Value& oQuery, const Value& cFileName,
                                                    const Value& aColumns, const Value& aPictures) {
  std::shared_ptr<TKestrelExport> facade(new TKestrelExport());
  facade->oQuery = oQuery.As<TKestrelQry>();
  facade->aColumns = aColumns;
  facade->aPictures = aPictures;
  // A missing or blank name is reported, but the facade is still built with the name as given.
  if (!cFileName.IsText() || IsBlank(cFileName.AsText())) facade->Report(kErrExportFileName);
  facade->cFileName = cFileName;
  // An unknown type code leaves oExport null; Start then does nothing and returns nil.
  facade->oExport = MakeExporter(TypeCode(nType), facade);
  return facade;
}

Value TKestrelExport::Start() { return oExport ? oExport->Export() : Value(); }

Value TKestrelExport::Export() { return Start(); }

std::int64_t TKestrelExport::Write(const Value& cText, const Value& lNoCRLF) {
  const std::string& text = cText.AsText();
  // The count is the bytes written, including the two of CR LF unless lNoCRLF is true; 0 when the
  // file is not open or a write failed.
  if (lNoCRLF.AsLogical()) return Put(text) ? static_cast<std::int64_t>(text.size()) : 0;
  return PutLine(text) ? static_cast<std::int64_t>(text.size() + kCrLf.size()) : 0;
}

bool TKestrelExport::Close() {
  // hFile is cleared before the close, so a second Close finds no open file and returns false, and
  // later Put calls write nothing.
  const Value held = std::exchange(hFile, Value());
  detail::OutputFile* file = detail::OpenOutputFile(held);
  if (!file) return false;
  const bool closed = file->Close();
  if (!closed) {
    const std::string failure = file->TakeFailure();
    // TakeFailure hands out the text only once, so a failure already reported by Put is not
    // reported again.
    if (!failure.empty()) Report(kErrExportFile, failure);
  }
  return closed;
}

bool TKestrelExport::Put(std::string_view bytes) {
  detail::OutputFile* file = detail::OpenOutputFile(hFile);
  if (!file) return false;
  if (file->Append(bytes)) return true;
  const std::string failure = file->TakeFailure();
  if (!failure.empty()) Report(kErrExportFile, failure);
  return false;
}

// Put stops at the first failure, so CR LF is not added after text that failed.
bool TKestrelExport::PutLine(std::string_view text) { return Put(text) && Put(kCrLf); }

void TKestrelExport::Report(int code, const Value& cExtra) const {
  const std::shared_ptr<TKestrelExport> main = Main();
  // Reports go through the main facade's query when Main() yields one, so an exporter and its
  // facade report to the same query.
  detail::ReportThrough(main ? main->oQuery : oQuery, code, cExtra);
}

Value TKestrelExport::OnError(std::string_view message, const Args& args) {
  if (!oExport) return Object::OnError(message, args);
  const std::shared_ptr<TKestrelExport> exporter = oExport;  // the answer may replace oExport
  const Value& value = Arg(args, 1);
  // With an argument, the message is forwarded with it, as an assignment or a one-argument call.
  if (!value.IsNil()) return exporter->Send(message, Args{value});
  // An assignment without a value leaves the exporter's member as it is and answers it.
  if (IsAssignment(message) && exporter->Methods().Find(message)) return exporter->Send(message.substr(1));
  return exporter->Send(message);
}

// Nil once the facade the weak reference pointed to is gone.
Value MemberValue(const std::weak_ptr<TKestrelExport>& member) { return Value(member.lock()); }

bool AssignMember(std::weak_ptr<TKestrelExport>& member, const Value& value) {
  if (value.IsNil()) {
    member.reset();
    return true;
  }
  std::shared_ptr<TKestrelExport> facade = value.As<TKestrelExport>();
  // Any value other than nil or a TKestrelExport is refused and leaves the member unchanged.
  if (!facade) return false;
  member = facade;
  return true;
}

const MethodTable& TKestrelExport::Methods() const {
  // Built once, on the first call, with Object's table as its base.
  static const MethodTable table = [](const MethodTable* base) {
    using E = TKestrelExport;
    MethodTable t("TKestrelExport", base);
    t.Member<&E::oQuery>("oQuery");
    t.Member<&E::aColumns>("aColumns");
    t.Member<&E::aPictures>("aPictures");
    t.Member<&E::cFileName>("cFileName");
    t.Member<&E::hFile>("hFile");
    t.Member<&E::lAddHeader>("lAddHeader");
    t.Member<&E::nType>("nType");
    t.Member<&E::bOnRow>("bOnRow");
    t.Member<&E::bOnStart>("bOnStart");
    t.Member<&E::bOnEnd>("bOnEnd");
    t.Member<&E::oExport>("oExport");
    t.Member<&E::oMain>("oMain");
    t.Method<&E::Start>("Start");
    t.Method<&E::Write>("Write");
    t.Method<&E::Close>("Close");
    return t;
  }(&Object::Methods());
  return table;
}

std::shared_ptr<TKestrelExport> TKestrelQry::Export(const Value& nType, const Value& cFileName, const Value& aColumns,
                                                    const Value& aPictures) {
  // The query passes itself as the facade's oQuery; shared_from_this requires the query to be held
  // by a shared_ptr already.
  return TKestrelExport::New(nType, Value(shared_from_this()), cFileName, aColumns, aPictures);
}

}  // namespace kestrel
