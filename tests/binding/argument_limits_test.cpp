// What the binding refuses instead of handing the client library a cut value: lengths and
// counts beyond their size type, texts holding a NUL byte where a C string is taken, and
// handles of a foreign kind; and what it releases when memory runs out.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <new>
#include <optional>
#include <thread>

#include "arguments.hpp"
#include "binding_test.hpp"
#include "failing_allocation.hpp"

namespace kestrel::testing {
namespace {

using namespace std::string_literals;

using Limits = BindingTest;

constexpr double kTwoTo32 = 4294967296.0;

// A statement whose low 18 bytes are a statement of their own that does much more.
TEST_F(Limits, QueryLengthIsNeverCutToItsLowBits) {
  Sql("CREATE TABLE victim (v INT)");
  const std::string statement = "DELETE FROM victim WHERE v = 999";
  struct Case {
    const char* name;
    Value length;
    int status;
    std::string left;  // the rows that stay
  };
  const std::vector<Case> cases = {
      {"2^32 + 18 sends the whole text", kTwoTo32 + 18, 0, "1"},
      {"2^33 + 18 sends the whole text", 2 * kTwoTo32 + 18, 0, "1"},
      {"beyond every integer sends the whole text", 1e300, 0, "1"},
      {"the exact length", 32, 0, "1"},
      {"18 sends the first 18 bytes", 18, 0, ""},
      {"-2^32 + 18 sends nothing", -kTwoTo32 + 18, 1, "1\n999"},
  };
  for (const Case& c : cases) {
    Sql("DELETE FROM victim; INSERT INTO victim VALUES (1), (999)");
    EXPECT_EQ(MYSQLQUERY(mysql, statement, c.length), c.status) << c.name << ": " << MYSQLERROR(mysql);
    EXPECT_EQ(Sql("SELECT v FROM victim ORDER BY v"), c.left) << c.name;
  }
}

// The size check of every length handed to the client library, at a size type narrower
// than this platform's unsigned long.
TEST(ClientSize, RefusesWhatTheSizeTypeCannotHold) {
  struct Case {
    std::uint64_t length;
    bool fits;
  };
  const Case cases[] = {{0, true},
                        {4294967295u, true},
                        {4294967296u, false},
                        {4294967296u + 37, false},
                        {std::numeric_limits<std::uint64_t>::max(), false}};
  for (const Case& c : cases) {
    const std::optional<std::uint32_t> size = binding::ClientSize<std::uint32_t>(c.length);
    EXPECT_EQ(size.has_value(), c.fits) << c.length;
    if (size) {
      EXPECT_EQ(*size, c.length);
    }
  }
  EXPECT_EQ(binding::ClientSize<unsigned long>(4294967296u + 37), 4294967296u + 37);
}

// Texts holding a NUL byte where the client library takes a C string: each call is
// refused, never made with the part before the NUL (which names something that exists).
TEST_F(Limits, TextsHoldingANulByteAreRefusedWhereACStringIsTaken) {
  Sql("CREATE TABLE t (a INT, b INT)");
  const ServerInfo& server = TestServer();
  const std::string withNul = "\0junk"s;
  const std::string file = (std::filesystem::temp_directory_path() / ("kestrel_nul_" + dbName())).string();
  std::ofstream(file) << "content";
  ASSERT_EQ(K_READFILE(file), "content");
  struct Case {
    const char* name;
    std::function<bool()> refused;
  };
  const std::vector<Case> cases = {
      {"database to select", [&] { return MYSQLSELECTDB(mysql, dbName() + withNul) == 1; }},
      {"table of a field list", [&] { return !MYSQLLISTFIELDS(mysql, "t" + withNul).HoldsObject(); }},
      {"pattern of a field list", [&] { return !MYSQLLISTFIELDS(mysql, "t", "a" + withNul).HoldsObject(); }},
      {"file to read", [&] { return K_READFILE(file + withNul).empty(); }},
      {"host of a connect",
       [&] { return !MYSQLCONNECT(server.host + withNul, server.user, server.password, server.port).HoldsObject(); }},
      {"user of a connect",
       [&] { return !MYSQLCONNECT(server.host, server.user + withNul, server.password, server.port).HoldsObject(); }},
      {"password of a connect",
       [&] { return !MYSQLCONNECT(server.host, server.user, server.password + withNul, server.port).HoldsObject(); }},
      {"database of a connect",
       [&] {
         return !MYSQLCONNECT(server.host, server.user, server.password, server.port, 0, dbName() + withNul)
                     .HoldsObject();
       }},
  };
  for (const Case& c : cases) EXPECT_TRUE(c.refused()) << c.name;
  std::filesystem::remove(file);
  // The refused selection left the connection where it was.
  EXPECT_EQ(MYSQLQUERY(mysql, "SELECT DATABASE()", 17), 0);
  EXPECT_EQ(MYSQLFETCHROW(MYSQLSTORERESULT(mysql))[1], Value(dbName()));
}

TEST(ConnectionArguments, PortsOutsideTheirRangeAreRefusedNotCut) {
  const ServerInfo& server = TestServer();
  for (const Value& port : {Value(server.port + 65536), Value(server.port + kTwoTo32), Value(-1), Value(1e300)}) {
    EXPECT_FALSE(MYSQLCONNECT(server.host, server.user, server.password, port).HoldsObject())
        << port.AsNumber().AsDouble();
  }
}

TEST_F(Limits, FetchCountsBeyondAnyResultGiveTheEmptyRow) {
  const Handle result = Store("SELECT 1, 2, 3, 4, 5");
  struct Case {
    const char* name;
    Value count;
    std::size_t length;
  };
  const std::vector<Case> cases = {
      {"2^32 + 2 is not 2", kTwoTo32 + 2, 0},
      {"two thousand million", 2000000000, 0},
      {"beyond every integer", 1e300, 0},
      {"the most columns of a table", 4096, 4096},
      {"one more", 4097, 0},
  };
  for (const Case& c : cases) {
    MYSQLDATASEEK(result, 0);
    const Array row = MYSQLFETCHROW(result, c.count);
    EXPECT_EQ(row.Len(), c.length) << c.name;
    if (c.length > 0) {
      EXPECT_EQ(row[5], Value("5")) << c.name;
      EXPECT_TRUE(row[c.length].IsNil()) << c.name;
    }
  }
  // The refused fetches read no row: the cursor still stands at the first row.
  MYSQLDATASEEK(result, 0);
  EXPECT_EQ(MYSQLFETCHROW(result, 2000000000).Len(), 0u);
  EXPECT_EQ(MYSQLFETCHROW(result)[1], Value("1"));
  // Without a result the count shapes the array of nils up to the same bound.
  EXPECT_EQ(MYSQLFETCHROW(Value(), 3).Len(), 3u);
  EXPECT_EQ(MYSQLFETCHROW(Value(), 2000000000).Len(), 0u);
}

TEST_F(Limits, RowAndColumnNumbersAreReadWhole) {
  const Handle result = Store("SELECT 'a' UNION ALL SELECT 'b' UNION ALL SELECT 'c'");
  MYSQLDATASEEK(result, kTwoTo32 + 1);
  EXPECT_TRUE(MYSQLFETCHROW(result)[1].IsNil());
  EXPECT_EQ(MYSEEK2(result, kTwoTo32 + 1, "b"), 0);
  EXPECT_EQ(MYFIND(result, Array{kTwoTo32 + 1}, Array{"b"}), 0);
  EXPECT_EQ(MYFIND(result, Array{1}, Array{"b"}, kTwoTo32 + 1), 0);
  EXPECT_EQ(MYFIND(result, Array{1}, Array{"c"}, 1, kTwoTo32 + 1), 3);
  EXPECT_EQ(MYFIND(result, Array{1}, Array{"c"}, -kTwoTo32), 3);
}

TEST_F(Limits, MultiStatementSwitchReadsTheWholeNumber) {
  EXPECT_FALSE(_SETMULTISTATEMENT(mysql, kTwoTo32));
  EXPECT_EQ(MYSQLQUERY(mysql, "SELECT 1; SELECT 2", 18), 0) << MYSQLERROR(mysql);
}

// Kinds are told apart by identity: a handle of another kind named "connection" or "result"
// holding a foreign pointer is no connection and no result.
TEST(HandleKinds, AForeignHandleOfTheSameNameIsNone) {
  constexpr HandleKind kForeignConnection("connection");
  constexpr HandleKind kForeignResult("result");
  char foreign[64];
  std::fill(std::begin(foreign), std::end(foreign), 'A');  // bytes that are no client object
  const Handle connection(kForeignConnection, foreign, nullptr);
  const Handle result(kForeignResult, foreign, nullptr);
  EXPECT_EQ(connection.Kind(), "connection");
  EXPECT_FALSE(IsConnectionHandle(connection));
  EXPECT_EQ(MYSQLPING(connection), 1);
  EXPECT_EQ(MYSQLQUERY(connection, "SELECT 1", 8), 1);
  EXPECT_EQ(MYSQLERROR(connection), "");
  EXPECT_FALSE(MYSQLSTORERESULT(connection).HoldsObject());
  EXPECT_EQ(MYSQLNUMROWS(result), 0);
  EXPECT_EQ(MYSQLFETCHROW(result).Len(), 0u);
  EXPECT_TRUE(MYSQLRESULTSTRUCTURE(result).Empty());
  const Handle real = ConnectTestAccount();
  EXPECT_TRUE(IsConnectionHandle(real));
  EXPECT_EQ(real.Kind(), "connection");
}

class OutOfMemory : public DatabaseTest {
 protected:
  // The connections of this test's database other than the one asking.
  std::string OpenConnections() const {
    return Sql("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE DB = '" + dbName() +
               "' AND ID <> CONNECTION_ID()");
  }
  // Waits up to 5 s until no connection of the binding is left in the test's database.
  bool AllClosed() const {
    for (int attempt = 0; attempt < 100; ++attempt) {
      if (OpenConnections() == "0") return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }

  // Runs `call` with each of its allocations failing in turn, until one run meets no
  // failure; every failing run must end in std::bad_alloc.
  static void FailEachAllocation(const std::function<void()>& call) {
    for (long passing = 0;; ++passing) {
      FailNextAllocation(passing);
      bool threw = false;
      try {
        call();
      } catch (const std::bad_alloc&) {
        threw = true;
      }
      if (DisarmAllocationFailure()) return;
      EXPECT_TRUE(threw) << "allocation " << passing;
    }
  }
};

// When the handle cannot be made, the client object is closed: no connection stays open
// (and no memory leaks, which the sanitizer build checks).
TEST_F(OutOfMemory, AFailedHandleClosesItsConnectionAndFreesItsResult) {
  const ServerInfo& server = TestServer();
  const Value host(server.host), user(server.user), password(server.password), port(server.port), db(dbName());
  FailEachAllocation([&] { const Handle connection = MYSQLCONNECT(host, user, password, port, 0, db); });
  EXPECT_TRUE(AllClosed()) << OpenConnections() << " connections left open";

  const Handle mysql = ConnectTestAccount(dbName());
  FailEachAllocation([&] {
    ASSERT_EQ(MYSQLQUERY(mysql, "SELECT 1", 8), 0);
    const Handle result = MYSQLSTORERESULT(mysql);
  });
}

}  // namespace
}  // namespace kestrel::testing
