// Failures of the server object: refused connections, blank statements, server errors, the
// error object, the pending internal code and masked passwords.
#include "server/statement_observer.hpp"
#include "server_test.hpp"

namespace kestrel::testing {
namespace {

using ServerErrors = ServerTest;

// A refused connection still produces a server object. The failure is reported once, at
// construction, through the callback.
TEST_F(ServerErrors, RefusedConnectionIsReportedOnceThenServerIsRegisteredWithoutConnection) {
  ReportRecorder recorder;
  const std::string name = UniqueName("refused");
  const auto server =
      Keep(TKestrelSrv::New("127.0.0.1", "nobody", "pw", kRefusingPort, 0, "", recorder.Callback(), name));

  ASSERT_EQ(recorder.calls.size(), 1u);
  EXPECT_EQ(recorder.calls[0].server, server);
  // The test accepts any code IsConnectFailure admits rather than one fixed number.
  EXPECT_TRUE(IsConnectFailure(recorder.calls[0].code)) << recorder.calls[0].code;
  EXPECT_FALSE(recorder.calls[0].internal);
  EXPECT_TRUE(recorder.calls[0].extra.IsNil());

  // Without a connection the handle stays nil and lError is set. The object is still named,
  // registered under its name and made the default.
  EXPECT_TRUE(server->hMysql.IsNil());
  EXPECT_TRUE(server->lError);
  EXPECT_EQ(server->cNameHost, name);
  EXPECT_EQ(GETSERVERFROMNAME(name), server);
  EXPECT_EQ(GETSERVERDEFAULT(), server);

  // Every later operation that needs the connection reports 9039.
  EXPECT_FALSE(server->SqlQuery("SELECT 1"));
  // Operations that need a connection fail and add one report each. The total becomes three: the
  // constructor's report plus one per call.
  EXPECT_FALSE(server->Ping());
  ASSERT_EQ(recorder.calls.size(), 3u);
  EXPECT_EQ(recorder.calls[1].code, kErrNoConnection);
  EXPECT_FALSE(recorder.calls[1].internal);
  EXPECT_EQ(recorder.calls[2].code, kErrNoConnection);
  EXPECT_EQ(server->ErrorNo(), 0);
  EXPECT_EQ(server->ErrorTxt(), "");
  EXPECT_EQ(server->GetServerInfo(), "");
  EXPECT_EQ(server->GetClientInfo(), "");
  EXPECT_EQ(server->NextResult(), 1);
}

// With no callback given, the failure is raised as an error object, which the ErrorRecorder
// captures.
TEST_F(ServerErrors, RefusedLoginWithoutCallbackRaisesErrorObjectWithoutThePassword) {
  ErrorRecorder recorder;
  const ServerInfo& info = TestServer();
  const std::string password = "Wrong-Pass-4711";
  const auto server = Keep(TKestrelSrv::New(info.host, info.user, password, info.port));

  ASSERT_EQ(recorder.errors.size(), 1u);
  const Error& error = recorder.errors[0];
  EXPECT_EQ(error.subSystem, "MYSQL");
  EXPECT_EQ(error.subCode, 1045);
  EXPECT_EQ(error.genCode, 0);
  EXPECT_EQ(error.severity, 2);
  EXPECT_EQ(error.operation, "");
  EXPECT_FALSE(error.canRetry);
  EXPECT_FALSE(error.canDefault);
  EXPECT_FALSE(error.canSubstitute);
  // The description starts with the server's text and ends in a blank, the separator before an
  // empty extra text.
  EXPECT_EQ(error.description.rfind("Access denied", 0), 0u) << error.description;
  EXPECT_EQ(error.description.back(), ' ');
  // The wrong password must appear neither in the description nor in what().
  EXPECT_EQ(error.description.find(password), std::string::npos);
  EXPECT_EQ(std::string(error.what()).find(password), std::string::npos);
}

// Protect returns false when the body is left by an error passed to the second lambda.
TEST(ServerCreation, ProtectedSectionBreaksOutOfNewBeforeTheServerIsRegistered) {
  const ServerInfo& info = TestServer();
  const std::shared_ptr<TKestrelSrv> defaultBefore = GETSERVERDEFAULT();
  // This snapshot of nServerId shows whether New took a number before it failed.
  const std::int64_t serverIdBefore = TKestrelSrv::nServerId;
  bool stepsAfterNewRan = false;
  Error caught;
  const bool completed = Protect(
      [&] {
        TKestrelSrv::New(info.host, info.user, "wrong password", info.port);
        stepsAfterNewRan = true;
      },
      [&](const Error& error) { caught = error; });

  EXPECT_FALSE(completed);
  // The line after New never ran, so the error left New itself.
  EXPECT_FALSE(stepsAfterNewRan);
  EXPECT_EQ(caught.subSystem, "MYSQL");
  EXPECT_EQ(caught.subCode, 1045);
  // Not named, not registered, not made the default.
  EXPECT_EQ(TKestrelSrv::nServerId, serverIdBefore);
  // The name built from the id before the call is not registered.
  EXPECT_EQ(GETSERVERFROMNAME("TEMP" + std::to_string(serverIdBefore)), nullptr);
  EXPECT_EQ(GETSERVERDEFAULT(), defaultBefore);
}

TEST_F(ServerErrors, HealthyConnectionReportsNothing) {
  ReportRecorder recorder;
  const auto server = Connect(recorder.Callback());
  server->CheckError();
  EXPECT_TRUE(recorder.calls.empty());
  EXPECT_FALSE(server->lError);
  EXPECT_TRUE(server->Ping());
  EXPECT_NE(server->GetServerInfo(), "");
  EXPECT_NE(server->GetClientInfo(), "");
  EXPECT_TRUE(server->SqlQuery("SELECT 1"));
  // The single statement's result is stored, so NextResult below finds no further result and
  // returns -1.
  const Handle result = MYSQLSTORERESULT(server->hMysql);
  EXPECT_EQ(server->NextResult(), -1);
}

// Connect only returns a new handle. It neither replaces hMysql nor reports a refused login.
TEST_F(ServerErrors, ConnectStoresNothingAndChecksNothing) {
  ReportRecorder recorder;
  const auto server = Connect(recorder.Callback());
  const Value before = server->hMysql;
  const Handle refused = server->Connect(Value(), Value(), "wrong password");
  EXPECT_EQ(MYSQLGETERRNO(refused), 1045);
  const Handle fresh = server->Connect();
  EXPECT_EQ(MYSQLGETERRNO(fresh), 0);
  EXPECT_EQ(MYSQLQUERY(fresh, "DO 1", 4), 0);
  EXPECT_TRUE(recorder.calls.empty());
  EXPECT_FALSE(server->lError);
  EXPECT_TRUE(server->hMysql == before);
  EXPECT_EQ(server->cPassword, TestServer().password);
}

// Blank statements are caught before they are sent and reported with internal code 9006.
TEST_F(ServerErrors, BlankStatementsReport9006OnceEach) {
  ReportRecorder recorder;
  const auto server = Connect(recorder.Callback());
  std::vector<std::string> sent;
  const detail::ScopedStatementObserver observer([&](std::string_view sql) { sent.emplace_back(sql); });

  EXPECT_FALSE(server->SqlQuery(""));
  ASSERT_EQ(recorder.calls.size(), 1u);
  EXPECT_EQ(recorder.calls[0].code, kErrEmptyStatement);
  EXPECT_TRUE(recorder.calls[0].internal);
  // lError stays set until the next check.
  EXPECT_TRUE(server->lError);

  // The stored code is reported once: a later check on the healthy connection is silent,
  // while the number stays readable.
  server->CheckError();
  EXPECT_EQ(recorder.calls.size(), 1u);
  // The check clears lError, but nInternalError keeps its number.
  EXPECT_FALSE(server->lError);
  EXPECT_EQ(server->nInternalError, kErrEmptyStatement);

  // Text of whitespace only and a nil statement count as blank too.
  EXPECT_FALSE(server->Execute(" \t\r\n"));
  EXPECT_FALSE(server->SqlQuery(Value()));
  ASSERT_EQ(recorder.calls.size(), 3u);
  EXPECT_EQ(recorder.calls[1].code, kErrEmptyStatement);
  EXPECT_EQ(recorder.calls[2].code, kErrEmptyStatement);
  EXPECT_TRUE(sent.empty());

  // After the blanks, a real statement is sent normally, and it adds no report.
  EXPECT_TRUE(server->SqlQuery("DO 1"));
  EXPECT_EQ(sent, std::vector<std::string>{"DO 1"});
  EXPECT_EQ(recorder.calls.size(), 3u);
}

TEST_F(ServerErrors, ErrorObjectOfAnInternalCode) {
  const auto server = Connect();
  ErrorRecorder recorder;
  // Without a callback, the internal code becomes an error object with subsystem TKESTREL and
  // description "Internal Error " followed by the extra text, empty here.
  EXPECT_FALSE(server->SqlQuery("   "));
  server->nInternalError = kErrStatementListFailed;
  // The extra text passed to CheckError is appended to "Internal Error ", as the second object's
  // description shows.
  server->CheckError(Value(), "INSERT INTO t VALUES (1)");

  ASSERT_EQ(recorder.errors.size(), 2u);
  EXPECT_EQ(recorder.errors[0].subSystem, "TKESTREL");
  EXPECT_EQ(recorder.errors[0].subCode, kErrEmptyStatement);
  EXPECT_EQ(recorder.errors[0].description, "Internal Error ");
  EXPECT_EQ(recorder.errors[0].genCode, 0);
  EXPECT_EQ(recorder.errors[0].severity, 2);
  EXPECT_EQ(recorder.errors[0].operation, "");
  EXPECT_EQ(recorder.errors[1].subCode, kErrStatementListFailed);
  EXPECT_EQ(recorder.errors[1].description, "Internal Error INSERT INTO t VALUES (1)");
}

TEST_F(ServerErrors, ErrorObjectOfAServerError) {
  const auto server = Connect();
  ErrorRecorder recorder;
  EXPECT_FALSE(server->SqlQuery("SELEC 1"));
  ASSERT_EQ(recorder.errors.size(), 1u);
  const Error& error = recorder.errors[0];
  EXPECT_EQ(error.subSystem, "MYSQL");
  EXPECT_EQ(error.subCode, 1064);
  // The description is the connection's error text followed by one blank.
  EXPECT_EQ(error.description, server->ErrorTxt() + " ");
  EXPECT_EQ(error.description.rfind("You have an error in your SQL syntax", 0), 0u) << error.description;
  EXPECT_EQ(error.severity, 2);
  EXPECT_FALSE(error.canRetry || error.canDefault || error.canSubstitute);
}

TEST_F(ServerErrors, PassedCodeIsReportedAsServerError) {
  const auto server = Connect();
  ErrorRecorder recorder;
  // A code passed in is reported as a server error, under subsystem MYSQL, even when it is one of
  // the library's own constants. The empty error text leaves only the blank.
  server->CheckError(kErrStructureTooShort);
  ASSERT_EQ(recorder.errors.size(), 1u);
  EXPECT_EQ(recorder.errors[0].subSystem, "MYSQL");
  EXPECT_EQ(recorder.errors[0].subCode, kErrStructureTooShort);
  EXPECT_EQ(recorder.errors[0].description, " ");
  EXPECT_TRUE(server->lError);
}

TEST_F(ServerErrors, PendingInternalCodeWinsOverAnEarlierConnectionError) {
  ReportRecorder recorder;
  const auto server = Connect(recorder.Callback());
  // The failing statement is reported at once (the first call) and leaves 1064 on the connection.
  EXPECT_FALSE(server->SqlQuery("SELEC 1"));
  server->nInternalError = kErrEmptyTableName;
  server->CheckError();
  ASSERT_EQ(recorder.calls.size(), 2u);
  // The pending internal code is chosen over the connection's 1064.
  EXPECT_EQ(recorder.calls[1].code, kErrEmptyTableName);
  EXPECT_TRUE(recorder.calls[1].internal);
  // The check took the stored code off: it does not surface later, out of its context.
  EXPECT_TRUE(server->SqlQuery("DO 1"));
  server->CheckError();
  EXPECT_EQ(recorder.calls.size(), 2u);
}

TEST_F(ServerErrors, PasswordLiteralsNeverReachTheErrorObject) {
  const auto server = Connect();
  ErrorRecorder recorder;
  // The server quotes the failing statement back in its error text.
  EXPECT_FALSE(server->SqlQuery("GRANT NONSENSE IDENTIFIED BY 'Top-Secret-1'"));
  EXPECT_TRUE(server->SqlQuery("DO 1"));  // clears the connection's error
  server->nInternalError = kErrStatementListFailed;
  server->CheckError(Value(), "SET PASSWORD = PASSWORD('Top-Secret-2')");

  // Two objects arrive: one from the failed GRANT, whose text quotes the statement, and one from
  // the check with its extra text.
  ASSERT_EQ(recorder.errors.size(), 2u);
  for (const Error& error : recorder.errors) {
    EXPECT_EQ(error.description.find("Top-Secret"), std::string::npos) << error.description;
    EXPECT_NE(error.description.find("'***'"), std::string::npos) << error.description;
  }
  EXPECT_EQ(recorder.errors[1].description, "Internal Error SET PASSWORD = PASSWORD('***')");
}

// The server's text quotes the statement from the password on, without the keywords before
// it; the password is found in the statement and masked wherever it stands.
TEST_F(ServerErrors, PasswordsQuotedBackWithoutTheirKeywordsAreMasked) {
  const auto server = Connect();
  ErrorRecorder recorder;
  // The password is 108 characters. A server text that quotes it cut short must still be masked.
  const std::string longPassword = "Long" + std::string(100, 'x') + "Tail";
  const std::vector<std::pair<std::string, std::string>> statements = {
      {"S3cretA", "CREATE USER 'zz'@'%' IDENTIFIED BY S3cretA"},
      {longPassword, "CREATE USER 'zz'@'%' IDENTIFIED BY " + longPassword},
      {"Pw-9", "CREATE USER 'zz'@'%' IDENTIFIED BY 'Pw-9' NONSENSE Pw-9"},
  };
  // The third statement repeats the password unquoted after the literal, so both occurrences must
  // be masked.
  for (const auto& [password, statement] : statements) {
    recorder.errors.clear();
    EXPECT_FALSE(server->SqlQuery(statement));
    // The extra text quotes the whole statement and then the bare password. Both must be masked
    // along with the server's own text.
    server->CheckError(1064, "while running: " + statement + " near '" + password + "'");
    ASSERT_EQ(recorder.errors.size(), 2u) << statement;
    for (const Error& error : recorder.errors) {
      // Searching for the first four characters also catches a cut-off quote of the long password.
      EXPECT_EQ(error.description.find(password.substr(0, 4)), std::string::npos) << error.description;
      EXPECT_NE(error.description.find("***"), std::string::npos) << error.description;
    }
  }
}

TEST_F(ServerErrors, APasswordOfALaterStatementOfTheTextIsMaskedToo) {
  const auto server = Connect();
  ErrorRecorder recorder;
  // The call returns false on success. Multi-statement mode lets one text carry two statements.
  ASSERT_FALSE(_SETMULTISTATEMENT(server->hMysql, 1));
  ASSERT_TRUE(server->SqlQuery("DO 1; CREATE USER 'zz'@'%' IDENTIFIED BY S3cretB"));
  // The first statement succeeds. A positive NextResult means the later CREATE USER failed.
  ASSERT_GT(server->NextResult(), 0);
  // The failure of the later statement is masked too, so the passwords are taken from the whole
  // text sent.
  server->CheckError();
  ASSERT_EQ(recorder.errors.size(), 1u);
  EXPECT_EQ(recorder.errors[0].subCode, 1064);
  EXPECT_EQ(recorder.errors[0].description.find("S3cretB"), std::string::npos) << recorder.errors[0].description;
}

// One state of a healthy server before a check, the check's arguments and what it reports.
struct CheckCase {
  const char* name;
  bool connectionError;  // the connection carries the error of a failed statement (1064)
  bool lErrorBefore;
  int pending;  // internal code stored before the check, 0 for none
  bool lReConnect;
  // The code passed to CheckError. Nil passes none.
  Value nError;
  Value cExtra;
  // Whether exactly one report is expected. Otherwise none is.
  bool reported;
  int code;
  bool internal;
  // The lError value expected after the check.
  bool lErrorAfter;
};

// Each case sets the connection state, lError, the pending code and lReConnect directly. It then
// makes one check and compares the report and the flags.
TEST_F(ServerErrors, CheckErrorDecidesByConnectionPassedCodeAndPendingCode) {
  ReportRecorder recorder;
  const auto server = Connect(recorder.Callback());
  const Value none;
  const std::vector<CheckCase> cases = {
      {"healthy", false, false, 0, true, none, none, false, 0, false, false},
      {"lError cleared by ErrorNo", false, true, 0, true, none, none, false, 0, false, false},
      {"connection error", true, false, 0, true, none, "x", true, 1064, false, true},
      {"pending code", false, false, kErrEmptyStatement, true, none, none, true, kErrEmptyStatement, true,
       true},
      {"pending code wins", true, false, kErrEmptyStatement, true, none, none, true, kErrEmptyStatement, true,
       true},
      {"explicit 0, nothing stands", false, false, 0, true, 0, none, false, 0, false, false},
      {"explicit 0 while lError stands", false, true, 0, true, 0, none, true, 0, false, true},
      {"explicit 0 takes the pending code", false, false, kErrPrimaryKeyColumn, true, 0, none, true,
       kErrPrimaryKeyColumn, true, true},
      {"passed internal code", false, false, kErrPrimaryKeyColumn, true, kErrStructureTooShort, "y", true,
       kErrStructureTooShort, false, true},
      {"passed server code", true, false, 0, true, 1146, none, true, 1146, false, true},
      {"passed 2006 reconnects", false, false, 0, true, 2006, none, false, 0, false, true},
      {"passed 2013 reconnects", false, false, 0, true, 2013, none, false, 0, false, true},
      {"passed 2006 without reconnect", false, false, 0, false, 2006, none, true, 2006, false, true},
  };
  for (const CheckCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The statement is sent directly on the handle, so the connection's error state is set without
    // the server object reporting anything.
    const std::string sql = c.connectionError ? "SELEC 1" : "DO 1";  // sent past the server object
    // The raw call returns 1 when the server refuses the statement and 0 on success.
    ASSERT_EQ(MYSQLQUERY(server->hMysql, sql, Value(sql.size())), c.connectionError ? 1 : 0);
    server->lError = c.lErrorBefore;
    server->nInternalError = c.pending;
    server->lReConnect = c.lReConnect;
    recorder.calls.clear();

    // Cases worth tracing: a passed code is reported and beats a pending one; an explicit 0
    // reports only when lError stands or a code is pending; a passed 2006 or 2013 is not reported
    // while lReConnect is set, yet lError ends true.
    server->CheckError(c.nError, c.cExtra);

    ASSERT_EQ(recorder.calls.size(), c.reported ? 1u : 0u);
    if (c.reported) {
      EXPECT_EQ(recorder.calls[0].server, server);
      EXPECT_EQ(recorder.calls[0].code, c.code);
      EXPECT_EQ(recorder.calls[0].internal, c.internal);
      EXPECT_EQ(recorder.calls[0].extra, c.cExtra);
    }
    EXPECT_EQ(server->lError, c.lErrorAfter);
    // In every case the pending number stays readable after the check.
    EXPECT_EQ(server->nInternalError, c.pending);
    // The connection is still usable after each case, including the reconnect cases, so the next
    // case starts on a live handle.
    EXPECT_TRUE(server->Ping());
  }
}

// Without a usable handle, every check reports 9039, whatever code is pending or passed.
TEST_F(ServerErrors, CheckErrorWithoutConnectionReports9039WhateverTheCode) {
  ReportRecorder recorder;
  const auto server = Connect(recorder.Callback());
  server->hMysql = Handle();  // the empty handle counts as no connection
  server->nInternalError = kErrEmptyStatement;
  server->CheckError(Value(), "a");
  server->CheckError(1064, "b");
  server->CheckError(0);
  // A text where the handle should be also counts as no connection.
  server->hMysql = Value("no handle");
  server->CheckError(2006);
  ASSERT_EQ(recorder.calls.size(), 4u);
  // The extra text passes through unchanged. The last two calls gave none.
  const std::vector<Value> extras = {"a", "b", Value(), Value()};
  for (std::size_t i = 0; i < recorder.calls.size(); ++i) {
    EXPECT_EQ(recorder.calls[i].code, kErrNoConnection) << i;
    EXPECT_FALSE(recorder.calls[i].internal) << i;
    EXPECT_EQ(recorder.calls[i].extra, extras[i]) << i;
  }
  EXPECT_TRUE(server->lError);
}

// With no server, the result of DefError is whatever the installed handler returns.
TEST(ServerErrorObject, DefErrorWithoutServerGivesWhatTheHandlerReturns) {
  Error received;
  const ErrorHandlerScope scope([&](const Error& error) -> Value {
    received = error;
    return 5;
  });
  const Value result = KESTREL_DEFERROR(nullptr, kErrUnknownHost, true);
  EXPECT_EQ(result, Value(5));
  EXPECT_EQ(received.subSystem, "TKESTREL");
  EXPECT_EQ(received.subCode, kErrUnknownHost);
  EXPECT_EQ(received.severity, 2);
  EXPECT_EQ(received.description, "Internal Error ");
}

// Without a scoped handler, the error object is thrown as an Error.
TEST(ServerErrorObject, InitialHandlerThrowsTheErrorObject) {
  EXPECT_THROW(KESTREL_DEFERROR(nullptr, kErrNoServer, true, "x"), Error);
}

}  // namespace
}  // namespace kestrel::testing
