// TKestrelSrv: Restore, running the statement lines of a dump file.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "dump/dump_format.hpp"
#include "dump/dump_progress.hpp"
#include "dump/dump_session.hpp"
#include "dump/dump_lines.hpp"
#include "kestrel/error_codes.hpp"
#include "kestrel/tkestsrv.hpp"
#include "server/reconnect_pause.hpp"
#include "dump/restore_lines.hpp"
#include "export/file_names.hpp"

namespace kestrel {
namespace detail {

std::string_view WithoutLeadingBlanks(std::string_view line) {
  const std::size_t start = line.find_first_not_of(" \t");
  return start == std::string_view::npos ? std::string_view() : line.substr(start);
}

// The text of a marker line after its leading blanks and the comment prefix that older
// dumps wrote before it.
std::string_view MarkerText(std::string_view line) {
  line = WithoutLeadingBlanks(line);
  if (line.starts_with(detail::kDumpOldMarkerPrefix)) line.remove_prefix(detail::kDumpOldMarkerPrefix.size());
  return line;
}

bool IsStatementLine(std::string_view start) {
  for (const std::string_view statement : detail::kDumpStatementStarts)
    if (start.starts_with(statement)) return true;
  return false;
}

// The database a CREATE DATABASE statement names: a name between backticks (a doubled
// backtick inside stands for one), or else the text after the statement's last blank.
std::string DatabaseNameOf(std::string_view statement) {
  std::string_view rest = WithoutLeadingBlanks(statement.substr(detail::kDumpCreateDatabase.size()));
  if (!rest.starts_with('`')) return std::string(statement.substr(statement.find_last_of(' ') + 1));
  std::string name;
  for (std::size_t i = 1; i < rest.size(); ++i) {
    if (rest[i] == '`' && (i + 1 == rest.size() || rest[i + 1] != '`')) break;
    if (rest[i] == '`') ++i;
    name += rest[i];
  }
  return name;
}

}  // namespace detail

namespace {

using detail::DatabaseNameOf;
using detail::IsStatementLine;
using detail::MarkerText;
using detail::WithoutLeadingBlanks;

constexpr std::string_view kUnlockTables = "UNLOCK TABLES";

// The part of a dump a line stands in: only the database part and the table blocks hold
// statements that run.
enum class DumpPart { Outside, Database, Block };

// One restore under way: the lines of the dump, the part they stand in, and what tells a
// dump that was cut short.
class RestoreRun {
 public:
  // `lostBefore`: the server's count of lost connections before the restore began.
  RestoreRun(TKestrelSrv& server, const std::string& file, Cell cancel, Value progress, std::uint64_t lostBefore)
      : server_(server), file_(file), progress_(std::move(cancel), std::move(progress)), lostBefore_(lostBefore) {}
  // Releases the table locks of a dump that stopped inside a block, without a report when
  // one broke out of the run.
  ~RestoreRun() {
    if (locked_) server_.RunStatementQuietly(std::string(kUnlockTables));
  }
  RestoreRun(const RestoreRun&) = delete;
  RestoreRun& operator=(const RestoreRun&) = delete;

  // Reads the file and handles its lines (none when `runLines` is false); true unless
  // the restore was cancelled, lost its connection (also while its session was set up)
  // or found no dump in the file. A lost connection ends the run at once: the locks went
  // with it, and nothing more is sent. The callback hears the closing phase in any case.
  bool Run(bool runLines) {
    progress_(1);
    const bool handling = runLines && !progress_.Cancelled();
    if (handling) HandleLines();
    if (Lost()) {
      locked_ = false;
    } else if (handling) {
      ReleaseLocks();
      if (!progress_.Cancelled()) ReportCutShort();
    }
    const bool cancelled = progress_.Cancelled();
    progress_(cancelled ? 0 : 4);
    const bool noDump = handling && !markerSeen_;
    return !cancelled && !Lost() && !noDump;
  }

 private:
  // True when a statement of this run was lost with its connection.
  bool Lost() const { return server_.LostConnections() != lostBefore_; }

  // Handles the lines of the file in order until the cancel flag is found set or the
  // connection is lost.
  void HandleLines() {
    detail::DumpLines lines(file_);
    // Only a progress callback needs the number of lines: a pass over the whole file.
    const std::int64_t count = progress_.Wanted() ? lines.Count() : 0;
    std::string_view line;
    for (std::int64_t position = 1; !progress_.Cancelled() && !Lost() && lines.Next(line); ++position) {
      progress_(3, table_, count, position);
      HandleLine(line, position);
    }
  }

  // Releases the table locks that a LOCK TABLES line took when no UNLOCK TABLES line
  // followed it (the dump stopped inside a block, or the restore was cancelled there).
  void ReleaseLocks() {
    if (locked_) server_.RunStatement(std::string(kUnlockTables));
    locked_ = false;
  }

  // Reports a file that holds no dump (no marker line: an empty file, say) or a dump that
  // ends before its last block did (9020).
  void ReportCutShort() {
    if (!markerSeen_) {
      server_.ReportInternal(kErrFile, file_ + " is cut short: it holds no dump marker line, so nothing ran");
      return;
    }
    const bool inBlock = part_ == DumpPart::Block;
    if (!inBlock && blocksEnded_ >= tablesListed_) return;
    const std::string where = inBlock ? "inside the block of table " + table_ : "after the block of table " + table_;
    server_.ReportInternal(kErrFile, file_ + " is cut short: it ends at line " + std::to_string(lastTextLine_) + ", " +
                                         where + "; " + std::to_string(statementsRun_) + " statements ran");
  }

  void HandleLine(std::string_view line, std::int64_t position) {
    const std::string_view start = WithoutLeadingBlanks(line);
    if (start.empty()) return;
    lastTextLine_ = position;
    if (line.ends_with(';')) line.remove_suffix(1);
    if (part_ == DumpPart::Database && start.starts_with(detail::kDumpCreateDatabase)) {
      RunLine(line, position);
      if (!Lost()) server_.SelectDB(DatabaseNameOf(WithoutLeadingBlanks(line)));
    } else if (part_ == DumpPart::Block && IsStatementLine(start)) {
      RunLine(line, position);
    } else {
      TrackMarker(MarkerText(line));
    }
  }

  void RunLine(std::string_view statement, std::int64_t position) {
    if (!server_.RunStatement(Value(statement), "line " + std::to_string(position) + " of " + file_)) return;
    ++statementsRun_;
    const std::string_view start = WithoutLeadingBlanks(statement);
    if (start.starts_with("LOCK TABLES")) locked_ = true;
    if (start.starts_with(kUnlockTables)) locked_ = false;
  }

  void TrackMarker(std::string_view marker) {
    if (marker.starts_with(detail::kDumpTableMarker)) {
      ++tablesListed_;
    } else if (marker.starts_with(detail::kDumpDatabaseMarker)) {
      part_ = DumpPart::Database;
    } else if (marker.starts_with(detail::kDumpBeginMarker)) {
      table_ = std::string(marker.substr(detail::kDumpBeginMarker.size()));
      part_ = DumpPart::Block;
    } else if (marker.starts_with(detail::kDumpEndMarker)) {
      ++blocksEnded_;
      part_ = DumpPart::Outside;
    } else {
      return;
    }
    markerSeen_ = true;
  }

  TKestrelSrv& server_;
  const std::string& file_;
  const detail::DumpProgress progress_;
  const std::uint64_t lostBefore_;
  std::string table_;
  DumpPart part_ = DumpPart::Outside;
  bool locked_ = false;
  bool markerSeen_ = false;
  std::int64_t tablesListed_ = 0;
  std::int64_t blocksEnded_ = 0;
  std::int64_t statementsRun_ = 0;
  std::int64_t lastTextLine_ = 0;
};

}  // namespace

bool TKestrelSrv::Restore(const Value& cFile, Cell lCancel, const Value& bOnRestore) {
  if (!bOnRestore.IsNil()) this->bOnRestore = bOnRestore;
  if (lCancel.Get().IsNil()) lCancel.Set(false);
  const std::string& file = cFile.AsText();
  if (const std::string fault = detail::ReadFault(file); !fault.empty()) {
    ReportInternal(kErrFile, file + ": " + fault);
    return false;
  }
  const detail::ReconnectPause pause(*this);
  const std::uint64_t lostBefore = LostConnections();
  detail::DumpSession session(*this, detail::DumpSession::Use::Load);
  const bool done = RestoreRun(*this, file, lCancel, this->bOnRestore, lostBefore).Run(session.Started());
  session.Finish();
  return done;
}

}  // namespace kestrel
