// The spreadsheet model: how a paste makes cells, the words and letters turned into the
// file's, the languages of locales, and its members' failures.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "automation.hpp"
#include "excel/excel_application.hpp"
#include "excel/excel_formula_result.hpp"
#include "excel/excel_language.hpp"
#include "excel/excel_local_words.hpp"
#include "excel/excel_paste.hpp"
#include "kestrel/error.hpp"
#include "scratch_dir.hpp"

namespace kestrel::automation::excel {
namespace {

// DoubleKeepsDigits(text, value) holds only when the text is the shortest form that reads back as
// the double, trailing zeros after a point allowed: "12.50" and "0.00" pass. "1e5" fails because
// 100000 is shorter, "1e+20" because the shortest form is the twenty-one digits.
// "9007199254740993" fails because it rounds to ...992. "007", ".5" and "1E+300" are not written
// as the shortest form would write them.
TEST(ExcelPaste, ANumberTextIsANumberOnlyWhenItsDoublesShortestFormGivesItBack) {
  const struct {
    const char* text;
    bool number;
  } cases[] = {
      {"12", true},
      {"12.50", true},
      {"-0.25", true},
      {"0.30000000000000004", true},
      {"1e+300", true},
      {"2.2250738585072014e-308", true},
      {"100000000000000000000", true},
      {"007", false},
      {".5", false},
      {"-0.5", true},
      {"18446744073709551615", false},
      {"12345678901234567890.0123456789", false},
      {"9007199254740993", false},
      {"0.1000000000000000055511151231257827", false},
      {"100000", true},
      {"0", true},
      {"0.00", true},
      {"1e5", false},  // 100000 in another form than its shortest
      {"1.0e+05", false},
      {"1e+20", false},
      {"1E+300", false},
      {"1.50e+300", true},
  };
  for (const auto& c : cases) {
    // The double is parsed with strtod and handed over with the text it came from.
    double value = std::strtod(c.text, nullptr);
    EXPECT_EQ(DoubleKeepsDigits(c.text, value), c.number) << c.text;
  }
}

// Only CR LF ends a row, so a lone LF or CR stays inside a cell's text ("a\nb", "c\rd"). Leading
// blanks still give a number ("  42"), TRUE and false become logicals whatever their case, and an
// ISO date becomes a Date. "=1+2", "00123", the day that does not exist ("1900-02-29") and the
// integer too large ("18446744073709551615") all stay text.
TEST(ExcelPaste, RowsEndAtCrLfCellsAtTabAndEachTextBecomesItsKind) {
  Sheet sheet;
  const std::string text =
      "  42\t2024-02-29\tTRUE\tfalse\t=1+2\r\n"
      "a\nb\tc\rd\t-x\t+5\t@x\t\r\n"
      "00123\t1900-02-29\t    -  -  \t18446744073709551615";
  // PasteText returns "" on success and a failure text otherwise; the paste starts at row 3,
  // column 2, with the words of language 1033 for TRUE and FALSE.
  ASSERT_EQ(PasteText(sheet, 3, 2, text, WordsOf(1033)), "");
  const struct {
    std::int64_t row, column;
    CellKind kind;
    const char* text;
    double number;
  } cases[] = {
      {3, 2, CellKind::Number, "", 42},          {3, 3, CellKind::Date, "", 0},
      {3, 4, CellKind::Logical, "", 1},          {3, 5, CellKind::Logical, "", 0},
      {3, 6, CellKind::Text, "=1+2", 0},         {4, 2, CellKind::Text, "a\nb", 0},
      {4, 3, CellKind::Text, "c\rd", 0},         {4, 4, CellKind::Text, "-x", 0},
      {4, 5, CellKind::Text, "+5", 0},           {4, 6, CellKind::Text, "@x", 0},
      {5, 2, CellKind::Text, "00123", 0},        {5, 3, CellKind::Text, "1900-02-29", 0},
      {5, 4, CellKind::Text, "    -  -  ", 0},   {5, 5, CellKind::Text, "18446744073709551615", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.row) + "," + std::to_string(c.column));
    const Cell* cell = sheet.FindCell(c.row, c.column);
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->kind, c.kind);
    if (c.kind == CellKind::Text) {
      EXPECT_EQ(cell->text, c.text);
    }
    if (c.kind == CellKind::Logical) {
      EXPECT_EQ(cell->logical, c.number != 0);
    }
  }
  EXPECT_EQ(sheet.FindCell(3, 2)->number, 42);
  // A date cell holds its day serial, 45351 for 2024-02-29, and its format becomes "yyyy-mm-dd".
  EXPECT_EQ(sheet.FindCell(3, 3)->number, 45351) << "2024-02-29 as the spreadsheet numbers days";
  EXPECT_EQ(sheet.FormatOfCell(3, 3).numberFormat, "yyyy-mm-dd");
  const Cell* trailing = sheet.FindCell(4, 7);
  // The TAB just before CR LF closes the cell "@x" and makes no cell at column 7.
  EXPECT_TRUE(!trailing || trailing->kind == CellKind::Empty) << "a trailing TAB ends the last cell";
  // The paste filled rows 3 to 5, and Rows() is expected to have five entries.
  EXPECT_EQ(sheet.Rows().size(), 5u);
}

// A paste is checked whole before anything is written: a second row past kMaxRows, a second column
// past kMaxColumns, or a cell of 32768 characters refuses it all, so even the "x" in the third
// paste is not written. 32767 characters is still allowed.
TEST(ExcelPaste, APasteThatPassesTheSheetOrTheCellLimitChangesNothing) {
  Sheet sheet;
  EXPECT_NE(PasteText(sheet, kMaxRows, 1, "a\r\nb", WordsOf(1033)), "");
  EXPECT_NE(PasteText(sheet, 1, kMaxColumns, "a\tb", WordsOf(1033)), "");
  EXPECT_NE(PasteText(sheet, 1, 1, "x\t" + std::string(32768, 'y'), WordsOf(1033)), "");
  EXPECT_TRUE(sheet.Rows().empty());
  EXPECT_EQ(PasteText(sheet, 1, 1, std::string(32767, 'y'), WordsOf(1033)), "");
}

TEST(ExcelFormulaResult, ASumAddsTheNumbersAndDatesItCoversAndOtherFormulasHaveNone) {
  Sheet sheet;
  // The sheet becomes A1 1.5, B1 2, A2 the date 45351, B2 text, A3 TRUE and B3 -0.5.
  ASSERT_EQ(PasteText(sheet, 1, 1, "1.5\t2\r\n2024-02-29\ttext\r\nTRUE\t-0.5", WordsOf(1033)), "");
  // CellAt makes B4 if it is missing; it becomes the formula SUM(B1:B3) = 2 + (-0.5) = 1.5, since
  // the text in B2 adds nothing.
  Cell& total = sheet.CellAt(4, 2);
  total.kind = CellKind::Formula;
  total.text = "SUM(B1:B3)";
  const struct {
    const char* formula;
    std::optional<double> result;
  } cases[] = {
      {"SUM(A1:A1)", 1.5},
      {"SUM(A1:A3)", 1.5 + 45351},  // a date counts its serial; a logical nothing
      {"sum($B$1:$B$3)", 1.5},      // a text counts nothing
      {"SUM(A1,B3)", 1.0},
      {"SUM(B3:A1)", 1.5 + 2 + 45351 - 0.5},
      {"SUM(B4,A1)", 3.0},          // a sum over a sum
      {"SUM(A6:B9)", 0.0},          // empty cells
      {"SUM(A1:B5)", std::nullopt},  // takes in its own cell
      {"A1+1", std::nullopt},
      {"SUM(A1:A3)+1", std::nullopt},
      {"SUM(A0)", std::nullopt},
      {"SUM(A1", std::nullopt},
  };
  for (const auto& c : cases) {
    // Each formula is evaluated as if it stood in B5 (row 5, column 2). A range given backwards,
    // as B3:A1, covers A1:B3; a range that takes in B5 itself, a row 0, anything other than one
    // bare SUM, or an unclosed SUM has no result.
    EXPECT_EQ(FormulaResult(sheet, 5, 2, c.formula), c.result) << c.formula;
  }
  // B4 now sums B1:B5, which takes in B5, so SUM(B4) evaluated in B5 and B4's own formula
  // evaluated in B4 both loop back and give no result.
  total.text = "SUM(B1:B5)";
  EXPECT_EQ(FormulaResult(sheet, 5, 2, "SUM(B4)"), std::nullopt) << "B4 takes in B5, the cell itself";
  EXPECT_EQ(FormulaResult(sheet, 4, 2, "SUM(B1:B5)"), std::nullopt) << "a sum over its own cell";
}

TEST(ExcelLocalWords, FormulasAndFormatsAreStoredInTheFilesOwnWords) {
  // Function names and TRUE and FALSE in the local language become the file's words whatever their
  // case, while text inside quotes is left as written.
  EXPECT_EQ(FormulaInFileWords("=SUMME(C2:C11)", WordsOf(1031)), "=SUM(C2:C11)");
  EXPECT_EQ(FormulaInFileWords("=summe(A1)+SUM(B1)", WordsOf(1031)), "=SUM(A1)+SUM(B1)");
  EXPECT_EQ(FormulaInFileWords("=IF(WAHR,\"SUMME(x)\",FALSCH)", WordsOf(1031)), "=IF(TRUE,\"SUMME(x)\",FALSE)");
  EXPECT_EQ(FormulaInFileWords("=SOMME(A1:A3)", WordsOf(1036)), "=SUM(A1:A3)");
  const struct {
    int language;
    const char* format;
    const char* decimal;
    const char* thousands;
    const char* file;
  } cases[] = {
      {1031, "tt.mm.jjjj", ",", ".", "dd.mm.yyyy"},
      {1036, "jj/mm/aaaa", ",", "\u202F", "dd/mm/yyyy"},
      {1040, "gg/mm/aaaa", ",", ".", "dd/mm/yyyy"},
      {1033, "mm/dd/yy", ".", ",", "mm/dd/yy"},
      {1031, "#.##0,00", ",", ".", "#,##0.00"},
      {1036, "#\u202F##0,00", ",", "\u202F", "#,##0.00"},
      {1033, "#,##0.00", ".", ",", "#,##0.00"},
      {1031, "0,00\" T\"", ",", ".", "0.00\" T\""},
      {1036, "General", ",", "\u202F", "General"},
  };
  for (const auto& c : cases) {
    // Date letters are mapped to the file's (German t and j, French j and a, Italian g and a
    // become d and y), and the local decimal and thousands marks are swapped for "." and ",", so
    // "#.##0,00" becomes "#,##0.00". Quoted text keeps its own comma swapped only outside the
    // quotes, and "General" is unchanged.
    EXPECT_EQ(NumberFormatInFileLetters(c.format, WordsOf(c.language), c.decimal, c.thousands), c.file) << c.format;
  }
}

TEST(ExcelLanguage, ALocaleGivesItsWindowsLanguage) {
  const struct {
    const char* locale;
    int language;
  } cases[] = {
      {"C", 1033},         {"POSIX", 1033},      {"", 1033},        {"en_GB.UTF-8", 2057}, {"de_DE.UTF-8", 1031},
      {"de_AT", 3079},     {"fr_CA.utf8", 3084}, {"fr_FR@euro", 1036}, {"pt_BR", 1046},    {"nl_NL.UTF-8", 1043},
      {"es_XX", 3082},     {"sv_SE", 1033},
  };
  // "C", "POSIX" and "" give 1033. The encoding after "." and the "@" modifier are dropped, and
  // the region picks the variant (de_AT 3079, fr_CA 3084). An unknown region falls back to its
  // language's default (es_XX 3082), and sv_SE gives 1033.
  for (const auto& c : cases) EXPECT_EQ(LanguageOfLocale(c.locale), c.language) << c.locale;
  // A regional variant shares the words of its language: 3079 has the German TRUE word.
  EXPECT_EQ(WordsOf(3079).trueWord, "WAHR");
  EXPECT_EQ(WordsOf(1043).falseWord, "ONWAAR");
}

class ExcelModel : public ::testing::Test {
 protected:
  // Each test starts a new spreadsheet instance; TearDown quits it only if it still runs, since
  // QuitClosesTheWorkbooksAndEndsTheInstance quits it itself.
  void SetUp() override { app = CreateObject("Excel.Application"); }
  void TearDown() override {
    if (app.As<ExcelApplication>()->Running()) Invoke(app, "Quit");
  }
  // The error `call` raises.
  template <class Call>
  static Error Raised(Call&& call) {
    Error caught;
    EXPECT_FALSE(Protect(std::forward<Call>(call), [&](const Error& error) { caught = error; }));
    return caught;
  }
  Value app;
  // Each test gets its own scratch directory for the files SaveAs writes.
  kestrel::testing::ScratchDir scratch{"kestrel-excel-model"};
};

TEST_F(ExcelModel, MembersAnswerWithoutRegardToCaseAndRangesGiveTheirAddress) {
  const Value book = Invoke(Invoke(app, "WORKBOOKS"), "add");
  const Value sheet = Invoke(app, "activesheet");
  const Value block = Invoke(sheet, "Range", {Invoke(sheet, "Cells", {2, 3}), Invoke(sheet, "CELLS", {41, 3})});
  // Address(false, false) gives the relative form, and with no arguments Address gives the
  // absolute one with "$".
  EXPECT_EQ(Invoke(block, "Address", {false, false}), Value("C2:C41"));
  EXPECT_EQ(Invoke(block, "Address"), Value("$C$2:$C$41"));
  // Column 28 is "AB": 1 to 26 are A to Z, 27 is AA, 28 is AB.
  EXPECT_EQ(Invoke(Invoke(sheet, "Cells", {1, 28}), "Address", {false, false}), Value("AB1"));
  Put(Invoke(sheet, "Cells", {1, 1}), "value", "=x");
  // A value that starts with "=" is stored and read back as text, never evaluated.
  EXPECT_EQ(Invoke(Invoke(sheet, "Cells", {1, 1}), "Value"), Value("=x")) << "a text value, never a formula";
  EXPECT_EQ(Invoke(Invoke(app, "LanguageSettings"), "LanguageID", {2}), Value(1033));
  EXPECT_EQ(Invoke(app, "International", {20}), Value("m"));
  EXPECT_TRUE(Invoke(app, "Hwnd").IsNumber());
  EXPECT_EQ(LastFailure(), "");
  EXPECT_EQ(Raised([&] { Invoke(block, "Borders", {5}); }).description, "DISP_E_BADINDEX");
  EXPECT_EQ(Raised([&] { Invoke(sheet, "Cells", {0, 1}); }).description.rfind("DISP_E_EXCEPTION", 0), 0u);
  EXPECT_EQ(Raised([&] { Invoke(sheet, "Range", {1, 2}); }).description, "DISP_E_TYPEMISMATCH");
  EXPECT_EQ(Raised([&] { Invoke(sheet, "Paste"); }).description.rfind("DISP_E_EXCEPTION", 0), 0u);
  Invoke(book, "Close", {false});
  // An object of a closed workbook fails with 0x80010108, not the 0x800706BA of an ended instance,
  // and the application then has no active sheet.
  EXPECT_EQ(Raised([&] { Invoke(block, "Address"); }).description, "0x80010108");
  EXPECT_TRUE(Invoke(app, "ActiveSheet").IsNil());
}

TEST_F(ExcelModel, SaveAsRefusesEmptyBlankAndNulNamesAndAddsTheExtension) {
  const Value book = Invoke(Invoke(app, "Workbooks"), "Add");
  for (const std::string& name : {std::string(), std::string(" \t"), std::string("a\0b", 3)}) {
    // An empty name, a name of only blanks and a name holding a NUL are refused with
    // DISP_E_EXCEPTION, and a call with no name with DISP_E_PARAMNOTOPTIONAL.
    EXPECT_EQ(Raised([&] { Invoke(book, "SaveAs", {name}); }).description.rfind("DISP_E_EXCEPTION", 0), 0u);
  }
  EXPECT_EQ(Raised([&] { Invoke(book, "SaveAs", {}); }).description, "DISP_E_PARAMNOTOPTIONAL");
  // A name without an extension gets ".xlsx" added.
  Invoke(book, "SaveAs", {scratch.PathOf("report")});
  EXPECT_TRUE(std::filesystem::exists(scratch.PathOf("report.xlsx")));
  const std::string old = scratch.PathOf("old.xlsx");
  std::ofstream(old) << "old";
  Invoke(book, "SaveAs", {old});
  EXPECT_GT(std::filesystem::file_size(old), 1000u) << "an existing file is replaced";
  // Only report.xlsx and old.xlsx remain, so a save leaves no temporary file behind.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(scratch.path()), {}), 2) << "no temporary file left";
}

TEST_F(ExcelModel, QuitClosesTheWorkbooksAndEndsTheInstance) {
  const Value book = Invoke(Invoke(app, "Workbooks"), "Add");
  Invoke(app, "Quit");
  // Quit ends the instance, so the workbook it had fails with 0x800706BA and attach finds nothing.
  EXPECT_EQ(Raised([&] { Invoke(book, "SaveAs", {"x.xlsx"}); }).description, "0x800706BA");
  EXPECT_EQ(Raised([&] { GetActiveObject("Excel.Application"); }).description, "0x800401E3");
}

}  // namespace
}  // namespace kestrel::automation::excel
