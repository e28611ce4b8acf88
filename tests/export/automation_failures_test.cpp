// The failed runs of the two exporters that drive an Automation application (spreadsheet
// and word processor): the report says why the run failed (the lookup's report with the
// name it did not find, the application's own reason), the recovery runs after any
// exception a callback throws, and a run keeps what it took from the facade at its start
// whatever a callback changes on the facade.
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "automation.hpp"
#include "export_fixture.hpp"
#include "file_faults.hpp"
#include "kestrel/error_codes.hpp"
#include "kestrel/tkestexp_excel.hpp"
#include "kestrel/tkestexp_word.hpp"

namespace kestrel::testing {
namespace {

using Reports = std::vector<std::pair<int, std::string>>;

// One of the two Automation exporters.
struct AutomationExporter {
  const char* name;
  int type;
  const char* progId;
  int runCode;  // the report of a failed run
  const char* extension;
};

constexpr AutomationExporter kExporters[] = {
    {"spreadsheet", TKestrelExport::kSpreadsheet, "Excel.Application", kErrSpreadsheetExport, ".xlsx"},
    {"word processor", TKestrelExport::kWord, "Word.Application", kErrWordExport, ".docx"},
};

class AutomationFailures : public ExportTest {
 protected:
  void SetUp() override {
    ExportTest::SetUp();
    Sql("CREATE TABLE item (id INT PRIMARY KEY, name VARCHAR(20));INSERT INTO item VALUES (1, 'bolt'), (2, 'nut');");
  }
  void TearDown() override {
    for (const AutomationExporter& exporter : kExporters) EndAutomationApplication(exporter.progId);
    ExportTest::TearDown();
  }

  // The application of the exporter of `facade`; null when it has none.
  static std::shared_ptr<automation::AutomationObject> ApplicationOf(const std::shared_ptr<TKestrelExport>& facade) {
    if (const auto excel = ExporterOf<TKestrelToExcel>(facade)) return excel->oExcel.As<automation::AutomationObject>();
    if (const auto word = ExporterOf<TKestrelToWord>(facade)) return word->oWord.As<automation::AutomationObject>();
    return nullptr;
  }

  // Whether the exporter of `facade` attached to a running application.
  static bool Attached(const std::shared_ptr<TKestrelExport>& facade) {
    if (const auto excel = ExporterOf<TKestrelToExcel>(facade)) return excel->lOpened;
    if (const auto word = ExporterOf<TKestrelToWord>(facade)) return word->lOpened;
    return false;
  }

  // The number of columns that the file `path` of `exporter` holds, as openpyxl or
  // python-docx reads it (the sheet's widest row, the document's first table).
  static std::size_t ColumnsWritten(const AutomationExporter& exporter, const std::string& path) {
    const bool sheet = exporter.type == TKestrelExport::kSpreadsheet;
    const Table read = RunReader(sheet ? "import sys, openpyxl\n"
                                         "print(str(openpyxl.load_workbook(sys.argv[1]).active.max_column).encode().hex())\n"
                                       : "import sys, docx\n"
                                         "print(str(len(docx.Document(sys.argv[1]).tables[0].columns)).encode().hex())\n",
                                 {path});
    return read.size() == 1 && read[0].size() == 1 ? std::stoul(read[0][0]) : 0;
  }
};

TEST_F(AutomationFailures, ANameOfTheColumnListThatIsNoColumnIsNamedInTheReport) {
  for (const AutomationExporter& exporter : kExporters) {
    SCOPED_TRACE(exporter.name);
    const std::string path = PathOf(std::string("book") + exporter.extension);
    auto q = Open("SELECT id, name FROM item ORDER BY id");
    q->Export(exporter.type, path, Array{Value("id"), Value("qty")})->Start();
    EXPECT_EQ(TakeReports(),
              (Reports{{exporter.runCode, "TKESTREL/9012 Internal Error column list name \"qty\" is no column of the result"}}));
    EXPECT_FALSE(std::filesystem::exists(path));
    q->End();
  }
}

TEST_F(AutomationFailures, AFailedSaveOrPasteReportsTheApplicationsReason) {
  const std::string longName = PathOf(std::string(300, 'n'));
  const std::string missingFolder = PathOf("missing/book");
  const struct {
    const char* label;
    std::string file;       // without the extension
    std::string value;      // the one value exported, as SQL
    std::size_t sizeLimit;  // bytes; 0: no limit
    // The reason each exporter reports, after the file's name when it starts with ":";
    // the word processor's nullptr where only the spreadsheet fails.
    const char* sheetReason;
    const char* wordReason;
  } cases[] = {
      {"a text longer than a cell holds", PathOf("long"), "REPEAT('x', 32768)", 0,
       "a cell's text is longer than 32767 characters", nullptr},
      {"a file name longer than the file system allows", longName, "'bolt'", 0, ": File name too long",
       ": File name too long"},
      {"a folder that does not exist", missingFolder, "'bolt'", 0, ": No such file or directory",
       ": No such file or directory"},
      {"a file size limit", PathOf("limited"), "'bolt'", 2000,
       ": Zip generic error ZIP_ERRNO while creating the xlsx file: File too large", ": Write error: File too large"},
  };
  for (const auto& c : cases) {
    for (const AutomationExporter& exporter : kExporters) {
      const bool sheet = exporter.type == TKestrelExport::kSpreadsheet;
      const char* expected = sheet ? c.sheetReason : c.wordReason;
      if (!expected) continue;
      SCOPED_TRACE(std::string(c.label) + ", " + exporter.name);
      const std::string target = c.file + exporter.extension;
      auto q = Open(("SELECT " + c.value + " AS name").c_str());
      const auto facade = q->Export(exporter.type, target);
      {
        std::optional<FileSizeLimit> limit;
        if (c.sizeLimit != 0) limit.emplace(c.sizeLimit);
        ASSERT_TRUE(!limit || limit->active());
        facade->Start();
      }
      const std::string reason = expected[0] == ':' ? target + expected : expected;
      EXPECT_EQ(TakeReports(), (Reports{{exporter.runCode, "DISP_E_EXCEPTION: " + reason}}));
      std::error_code tooLong;  // the long name cannot even be looked up
      EXPECT_FALSE(std::filesystem::exists(target, tooLong));
      q->End();
    }
  }
}

// A callback that throws what is no kestrel::Error.
struct NotAnError {};

TEST_F(AutomationFailures, ACallbackThrowingAnyExceptionEndsTheRunThroughTheRecovery) {
  for (const AutomationExporter& exporter : kExporters) {
    SCOPED_TRACE(exporter.name);
    const std::string path = PathOf(std::string("book") + exporter.extension);
    auto q = Open("SELECT id, name FROM item ORDER BY id");

    const auto failing = q->Export(exporter.type, path);
    ASSERT_FALSE(Attached(failing)) << "the exporter started its application";
    const auto application = ApplicationOf(failing);
    failing->bOnRow = Closure([](const Args&) -> Value { throw std::runtime_error("the row callback broke"); });
    failing->Start();
    EXPECT_EQ(TakeReports(), (Reports{{exporter.runCode, "the row callback broke"}}));
    EXPECT_FALSE(application->Running()) << "the application the run started was ended";
    EXPECT_FALSE(std::filesystem::exists(path)) << "closed unsaved";

    q->GoTop();
    const auto passing = q->Export(exporter.type, path);
    EXPECT_FALSE(Attached(passing)) << "no application was left running to attach to";
    const auto started = ApplicationOf(passing);
    passing->bOnStart = Closure([](const Args&) -> Value { throw NotAnError(); });
    EXPECT_THROW(passing->Start(), NotAnError) << "passed on to the caller";
    EXPECT_EQ(TakeReports(), Reports{});
    EXPECT_FALSE(started->Running()) << "after the recovery";
    EXPECT_FALSE(std::filesystem::exists(path));
    q->End();
  }
}

TEST_F(AutomationFailures, ARunKeepsTheColumnListAndCallbacksItTookAtItsStart) {
  for (const AutomationExporter& exporter : kExporters) {
    SCOPED_TRACE(exporter.name);
    const std::string path = PathOf(std::string("book") + exporter.extension);
    auto q = Open("SELECT id, name FROM item ORDER BY id");
    const auto facade = q->Export(exporter.type, path, Array{Value("id"), Value("name")});
    int rowsTaken = 0, endsTaken = 0, replacedCalls = 0;
    const Closure replaced([&replacedCalls](const Args&) {
      ++replacedCalls;
      return Value();
    });
    facade->bOnRow = Closure([&rowsTaken](const Args&) {
      ++rowsTaken;
      return Value();
    });
    facade->bOnEnd = Closure([&endsTaken](const Args&) {
      ++endsTaken;
      return Value();
    });
    facade->bOnStart = Closure([&](const Args&) {
      facade->aColumns = Array{Value("name")};
      facade->bOnRow = replaced;
      facade->bOnEnd = replaced;
      return Value();
    });
    facade->Start();
    ASSERT_EQ(TakeReports(), Reports{});
    EXPECT_EQ(ColumnsWritten(exporter, path), 2u) << "the column list the run took";
    EXPECT_EQ(rowsTaken, 2);
    EXPECT_EQ(endsTaken, 1);
    EXPECT_EQ(replacedCalls, 0);
    q->End();
  }
}

}  // namespace
}  // namespace kestrel::testing
