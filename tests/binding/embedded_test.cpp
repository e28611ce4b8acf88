// The embedded server: MYSQLEMBEDDED in the two flavours.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "binding_test.hpp"

namespace kestrel::testing {
namespace {

#if KESTREL_TEST_EMBEDDED

// InnoDB's redo log at a size for tests (the default takes 100 MB).
constexpr const char* kLogFileSize = "--innodb-log-file-size=8M";

// The embedded server's data directory of this process, made at the first use by
// mariadb-install-db. The embedded server starts once per process and keeps it; the
// environment below removes it after the last test.
std::filesystem::path* embeddedDataDir = nullptr;

// The directory holds data/ and a private tmp/: servers bootstrapped side by side (ctest -j)
// clash over their temporary tables in a shared /tmp.
std::filesystem::path EmbeddedBaseDir() {
  if (embeddedDataDir) return *embeddedDataDir;
  const auto path = std::filesystem::temp_directory_path() / ("kestrel_embedded_" + std::to_string(getpid()));
  std::filesystem::remove_all(path);
  std::filesystem::create_directories(path / "data");
  std::filesystem::create_directories(path / "tmp");
  embeddedDataDir = new std::filesystem::path(path);
  const char* user = std::getenv("USER");
  const CapturedRun run = RunCaptured({"mariadb-install-db", "--no-defaults",
                                       "--user=" + std::string(user && *user ? user : "root"),
                                       "--datadir=" + (path / "data").string(), "--tmpdir=" + (path / "tmp").string(),
                                       kLogFileSize, "--auth-root-authentication-method=normal", "--skip-test-db"});
  if (run.exit_code != 0) throw std::runtime_error("mariadb-install-db failed: " + run.err);
  return path;
}

class EmbeddedDataDirRemoval : public ::testing::Environment {
 public:
  void TearDown() override {
    if (!embeddedDataDir) return;
    std::filesystem::remove_all(*embeddedDataDir);
    delete embeddedDataDir;
    embeddedDataDir = nullptr;
  }
};
const ::testing::Environment* const kEmbeddedDataDirRemoval =
    ::testing::AddGlobalTestEnvironment(new EmbeddedDataDirRemoval);

Array EmbeddedOptions() {
  const std::filesystem::path base = EmbeddedBaseDir();
  return Array{"--no-defaults", "--datadir=" + (base / "data").string(), "--tmpdir=" + (base / "tmp").string(),
               kLogFileSize, "--skip-networking"};
}

Handle EmbeddedConnection(const Value& database = {}) {
  const Value connection = MYSQLEMBEDDED(database, EmbeddedOptions(), Array{});
  EXPECT_TRUE(connection.AsHandle().HoldsObject()) << connection.ValType();
  return connection.AsHandle();
}

TEST(Embedded, CreatesFillsAndReadsATable) {
  const Handle mysql = EmbeddedConnection();
  for (const std::string statement :
       {"CREATE DATABASE shop", "CREATE TABLE shop.item (id INT PRIMARY KEY, name VARCHAR(20) NULL)",
        "INSERT INTO shop.item VALUES (1, 'nail'), (2, NULL), (3, 'O\\'Brien')"})
    ASSERT_EQ(MYSQLQUERY(mysql, statement, static_cast<int>(statement.size())), 0) << MYSQLERROR(mysql);
  EXPECT_EQ(MYSQLSELECTDB(mysql, "shop"), 0);
  const Handle result = StoreOf(mysql, "SELECT id, name FROM item ORDER BY id");
  EXPECT_EQ(MYSQLNUMROWS(result), 3);
  MYSQLDATASEEK(result, 2);
  EXPECT_EQ(MYSQLFETCHROW(result)[2], Value("O'Brien"));
  EXPECT_EQ(MYSQLRESULTSTRUCTURE(result)[2].AsArray()[2], Value("item"));
  EXPECT_EQ(MYSQLLISTTBLS(mysql).Len(), 1u);
  EXPECT_EQ(MYSQLESCAPE("a'b", mysql), "a\\'b");
  EXPECT_EQ(MYFIND(result, Array{2}, Array{"nail"}), 1);
}

TEST(Embedded, FailedConnectGivesZeroAndTheServerKeepsRunning) {
  const Value failed = MYSQLEMBEDDED("no_such_database", EmbeddedOptions(), Array{});
  EXPECT_TRUE(failed.IsNumber());
  EXPECT_EQ(failed, Value(0));
  const Handle mysql = EmbeddedConnection();
  EXPECT_EQ(MYSQLPING(mysql), 0);
  const Handle second = EmbeddedConnection("mysql");
  EXPECT_EQ(MYSQLFETCHROW(StoreOf(second, "SELECT DATABASE()"))[1], Value("mysql"));
}

// The server reads its options and the database as C strings: a text holding a NUL byte
// is refused, never acted on as its part before the NUL.
TEST(Embedded, TextsHoldingANulByteAreRefused) {
  Array withNul = EmbeddedOptions();
  withNul.Append(std::string("--skip-grant-tables\0--datadir=/nonexistent", 43));
  const Value refusedStart = MYSQLEMBEDDED(Value(), withNul, Array{});
  EXPECT_TRUE(refusedStart.IsHandle());
  EXPECT_FALSE(refusedStart.AsHandle().HoldsObject());
  EXPECT_FALSE(MYSQLEMBEDDED(Value(), EmbeddedOptions(), Array{std::string("server\0x", 8)}).AsHandle().HoldsObject());
  // The refused start left nothing behind: the server starts with proper options.
  const Handle mysql = EmbeddedConnection();
  EXPECT_EQ(MYSQLPING(mysql), 0);
  EXPECT_EQ(MYSQLEMBEDDED(std::string("mysql\0junk", 10), EmbeddedOptions(), Array{}), Value(0));
}

// A network connection first sets the client library up without its server; the embedded
// server still starts afterwards, and neither kind of connection disturbs the other.
TEST(Embedded, NetworkConnectionBeforeAndBesideTheEmbeddedServer) {
  const Handle network = ConnectTestAccount();
  const Handle embedded = EmbeddedConnection();
  const Handle networkAgain = ConnectTestAccount();
  const std::string versionOf = "SELECT @@port";
  EXPECT_EQ(MYSQLFETCHROW(StoreOf(network, versionOf))[1], Value(std::to_string(TestServer().port)));
  EXPECT_EQ(MYSQLFETCHROW(StoreOf(networkAgain, versionOf))[1], Value(std::to_string(TestServer().port)));
  EXPECT_EQ(MYSQLFETCHROW(StoreOf(embedded, "SELECT @@datadir"))[1].AsText().rfind((EmbeddedBaseDir() / "data").string(), 0), 0u);
}

// "localhost" names the embedded server to this client library unless the network is
// asked for: MYSQLCONNECT always asks for it.
TEST(Embedded, ConnectToLocalhostGoesToTheNetwork) {
  const Handle embedded = EmbeddedConnection();
  const ServerInfo& server = TestServer();
  const Handle network = MYSQLCONNECT("localhost", server.user, server.password, server.port);
  // localhost takes the default Unix socket, where no server of this test listens.
  EXPECT_NE(MYSQLGETERRNO(network), 0);
}

#else

TEST(Embedded, ClientLibraryHasNoEmbeddedServer) {
  const Value connection = MYSQLEMBEDDED("mysql", Array{"--no-defaults"}, Array{});
  EXPECT_TRUE(connection.IsHandle());
  EXPECT_FALSE(connection.AsHandle().HoldsObject());
  EXPECT_EQ(MYSQLQUERY(connection, "SELECT 1", 8), 1);
}

#endif

}  // namespace
}  // namespace kestrel::testing
