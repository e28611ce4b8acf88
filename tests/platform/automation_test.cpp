// The Automation core: dispatch by name, failures and their texts, attach and start, the
// end of an instance, the "not installed" switch and the call journal, over a small model
// of the test's own.
#include "automation.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "kestrel/error.hpp"

namespace kestrel::automation {
namespace {

constexpr const char* kProgId = "Test.Application";

// A document of the test model: a "Title" property and a method "Words(n)".
class TestDocument : public AutomationObject {
 public:
  // The document holds the application's InstanceState, so once the application quits, calls on
  // the document fail as well (see AnEndedInstanceAndItsObjectsFailEveryCall).
  explicit TestDocument(std::shared_ptr<InstanceState> instance) : AutomationObject(std::move(instance)) {}
  std::string title;
  // The table is a function-local static, built once by a lambda that is called at once with the
  // base class's table, so members the document does not add are looked up in AutomationObject's
  // table.
  const MethodTable& Methods() const override {
    static const MethodTable table = [](const MethodTable* base) {
      MethodTable t("TestDocument", base);
      t.Add<TestDocument>("Title", [](TestDocument& d, const Args&) { return Value(d.title); });
      t.Add<TestDocument>("_Title", [](TestDocument& d, const Args& args) -> Value {
        const auto title = TextArgument(args, 1, OperationName(d, "Title"));
        if (!title) return Value();
        d.title = *title;
        return Value(d.title);
      });
      t.Add<TestDocument>("Words", [](TestDocument& d, const Args& args) -> Value {
        // The count must be a whole number from 0 to 100: no argument gives
        // DISP_E_PARAMNOTOPTIONAL, 1000 gives DISP_E_OVERFLOW, and {3} gives "www".
        const auto count = WholeArgument(args, 1, OperationName(d, "Words"), 0, 100);
        if (!count) return Value();
        return Value(std::string(static_cast<std::size_t>(*count), 'w'));
      });
      return t;
    }(&AutomationObject::Methods());
    return table;
  }
};

// The application of the test model: "Document" gives its one document.
class TestApplication : public Application {
 public:
  // The document is built with this application's Instance(), so the two share one instance state
  // and end together.
  TestApplication() : Application(kProgId) { document = std::make_shared<TestDocument>(Instance()); }
  std::shared_ptr<TestDocument> document;
  static std::shared_ptr<Application> Start() { return std::make_shared<TestApplication>(); }
  const MethodTable& Methods() const override {
    static const MethodTable table = [](const MethodTable* base) {
      MethodTable t("TestApplication", base);
      t.Add<TestApplication>("Document", [](TestApplication& a, const Args& args) -> Value {
        if (!AtMostArguments(args, 0, OperationName(a, "Document"))) return Value();
        return Value(a.document);
      });
      return t;
    }(&Application::Methods());
    return table;
  }
};

class AutomationTest : public ::testing::Test {
 protected:
  // The factory is registered again before each test, under the same program id.
  void SetUp() override { RegisterApplication(kProgId, &TestApplication::Start); }

  // The error that `call` raises under a throwing handler.
  template <class Call>
  static Error Raised(Call&& call) {
    Error caught;
    // Protect reports through the handler and returns false when the call raised. A call that does
    // not fail trips EXPECT_FALSE, and the Error returned is then a default one.
    const bool ran = Protect(std::forward<Call>(call), [&](const Error& error) { caught = error; });
    EXPECT_FALSE(ran);
    return caught;
  }
};

// Codes with a symbolic name come out as that name. Any other code is "0x" with eight upper-case
// hex digits: 0x1A gives "0x0000001A", and kNotInstalled, kServerUnavailable and kNotRunning take
// that form too.
TEST_F(AutomationTest, FailureTextsAreTheSymbolicNamesElseEightHexDigits) {
  const struct {
    FailureCode code;
    const char* text;
  } cases[] = {
      {kUnknownName, "DISP_E_UNKNOWNNAME"},   {kException, "DISP_E_EXCEPTION"},
      {kTypeMismatch, "DISP_E_TYPEMISMATCH"}, {kBadParamCount, "DISP_E_BADPARAMCOUNT"},
      {kBadIndex, "DISP_E_BADINDEX"},         {kMemberNotFound, "DISP_E_MEMBERNOTFOUND"},
      {kOverflow, "DISP_E_OVERFLOW"},         {kParamNotOptional, "DISP_E_PARAMNOTOPTIONAL"},
      {kNotInstalled, "0x800401F3"},          {kServerUnavailable, "0x800706BA"},
      {kNotRunning, "0x800401E3"},            {0x1Au, "0x0000001A"},
  };
  for (const auto& c : cases) EXPECT_EQ(FailureText(c.code), c.text);
}

TEST_F(AutomationTest, MembersAnswerWithoutRegardToCase) {
  const Value app = CreateObject(kProgId);
  const Value document = Invoke(app, "dOcUmEnT");
  // Put answers with the value it assigned, so "TITLE" reaches the Title assignment despite the
  // case.
  EXPECT_EQ(Put(document, "TITLE", "Report"), Value("Report"));
  EXPECT_EQ(Invoke(document, "title"), Value("Report"));
  EXPECT_EQ(Invoke(document, "Words", {3}), Value("www"));
  // Successful calls leave LastFailure empty.
  EXPECT_EQ(LastFailure(), "");
  Invoke(app, "Quit");
}

TEST_F(AutomationTest, AFailureRaisesAnErrorObjectAndIsTheLastFailureUntilACallSucceeds) {
  const Value app = CreateObject(kProgId);
  const Value document = Invoke(app, "Document");
  const struct {
    const char* name;
    const char* member;
    Args args;
    const char* failure;
  } cases[] = {
      {"unknown member", "Pages", {}, "DISP_E_UNKNOWNNAME"},
      {"unknown assignment", "_Pages", {1}, "DISP_E_UNKNOWNNAME"},
      {"text expected", "_Title", {5}, "DISP_E_TYPEMISMATCH"},
      {"argument missing", "Words", {}, "DISP_E_PARAMNOTOPTIONAL"},
      {"number out of range", "Words", {1000}, "DISP_E_OVERFLOW"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Error error = Raised([&] { Invoke(document, c.member, c.args); });
    EXPECT_EQ(error.subSystem, "AUTOMATION");
    EXPECT_EQ(error.description, c.failure);
    // rfind(prefix, 0) == 0 tests that the operation starts with the class name in upper case
    // followed by a colon.
    EXPECT_EQ(error.operation.rfind("TESTDOCUMENT:", 0), 0u) << error.operation;
    EXPECT_EQ(LastFailure(), c.failure);
    // One successful call clears LastFailure, which each pass of the loop checks after its
    // failure.
    Invoke(document, "Title");
    EXPECT_EQ(LastFailure(), "");
  }
  EXPECT_EQ(Raised([&] { Invoke(app, "Document", {1}); }).description, "DISP_E_BADPARAMCOUNT");
  Invoke(app, "Quit");
}

TEST_F(AutomationTest, AFailureUnderAReturningHandlerGivesTheHandlersValue) {
  const Value app = CreateObject(kProgId);
  ErrorHandlerScope scope([](const Error&) { return Value(42); });
  EXPECT_EQ(Invoke(app, "Nothing"), Value(42));
  EXPECT_EQ(LastFailure(), "DISP_E_UNKNOWNNAME");
  Invoke(app, "Quit");
}

TEST_F(AutomationTest, AttachFindsTheInstanceStartedFirstUntilItQuits) {
  // With no instance running, attach fails with 0x800401E3, the kNotRunning text.
  EXPECT_EQ(Raised([] { GetActiveObject(kProgId); }).description, "0x800401E3");
  EXPECT_EQ(LastFailure(), "0x800401E3");
  const Value first = CreateObject(kProgId);
  EXPECT_EQ(LastFailure(), "");
  const Value second = CreateObject(kProgId);
  EXPECT_NE(first, second);
  // Attach gives the first instance started, not the second, and matches the program id whatever
  // its case.
  EXPECT_EQ(GetActiveObject("TEST.application"), first);
  Invoke(first, "Quit");
  // Once the first instance quits, attach fails although the second is still running.
  EXPECT_EQ(Raised([] { GetActiveObject(kProgId); }).description, "0x800401E3");
  Invoke(second, "Quit");
}

TEST_F(AutomationTest, AnEndedInstanceAndItsObjectsFailEveryCall) {
  const Value app = CreateObject(kProgId);
  const Value document = Invoke(app, "Document");
  Invoke(app, "Quit");
  for (const char* member : {"Title", "Words", "Quit"}) {
    SCOPED_TRACE(member);
    const Value target = std::string(member) == "Quit" ? app : document;
    // Every member fails with 0x800706BA once the instance has ended, Quit included; the argument
    // {1} never gets to be checked.
    EXPECT_EQ(Raised([&] { Invoke(target, member, {1}); }).description, "0x800706BA");
    EXPECT_EQ(LastFailure(), "0x800706BA");
  }
}

TEST_F(AutomationTest, AModelMarkedNotInstalledCannotStartButARunningInstanceStaysAttachable) {
  const Value running = CreateObject(kProgId);
  // SetInstalled here returns true when marking the model not installed and false when marking it
  // installed again.
  EXPECT_TRUE(SetInstalled(kProgId, false));
  EXPECT_EQ(Raised([] { CreateObject(kProgId); }).description, "0x800401F3");
  EXPECT_EQ(LastFailure(), "0x800401F3");
  // The switch stops only new starts: the instance already running is still found by attach.
  EXPECT_EQ(GetActiveObject(kProgId), running);
  EXPECT_FALSE(SetInstalled(kProgId, true));
  Invoke(running, "Quit");
  // A program id that was never registered fails with the same code as one marked not installed.
  EXPECT_EQ(Raised([] { CreateObject("No.Such.Application"); }).description, "0x800401F3");
}

TEST_F(AutomationTest, ACallOnWhatIsNoAutomationObjectIsABaseErrorAndLeavesTheLastFailure) {
  EXPECT_EQ(Raised([] { GetActiveObject(kProgId); }).description, "0x800401E3");
  // A call on a value that is no automation object fails in the BASE subsystem (1004 for Invoke,
  // 1005 for Put) and does not touch LastFailure, which keeps the earlier 0x800401E3.
  const Error error = Raised([] { Invoke(Value(), "DisplayAlerts"); });
  EXPECT_EQ(error.subSystem, "BASE");
  EXPECT_EQ(error.subCode, 1004);
  EXPECT_EQ(Raised([] { Put(Value(3), "DisplayAlerts", false); }).subCode, 1005);
  EXPECT_EQ(LastFailure(), "0x800401E3");
}

TEST_F(AutomationTest, TheJournalRecordsEveryCallThatReachesAnObject) {
  const Value app = CreateObject(kProgId);
  const std::uint64_t before = CallCount();
  StartJournal();
  const Value document = Invoke(app, "Document");
  Put(document, "Title", "x");
  Raised([&] { Invoke(document, "Pages"); });
  Raised([] { Invoke(Value(), "Ignored"); });  // no object: not a call of the layer
  const std::vector<CallRecord> calls = TakeJournal();
  // Three records: Document, the Put journalled as "_Title" with its argument, and Pages, which
  // failed but still reached the document; the call on an empty Value is not there.
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0].objectClass, "TESTAPPLICATION");
  EXPECT_EQ(calls[0].member, "Document");
  EXPECT_EQ(calls[1].member, "_Title");
  EXPECT_EQ(calls[1].args, Args{Value("x")});
  EXPECT_EQ(calls[2].member, "Pages");
  // CallCount grows by the same three calls the journal holds.
  EXPECT_EQ(CallCount(), before + 3);
  Invoke(app, "Quit");
  // The Quit made after the journal was taken is not in what TakeJournal returns next.
  EXPECT_TRUE(TakeJournal().empty());
}

}  // namespace
}  // namespace kestrel::automation
