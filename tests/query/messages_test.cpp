// The query and row objects answer their members and methods by name, keep their server,
// and report the failure that happened.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kestrel/binding.hpp"
#include "kestrel/error_codes.hpp"
#include "kestrel/tkestrow.hpp"
#include "query_fixture.hpp"

namespace kestrel::testing {
namespace {

class QueryMessages : public QueryTest {};

const std::vector<std::string> kQueryMembers = {
    "aColumns", "aTables", "aRow", "aStructure", "aOldRow", "aRowOriginal", "bBof", "bEof",
    "bOnFillArray", "bOnChangePage", "bOnLoadQuery", "bOnNewFilter", "cQuery", "cWhere",
    "cGroup", "cHaving", "cOrder", "cLimit", "Cargo", "hOldRow", "hResult", "hRow", "lBof",
    "lEof", "lAppend", "lPagination", "lInverted", "nFCount", "nRecCount", "nRecNo", "nQryId",
    "nCurrentPage", "nTotalRows", "nPageStep", "nMaxPages", "nCurrentLimit", "oServer", "oRow"};
const std::vector<std::string> kQueryMethods = {
    "End", "LoadQuery", "LoadNextQuery", "BuildDatas", "BuildQuery", "Refresh", "SetNewFilter",
    "SetWhere", "SetGroup", "SetHaving", "SetOrder", "SetLimit", "IsSingleTable", "IsCommand",
    "CheckError", "GetRow", "Skip", "GoTo", "GoTop", "GoBottom", "RecNo", "LastRec", "RecCount",
    "Bof", "Eof", "FCount", "FieldGet", "FieldPut", "FieldPos", "FieldName", "FieldLen", "FieldDec",
    "FieldType", "FieldMySqlType", "VerifyValue", "GetRowObj", "FillArray", "FillHRow", "GetBlankRow", "Save", "Delete", "Zap", "Undo",
    "MakePrimaryKeyWhere", "BuildDataWhere", "Find", "Locate", "Seek", "IsEqual", "SetPages", "NextPage",
    "PrevPage", "FirstPage", "LastPage", "GoToPage", "Export"};
const std::vector<std::string> kRowMembers = {"uRow", "uOldRow", "nRecno"};
const std::vector<std::string> kRowMethods = {"oQuery", "SetData"};

// Every member must answer both a read by its name and an assignment by "_" plus its name. Methods
// answer only by their plain name.
void ExpectAnswers(const MethodTable& table, const std::vector<std::string>& members,
                   const std::vector<std::string>& methods) {
  for (const std::string& name : members) {
    EXPECT_NE(table.Find(name), nullptr) << name;
    EXPECT_NE(table.Find("_" + name), nullptr) << "_" << name;
  }
  for (const std::string& name : methods) EXPECT_NE(table.Find(name), nullptr) << name;
}

TEST_F(QueryMessages, EveryMemberAndMethodIsAnsweredByName) {
  const auto query = Open("SELECT 1 AS one");
  ExpectAnswers(query->Methods(), kQueryMembers, kQueryMethods);
  const auto row = query->GetRowObj();
  ExpectAnswers(row->Methods(), kRowMembers, kRowMethods);
  // The row object hands back the query it came from.
  EXPECT_EQ(row->Send("oQuery").As<TKestrelQry>(), query);
  EXPECT_EQ(query->Send("FieldGet", {1}), Value(1));
  // Method names are matched without regard to case.
  EXPECT_EQ(query->Send("fieldname", {1}), Value("one"));
  query->End();
}

TEST_F(QueryMessages, AssigningSomethingThatIsNoServerKeepsTheServer) {
  const auto query = Open("SELECT 1");
  // None of nil, a text or a query is a server, so each assignment is refused with an error (BASE,
  // 1005) and oServer is unchanged.
  for (const Value& wrong : {Value(), Value("srv"), Value(query)}) {
    query->Send("_oServer", {wrong});
    EXPECT_EQ(query->oServer, srv);
  }
  ASSERT_EQ(errors.size(), 3u);
  EXPECT_EQ(errors[0].subSystem, "BASE");
  EXPECT_EQ(errors[0].subCode, 1005);
  // Because oServer was kept, End removes the query from its server's list.
  query->End();  // still reaches its server
  EXPECT_TRUE(srv->aQueries.empty());
}

TEST_F(QueryMessages, TheInternalCodeIsReportedNotALeftoverServerError) {
  const auto query = Open("SELECT 1 AS one");
  // The failed statement leaves a server code (1064) behind. The later failed lookup must report
  // its own code after it, not repeat the server's.
  EXPECT_FALSE(srv->Execute("SELEC 1"));
  EXPECT_EQ(query->FieldPos("nosuch"), 0);
  EXPECT_EQ(TakeCodes(), (std::vector<int>{1064, kErrNoSuchColumn}));
}

TEST_F(QueryMessages, ALeftoverLostConnectionStartsNoReconnect) {
  const auto query = Open("SELECT 1 AS one");
  srv->SqlQuery("SELECT CONNECTION_ID()");
  // Fetched rows are indexed from 1.
  const std::string id = MYSQLFETCHROW(MYSQLSTORERESULT(srv->hMysql))[1].AsText();
  const Value connection = srv->hMysql;
  // With reconnect off, the kill makes the next statement fail instead of reconnecting.
  srv->lReConnect = false;
  SqlRoot("KILL " + id);
  EXPECT_FALSE(srv->SqlQuery("DO 1"));
  // Reconnect is turned back on before the query is used, so a reconnect would be possible if the
  // leftover error started one.
  srv->lReConnect = true;
  query->End();
  EXPECT_EQ(query->GetRow(), 0);
  const std::vector<int> codes = TakeCodes();
  // Two codes are reported, and the second is kErrNoResult from GetRow on the ended query.
  ASSERT_EQ(codes.size(), 2u);
  EXPECT_EQ(codes[1], kErrNoResult);
  EXPECT_EQ(srv->hMysql, connection);  // no reconnect was made
}

}  // namespace
}  // namespace kestrel::testing
