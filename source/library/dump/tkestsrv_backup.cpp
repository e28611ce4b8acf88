// TKestrelSrv: Backup, the dump of chosen tables into a file of SQL lines.
#include <algorithm>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "server/check_array.hpp"
#include "dump/dump_format.hpp"
#include "dump/dump_literals.hpp"
#include "dump/dump_progress.hpp"
#include "dump/dump_session.hpp"
#include "dump/dump_table.hpp"
#include "dump/dump_views.hpp"
#include "kestrel/binding.hpp"
#include "kestrel/date_format.hpp"
#include "kestrel/error_codes.hpp"
#include "kestrel/library_settings.hpp"
#include "kestrel/text.hpp"
#include "kestrel/tkestsrv.hpp"
#include "server/reconnect_pause.hpp"
#include "export/file_names.hpp"
#include "export/output_file.hpp"
#include "sql/sql_names.hpp"

namespace kestrel {
namespace {

using detail::kDumpLineEnd;

constexpr std::int64_t kDefaultStep = 500;
// An INSERT line that has reached this many bytes takes no further row (a longer row is
// written whole); the server's packet limit is 16 MiB by default.
constexpr std::size_t kMaxInsertLine = 1 << 20;
constexpr std::string_view kPlatform = "Linux";
// The backup reads in utf8mb4 (DumpSession): the introducer of texts written in hex.
constexpr std::string_view kTextIntroducer = "_utf8mb4 ";

std::string Concat(std::initializer_list<std::string_view> pieces) {
  std::string text;
  for (const std::string_view piece : pieces) text += piece;
  return text;
}

std::string DefaultHeader() {
  return Concat({"-- CLASS TKestrel, for ", kPlatform, kDumpLineEnd, std::string(33, '-'), kDumpLineEnd});
}

std::string DefaultFooter() {
  return Concat({"-- Dump completed on ", DateToText(Today()), " ", TimeText(), kDumpLineEnd});
}

// The end of a table's block, written before the next block or the footer.
std::string ClosingPart(std::string_view name) {
  return Concat({kDumpLineEnd, "UNLOCK TABLES", kDumpLineEnd, kDumpLineEnd, detail::kDumpEndMarker, name, kDumpLineEnd,
                 kDumpLineEnd, kDumpLineEnd});
}

// The header, the table list and, with the structure, the database part.
std::string OpeningText(const std::string& header, const Array& tables, bool structure, const std::string& database) {
  std::string text = Concat({header, kDumpLineEnd});
  for (const Value& table : tables)
    text += Concat({detail::kDumpTableMarker, table.AsText(), kDumpLineEnd});
  if (structure)
    text += Concat({kDumpLineEnd, kDumpLineEnd, detail::kDumpDatabaseMarker, kDumpLineEnd, detail::kDumpCreateDatabase,
                    " ", detail::QuoteName(database)});
  return text;
}

bool HoldsLineBreak(std::string_view text) { return text.find_first_of("\r\n") != std::string_view::npos; }

std::int64_t StepOf(const Value& nStep) {
  const std::int64_t step = nStep.IsNumber() ? nStep.AsNumber().AsInt() : 0;
  return step < 1 ? kDefaultStep : step;
}

// The one consistent snapshot that every table of a backup is read in: a transaction
// started WITH CONSISTENT SNAPSHOT, unless the connection is inside a transaction already
// (that one is then read in and left open). Finish() commits it; when a report breaks out
// before, or the backup stopped on a failure, the destructor commits it without reporting.
class ReadSnapshot {
 public:
  explicit ReadSnapshot(TKestrelSrv& server) : server_(server) {
    if (detail::FirstRowValue(server_, "SELECT @@in_transaction") != "0") return;
    open_ = server_.RunStatement("SET TRANSACTION ISOLATION LEVEL REPEATABLE READ") &&
            server_.RunStatement("START TRANSACTION WITH CONSISTENT SNAPSHOT");
  }
  ~ReadSnapshot() {
    if (open_) server_.RunStatementQuietly("COMMIT");
  }
  ReadSnapshot(const ReadSnapshot&) = delete;
  ReadSnapshot& operator=(const ReadSnapshot&) = delete;

  void Finish() {
    if (open_) server_.RunStatement("COMMIT");
    open_ = false;
  }

 private:
  TKestrelSrv& server_;
  bool open_ = false;
};

// One backup under way: the table blocks between the opening text and the footer.
class BackupRun {
 public:
  BackupRun(TKestrelSrv& server, detail::OutputFile& writer, Cell cancel, Value progress, std::int64_t step,
            bool structure)
      : server_(server),
        writer_(writer),
        progress_(std::move(cancel), std::move(progress)),
        step_(step),
        structure_(structure) {}

  // In the backup's own session settings: writes the opening text, the table blocks in
  // one read snapshot and, unless the backup was cancelled, a read failed or a write
  // failed, the footer. True when it was cancelled.
  bool Run(const std::string& opening, const std::string& footer, const Array& tables, const std::string& file) {
    progress_(1);
    detail::DumpSession session(server_, detail::DumpSession::Use::Read);
    if (!session.Started()) return Close(false);
    writer_.Append(opening);
    writer_.Written();
    ReadSnapshot snapshot(server_);
    WriteTables(tables);
    if (readFailed_) {
      writer_.Append(pending_);  // the closing part of the last table read whole
      return Close(false);
    }
    snapshot.Finish();
    session.Finish();
    const bool cancelled = progress_.Cancelled();
    if (!cancelled && !writer_.Failed()) {
      pending_ += footer;
      progress_(3, file);
      writer_.Append(pending_);
    }
    return Close(cancelled);
  }

 private:
  // Closes the file (a failure to close is reported) and calls phase 0 when `cancelled`;
  // returns `cancelled`.
  bool Close(bool cancelled) {
    if (!writer_.Close()) server_.ReportInternal(kErrDumpOpen, writer_.Failure());
    if (cancelled) progress_(0);
    return cancelled;
  }

  // A name of the table list: its position there, and whether it names a view.
  struct Listed {
    std::size_t position;
    bool view;
  };

  // Writes the block of each table of `tables` in list order, then the block of each view
  // (so that a restore creates a view once its tables exist), until the cancel flag is
  // found set, a read fails or a write fails. The closing part of the last block stays
  // pending.
  void WriteTables(Array tables) {
    const std::vector<Listed> order = BlockOrder(tables);
    for (std::size_t block = 0; block < order.size() && !writer_.Failed() && !readFailed_; ++block) {
      pending_ += kDumpLineEnd;
      pending_ += kDumpLineEnd;
      if (progress_.Cancelled()) return;
      WriteBlock(tables, order[block], block + 1);
    }
  }

  // The names of `tables`, tables first, then views, each in list order; none when a
  // lookup failed (reported; the backup stops).
  std::vector<Listed> BlockOrder(const Array& tables) {
    std::vector<Listed> order;
    order.reserve(tables.Len());
    for (std::size_t position = 1; position <= tables.Len(); ++position) {
      const std::optional<bool> view = detail::IsView(server_, K_LOWERCASE(tables[position]));
      if (!view) {
        readFailed_ = true;
        return {};
      }
      order.push_back({position, *view});
    }
    std::stable_partition(order.begin(), order.end(), [](const Listed& listed) { return !listed.view; });
    return order;
  }

  // Where a table stands in the backup, for its lines and its progress calls.
  struct TablePlace {
    std::string name;    // through K_LOWERCASE
    std::string quoted;  // as written into statements
    std::int64_t count;  // tables in the list
    std::int64_t at;     // position of its block, from 1
  };

  void WriteBlock(Array& tables, const Listed& listed, std::size_t block) {
    const std::string name = K_LOWERCASE(tables[listed.position]);
    tables[listed.position] = Value(name);
    const TablePlace place{name, detail::QuoteQualifiedName(name), static_cast<std::int64_t>(tables.Len()),
                           static_cast<std::int64_t>(block)};
    progress_(2, place.name, place.count, place.at);
    if (listed.view)
      WriteView(place);
    else if (progress_.Cancelled())
      WriteCountedTable(place);
    else
      WriteReadTable(place);
    if (!readFailed_) pending_ = ClosingPart(name);
  }

  // A view's block: with the structure its DROP VIEW line and its definition; no rows.
  void WriteView(const TablePlace& place) {
    const std::string create = structure_ ? detail::ViewDefinition(server_, place.name) : std::string();
    if (structure_ && create.empty()) {
      readFailed_ = true;
      return;
    }
    WriteOpening(place, "VIEW", create, false);
    progress_(4, place.name, place.count, place.at, 0);
  }

  // A table reached with the cancel flag set: its opening part needs its row count only.
  void WriteCountedTable(const TablePlace& place) {
    const std::string create = CreateText(place.name);
    if (structure_ && create.empty()) {
      readFailed_ = true;
      return;
    }
    WriteOpening(place, "TABLE", create, server_.GetRowsFromTable(place.name) > 0);
    progress_(4, place.name, place.count, place.at, 0);
  }

  // The table's CREATE TABLE text is read before its rows, which hold the connection. A
  // read that fails (reported where it failed) stops the backup: before the block when
  // the columns, the CREATE TABLE text or the first row could not be read, else after
  // the rows read.
  void WriteReadTable(const TablePlace& place) {
    detail::DumpTable table(server_, place.name);
    const std::string create = table.Failed() ? std::string() : CreateText(place.name);
    if (!table.Failed() && !(structure_ && create.empty())) table.StartRows();
    if (table.Failed() || (structure_ && create.empty())) {
      readFailed_ = true;
      return;
    }
    WriteOpening(place, "TABLE", create, table.HasRow());
    const std::int64_t stoppedAt = WriteChunks(place, table);
    if (table.Failed()) {
      readFailed_ = true;
      return;
    }
    progress_(4, place.name, place.count, place.at, std::min(stoppedAt, table.RowCount()));
  }

  std::string CreateText(const std::string& name) { return structure_ ? server_.CreateInfo(name) : std::string(); }

  // Writes the begin marker and, with the structure, the DROP line of `kind` ("TABLE" or
  // "VIEW") and `create`; with `hasRows` also the data comment and LOCK TABLES lines.
  void WriteOpening(const TablePlace& place, std::string_view kind, const std::string& create, bool hasRows) {
    AddLine(Concat({detail::kDumpBeginMarker, place.name}));
    if (structure_) {
      AddLine(Concat({"DROP ", kind, " IF EXISTS ", place.quoted}));
      AddLine(create);
    }
    if (hasRows) {
      pending_ += kDumpLineEnd;
      pending_ += kDumpLineEnd;
      AddLine("--");
      AddLine("-- Dumping data for table " + place.name);
      AddLine("--");
      pending_ += kDumpLineEnd;
      pending_ += kDumpLineEnd;
      AddLine("LOCK TABLES " + place.quoted + " WRITE;");
    }
    writer_.Append(pending_);
    writer_.Written();
    pending_.clear();
  }

  // Writes the chunks of `table`, at the offsets 0, step, 2 step, ... up to and including
  // its row count; returns the offset at which the chunk loop stopped.
  std::int64_t WriteChunks(const TablePlace& place, detail::DumpTable& table) {
    const std::string prefix = "INSERT INTO " + place.quoted + " (" + table.InsertColumns() + ") VALUES ";
    std::int64_t offset = 0;
    for (; !writer_.Failed() && !table.Failed() && (table.HasRow() || offset <= table.RowsRead()); offset += step_) {
      if (progress_.Cancelled()) break;
      progress_(4, place.name, place.count, place.at, offset);
      if (table.HasRow()) WriteChunk(prefix, table);
    }
    return offset;
  }

  // Writes the prefix and up to `step_` rows, each followed by ","; when the chunk is
  // complete (not cut by the cancel flag; a failed read ends it too), its last "," becomes
  // the line end. A
  // chunk whose line has grown past kMaxInsertLine goes on in a new INSERT line, so that
  // every statement of the dump fits the server's packet limit when it is replayed.
  void WriteChunk(const std::string& prefix, detail::DumpTable& table) {
    std::string& out = writer_.Buffer();
    std::size_t lineStart = out.size();
    out += prefix;
    std::int64_t written = 0;
    for (; written < step_ && table.HasRow() && !progress_.Cancelled(); ++written) {
      if (written > 0 && out.size() - lineStart >= kMaxInsertLine) {
        EndInsertLine(out);
        lineStart = out.size();
        out += prefix;
      }
      table.AppendRow(out, kTextIntroducer);
      out += ',';
    }
    if (written > 0 && (written == step_ || !table.HasRow())) EndInsertLine(out);
    writer_.Written();
  }

  // Turns the "," after the last row of an INSERT line into the line end.
  static void EndInsertLine(std::string& out) {
    out.pop_back();
    out += kDumpLineEnd;
  }

  void AddLine(std::string_view line) {
    pending_ += line;
    pending_ += kDumpLineEnd;
  }

  TKestrelSrv& server_;
  detail::OutputFile& writer_;
  const detail::DumpProgress progress_;
  const std::int64_t step_;
  const bool structure_;
  std::string pending_;
  bool readFailed_ = false;
};

// Why a backup cannot start: the internal code and its extra text; code 0 when it can.
struct Refusal {
  int code = 0;
  Value extra;
};

bool GivenTextHoldsLineBreak(const Value& text) { return text.IsText() && HoldsLineBreak(text.AsText()); }

// The checks that come before the file is touched, in their order.
Refusal CheckBackup(const std::string& database, const std::string& file, const Value& tables, bool existsUnasked,
                    const Value& cHeader, const Value& cFooter, bool structure) {
  if (IsBlank(database)) return {kErrNoCurrentDatabase, Value()};
  if (const std::string fault = detail::FileNameFault(file); !fault.empty()) return {kErrDumpOpen, fault};
  if (existsUnasked) return {kErrFile, Value()};
  if (!tables.IsArray() || tables.AsArray().Empty()) return {kErrEmptyTableList, Value()};
  for (const Value& table : tables.AsArray())
    if (HoldsLineBreak(table.AsText())) return {kErrEmptyTableList, "a table name holds a line break"};
  if (GivenTextHoldsLineBreak(cHeader) || GivenTextHoldsLineBreak(cFooter))
    return {kErrDumpOpen, "the header or the footer holds a line break"};
  if (structure && HoldsLineBreak(database)) return {kErrDumpOpen, "the database name holds a line break"};
  if (const std::string fault = detail::WriteFault(file); !fault.empty())
    return {kErrDumpOpen, detail::QuotedFileName(file) + ": " + fault};
  return {};
}

}  // namespace

bool TKestrelSrv::Backup(const Value& aTables, const Value& cFile, const Value& lStructure, const Value& lOverwrite,
                         const Value& nStep, const Value& cHeader, const Value& cFooter, Cell lCancel,
                         const Value& bOnBackUp) {
  if (!bOnBackUp.IsNil()) this->bOnBackUp = bOnBackUp;
  if (lCancel.Get().IsNil()) lCancel.Set(false);
  const Value tables = detail::CHECKARRAY(aTables);
  const std::string& file = cFile.AsText();
  const bool structure = lStructure.AsLogical();
  const bool exists = detail::EntryExists(file);
  const Refusal refusal = CheckBackup(cDBName, file, tables, exists && !lOverwrite.AsLogical(), cHeader, cFooter,
                                      structure);
  if (refusal.code != 0) {
    ReportInternal(refusal.code, refusal.extra);
    return false;
  }
  std::string failure;
  if (!detail::EraseExisting(file, failure)) {
    ReportInternal(kErrDumpErase, failure);
    return false;
  }
  const std::unique_ptr<detail::OutputFile> writer =
      detail::OutputFile::Open(file, detail::OutputFile::Mode::Create, failure);
  if (!writer) {
    ReportInternal(kErrDumpOpen, failure);
    return false;
  }

  const detail::ReconnectPause pause(*this);
  BackupRun run(*this, *writer, lCancel, this->bOnBackUp, StepOf(nStep), structure);
  return run.Run(
      OpeningText(cHeader.IsText() ? cHeader.AsText() : DefaultHeader(), tables.AsArray(), structure, cDBName),
      IsEmpty(cFooter) || !cFooter.IsText() ? DefaultFooter() : cFooter.AsText(), tables.AsArray(), file);
}

}  // namespace kestrel
