// TKestrelToText: the delimited text exporter.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "kestrel/tkestexp.hpp"
#include "kestrel/tkestqry.hpp"
#include "export/tkestexp_run.hpp"

namespace kestrel {

namespace {

// The widest header cell, in characters (the widest value a query pads to).
constexpr std::int64_t kMaxHeaderWidth = 65535;

bool IsUtf8Continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// `name` cut or padded with blanks to `width` characters (UTF-8 code points).
std::string FitToWidth(std::string_view name, std::size_t width) {
  std::size_t characters = 0;
  std::size_t cut = name.size();
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (IsUtf8Continuation(name[i])) continue;
    if (characters == width) {
      cut = i;
      break;
    }
    ++characters;
  }
  std::string fitted(name.substr(0, cut));
  fitted.append(width - characters, ' ');
  return fitted;
}

// Appends `text` between two `qualifier`s, each qualifier inside it written twice.
void AppendQualified(std::string& line, std::string_view text, std::string_view qualifier) {
  line.append(qualifier);
  if (!qualifier.empty()) {
    for (std::size_t found = text.find(qualifier); found != std::string_view::npos; found = text.find(qualifier)) {
      line.append(text.substr(0, found + qualifier.size())).append(qualifier);
      text.remove_prefix(found + qualifier.size());
    }
  }
  line.append(text).append(qualifier);
}

// The header cell of a name: fitted to the width of the result column it names (as it is
// when it names none).
std::string HeaderCell(TKestrelQry& query, const detail::ExportColumn& column) {
  const std::string& name = column.name.AsText();
  if (column.position == 0) return name;
  std::int64_t width = query.FieldLen(Value(column.position));
  if (width < 0 || width > kMaxHeaderWidth) width = kMaxHeaderWidth;
  return FitToWidth(name, static_cast<std::size_t>(width));
}

}  // namespace

// The header line: every name of the column list fitted to its column's width.
void TKestrelToText::HeaderLine(const detail::ExportRun& run, std::string& line) const {
  line.clear();
  for (std::size_t i = 0; i < run.columns.size(); ++i) {
    if (i > 0) line.append(cFieldDelimiter);
    AppendQualified(line, HeaderCell(*run.query, run.columns[i]), cTextQualifer);
  }
  line.append(cRowDelimiter);
}

// The line of the query's current row.
void TKestrelToText::RowLine(const detail::ExportRun& run, std::string& line) const {
  line.clear();
  std::string value;
  for (std::size_t i = 0; i < run.columns.size(); ++i) {
    if (i > 0) line.append(cFieldDelimiter);
    if (cTextQualifer.empty()) {
      run.AppendFormatted(run.columns[i], line);
    } else {
      value.clear();
      run.AppendFormatted(run.columns[i], value);
      AppendQualified(line, value, cTextQualifer);
    }
  }
  line.append(cRowDelimiter);
}

std::shared_ptr<TKestrelToText> TKestrelToText::New(const std::shared_ptr<TKestrelExport>& oMain) {
  std::shared_ptr<TKestrelToText> exporter(new TKestrelToText());
  exporter->oMain = oMain;
  exporter->lAddHeader = false;
  return exporter;
}

Value TKestrelToText::Export() {
  std::optional<detail::ExportRun> run = detail::ExportRun::Begin(*this, true);
  if (!run) return Value();
  TKestrelQry& query = *run->query;
  const detail::RunOutput output(*this, run->query, run->main->cFileName,
                                 lAppend ? detail::OutputFile::Mode::Append : detail::OutputFile::Mode::Replace);
  const Value self = Self();
  if (run->onStart) run->onStart(self);
  std::string line;
  if (lAddHeader.AsLogical()) {
    HeaderLine(*run, line);
    Put(line);
  }
  for (std::int64_t counter = 1; !query.Eof(); ++counter) {
    RowLine(*run, line);
    if (run->onRow) run->onRow(self, counter, line);
    Put(line);
    query.Skip();
  }
  if (run->onEnd) run->onEnd(self);
  Close();
  return Value();
}

const MethodTable& TKestrelToText::Methods() const {
  static const MethodTable table = [](const MethodTable* base) {
    using T = TKestrelToText;
    MethodTable t("TKestrelToText", base);
    t.Member<&T::cRowDelimiter>("cRowDelimiter");
    t.Member<&T::cTextQualifer>("cTextQualifer");
    t.Member<&T::cFieldDelimiter>("cFieldDelimiter");
    t.Member<&T::lAppend>("lAppend");
    t.Method<&T::Export>("Export");
    return t;
  }(&TKestrelExport::Methods());
  return table;
}

}  // namespace kestrel
