// DatabaseTest: a database of the test's own on the shared server.
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>

#include "test_server.hpp"

namespace kestrel::testing {
namespace {

constexpr std::size_t kMaxNameLength = 64;

// 32-bit FNV-1a over the bytes of the text.
std::uint32_t Fnv1a(const std::string& text) {
  std::uint32_t hash = 2166136261u;
  for (unsigned char byte : text) hash = (hash ^ byte) * 16777619u;
  return hash;
}

// Lowercases letters and turns every other byte that is not a letter or digit into '_': "My.Test"
// gives "my_test".
std::string Sanitized(const std::string& text) {
  std::string name;
  for (unsigned char c : text) {
    name += std::isalnum(c) ? static_cast<char>(std::tolower(c)) : '_';
  }
  return name;
}

std::string Quoted(const std::string& name) { return "`" + name + "`"; }

}  // namespace

// The suffix is "_", eight hex digits of the hash, "_" and the pid. The readable part is cut so
// the whole name fits in kMaxNameLength. With pid 4242 the suffix has 14 characters, so at most 50
// readable ones remain. The hash keeps names apart after cutting or sanitizing.
std::string DatabaseNameFor(const std::string& suite, const std::string& test, int pid) {
  char suffix[32];
  std::snprintf(suffix, sizeof suffix, "_%08x_%d", Fnv1a(suite + "." + test), pid);
  std::string readable = Sanitized(suite + "_" + test);
  readable.resize(std::min(readable.size(), kMaxNameLength - std::string(suffix).size()));
  return readable + suffix;
}

void DatabaseTest::SetUp() {
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  db_name_ = DatabaseNameFor(test->test_suite_name(), test->name(), static_cast<int>(getpid()));
  // Dropping first clears a database of the same name left over from an earlier run.
  RunSql(TestServer(), Account::Test, "",
         "DROP DATABASE IF EXISTS " + Quoted(db_name_) + "; CREATE DATABASE " + Quoted(db_name_));
  // Set only after CREATE succeeds, so TearDown drops nothing when SetUp threw.
  created_ = true;
}

void DatabaseTest::TearDown() {
  if (!created_) return;
  // Cleared before the drop, so a repeated TearDown does nothing even if this drop throws.
  created_ = false;
  RunSql(TestServer(), Account::Test, "", "DROP DATABASE IF EXISTS " + Quoted(db_name_));
}

std::string DatabaseTest::Sql(const std::string& statements) const {
  return RunSql(TestServer(), Account::Test, db_name_, statements);
}

std::string DatabaseTest::SqlRoot(const std::string& statements) const {
  return RunSql(TestServer(), Account::Root, db_name_, statements);
}

}  // namespace kestrel::testing
