// The word-processor model: the WordprocessingML of a cell's text, its members and their
// failures, and the .docx file its SaveAs writes, read back with python-docx.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "automation.hpp"
#include "kestrel/error.hpp"
#include "scratch_dir.hpp"
#include "test_server.hpp"
#include "word/word_application.hpp"
#include "word/word_text.hpp"

namespace kestrel::automation::word {
namespace {

TEST(WordText, EveryCharacterOfACellBecomesTextTabBreakOrTheReplacementCharacter) {
  const std::string t = "<w:t xml:space=\"preserve\">";
  // The UTF-8 bytes of U+FFFD, written for every byte or control that cannot stay.
  const std::string r = "\xEF\xBF\xBD";
  const struct {
    const char* name;
    std::string text;
    std::string xml;
  } cases[] = {
      {"empty", "", "<w:p/>"},
      {"plain with blanks", "  a b  ", "<w:p><w:r>" + t + "  a b  </w:t></w:r></w:p>"},
      {"tab and CR LF", "a\tb\r\nc", "<w:p><w:r>" + t + "a</w:t><w:tab/>" + t + "b</w:t><w:br/>" + t + "c</w:t></w:r></w:p>"},
      {"lone CR, lone LF, LF CR", "\ra\nb\n\r", "<w:p><w:r><w:br/>" + t + "a</w:t><w:br/>" + t + "b</w:t><w:br/><w:br/></w:r></w:p>"},
      {"markup", "<a&b>\"'", "<w:p><w:r>" + t + "&lt;a&amp;b&gt;\"'</w:t></w:r></w:p>"},
      {"NUL and other controls", std::string("a\0b\x01\x0B\x1F", 6), "<w:p><w:r>" + t + "a" + r + "b" + r + r + r + "</w:t></w:r></w:p>"},
      {"valid UTF-8 of 2, 3 and 4 bytes", "\xC3\xBC\xE2\x9C\x93\xF0\x9F\x98\x80", "<w:p><w:r>" + t + "\xC3\xBC\xE2\x9C\x93\xF0\x9F\x98\x80</w:t></w:r></w:p>"},
      {"stray continuation, lead without continuation", "\x80" "A\xC3(", "<w:p><w:r>" + t + r + "A" + r + "(</w:t></w:r></w:p>"},
      {"overlong forms", "\xC0\xAF\xE0\x80\xAF", "<w:p><w:r>" + t + r + r + r + r + r + "</w:t></w:r></w:p>"},
      {"surrogate, above U+10FFFF", "\xED\xA0\x80\xF4\x90\x80\x80", "<w:p><w:r>" + t + r + r + r + r + r + r + r + "</w:t></w:r></w:p>"},
      {"U+FFFE and U+FFFF, U+FFFD kept", "\xEF\xBF\xBE\xEF\xBF\xBF\xEF\xBF\xBD", "<w:p><w:r>" + t + r + r + r + r + r + r + r + "</w:t></w:r></w:p>"},
      {"cut at the end", "a\xF0\x9F\x98", "<w:p><w:r>" + t + "a" + r + r + r + "</w:t></w:r></w:p>"},
  };
  for (const auto& c : cases) {
    std::string xml;
    // An empty text gives "<w:p/>". Otherwise each piece sits in a w:t that keeps blanks: TAB
    // becomes <w:tab/>, CR LF one <w:br/>, and each lone CR or LF (and so LF CR) a <w:br/> of its
    // own. "<", "&" and ">" are escaped, quotes are not. Each byte of a bad UTF-8 sequence gets
    // one U+FFFD: the overlong C0 AF and E0 80 AF give 2 + 3 = 5, the surrogate and the sequence
    // above U+10FFFF give 3 + 4 = 7, U+FFFE and U+FFFF give 6 plus the U+FFFD already there.
    AppendCellParagraph(xml, c.text);
    EXPECT_EQ(xml, c.xml) << c.name;
  }
}

class WordModel : public ::testing::Test {
 protected:
  // Each test starts a new word-processor instance; TearDown quits it only if the test left it
  // running.
  void SetUp() override { app = CreateObject("Word.Application"); }
  void TearDown() override {
    if (app.As<WordApplication>()->Running()) Invoke(app, "Quit");
  }
  // The error `call` raises.
  template <class Call>
  static Error Raised(Call&& call) {
    Error caught;
    EXPECT_FALSE(Protect(std::forward<Call>(call), [&](const Error& error) { caught = error; }));
    return caught;
  }
  // rfind(start, 0) == 0 is true only when text begins with start.
  static bool StartsWith(const std::string& text, const std::string& start) { return text.rfind(start, 0) == 0; }

  // A new document with a table of `rows` by `columns` at its start.
  Value AddTable(const Value& document, int rows, int columns) {
    // Tables.Add is given the empty range 0..0, so the new table goes at the start of the
    // document, ahead of any table already there.
    return Invoke(Invoke(document, "Tables"), "Add", {Invoke(document, "Range", {0, 0}), rows, columns});
  }
  static void Put(const Value& table, int row, int column, const std::string& text) {
    // A cell's text is set by InsertBefore on its range; this Put hides automation::Put, so the
    // fixture's tests write that one in full.
    Invoke(Invoke(Invoke(table, "Cell", {row, column}), "Range"), "InsertBefore", {text});
  }

  Value app;
  kestrel::testing::ScratchDir scratch{"kestrel-word-model"};
};

TEST_F(WordModel, MembersAnswerWithoutRegardToCaseAndFailAsTheWordProcessorWould) {
  const auto word = app.As<WordApplication>();
  EXPECT_FALSE(word->Visible()) << "a started word processor is hidden";
  automation::Put(app, "VISIBLE", true);
  EXPECT_EQ(Invoke(app, "visible"), Value(true));
  automation::Put(app, "displayalerts", false);
  EXPECT_FALSE(word->DisplayAlerts());
  // ActiveDocument fails while no document is open.
  EXPECT_TRUE(StartsWith(Raised([&] { Invoke(app, "ActiveDocument"); }).description, "DISP_E_EXCEPTION"));

  const Value document = Invoke(Invoke(app, "DOCUMENTS"), "add");
  const Value table = AddTable(Invoke(app, "activedocument"), 2, 3);
  Put(table, 1, 1, "b");
  Invoke(Invoke(Invoke(table, "cell", {1, 1}), "RANGE"), "insertbefore", {"a"});
  // "b" was inserted first and "a" before it, so the cell reads "ab".
  EXPECT_EQ(word->Documents().back()->tables[0]->Text(1, 1), "ab") << "InsertBefore puts the text first";
  EXPECT_EQ(LastFailure(), "");

  const struct {
    const char* name;
    std::function<void()> call;
    std::string failure;
  } failures[] = {
      {"a row outside", [&] { Invoke(table, "Cell", {3, 1}); }, "DISP_E_EXCEPTION"},
      {"a column outside", [&] { Invoke(table, "Cell", {1, 0}); }, "DISP_E_EXCEPTION"},
      {"a cell of no number", [&] { Invoke(table, "Cell", {"1", 1}); }, "DISP_E_TYPEMISMATCH"},
      {"a format not known", [&] { Invoke(table, "AutoFormat", {5}); }, "DISP_E_EXCEPTION"},
      {"64 columns", [&] { AddTable(document, 1, 64); }, "DISP_E_EXCEPTION"},
      {"no rows", [&] { AddTable(document, 0, 1); }, "DISP_E_EXCEPTION"},
      {"not at the start",
       [&] { Invoke(Invoke(document, "Tables"), "Add", {Invoke(document, "Range", {1, 1}), 1, 1}); }, "DISP_E_EXCEPTION"},
      {"a range of another document",
       [&] {
         const Value other = Invoke(Invoke(app, "Documents"), "Add");
         Invoke(Invoke(document, "Tables"), "Add", {Invoke(other, "Range", {0, 0}), 1, 1});
       },
       "DISP_E_EXCEPTION"},
      {"a number for the range", [&] { Invoke(Invoke(document, "Tables"), "Add", {0, 1, 1}); }, "DISP_E_TYPEMISMATCH"},
      {"a range that ends before it starts", [&] { Invoke(document, "Range", {2, 1}); }, "DISP_E_EXCEPTION"},
      {"text outside a cell", [&] { Invoke(Invoke(document, "Range", {0, 0}), "InsertBefore", {"x"}); }, "DISP_E_EXCEPTION"},
      {"no text", [&] { Invoke(Invoke(Invoke(table, "Cell", {1, 1}), "Range"), "InsertBefore", {1}); }, "DISP_E_TYPEMISMATCH"},
      {"a member it does not have", [&] { Invoke(table, "Rows"); }, "DISP_E_UNKNOWNNAME"},
      {"Close(true) before a save", [&] { Invoke(document, "Close", {true}); }, "DISP_E_EXCEPTION"},
  };
  for (const auto& f : failures) {
    const Error error = Raised(f.call);
    // The description may carry more text after the failure name, so only its start is compared,
    // while LastFailure holds the name alone.
    EXPECT_TRUE(StartsWith(error.description, f.failure)) << f.name << ": " << error.description;
    EXPECT_EQ(LastFailure(), f.failure) << f.name;
  }

  Invoke(document, "Close", {false});
  // An object of a closed document fails with 0x80010108; after Quit, even the application's own
  // members fail with 0x800706BA.
  EXPECT_EQ(Raised([&] { Put(table, 1, 1, "x"); }).description, "0x80010108") << "an object of a closed document";
  Invoke(app, "Quit");
  EXPECT_EQ(Raised([&] { Invoke(app, "Documents"); }).description, "0x800706BA");
  EXPECT_EQ(Raised([&] { GetActiveObject("Word.Application"); }).description, "0x800401E3");
}

TEST_F(WordModel, SaveAsWritesADocxThatPythonDocxReadsWithEveryTableAndItsStyle) {
  const Value document = Invoke(Invoke(app, "Documents"), "Add");
  const Value first = AddTable(document, 2, 2);
  Put(first, 1, 1, "first");
  Put(first, 2, 2, "a\tb\r\nc");
  Invoke(first, "AutoFormat", {36});
  // The new table goes to the start, so in the saved file it comes first, with the default "Normal
  // Table" style, and the first table keeps the style AutoFormat 36 gave it.
  const Value second = AddTable(document, 1, 3);  // at the start: before the first
  Put(second, 1, 3, "second");
  for (const std::string& name : {std::string(), std::string(" \t"), std::string("a\0b", 3)}) {
    EXPECT_TRUE(StartsWith(Raised([&] { Invoke(document, "SaveAs", {name}); }).description, "DISP_E_EXCEPTION"));
  }
  EXPECT_EQ(Raised([&] { Invoke(document, "SaveAs"); }).description, "DISP_E_PARAMNOTOPTIONAL");
  // A path whose directory does not exist is refused with DISP_E_EXCEPTION.
  EXPECT_TRUE(StartsWith(Raised([&] { Invoke(document, "SaveAs", {scratch.PathOf("no/such/dir.docx")}); }).description,
                         "DISP_E_EXCEPTION"));
  const std::string old = scratch.PathOf("old.doc");
  std::ofstream(old) << "old";
  // After saves to old.doc and report.docx, only those two files are in the directory.
  Invoke(document, "SaveAs", {old});  // an extension of its own: kept, and the file is a .docx all the same
  Invoke(document, "SaveAs", {scratch.PathOf("report")});
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(scratch.path()), {}), 2) << "no temporary file left";

  for (const std::string& file : {old, scratch.PathOf("report.docx")}) {
    // /usr/bin/python3 with the docx module prints each table's style, row and column counts and
    // cell texts; TAB and CR LF in a cell read back as "\t" and "\n".
    const kestrel::testing::CapturedRun run = kestrel::testing::RunCaptured(
        {"/usr/bin/python3", "-c",
         "import sys, docx\n"
         "for t in docx.Document(sys.argv[1]).tables:\n"
         "    print(t.style.name, len(t.rows), len(t.columns), [[c.text for c in r.cells] for r in t.rows])\n",
         file});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.out,
              "Normal Table 1 3 [['', '', 'second']]\n"
              "Table Elegant 2 2 [['first', ''], ['', 'a\\tb\\nc']]\n")
        << file;
  }
  // Close(true) succeeds now that the document has a name, and it leaves the application with no
  // documents.
  Invoke(document, "Close", {true});  // saves again, under the name it was saved as
  EXPECT_TRUE(app.As<WordApplication>()->Documents().empty());
}

}  // namespace
}  // namespace kestrel::automation::word
