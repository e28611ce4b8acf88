// Backup and Restore under faults: a connection killed at a chosen moment of the run, a
// file size limit, a file system that fills, a folder that may not be written. The backup
// reports the fault once, never says the dump is complete (no phase 3 call), and leaves a
// file without its footer, which Restore reports as cut short.
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "file_faults.hpp"
#include "reliability_fixture.hpp"

namespace kestrel::testing {
namespace {

constexpr const char* kFooterStart = "-- Dump completed on ";

class DumpFaults : public ReliabilityTest {
 protected:
  void SetUp() override {
    ReliabilityTest::SetUp();
    // `big` is far larger than what the sockets between server and client buffer, so a
    // connection killed while it streams breaks the stream.
    Sql("CREATE TABLE small (id INT PRIMARY KEY, label VARCHAR(20)) ENGINE=InnoDB;"
        "INSERT INTO small VALUES (1, 'one'), (2, 'two');"
        "CREATE TABLE big (id INT PRIMARY KEY, filler VARCHAR(1000)) ENGINE=InnoDB;"
        "INSERT INTO big SELECT seq, REPEAT(CHAR(65 + seq % 26), 1000) FROM seq_1_to_20000;");
  }

  // The phase codes of every progress call, and a killer that fires at the chosen call.
  struct Watched {
    std::shared_ptr<std::vector<int>> phases = std::make_shared<std::vector<int>>();
    Value callback;
  };

  // A backup progress callback that records the phases and kills `id` at the first call
  // for which `when` is true.
  Watched BackupWatch(const std::string& id, std::function<bool(const Args&)> when) {
    Watched watched;
    watched.callback = Closure([this, id, when, phases = watched.phases, killed = false](const Args& args) mutable {
      phases->push_back(static_cast<int>(Arg(args, 1).AsNumber().AsInt()));
      if (!killed && when(args)) {
        killed = true;
        Kill(id);
      }
      return Value();
    });
    return watched;
  }

  // Runs a backup of `small` and `big` into `file` with the progress callback `progress`.
  bool BackUp(TKestrelSrv& server, const std::string& file, const Value& progress) {
    return Bounded("Backup", [&] {
      return server.Backup(Array{"small", "big"}, file, true, true, 100, Value(), Value(), Cell(), progress);
    });
  }

  // Restores `file` into a fresh database through a server of its own; returns the codes
  // reported.
  std::vector<int> RestoreCodes(const std::string& file) {
    Sql("DROP TABLE small, big");
    ReportRecorder recorder;
    const auto server = Recorded(recorder);
    Bounded("Restore", [&] { return server->Restore(file); });
    return Codes(recorder);
  }

  // Checks what a backup cut short by a fault left: the codes reported, no phase 3, no
  // footer, and a Restore that says the dump is cut short.
  void ExpectCutShort(const std::vector<int>& codes, const std::vector<int>& phases, const std::string& file) {
    EXPECT_EQ(codes.size(), 1u) << "reported once";
    EXPECT_EQ(std::count(phases.begin(), phases.end(), 3), 0) << "never said complete";
    const std::string dump = ReadFile(file);
    EXPECT_EQ(dump.find(kFooterStart), std::string::npos) << "no footer";
    const std::vector<int> restored = RestoreCodes(file);
    ASSERT_FALSE(restored.empty());
    EXPECT_EQ(restored.back(), kErrFile) << "Restore reports the dump cut short";
  }
};

TEST_F(DumpFaults, AConnectionKilledBeforeATableIsReadStopsTheBackup) {
  ReportRecorder recorder;
  const auto server = Recorded(recorder);
  const std::string file = scratch.PathOf("dump.sql");
  Watched watched = BackupWatch(ConnectionIdOf(*server), [](const Args& args) {
    return Arg(args, 1) == Value(2) && Arg(args, 2) == Value("big");
  });
  BackUp(*server, file, watched.callback);
  ASSERT_FALSE(recorder.calls.empty());
  EXPECT_TRUE(IsLost(recorder.calls[0].code)) << recorder.calls[0].code;
  ExpectCutShort(Codes(recorder), *watched.phases, file);
  EXPECT_EQ(ReadFile(file).find("INSERT INTO `big`"), std::string::npos);
}

TEST_F(DumpFaults, AConnectionKilledWhileRowsStreamStopsTheBackup) {
  ReportRecorder recorder;
  const auto server = Recorded(recorder);
  const std::string file = scratch.PathOf("dump.sql");
  Watched watched = BackupWatch(ConnectionIdOf(*server), [](const Args& args) {
    return Arg(args, 1) == Value(4) && Arg(args, 2) == Value("big") && Arg(args, 5).AsNumber().AsInt() >= 300;
  });
  BackUp(*server, file, watched.callback);
  ASSERT_FALSE(recorder.calls.empty());
  EXPECT_TRUE(IsLost(recorder.calls[0].code)) << recorder.calls[0].code;
  ExpectCutShort(Codes(recorder), *watched.phases, file);
}

// A connection gone before the backup sets its session up: the new file stays empty, and
// Restore of it reports it cut short.
TEST_F(DumpFaults, AConnectionKilledBeforeTheBackupStartsLeavesAFileRestoreReportsCutShort) {
  ReportRecorder recorder;
  const auto server = Recorded(recorder);
  const std::string file = scratch.PathOf("dump.sql");
  Kill(ConnectionIdOf(*server));
  Watched watched = BackupWatch("", [](const Args&) { return false; });
  BackUp(*server, file, watched.callback);
  ASSERT_FALSE(recorder.calls.empty());
  EXPECT_TRUE(IsLost(recorder.calls[0].code)) << recorder.calls[0].code;
  EXPECT_EQ(ReadFile(file), "");
  ExpectCutShort(Codes(recorder), *watched.phases, file);
}

TEST_F(DumpFaults, AFileSizeLimitStopsTheBackup) {
  ReportRecorder recorder;
  const auto server = Recorded(recorder);
  const std::string file = scratch.PathOf("dump.sql");
  Watched watched = BackupWatch("", [](const Args&) { return false; });
  {
    const FileSizeLimit limit(256 * 1024);
    ASSERT_TRUE(limit.active());
    BackUp(*server, file, watched.callback);
  }
  ASSERT_EQ(Codes(recorder), std::vector<int>{kErrDumpOpen});
  EXPECT_NE(recorder.calls[0].extra.AsText().find("File too large"), std::string::npos)
      << recorder.calls[0].extra.AsText();
  EXPECT_EQ(std::filesystem::file_size(file), 256u * 1024u);
  ExpectCutShort(Codes(recorder), *watched.phases, file);
}

// A file system that fills: a small tmpfs where the machine allows one to be mounted.
TEST_F(DumpFaults, AFullFileSystemStopsTheBackup) {
  const std::string folder = scratch.PathOf("small");
  std::filesystem::create_directory(folder);
  const SmallFilesystem filesystem(folder, 256 * 1024);
  if (!filesystem.mounted()) {
    std::cout << "no small file system on this machine (" << filesystem.why()
              << "); the file size limit stands for a full disk\n";
    return;
  }
  ReportRecorder recorder;
  const auto server = Recorded(recorder);
  const std::string file = folder + "/dump.sql";
  Watched watched = BackupWatch("", [](const Args&) { return false; });
  BackUp(*server, file, watched.callback);
  ASSERT_EQ(Codes(recorder), std::vector<int>{kErrDumpOpen});
  EXPECT_NE(recorder.calls[0].extra.AsText().find("No space left on device"), std::string::npos)
      << recorder.calls[0].extra.AsText();
  ExpectCutShort(Codes(recorder), *watched.phases, file);
}

// A folder whose mode grants no write access: refused before anything is written, also
// for root once its override of modes is set aside. (Root with that override may write
// there: the system allows it, so no library can refuse it.)
TEST_F(DumpFaults, AFolderWithoutWriteAccessIsReportedAndGetsNoFile) {
  const std::string folder = scratch.PathOf("locked");
  std::filesystem::create_directory(folder);
  chmod(folder.c_str(), 0555);
  ReportRecorder recorder;
  const auto server = Recorded(recorder);
  const std::string file = folder + "/dump.sql";
  Watched watched = BackupWatch("", [](const Args&) { return false; });
  {
    const ModesHoldForRoot modes;
    ASSERT_TRUE(modes.active());
    BackUp(*server, file, watched.callback);
  }
  ASSERT_EQ(Codes(recorder), std::vector<int>{kErrDumpOpen});
  EXPECT_NE(recorder.calls[0].extra.AsText().find("Permission denied"), std::string::npos)
      << recorder.calls[0].extra.AsText();
  EXPECT_TRUE(watched.phases->empty());
  EXPECT_FALSE(std::filesystem::exists(file));
  chmod(folder.c_str(), 0755);
}

// Restore losing its connection before its first statement and halfway, with
// reconnection on and off: the loss is reported once, the statement lost with it is the
// last one sent (no further line, no UNLOCK TABLES, no session set back into the dead
// connection), the progress callback still hears the closing phase 4 (once, last), and
// the restore fails.
TEST_F(DumpFaults, RestoreKilledHalfwayReportsItOnceAndStops) {
  ReportRecorder recorder;
  const std::string file = scratch.PathOf("dump.sql");
  BackUp(*Recorded(recorder), file, Value());
  ASSERT_TRUE(recorder.calls.empty());
  for (const int killBeforeLine : {0, 12}) {
    for (const bool reconnect : {true, false}) {
      SCOPED_TRACE(std::string(reconnect ? "reconnect on" : "reconnect off") + ", killed before line " +
                   std::to_string(killBeforeLine));
      Sql("DROP TABLE IF EXISTS small, big");
      ReportRecorder restoring;
      const auto restorer = Recorded(restoring, reconnect);
      const std::string id = ConnectionIdOf(*restorer);
      if (killBeforeLine == 0) Kill(id);
      const SentStatements sent;
      int lines = 0;
      std::size_t sentAtKill = 0;
      std::vector<int> phases;
      const Value killer = Closure([&](const Args& args) -> Value {
        phases.push_back(static_cast<int>(Arg(args, 1).AsNumber().AsInt()));
        if (Arg(args, 1) == Value(3) && ++lines == killBeforeLine) {
          Kill(id);
          sentAtKill = sent.texts.size();
        }
        return Value();
      });
      const bool restored = Bounded("Restore", [&] { return restorer->Restore(file, Cell(), killer); });
      EXPECT_FALSE(restored) << "a restore that lost its connection did not restore the dump";
      ASSERT_EQ(restoring.calls.size(), 1u) << "reported once";
      EXPECT_TRUE(IsLost(restoring.calls[0].code)) << restoring.calls[0].code;
      EXPECT_LE(lines, killBeforeLine) << "stopped at the loss";
      EXPECT_EQ(sent.texts.size(), sentAtKill + 1) << "only the lost statement went out after the kill";
      EXPECT_EQ(std::count(phases.begin(), phases.end(), 4), 1) << "the closing phase, once";
      ASSERT_FALSE(phases.empty());
      EXPECT_EQ(phases.back(), 4) << "the closing phase comes last";
      EXPECT_EQ(restorer->lReConnect, reconnect) << "the pause ends with the restore";
    }
  }
}

}  // namespace
}  // namespace kestrel::testing
