// The lines of a dump file as a restore reads them: cut at CR LF wherever the pieces that
// are read one by one happen to end.
#include "dump/dump_lines.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <thread>
#include <vector>

#include "dump_test.hpp"

namespace kestrel::testing {
namespace {

// Every line of `name`, and the count that Count() gives beside them.
std::vector<std::string> AllLines(const std::string& name, std::int64_t& count) {
  detail::DumpLines lines(name);
  count = lines.Count();
  std::vector<std::string> all;
  for (std::string_view line; lines.Next(line);) all.emplace_back(line);
  return all;
}

TEST(DumpLines, CutsAtEveryCrLfWhereverThePiecesEnd) {
  const ScratchDir scratch("kestrel-dump-lines");
  constexpr std::size_t kPiece = std::size_t{4} << 20;  // the size the reader reads at once
  const std::string longLine(2 * kPiece + 17, 'x');
  struct Case {
    const char* name;
    std::string content;
    std::vector<std::string> lines;
  };
  const std::vector<Case> cases = {
      {"empty", "", {""}},
      {"one line without CR LF", "a", {"a"}},
      {"ending with CR LF", "a\r\nb\r\n", {"a", "b", ""}},
      {"lone CR and LF stay", "a\rb\nc\r\nd", {"a\rb\nc", "d"}},
      {"CR LF split between two pieces", std::string(kPiece - 1, 'a') + "\r\nb", {std::string(kPiece - 1, 'a'), "b"}},
      {"CR LF right after a piece", std::string(kPiece, 'a') + "\r\nb", {std::string(kPiece, 'a'), "b"}},
      {"a line longer than two pieces", "c\r\n" + longLine + "\r\n" + longLine, {"c", longLine, longLine}},
  };
  for (const Case& c : cases) {
    const std::string name = scratch.PathOf("dump.sql");
    WriteFile(name, c.content);
    std::int64_t count = 0;
    EXPECT_EQ(AllLines(name, count), c.lines) << c.name;
    EXPECT_EQ(count, static_cast<std::int64_t>(c.lines.size())) << c.name;
  }
}

TEST(DumpLines, AFolderOrAMissingFileIsOneEmptyLineAndAPipeIsReadWhole) {
  const ScratchDir scratch("kestrel-dump-lines");
  std::int64_t count = 0;
  EXPECT_EQ(AllLines(scratch.PathOf("missing.sql"), count), std::vector<std::string>{""});
  EXPECT_EQ(AllLines(scratch.path().string(), count), std::vector<std::string>{""});

  const std::string pipe = scratch.PathOf("pipe");
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  std::thread writer([&] { WriteFile(pipe, "a\r\nb"); });
  EXPECT_EQ(AllLines(pipe, count), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(count, 2);
  writer.join();
}

}  // namespace
}  // namespace kestrel::testing
