// The HTML exporter: its page, the file-name check, its callbacks, and values escaped so
// that Python's html.parser gives them back.
#include <memory>
#include <string>
#include <vector>

#include "export_fixture.hpp"
#include "kestrel/error_codes.hpp"

namespace kestrel::testing {
namespace {

// Tests the HTML exporter, export type 4, on a three-row table whose second label holds '<'. Each
// test writes page.html in the scratch folder. It then compares the text or parses it back with
// ReadHtmlTable. kPageStart and kPageEnd are the fixed head and tail around the table, with CRLF
// line ends. The tests cover the header row, the start row, the footer, the name check, the three
// callbacks and escaping.
const std::string kPageStart =
    "<html>\r\n<head>\r\n<meta http-equiv=\"Content-Type\"\r\ncontent=\"text/html; charset=UTF-8\">\r\n</head>\r\n"
    "<body bgcolor=\"#FFFFFF\">\r\n<table border=\"1\">\r\n";
const std::string kPageEnd = "</table>\r\n</body>\r\n</html>\r\n";

class HtmlExport : public ExportTest {
 protected:
  void SetUp() override {
    ExportTest::SetUp();
    path = PathOf("page.html");
    Sql("CREATE TABLE item (a INT, b VARCHAR(10));"
        "INSERT INTO item VALUES (1, 'x'), (2, 'a<b'), (3, 'z');");
    q = Open("SELECT a, b FROM item ORDER BY a");
  }
  void TearDown() override {
    q->End();
    ExportTest::TearDown();
  }
  std::shared_ptr<TKestrelQry> q;
  std::string path;  // in the scratch directory
};

TEST_F(HtmlExport, WritesOnePageWithOneTable) {
  q->Export(4, path)->Start();
  // Header cells each take their own line, while a data row keeps its cells on one line; the '<'
  // in a value comes out as &lt;.
  EXPECT_EQ(ReadFile(path), kPageStart +
                                "<tr>\r\n<td>a</td>\r\n<td>b</td>\r\n</tr>\r\n"
                                "<tr>\r\n<td>1</td><td>x</td>\r\n</tr>\r\n"
                                "<tr>\r\n<td>2</td><td>a&lt;b</td>\r\n</tr>\r\n"
                                "<tr>\r\n<td>3</td><td>z</td>\r\n</tr>\r\n" +
                                kPageEnd);
  // A run leaves the query at its end.
  EXPECT_TRUE(q->Eof());
  EXPECT_TRUE(TakeCodes().empty());
}

TEST_F(HtmlExport, TheHeaderRowIsTheExportersOwnAndTheRunStartsAtTheCurrentRow) {
  // These 4000 bytes are longer than the page, so the exact match below shows the old file is
  // truncated.
  WriteFile(path, std::string(4000, 'x'));
  // The run starts at the current row, so only row 3's value z is written.
  q->GoTo(3);
  const auto facade = q->Export(4, path, Array{Value("b")});
  // Setting the facade's _lAddHeader leaves the exporter's lAddHeader alone, and the header row b
  // still appears.
  facade->Send("_lAddHeader", {false});  // the facade's own flag: changes nothing
  facade->Start();
  EXPECT_EQ(ReadFile(path), kPageStart + "<tr>\r\n<td>b</td>\r\n</tr>\r\n<tr>\r\n<td>z</td>\r\n</tr>\r\n" + kPageEnd);
  facade->oExport->lAddHeader = false;
  // After the first run the query is at its end, so this run writes no rows, and the footer takes
  // the place of kPageEnd.
  facade->Send("_cFooter", {"</table></body></html>"});
  facade->Start();
  EXPECT_EQ(ReadFile(path), kPageStart + "</table></body></html>\r\n") << "at its end: an empty table";
}

TEST_F(HtmlExport, TheFileNameMustEndInHtmOrHtml) {
  struct Case {
    const char* name;
    bool accepted;
  };
  // In these cases the check ignores case and accepts a bare "html" and ".ht", but refuses ".txt",
  // a trailing dot and no extension.
  const std::vector<Case> cases = {{"report.HTML", true}, {"report.htm", true}, {"html", true},
                                   {"report.ht", true},   {"report.txt", false}, {"report.", false},
                                   {"report", false}};
  for (const Case& c : cases) {
    const std::string file = PathOf(c.name);
    const auto facade = q->Export(4, file);
    // The check runs when the facade is made, and a refusal is only a report.
    EXPECT_EQ(TakeCodes(), c.accepted ? std::vector<int>{} : std::vector<int>{kErrHtmlExtension}) << c.name;
    ASSERT_NE(facade->oExport, nullptr);
    q->GoTop();
    facade->Start();
    EXPECT_EQ(ReadFile(file).substr(0, 6), "<html>") << c.name << ": the page is written all the same";
  }
  q->Export(4, Value());
  // A nil name gives the name report first, then the extension report.
  EXPECT_EQ(TakeCodes(), (std::vector<int>{kErrExportFileName, kErrHtmlExtension}));
}

TEST_F(HtmlExport, TheRowCallbackComesBetweenTheCellsAndTheRowsEnd) {
  q->GoTo(2);
  const auto facade = q->Export(4, path, Array{Value("a")});
  const auto exporter = facade->oExport;
  std::vector<std::string> calls;
  facade->bOnStart = Closure([&](const Args& a) {
    // Each callback gets the exporter first, and whatever it writes lands in the file followed by
    // CRLF.
    EXPECT_EQ(a.at(0).As<TKestrelExport>(), exporter);
    exporter->Write("<!-- start -->");
    calls.push_back("start");
    return Value();
  });
  facade->bOnRow = Closure([&](const Args& a) {
    EXPECT_EQ(a.at(0).As<TKestrelExport>(), exporter);
    // The number counts this run's rows from 1, so query rows 2 and 3 arrive as 1 and 2; the third
    // argument is "</tr>", the text still to come for the row.
    calls.push_back("row " + std::to_string(a.at(1).AsNumber().AsInt()) + " " + a.at(2).AsText());
    exporter->Write("<!-- row -->");
    return Value();
  });
  facade->bOnEnd = Closure([&](const Args& a) {
    EXPECT_EQ(a.at(0).As<TKestrelExport>(), exporter);
    exporter->Write("<!-- end -->");
    calls.push_back("end");
    return Value();
  });
  facade->oExport->lAddHeader = false;
  facade->Start();
  EXPECT_EQ(calls, (std::vector<std::string>{"start", "row 1 </tr>", "row 2 </tr>", "end"}));
  // The start callback runs before the page head and the end callback after its tail, so their
  // comments fall outside the html element.
  EXPECT_EQ(ReadFile(path), "<!-- start -->\r\n" + kPageStart +
                                "<tr>\r\n<td>2</td>\r\n<!-- row -->\r\n</tr>\r\n"
                                "<tr>\r\n<td>3</td>\r\n<!-- row -->\r\n</tr>\r\n"
                                "</table>\r\n</body>\r\n</html>\r\n<!-- end -->\r\n");
}

TEST_F(HtmlExport, ValuesAndNamesAreEscapedAndReadBackWithPythonsParser) {
  const std::vector<std::string> values = {"<script>alert(1)</script>", "a & b", "say \"hi\"", "it's",
                                           "line1\r\nline2", "&lt;", "ünï ✓ 😀", ""};
  Sql("CREATE TABLE odd (id INT PRIMARY KEY, txt TEXT)");
  for (std::size_t i = 0; i < values.size(); ++i) {
    srv->SqlQuery("INSERT INTO odd VALUES (" + std::to_string(i) + ", '" + MYSQLESCAPE(values[i], srv->hMysql) + "')");
  }
  // The alias carries markup and quotes so that header cells are held to the same escaping as
  // values.
  auto odd = Open("SELECT txt AS `<b>&\"name\"`, id FROM odd ORDER BY id");
  odd->Export(4, path)->Start();
  const std::string page = ReadFile(path);
  EXPECT_EQ(page.find("<script>"), std::string::npos);
  const Table rows = ReadHtmlTable(path);
  ASSERT_EQ(rows.size(), values.size() + 1);
  EXPECT_EQ(rows[0], (std::vector<std::string>{"<b>&\"name\"", "id"}));
  for (std::size_t i = 0; i < values.size(); ++i) {
    EXPECT_EQ(rows[i + 1], (std::vector<std::string>{values[i], std::to_string(i)})) << i;
  }
  odd->End();
}

TEST_F(HtmlExport, OneByteIntegersAndBitsKeepTheirNumbers) {
  const Table rows = CreateOneByteColumns();
  for (const bool logical : {true, false}) {
    SCOPED_TRACE(logical ? "logical on" : "logical off");
    // Each mode has its own expected text from OneByteColumnsAsText.
    K_LOGICALVALUE(logical);
    auto numbers = Open("SELECT * FROM nb ORDER BY id");
    numbers->Export(4, path)->Start();
    Table expected = {{"id", "ti", "tu", "b8", "b64", "t1", "b1"}};
    for (const std::vector<std::string>& row : OneByteColumnsAsText(rows, logical)) expected.push_back(row);
    EXPECT_EQ(ReadHtmlTable(path), expected);
    EXPECT_TRUE(TakeCodes().empty());
    numbers->End();
  }
}

TEST_F(HtmlExport, TwoColumnsOfOneNameEachKeepTheirOwnValues) {
  const auto same = OpenTwoColumnsOfOneName();
  same->Export(4, path)->Start();
  Table expected = kTwoColumnsOfOneName;
  // The header row shows the shared name twice.
  expected.insert(expected.begin(), {"x", "x"});
  EXPECT_EQ(ReadHtmlTable(path), expected);
  EXPECT_TRUE(TakeCodes().empty());
  same->End();
}

TEST_F(HtmlExport, FloatingPointValuesShowInTheirShortestForm) {
  Table expected = CreateTinyReals();
  expected.insert(expected.begin(), {"id", "d", "f"});
  auto reals = Open("SELECT * FROM reals ORDER BY id");
  reals->Export(4, path)->Start();
  EXPECT_EQ(ReadHtmlTable(path), expected);
  EXPECT_TRUE(TakeCodes().empty());
  reals->End();
}

}  // namespace
}  // namespace kestrel::testing
