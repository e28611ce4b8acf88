// Dates that the delimited text, the HTML page and the document write as text keep their
// century whatever the four-digit-year setting says, in the date format's order and with
// its separators; the display (CLIP2STR) keeps the setting.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "export_fixture.hpp"
#include "kestrel/date_format.hpp"
#include "kestrel/sql_values.hpp"

namespace kestrel::testing {
namespace {

class ExportDates : public ExportTest {
 protected:
  void SetUp() override {
    ExportTest::SetUp();
    format_ = DateFormat();
    Sql("CREATE TABLE days (id INT PRIMARY KEY, d DATE);"
        "INSERT INTO days VALUES (1, '1924-02-29'), (2, '2024-02-29'), (3, '1000-01-01'), (4, NULL)");
  }

  void TearDown() override {
    SetDateFormat(format_);
    EndAutomationApplication("Word.Application");
    ExportTest::TearDown();
  }

  // The dates of `days` as the exporter of `type` writes them into `file`, read back with
  // the reader of that format.
  std::vector<std::string> ExportedDates(int type, const std::string& file) {
    auto q = Open("SELECT d FROM days ORDER BY id");
    const auto facade = q->Export(type, file);
    if (type == TKestrelExport::kText) facade->oExport->lAddHeader = false;
    facade->Start();
    q->End();
    Table rows;
    if (type == TKestrelExport::kText) {
      rows = ReadCsv(file, ";", "\"");
    } else if (type == TKestrelExport::kHtml) {
      rows = ReadHtmlTable(file);
    } else {
      rows = RunReader(
          "import sys, docx\n"
          "for t in docx.Document(sys.argv[1]).tables:\n"
          "    for r in t.rows: print('|'.join(c.text.encode('utf-8').hex() for c in r.cells))\n",
          {file});
    }
    std::vector<std::string> dates;
    for (std::size_t i = type == TKestrelExport::kText ? 0 : 1; i < rows.size(); ++i) {
      dates.push_back(rows[i].empty() ? std::string("(none)") : rows[i][0]);
    }
    return dates;
  }

 private:
  std::string format_;
};

TEST_F(ExportDates, TextFilesKeepFourDigitYearsInTheProcesssOrderAndSeparators) {
  struct Case {
    const char* format;
    std::vector<std::string> expected;
  };
  const std::vector<Case> cases = {
      {"mm/dd/yy", {"02/29/1924", "02/29/2024", "01/01/1000", "  /  /    "}},
      {"dd.mm.yy", {"29.02.1924", "29.02.2024", "01.01.1000", "  .  .    "}},
      {"yy-mm-dd", {"1924-02-29", "2024-02-29", "1000-01-01", "    -  -  "}},
      {"dd/mm/yyyy", {"29/02/1924", "29/02/2024", "01/01/1000", "  /  /    "}},
  };
  const std::vector<std::pair<int, std::string>> exporters = {
      {TKestrelExport::kText, "days.txt"}, {TKestrelExport::kHtml, "days.html"}, {TKestrelExport::kWord, "days.docx"}};
  for (const Case& c : cases) {
    SetDateFormat(c.format);
    for (const auto& [type, name] : exporters) {
      SCOPED_TRACE(std::string(c.format) + " " + name);
      EXPECT_EQ(ExportedDates(type, PathOf(name)), c.expected);
    }
    EXPECT_EQ(DateFormat(), c.format) << "the setting stays as it was";
  }
  EXPECT_TRUE(TakeCodes().empty());
}

TEST_F(ExportDates, TheDisplayKeepsTheCenturySetting) {
  SetDateFormat("mm/dd/yy");
  const Date leapDay = IsoToDate("1924-02-29");
  EXPECT_EQ(CLIP2STR(leapDay), "02/29/24");
  EXPECT_EQ(CLIP2STR(leapDay, "@E"), "29/02/24");
  SetCentury(true);
  EXPECT_EQ(CLIP2STR(leapDay), "02/29/1924");
}

}  // namespace
}  // namespace kestrel::testing
