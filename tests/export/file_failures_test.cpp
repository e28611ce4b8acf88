// Output files that cannot be created or written: every exporter reports the failure
// through the query's server (9041, once), goes on with its run, and leaves no file open,
// also when a report breaks out; no exporter replaces a read-only file.
#include <signal.h>
#include <sys/resource.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "export_fixture.hpp"
#include "kestrel/dbf_table.hpp"
#include "kestrel/error_codes.hpp"

namespace kestrel::testing {
namespace {

// Runs export types 1, 4 and 6 into output files that fail, and checks what the query's server
// records in the fixture's error list. SetUp fills a 200-row table and opens an ordered query on
// it. ExportEach reruns that query from the top through each type and returns the reports from
// each run. TearDown ends the query.
class ExportFailures : public ExportTest {
 protected:
  void SetUp() override {
    ExportTest::SetUp();
    Sql("CREATE TABLE item (id INT PRIMARY KEY, label VARCHAR(40));"
        "INSERT INTO item SELECT seq, CONCAT('label number ', seq) FROM seq_1_to_200;");
    q = Open("SELECT id, label FROM item ORDER BY id");
  }
  void TearDown() override {
    q->End();
    ExportTest::TearDown();
  }

  // Runs every exporter on `target` and returns the reported errors, one list per type.
  std::vector<std::vector<Error>> ExportEach(const std::string& target) {
    std::vector<std::vector<Error>> reported;
    for (const int type : {1, 4, 6}) {
      q->GoTop();
      errors.clear();
      int rows = 0;
      const auto facade = q->Export(type, target);
      facade->bOnRow = Closure([&rows](const Args&) {
        ++rows;
        return Value();
      });
      // Making a type 4 facade on a name such as out.txt reports kErrHtmlExtension before any file
      // is opened; dropping it leaves only what the run itself reports.
      errors.erase(std::remove_if(errors.begin(), errors.end(),
                                  [](const Error& e) { return e.subCode == kErrHtmlExtension; }),
                   errors.end());
      facade->Start();
      EXPECT_EQ(rows, 200) << "type " << type << ": the run goes on";
      // A nil handle after Start means the exporter let go of its file, even when opening or
      // writing failed.
      EXPECT_TRUE(facade->oExport->hFile.IsNil()) << "type " << type;
      reported.push_back(errors);
    }
    errors.clear();
    return reported;
  }

  std::shared_ptr<TKestrelQry> q;
};

TEST_F(ExportFailures, AFileThatCannotBeCreatedIsReported) {
  // The target lies under a regular file, so creating it fails with ENOTDIR, whose text "Not a
  // directory" must appear in the report next to the full path.
  const std::string notADirectory = PathOf("plain");
  WriteFile(notADirectory, "x");
  const std::string target = notADirectory + "/out.txt";
  for (const std::vector<Error>& reported : ExportEach(target)) {
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(reported[0].subCode, kErrExportFile);
    EXPECT_EQ(reported[0].subSystem, "TKESTREL");
    EXPECT_NE(reported[0].description.find(target), std::string::npos) << reported[0].description;
    EXPECT_NE(reported[0].description.find("Not a directory"), std::string::npos) << reported[0].description;
  }
}

TEST_F(ExportFailures, AFileSizeLimitIsReported) {
  const std::string target = PathOf("limited.txt");
  rlimit previous{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previous), 0);
  // With SIGXFSZ ignored, a write past the limit fails with EFBIG ("File too large") and the
  // signal does not end the test process.
  const sighandler_t previousHandler = signal(SIGXFSZ, SIG_IGN);
  rlimit limited = previous;
  // Only the soft limit drops, to 1000 bytes; the hard limit stays, so the old soft limit can be
  // restored below.
  limited.rlim_cur = 1000;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
  const std::vector<std::vector<Error>> reported = ExportEach(target);
  // Restored before any ASSERT in the loop can leave the test, so later tests run without the
  // limit.
  setrlimit(RLIMIT_FSIZE, &previous);
  signal(SIGXFSZ, previousHandler);
  for (const std::vector<Error>& each : reported) {
    // The 200 labels alone exceed 1000 bytes, so many writes fail, yet each exporter reports the
    // failure once.
    ASSERT_EQ(each.size(), 1u) << "reported once";
    EXPECT_EQ(each[0].subCode, kErrExportFile);
    EXPECT_NE(each[0].description.find(target), std::string::npos) << each[0].description;
    EXPECT_NE(each[0].description.find("File too large"), std::string::npos) << each[0].description;
  }
  // The file left by the last run, type 6, stops exactly at the limit.
  EXPECT_EQ(ReadFile(target).size(), 1000u);
}

TEST_F(ExportFailures, AReportThatBreaksOutLeavesNoFileOpen) {
  std::shared_ptr<TKestrelExport> exporter;
  // Protect returns false when the guarded call breaks out, and hands the error to the second
  // lambda, which ignores it.
  const bool finished = Protect(
      [&] {
        const auto facade = q->Export(1, PathOf("fine.txt"));
        exporter = facade->oExport;
        facade->bOnRow = Closure([&](const Args&) -> Value {
          srv->ReportInternal(kErrNoResult);  // a report that breaks out mid-run
          return Value();
        });
        facade->Start();
      },
      [](const Error&) {});
  EXPECT_FALSE(finished);
  ASSERT_NE(exporter, nullptr);
  EXPECT_TRUE(exporter->hFile.IsNil());
  // The break came from the first row's callback, so the query stays on record 1.
  EXPECT_EQ(q->RecNo(), 1) << "left at the report";
}

TEST_F(ExportFailures, AReadOnlyFileIsNeverReplacedByTheTableAndDocumentExporters) {
  const struct {
    int type;
    const char* file;
    const char* reported;  // subsystem and code
  } cases[] = {
      {TKestrelExport::kDbf, "kept.dbf", "DBF/1001"},
      {TKestrelExport::kSpreadsheet, "kept.xlsx", "TKESTREL/9029"},
      {TKestrelExport::kWord, "kept.docx", "TKESTREL/9032"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string target = PathOf(c.file);
    WriteFile(target, "keep");
    // Only read bits remain, so opening for writing fails; each case expects exactly one report,
    // written as subsystem/code.
    std::filesystem::permissions(target, std::filesystem::perms::owner_read | std::filesystem::perms::group_read);
    q->GoTop();
    errors.clear();
    q->Export(c.type, target)->Start();
    std::vector<std::string> reported;
    for (const Error& e : errors) reported.push_back(e.subSystem + "/" + std::to_string(e.subCode));
    EXPECT_EQ(reported, std::vector<std::string>{c.reported});
    EXPECT_EQ(ReadFile(target), "keep") << "chmod a-w holds for a privileged process too";
  }
  dbf::CloseAllAreas();
  EndAutomationApplication("Excel.Application");
  EndAutomationApplication("Word.Application");
}

TEST_F(ExportFailures, ABlankNameOrOneHoldingNulMakesTheTableAndDocumentExportersWriteNothing) {
  const std::string kept = PathOf("kept");
  const struct {
    const char* label;
    std::string name;
  } names[] = {{"blank", " \t"}, {"NUL inside", kept + std::string(1, '\0') + ".x"}};
  const struct {
    int type;
    const char* reported;  // the refusal's subsystem and code
  } exporters[] = {
      {TKestrelExport::kDbf, "DBF/1001"},
      {TKestrelExport::kSpreadsheet, "TKESTREL/9029"},
      {TKestrelExport::kWord, "TKESTREL/9032"},
  };
  for (const auto& name : names) {
    for (const auto& exporter : exporters) {
      SCOPED_TRACE(std::string(name.label) + ", type " + std::to_string(exporter.type));
      q->GoTop();
      errors.clear();
      q->Export(exporter.type, name.name)->Start();
      std::vector<std::string> reported;
      for (const Error& e : errors) {
        // kErrExportFileName is left out, so only each exporter's own refusal is compared.
        if (e.subCode != kErrExportFileName) reported.push_back(e.subSystem + "/" + std::to_string(e.subCode));
      }
      EXPECT_EQ(reported, std::vector<std::string>{exporter.reported});
      EXPECT_TRUE(std::filesystem::is_empty(std::filesystem::path(kept).parent_path())) << "nothing written anywhere";
      // This relative path checks the working directory as well.
      EXPECT_FALSE(std::filesystem::exists(" \t.dbf"));
    }
  }
  EndAutomationApplication("Excel.Application");
  EndAutomationApplication("Word.Application");
}

}  // namespace
}  // namespace kestrel::testing
