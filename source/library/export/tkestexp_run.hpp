// The common export run: what every exporter's Export takes from its facade before it
// writes, and the output file it holds for the length of the run. Internal to the export
// module; see include/kestrel/tkestexp.hpp for the steps.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kestrel/tkestexp.hpp"
#include "kestrel/tkestqry.hpp"
#include "kestrel/value.hpp"
#include "export/output_file.hpp"

namespace kestrel::detail {

// One column of the run's column list.
struct ExportColumn {
  Value name;                 // as the list holds it
  std::int64_t position = 0;  // the result column it names; 0 when none (reported)
  Value picture;              // the column's picture (nil: none; the SQL script takes none)
  // A later result column has the same name, so the row buffer's entry under that name
  // holds the later column's value: this column's values come from the row as fetched.
  bool readsFetchedRow = false;
};

// What a run reads from the facade: its query, column list, pictures and callbacks, taken
// once at the start of the run, so that a callback that changes the facade's members does
// not change the run.
struct ExportRun {
  std::shared_ptr<TKestrelExport> main;  // the facade, held for the length of the run
  std::shared_ptr<TKestrelQry> query;
  Value columnList;  // the facade's aColumns as the run took it
  Value pictures;    // the facade's aPictures as the run took it
  Closure onRow;
  Closure onStart;
  Closure onEnd;
  std::vector<ExportColumn> columns;  // filled by TakeColumns

  // The run of `exporter` with the facade's members taken and no column looked up yet:
  // nullopt when it has no facade or the facade has no query (the run then does nothing).
  static std::optional<ExportRun> Take(const TKestrelExport& exporter);

  // Take followed by TakeColumns.
  static std::optional<ExportRun> Begin(const TKestrelExport& exporter, bool withPictures);

  // Fills `columns` from the column list taken, each name looked up once (FieldPos
  // reports 9012 for a name that is no column); a name that an earlier entry of the list
  // took to its result column takes the next result column of that name when there is
  // one, so {"x", "x"} over a result with two columns x names both. With `withPictures` the pictures taken
  // are fitted to the column list (resizing the facade's own array when it is one).
  void TakeColumns(bool withPictures);

  // The first column of the list that was found in no column of the result: the one whose
  // lookup reported 9012, also when that report broke out of TakeColumns; nullptr when
  // every name looked up was found.
  const ExportColumn* UnknownColumn() const;

  // The value of `column` in the query's current row (FieldGet by name, or by position for
  // a column that reads the row as fetched) as AppendFileText writes it with its picture;
  // "" for a name that is no column.
  std::string FormattedValue(const ExportColumn& column) const;

  // Appends what FormattedValue gives for `column` to `out`.
  void AppendFormatted(const ExportColumn& column, std::string& out) const;
};

// Appends the text of `value` in a file: CLIP2STR through `picture`, except that a date's
// year shows four digits whatever the century setting says (the order of its fields and
// its separators stay the date format's).
void AppendFileText(std::string& out, const Value& value, const Value& picture);

// The value of `column` in `query`'s current row: the row buffer's entry under `key` ("_"
// and the column's name; edits included), or nullptr when the buffer has no such entry;
// for a column that reads the row as fetched (readsFetchedRow), that value, held in
// `fetched`. REQUIRES: column.position names a result column of `query`.
const Value* RowValue(TKestrelQry& query, const ExportColumn& column, const std::string& key, Value& fetched);

// Reports the internal `code` with `cExtra` through `query`'s server; through
// KESTREL_DEFERROR without a server when there is no query.
void ReportThrough(const std::shared_ptr<TKestrelQry>& query, int code, const Value& cExtra = {});

// The output file of one run, held in `exporter.hFile` from the constructor on. The
// constructor opens the file named `cFileName` (a failure is reported through `query`'s
// server, 9041, and the run goes on without a file). The exporter closes it at the end of
// the run with its Close(); when the run is left before that (a report broke out), the
// destructor closes it quietly and sets `hFile` to nil.
class RunOutput {
 public:
  RunOutput(TKestrelExport& exporter, const std::shared_ptr<TKestrelQry>& query, const Value& cFileName,
            OutputFile::Mode mode);
  ~RunOutput();
  RunOutput(const RunOutput&) = delete;
  RunOutput& operator=(const RunOutput&) = delete;

 private:
  TKestrelExport& exporter_;
  Value held_;  // the handle put into hFile; nil when the file could not be opened
};

}  // namespace kestrel::detail
