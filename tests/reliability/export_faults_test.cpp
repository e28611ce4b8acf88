// Every file exporter under faults of its file: a file size limit, a file system that
// fills, a folder that may not be written. Each reports the fault once, and what it leaves
// under the name never passes for the whole export.
#include <sys/stat.h>

#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "file_faults.hpp"
#include "kestrel/tkestexp.hpp"
#include "reliability_fixture.hpp"

namespace kestrel::testing {
namespace {

namespace fs = std::filesystem;

struct Exporter {
  int type;
  const char* name;
  const char* extension;  // the file the exporter writes is the name plus this
};

const std::vector<Exporter>& FileExporters() {
  static const std::vector<Exporter> exporters = {
      {TKestrelExport::kText, "text", ".txt"},
      {TKestrelExport::kSpreadsheet, "spreadsheet", ".xlsx"},
      {TKestrelExport::kDbf, "DBF", ".dbf"},
      {TKestrelExport::kHtml, "HTML", ".html"},
      {TKestrelExport::kWord, "word processor", ".docx"},
      {TKestrelExport::kSqlScript, "SQL script", ".sql"},
  };
  return exporters;
}

class ExportFaults : public ReliabilityTest {
 protected:
  void SetUp() override {
    ReliabilityTest::SetUp();
    Sql("CREATE TABLE item (id INT PRIMARY KEY, label VARCHAR(200));"
        "INSERT INTO item SELECT seq, REPEAT(CHAR(65 + seq % 26), 200) FROM seq_1_to_3000;");
    server = Recorded(recorder);
  }

  // Exports the whole table with `exporter` into `folder`; returns the file's path.
  std::string ExportInto(const Exporter& exporter, const std::string& folder) {
    const std::string file = folder + "/items" + exporter.extension;
    const auto q = server->Query("SELECT id, label FROM item ORDER BY id");
    const auto facade = q->Export(exporter.type, file);
    EXPECT_NE(facade->oExport, nullptr) << exporter.name;
    Bounded("Start", [&] { return facade->Start(); });
    q->End();
    return file;
  }

  // Runs every exporter into `folder` under `fault` (made new for each); checks that each
  // whose whole file needs more than two thirds of `room` bytes reports once and leaves no file equal to
  // the one made without the fault (one that fits is written whole, unreported).
  template <class Fault>
  void ExpectEachReportedOnce(const std::string& folder, const Fault& fault, std::size_t room) {
    const std::string whole = scratch.PathOf("whole");
    fs::create_directory(whole);
    for (const Exporter& exporter : FileExporters()) {
      SCOPED_TRACE(exporter.name);
      const std::string reference = ReadFile(ExportInto(exporter, whole));
      ASSERT_EQ(Reports(recorder), 0u);
      std::string file;
      {
        [[maybe_unused]] const auto held = fault();
        file = ExportInto(exporter, folder);
      }
      if (reference.size() < room * 2 / 3) {
        EXPECT_EQ(Reports(recorder), 0u);
        // Whole: as long as the file made without the fault (zip members carry the time).
        EXPECT_EQ(ReadFile(file).size(), reference.size()) << "a file that fits is written whole";
        fs::remove(file);
        continue;
      }
      EXPECT_EQ(Reports(recorder), 1u) << "reported once";
      if (fs::exists(file)) {
        const std::string left = ReadFile(file);
        EXPECT_LT(left.size(), reference.size());
        if (exporter.type == TKestrelExport::kHtml) {
          EXPECT_EQ(left.find("</html>"), std::string::npos);
        }
        std::cout << exporter.name << ": " << left.size() << " of " << reference.size() << " bytes left\n";
        fs::remove(file);
      }
      recorder.calls.clear();
      handled.errors.clear();
    }
  }

  ReportRecorder recorder;
  std::shared_ptr<TKestrelSrv> server;
};

TEST_F(ExportFaults, AFileSizeLimitIsReportedByEveryExporter) {
  const std::string folder = scratch.PathOf("limited");
  fs::create_directory(folder);
  ExpectEachReportedOnce(folder, [] { return std::make_unique<FileSizeLimit>(64 * 1024); }, 64 * 1024);
}

TEST_F(ExportFaults, AFullFileSystemIsReportedByEveryExporter) {
  const std::string folder = scratch.PathOf("small");
  fs::create_directory(folder);
  const SmallFilesystem filesystem(folder, 32 * 1024);
  if (!filesystem.mounted()) {
    std::cout << "no small file system on this machine (" << filesystem.why() << ")\n";
    return;
  }
  ExpectEachReportedOnce(folder, [] { return 0; }, 32 * 1024);
}

TEST_F(ExportFaults, AFolderWithoutWriteAccessIsReportedByEveryExporter) {
  const std::string folder = scratch.PathOf("locked");
  fs::create_directory(folder);
  chmod(folder.c_str(), 0555);
  ExpectEachReportedOnce(folder, [] { return std::make_unique<ModesHoldForRoot>(); }, 0);
  EXPECT_TRUE(fs::is_empty(folder));
  chmod(folder.c_str(), 0755);
}

}  // namespace
}  // namespace kestrel::testing
