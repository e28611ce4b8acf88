// TKestrelToHtml: the HTML page exporter.
#include <cstdint>
#include <string>
#include <string_view>

#include "kestrel/error_codes.hpp"
#include "kestrel/text.hpp"
#include "kestrel/tkestexp.hpp"
#include "kestrel/tkestqry.hpp"
#include "export/tkestexp_run.hpp"
#include "export/utf8_conversion.hpp"

namespace kestrel {

namespace {

constexpr std::string_view kAcceptedExtensions = "htm;html";

// True when the file's extension (what follows the last "." of its name, after the last
// "/"; the whole name without one), lower-cased, is a non-empty part of "htm;html".
bool HasPageExtension(const Value& cFileName) {
  const std::string& path = cFileName.AsText();
  const std::size_t slash = path.rfind('/');
  // Example: "out/v1.2/page" cuts to "page", which has no dot, so "page" itself is tested as the
  // extension and is rejected.
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const std::size_t dot = name.rfind('.');
  const std::string extension = Lower(dot == std::string::npos ? name : name.substr(dot + 1));
  return !extension.empty() && kAcceptedExtensions.find(extension) != std::string_view::npos;
}

// Appends `text` with &, <, > and " written as entities.
void AppendEscaped(std::string& out, std::string_view text) {
  // Each byte is copied or replaced on its own; bytes of multi-byte UTF-8 characters are never one
  // of the four, so they pass through unchanged.
  for (const char c : text) {
    switch (c) {
      case '&': out.append("&amp;"); break;
      case '<': out.append("&lt;"); break;
      case '>': out.append("&gt;"); break;
      case '"': out.append("&quot;"); break;
      default: out.push_back(c); break;
    }
  }
}

std::string Cell(const detail::Utf8Conversion& conversion, std::string_view text) {
  std::string cell = "<td>";
  AppendEscaped(cell, conversion.Of(text));
  return cell.append("</td>");
}

}  // namespace

std::shared_ptr<TKestrelToHtml> TKestrelToHtml::New(const std::shared_ptr<TKestrelExport>& oMain) {
  std::shared_ptr<TKestrelToHtml> exporter(new TKestrelToHtml());
  // Headers are on by default; a rejected file name is reported at creation, before any export is
  // tried.
  exporter->lAddHeader = true;
  exporter->oMain = oMain;
  if (!HasPageExtension(oMain->cFileName)) exporter->Report(kErrHtmlExtension);
  return exporter;
}

// Does nothing when the facade or its query is missing. Rows run from the query's current record
// to its end, so earlier records are left out.
Value TKestrelToHtml::Export() {
  std::optional<detail::ExportRun> run = detail::ExportRun::Begin(*this, true);
  if (!run) return Value();
  TKestrelQry& query = *run->query;
  // The file is replaced, not appended to, and stays in hFile until Close.
  const detail::RunOutput output(*this, run->query, run->main->cFileName, detail::OutputFile::Mode::Replace);
  const Value self = Self();
  if (run->onStart) run->onStart(self);
  const detail::ResultUtf8 utf8(query);
  // cHeader and cFooter are written as they are, without escaping.
  PutLine(cHeader);
  PutLine("<body bgcolor=\"#FFFFFF\">");
  PutLine("<table border=\"1\">");
  if (lAddHeader.AsLogical()) {
    PutLine("<tr>");
    for (const detail::ExportColumn& column : run->columns) PutLine(Cell(utf8.Names(), column.name.AsText()));
    PutLine("</tr>");
  }
  std::string cells;
  for (std::int64_t counter = 1; !query.Eof(); ++counter) {
    cells.assign("<tr>\r\n");
    for (const detail::ExportColumn& column : run->columns) {
      cells.append("<td>");
      // A name that matched no result column gives an empty cell, since FormattedValue yields ""
      // for position 0.
      AppendEscaped(cells, utf8.Column(column.position).Of(run->FormattedValue(column)));
      cells.append("</td>");
    }
    PutLine(cells);
    // The callback runs after the cells and before the closing tag, receiving the 1-based row
    // counter and that tag's text.
    if (run->onRow) run->onRow(self, counter, "</tr>");
    PutLine("</tr>");
    query.Skip();
  }
  PutLine(cFooter);
  if (run->onEnd) run->onEnd(self);
  Close();
  return Value();
}

const MethodTable& TKestrelToHtml::Methods() const {
  // Built once on first call and chained to TKestrelExport's table as its base.
  static const MethodTable table = [](const MethodTable* base) {
    using H = TKestrelToHtml;
    MethodTable t("TKestrelToHtml", base);
    t.Member<&H::cHeader>("cHeader");
    t.Member<&H::cFooter>("cFooter");
    t.Method<&H::Export>("Export");
    return t;
  }(&TKestrelExport::Methods());
  return table;
}

}  // namespace kestrel
