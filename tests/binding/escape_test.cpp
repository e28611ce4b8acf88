// Escaping, the flag test and whole-file reading.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "binding_test.hpp"

namespace kestrel::testing {
namespace {

using Escape = BindingTest;

// Each case must give the same text from VAL2ESCAPE, from MYSQLESCAPE with no connection and from
// MYSQLESCAPE with nil: quote, NUL, newline, carriage return, backslash, double quote and byte
// 0x1a take a backslash, while % and _ stay as they are.
TEST(EscapeWithoutConnection, SpecialBytesBecomeBackslashSequences) {
  struct Case {
    std::string text;
    std::string escaped;
  };
  const std::vector<Case> cases = {
      {"O'Brien", "O\\'Brien"},
      {std::string("a\0b", 3), "a\\0b"},
      {"\n\r\\\"\x1a", "\\n\\r\\\\\\\"\\Z"},
      {"plain text", "plain text"},
      {"%_", "%_"},
      {"", ""}};
  for (const Case& c : cases) {
    EXPECT_EQ(VAL2ESCAPE(c.text), c.escaped);
    EXPECT_EQ(MYSQLESCAPE(c.text), c.escaped);
    EXPECT_EQ(MYSQLESCAPE(c.text, Value()), c.escaped);
  }
  // A number or no argument at all gives empty text.
  EXPECT_EQ(VAL2ESCAPE(5), "");
  EXPECT_EQ(VAL2ESCAPE(), "");
  // Each quote grows to two bytes, so 70000 quotes must come back as 140000 bytes, twice the
  // input's length.
  const std::string large(70000, '\'');
  EXPECT_EQ(MYSQLESCAPE(large), [] {
    std::string doubled;
    for (int i = 0; i < 70000; ++i) doubled += "\\'";
    return doubled;
  }());
}

// Every byte value, the special ones included, goes into the table and comes back as it
// was, with either escape.
TEST_F(Escape, EveryByteRoundTripsThroughInsertAndSelect) {
  Sql("CREATE TABLE t (id INT PRIMARY KEY, b BLOB)");
  std::string everyByte;
  for (int byte = 0; byte < 256; ++byte) everyByte += static_cast<char>(byte);
  // Row 0 takes the connection's escape and row 1 the connectionless one, so both are checked
  // against the same 256 bytes.
  const std::vector<std::string> escaped = {MYSQLESCAPE(everyByte, mysql), VAL2ESCAPE(everyByte)};
  for (std::size_t i = 0; i < escaped.size(); ++i) {
    const std::string insert = "INSERT INTO t VALUES (" + std::to_string(i) + ", '" + escaped[i] + "')";
    ASSERT_EQ(MYSQLQUERY(mysql, insert, static_cast<int>(insert.size())), 0) << MYSQLERROR(mysql);
  }
  const Handle result = Store("SELECT b FROM t ORDER BY id");
  EXPECT_EQ(MYSQLFETCHROW(result)[1], Value(everyByte));
  EXPECT_EQ(MYSQLFETCHROW(result)[1], Value(everyByte));
}

TEST_F(Escape, ConnectionEscapeFollowsNoBackslashEscapes) {
  ASSERT_EQ(MYSQLQUERY(mysql, "SET SESSION sql_mode = 'NO_BACKSLASH_ESCAPES'", 45), 0) << MYSQLERROR(mysql);
  const std::string text = "it's a \\ back";
  // Under NO_BACKSLASH_ESCAPES the quote is doubled and the backslash left alone; the SELECT below
  // shows the server reads that literal back as the original text.
  const std::string escaped = MYSQLESCAPE(text, mysql);
  EXPECT_EQ(escaped, "it''s a \\ back");
  const Handle result = Store("SELECT '" + escaped + "'");
  EXPECT_EQ(MYSQLFETCHROW(result)[1], Value(text));
}

// Worked cases: 4099 is 4096 + 2 + 1, so mask 2 gives 2 and mask 8 gives 0; -1 has every bit set
// and keeps 512; 3.9 gives 2, as 3 & 2 and not 4 & 2; a text or nil operand gives 0.
TEST(FlagTest, BitwiseAndOfNumbers) {
  struct Case {
    Value value;
    Value mask;
    std::int64_t result;
  };
  const std::vector<Case> cases = {{4099, 2, 2}, {4099, 8, 0},  {515, 512, 512}, {"1", 1, 0},
                                   {1, Value(), 0}, {-1, 512, 512}, {3.9, 2, 2}};
  for (const Case& c : cases) EXPECT_EQ(MYAND(c.value, c.mask), c.result);
}

class ReadFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id in the name keeps test processes running side by side out of each other's
    // directory.
    dir_ = std::filesystem::temp_directory_path() / ("kestrel_readfile_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // Writes `content` to a file in the test's directory; returns its name.
  std::string Write(const std::string& name, const std::string& content) const {
    const std::string path = (dir_ / name).string();
    // Binary mode writes the bytes as given, so CR LF pairs and NUL bytes reach the file
    // unchanged.
    std::ofstream(path, std::ios::binary) << content;
    return path;
  }

 private:
  std::filesystem::path dir_;
};

TEST_F(ReadFile, WholeContentUnchanged) {
  // 3145745 bytes with a NUL at offset 1234567: the read must neither stop at a NUL nor cut a
  // large file short.
  std::string large(3 * 1024 * 1024 + 17, 'x');
  large[1234567] = '\0';
  const std::vector<std::string> contents = {std::string("12345\0789\n", 10), "line 1\r\nline 2\r\n",
                                             large};
  for (std::size_t i = 0; i < contents.size(); ++i) {
    const std::string path = Write("f" + std::to_string(i), contents[i]);
    const std::string read = K_READFILE(path);
    EXPECT_EQ(read.size(), contents[i].size());
    EXPECT_TRUE(read == contents[i]);
  }
}

// An empty file, a missing file, an empty or absent name, a number and a directory all give empty
// text, so an empty result cannot tell an empty file from a failure.
TEST_F(ReadFile, EveryFailureGivesEmptyText) {
  EXPECT_EQ(K_READFILE(Write("empty", "")), "");
  EXPECT_EQ(K_READFILE(Write("x", "x") + ".missing"), "");
  EXPECT_EQ(K_READFILE(""), "");
  EXPECT_EQ(K_READFILE(), "");
  EXPECT_EQ(K_READFILE(42), "");
  EXPECT_EQ(K_READFILE(std::filesystem::temp_directory_path().string()), "");
}

}  // namespace
}  // namespace kestrel::testing
