// One rule for every file name the library opens, creates or erases: a table of awkward
// names run through Backup, Restore, ExecuteScript and each exporter, with what each
// returns, reports and leaves behind. A refused name touches nothing; a read-only file is
// never erased or replaced.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>
#include <string>
#include <vector>

#include "export_fixture.hpp"
#include "kestrel/error_codes.hpp"

namespace kestrel::testing {
namespace {

namespace fs = std::filesystem;

constexpr const char* kKept = "DO 1";  // what a file the operation must not touch holds

// What is left under a case's name after an operation.
enum class Left {
  Nothing,   // nothing was made anywhere
  Kept,      // the existing file holds what it held
  Folder,    // the folder is still there
  Link,      // the dangling link is still there, its target still missing
  Replaced,  // something new stands under the name (where the link was: its target still missing)
  Through,   // the file was written through the link: its target now exists
};

// One name of the table: how it is made in a fresh folder, and what each operation gives.
struct NameCase {
  const char* label;
  std::function<std::string(const fs::path&)> make;  // returns the name to pass
  Left (*left)(const fs::path& folder);              // what the folder shows afterwards
  // Expected: the result and the codes reported, then what is left.
  std::string backup, restore, script, text, html, sql;
};

std::string Slurp(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

Left NothingMade(const fs::path& folder) {
  return fs::is_empty(folder) && !fs::exists(fs::symlink_status(" \t")) ? Left::Nothing : Left::Replaced;
}
Left FileKept(const fs::path& folder) { return Slurp(folder / "kept") == kKept ? Left::Kept : Left::Replaced; }
Left FolderKept(const fs::path& folder) { return fs::is_directory(folder / "entry") ? Left::Folder : Left::Replaced; }
Left LinkState(const fs::path& folder) {
  if (fs::exists(folder / "nowhere")) return Left::Through;
  return fs::is_symlink(folder / "link") ? Left::Link : Left::Replaced;
}

std::string WriteKept(const fs::path& path) {
  std::ofstream(path, std::ios::binary) << kKept;
  return path.string();
}

const char* NameOf(Left left) {
  switch (left) {
    case Left::Nothing: return "nothing";
    case Left::Kept: return "kept";
    case Left::Folder: return "folder";
    case Left::Link: return "link";
    case Left::Replaced: return "replaced";
    case Left::Through: return "through";
  }
  return "?";
}

class FileNames : public ExportTest {
 protected:
  void SetUp() override {
    ExportTest::SetUp();
    Sql("CREATE TABLE item (id INT PRIMARY KEY); INSERT INTO item VALUES (1), (2);");
  }

  // Runs `operation` on the name `nameCase` makes in a fresh folder; returns the outcome
  // as the table writes it: the result (when there is one), the codes reported, what is left.
  std::string Outcome(const NameCase& nameCase, const std::string& op,
                      const std::function<std::string(const std::string&)>& operation) {
    const fs::path folder = fs::path(PathOf(op + "-" + nameCase.label));
    fs::create_directory(folder);
    const std::string name = nameCase.make(folder);
    errors.clear();
    std::string outcome = operation(name);
    for (const Error& error : errors) {
      if (error.subCode == kErrHtmlExtension) continue;  // the HTML exporter's name test
      if (!outcome.empty()) outcome += ' ';
      outcome += std::to_string(error.subCode);
    }
    return outcome + (outcome.empty() ? "" : " ") + NameOf(nameCase.left(folder));
  }

  std::string Export(int type, const std::string& name) {
    const auto q = Open("SELECT id FROM item ORDER BY id");
    q->Export(type, name)->Start();
    q->End();
    return std::string();
  }

  static std::string Shown(const Value& result) {
    if (result.IsNil()) return "nil";
    return result.AsLogical() ? "true" : "false";
  }
};

TEST_F(FileNames, EveryOperationFollowsOneRule) {
  const std::vector<NameCase> cases = {
      {"empty", [](const fs::path&) { return std::string(); }, NothingMade,
       "false 9038 nothing", "false 9020 nothing", "nil nothing", "9027 9041 nothing", "9027 9041 nothing",
       "9027 9041 nothing"},
      {"blank", [](const fs::path&) { return std::string(" \t"); }, NothingMade,
       "false 9038 nothing", "false 9020 nothing", "nil nothing", "9027 9041 nothing", "9027 9041 nothing",
       "9027 9041 nothing"},
      {"NUL inside", [](const fs::path& folder) { return WriteKept(folder / "kept") + std::string(1, '\0') + ".x"; },
       FileKept, "false 9038 kept", "false 9020 kept", "false 9020 kept", "9041 kept", "9041 kept", "9041 kept"},
      {"dangling link",
       [](const fs::path& folder) {
         fs::create_symlink(folder / "nowhere", folder / "link");
         return (folder / "link").string();
       },
       LinkState, "false replaced", "false 9020 link", "false 9020 link", "through", "through", "replaced"},
      {"folder",
       [](const fs::path& folder) {
         fs::create_directory(folder / "entry");
         return (folder / "entry").string();
       },
       FolderKept, "false 9037 folder", "false 9020 folder", "nil folder", "9041 folder", "9041 folder", "9034 folder"},
      {"read-only file",
       [](const fs::path& folder) {
         const std::string name = WriteKept(folder / "kept");
         fs::permissions(name, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
         return name;
       },
       FileKept, "false 9038 kept", "false 9020 kept", "nil kept", "9041 kept", "9041 kept", "9034 kept"},
  };
  for (const NameCase& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(Outcome(c, "backup",
                      [&](const std::string& name) {
                        return Shown(srv->Backup(Array{"item"}, name, false, true));
                      }),
              c.backup);
    EXPECT_EQ(Outcome(c, "restore", [&](const std::string& name) { return Shown(srv->Restore(name)); }), c.restore);
    EXPECT_EQ(Outcome(c, "script", [&](const std::string& name) { return Shown(srv->ExecuteScript(name)); }),
              c.script);
    EXPECT_EQ(Outcome(c, "text", [&](const std::string& name) { return Export(TKestrelExport::kText, name); }),
              c.text);
    EXPECT_EQ(Outcome(c, "html", [&](const std::string& name) { return Export(TKestrelExport::kHtml, name); }),
              c.html);
    EXPECT_EQ(Outcome(c, "sql", [&](const std::string& name) { return Export(TKestrelExport::kSqlScript, name); }),
              c.sql);
  }
}

TEST_F(FileNames, ARefusalSaysWhy) {
  const std::string kept = WriteKept(PathOf("kept.sql"));
  fs::permissions(kept, fs::perms::owner_read);
  struct Refused {
    std::string name;
    const char* why;
  };
  for (const Refused& refused : std::vector<Refused>{{" ", "no file name"},
                                                     {kept + std::string(1, '\0'), "the name holds a NUL byte"},
                                                     {kept, "the file is read-only"}}) {
    SCOPED_TRACE(refused.why);
    errors.clear();
    EXPECT_FALSE(srv->Backup(Array{"item"}, refused.name, false, true));
    const auto q = Open("SELECT id FROM item");
    q->Export(TKestrelExport::kText, refused.name)->Start();
    q->End();
    ASSERT_FALSE(errors.empty());
    for (const Error& error : errors) {
      if (error.subCode == kErrExportFileName) continue;
      EXPECT_NE(error.description.find(refused.why), std::string::npos) << error.description;
    }
  }
  errors.clear();
  EXPECT_FALSE(srv->Restore(PathOf("missing.sql")));
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].description.find("no such file"), std::string::npos) << errors[0].description;
  EXPECT_EQ(Slurp(kept), kKept);
}

}  // namespace
}  // namespace kestrel::testing
