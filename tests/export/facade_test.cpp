// The export facade: exporters by type code, messages passed on to the exporter, the
// header flags, the facade's own Write and Close, pictures, ownership and 9027.
#include <memory>
#include <string>
#include <vector>

#include "export_fixture.hpp"
#include "kestrel/error_codes.hpp"

namespace kestrel::testing {
namespace {

class ExportFacade : public ExportTest {
 protected:
  void SetUp() override {
    ExportTest::SetUp();
    Sql("CREATE TABLE item (id INT PRIMARY KEY, label VARCHAR(10), qty INT, note TEXT);"
        "INSERT INTO item VALUES (1, 'Box', 5, 'n1'), (2, 'Cup', 7, 'n2'), (3, 'Pen', 9, 'n3');");
    q = Open("SELECT id, label, qty, note FROM item ORDER BY id");
  }
  void TearDown() override {
    // The query is ended here, before the base fixture's own teardown runs.
    q->End();
    ExportTest::TearDown();
  }
  std::shared_ptr<TKestrelQry> q;
};

// Each case builds a facade on the same path, but only the cases without an exporter call Start,
// so no file is written here; a nil code picks the text exporter, as do 1 and 1.0, while 0, 7,
// 1.5, the text "1" and a logical leave oExport null.
TEST_F(ExportFacade, TheTypeCodeChoosesTheExporter) {
  struct Case {
    const char* name;
    Value code;
    const char* className;  // "" for no exporter
  };
  const std::vector<Case> cases = {
      {"nil", Value(), "TKESTRELTOTEXT"},        {"1", Value(1), "TKESTRELTOTEXT"},
      {"1.0", Value(1.0), "TKESTRELTOTEXT"},     {"4", Value(4), "TKESTRELTOHTML"},
      {"6", Value(6), "TKESTRELTOSQL"},          {"2", Value(2), "TKESTRELTOEXCEL"},
      {"3", Value(3), "TKESTRELTODBF"},          {"5", Value(5), "TKESTRELTOWORD"},
      {"7", Value(7), ""},                       {"0", Value(0), ""},
      {"1.5", Value(1.5), ""},                   {"text 1", Value("1"), ""},
      {"logical", Value(true), ""},
  };
  for (const Case& c : cases) {
    const auto facade = q->Export(c.code, PathOf("out.htm"));
    ASSERT_NE(facade, nullptr) << c.name;
    EXPECT_EQ(facade->oQuery, q) << c.name;
    EXPECT_TRUE(facade->nType.IsNil()) << c.name;
    // An empty className marks the cases that must end with no exporter.
    if (*c.className) {
      ASSERT_NE(facade->oExport, nullptr) << c.name;
      EXPECT_EQ(facade->oExport->ClassName(), c.className) << c.name;
      EXPECT_TRUE(facade->oExport->IsKindOf("TKestrelExport")) << c.name;
      // The exporter points back to the facade that holds it.
      EXPECT_EQ(facade->oExport->Main(), facade) << c.name;
    } else {
      EXPECT_EQ(facade->oExport, nullptr) << c.name;
      EXPECT_TRUE(facade->Start().IsNil()) << c.name;
    }
  }
  // TakeCodes confirms that no report was made for any case, including those that got no exporter.
  EXPECT_TRUE(TakeCodes().empty()) << "no type code is reported";
}

// For a nil, empty or whitespace-only name, construction reports kErrExportFileName once and still
// makes the exporter; Start then reports kErrExportFile once yet walks every row to Eof.
TEST_F(ExportFacade, ABlankFileNameReports9027AndTheExporterIsMadeAllTheSame) {
  for (const Value& name : {Value(), Value(""), Value(" \t\r\n")}) {
    const auto facade = q->Export(1, name);
    EXPECT_EQ(TakeCodes(), std::vector<int>{kErrExportFileName});
    ASSERT_NE(facade->oExport, nullptr);
    EXPECT_EQ(facade->cFileName, name) << "stored as given";
    facade->Start();
    ASSERT_EQ(errors.size(), 1u) << "Start cannot create a file without a name";
    EXPECT_EQ(errors[0].subCode, kErrExportFile);
    // Clearing here lets the next name's TakeCodes see only that name's report.
    errors.clear();
    EXPECT_TRUE(q->Eof()) << "the run went on";
    // Each name starts its run from the first row again.
    q->GoTop();
  }
}

// Setter messages start with "_" and return the value in force afterwards, so a nil argument
// leaves ";" replaced by "," untouched; extra arguments are ignored.
TEST_F(ExportFacade, OptionsAreReadAndSetThroughTheFacade) {
  const auto facade = q->Export(1, PathOf("out.txt"));
  const auto text = ExporterOf<TKestrelToText>(facade);
  EXPECT_EQ(facade->Send("cFieldDelimiter"), Value(";"));
  EXPECT_EQ(facade->Send("_cFieldDelimiter", {","}), Value(","));
  EXPECT_EQ(text->cFieldDelimiter, ",");
  EXPECT_EQ(facade->Send("_CTEXTQUALIFER", {"'", "ignored"}), Value("'")) << "names without regard to case";
  EXPECT_EQ(text->cTextQualifer, "'");
  EXPECT_EQ(facade->Send("_cFieldDelimiter", {Value()}), Value(",")) << "nil assigns nothing";
  EXPECT_EQ(text->cFieldDelimiter, ",");
  EXPECT_EQ(facade->Send("_lAppend", {true}), Value(true));
  EXPECT_TRUE(text->lAppend);
  EXPECT_EQ(facade->Send("_cFileName", {"other.txt"}), Value("other.txt")) << "the facade's own member";
  EXPECT_EQ(facade->cFileName, Value("other.txt"));
  EXPECT_TRUE(text->cFileName.IsNil()) << "never forwarded";
  EXPECT_TRUE(TakeCodes().empty());
}

// An unknown getter reports BASE 1004 and an unknown setter 1005, both returning nil; a facade
// with no exporter (type 9) reports 1004 for a real option name too.
TEST_F(ExportFacade, AMessageNoOneAnswersIsNotFound) {
  const auto facade = q->Export(1, PathOf("out.txt"));
  EXPECT_TRUE(facade->Send("NoSuchOption").IsNil());
  EXPECT_TRUE(facade->Send("_NoSuchOption", {1}).IsNil());
  const auto without = q->Export(9, PathOf("out.txt"));
  EXPECT_TRUE(without->Send("cFieldDelimiter").IsNil());
  ASSERT_EQ(errors.size(), 3u);
  EXPECT_EQ(errors[0].subSystem, "BASE");
  EXPECT_EQ(errors[0].subCode, 1004);
  EXPECT_EQ(errors[1].subCode, 1005);
  EXPECT_EQ(errors[2].subCode, 1004);
}

// The facade answers _lAddHeader itself, so the exporter's flag stays false and the first run
// writes no header; setting the exporter's flag and sending Export gives a header of "id" padded
// to 11 characters, and the second run overwrites the first file.
TEST_F(ExportFacade, TheTextExporterReadsItsOwnHeaderFlag) {
  const std::string path = PathOf("out.txt");
  const auto facade = q->Export(1, path, Array{Value("id")});
  EXPECT_EQ(facade->Send("_lAddHeader", {true}), Value(true)) << "answered by the facade";
  EXPECT_EQ(facade->oExport->lAddHeader, Value(false));
  facade->Start();
  EXPECT_EQ(ReadFile(path), "1\r\n2\r\n3\r\n");
  q->GoTop();
  facade->oExport->Send("_lAddHeader", {true});
  facade->Send("Export");  // what Start does
  EXPECT_EQ(ReadFile(path), "id         \r\n1\r\n2\r\n3\r\n");
}

// Outside a run, Write returns 0 and Close returns false, both on the facade and on its exporter.
TEST_F(ExportFacade, TheFacadeWritesAndClosesNothingItself) {
  const auto facade = q->Export(1, PathOf("out.txt"));
  EXPECT_EQ(facade->Write("text"), 0);
  EXPECT_EQ(facade->Send("Write", {"text", true}), Value(0));
  EXPECT_FALSE(facade->Close());
  EXPECT_EQ(facade->oExport->Write("text"), 0) << "no file open outside a run";
  EXPECT_FALSE(facade->oExport->Close());
}

// The two pictures apply to the first two listed columns, with columns written in list order: "@!"
// upper-cases label ("Box" to "BOX") and "9999" right-aligns qty in four places ("   5").
TEST_F(ExportFacade, APictureListOfAnotherLengthIsFittedToTheColumns) {
  const std::string path = PathOf("out.txt");
  Array pictures{Value("@!"), Value("9999")};
  const auto facade = q->Export(1, path, Array{Value("label"), Value("qty"), Value("id"), Value("note")}, pictures);
  facade->Start();
  ASSERT_EQ(pictures.Len(), 4u) << "the caller's own array is lengthened";
  EXPECT_TRUE(pictures[3].IsNil());
  EXPECT_EQ(ReadFile(path), "BOX;   5;1;n1\r\nCUP;   7;2;n2\r\nPEN;   9;3;n3\r\n");

  // Five pictures against one column are cut to one, so only the nil first entry remains and the
  // "@!" in fifth place is dropped.
  Array longer{Value(), Value(), Value(), Value(), Value("@!")};
  q->GoTop();
  q->Export(1, path, Array{Value("label")}, longer)->Start();
  EXPECT_EQ(longer.Len(), 1u) << "cut to the column list";
  q->GoTop();
  q->Export(1, path, Array{Value("label")}, Value("@!"))->Start();
  EXPECT_EQ(ReadFile(path), "Box\r\nCup\r\nPen\r\n") << "pictures that are no array are none";
}

// The unknown column is reported once for all three rows, and each row keeps its delimiter with an
// empty field after it.
TEST_F(ExportFacade, AnUnknownColumnIsReportedOnceAndExportsEmpty) {
  const std::string path = PathOf("out.txt");
  q->Export(1, path, Array{Value("id"), Value("nosuch")})->Start();
  EXPECT_EQ(TakeCodes(), std::vector<int>{kErrNoSuchColumn});
  EXPECT_EQ(ReadFile(path), "1;\r\n2;\r\n3;\r\n");
}

// The exporter's oMain answers with the facade, but once the facade's scope ends it is expired
// although the exporter is still held, so the back-reference does not own it.
TEST_F(ExportFacade, TheFacadeOwnsItsExporterWhichDoesNotKeepItAlive) {
  std::weak_ptr<TKestrelExport> facadeSeen;
  std::shared_ptr<TKestrelExport> exporter;
  {
    const auto facade = q->Export(1, PathOf("out.txt"));
    facadeSeen = facade;
    exporter = facade->oExport;
    EXPECT_EQ(exporter->Send("oMain"), Value(facade));
    EXPECT_TRUE(facade->Send("oMain").IsNil());
  }
  EXPECT_TRUE(facadeSeen.expired());
  EXPECT_EQ(exporter->Main(), nullptr);
  // An orphaned exporter's Export returns nil and leaves q at record 1.
  EXPECT_TRUE(exporter->Export().IsNil()) << "an exporter without facade does nothing";
  EXPECT_EQ(q->RecNo(), 1);
}

// Sending "Export" by name with type 4 gives the HTML exporter wrapped in a Value, with no report.
TEST_F(ExportFacade, TheQueryAnswersExportByName) {
  const Value facade = q->Send("Export", {4, PathOf("page.html")});
  ASSERT_NE(facade.As<TKestrelExport>(), nullptr);
  EXPECT_EQ(facade.As<TKestrelExport>()->oExport->ClassName(), "TKESTRELTOHTML");
  EXPECT_TRUE(TakeCodes().empty());
}

}  // namespace
}  // namespace kestrel::testing
