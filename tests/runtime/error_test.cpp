// The error object, the process-wide handler and protected sections.
#include "kestrel/error.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace kestrel {
namespace {

Error SampleError() {
  // The four-argument constructor leaves genCode, severity, canRetry and canDefault to its own
  // defaults. Only genCode is then overwritten here.
  Error e("TKESTREL", 9012, "Internal Error", "FieldPos");
  e.genCode = 0;
  return e;
}

// Restores the initial handler after each test, whatever the test installed.
class ErrorTest : public ::testing::Test {
 protected:
  // Passing nullptr reinstates the initial throwing handler. Each test therefore ends with the
  // process-wide handler reset, even when an assertion fails part way through.
  ~ErrorTest() override { SetErrorHandler(nullptr); }
};

// A handler that answers `mark`, to tell handlers apart.
ErrorHandler Marking(int mark) {
  // The mark is captured by value, so each returned handler keeps answering its own number after
  // Marking returns.
  return [mark](const Error&) { return Value(mark); };
}

TEST_F(ErrorTest, InitialHandlerThrowsTheErrorItself) {
  try {
    RaiseError(SampleError());
    // This line is reached only if RaiseError returns; the initial handler must throw the Error it
    // was given.
    FAIL() << "nothing thrown";
  } catch (const Error& e) {
    EXPECT_EQ(e.subSystem, "TKESTREL");
    EXPECT_EQ(e.subCode, 9012);
    // Severity, canRetry and canDefault were not passed to the constructor, so these checks pin
    // the constructor's defaults.
    EXPECT_EQ(e.severity, 2);
    EXPECT_EQ(e.description, "Internal Error");
    EXPECT_EQ(e.operation, "FieldPos");
    EXPECT_FALSE(e.canRetry);
    EXPECT_FALSE(e.canDefault);
    // The message text from what() must name both the subsystem and the code, so a log line
    // identifies the error.
    const std::string what = e.what();
    EXPECT_NE(what.find("TKESTREL"), std::string::npos) << what;
    EXPECT_NE(what.find("9012"), std::string::npos) << what;
  }
}

TEST_F(ErrorTest, SetErrorHandlerReturnsThePreviousOne) {
  // Each call returns the handler it replaced. The first one returned is the initial handler,
  // which throws instead of answering.
  ErrorHandler initial = SetErrorHandler(Marking(1));
  EXPECT_THROW(initial(SampleError()), Error);
  ErrorHandler first = SetErrorHandler(Marking(2));
  EXPECT_EQ(first(SampleError()), Value(1));
  EXPECT_EQ(CurrentErrorHandler()(SampleError()), Value(2));
  // An empty handler reinstates the throwing one.
  ErrorHandler second = SetErrorHandler(nullptr);
  EXPECT_EQ(second(SampleError()), Value(2));
  EXPECT_THROW(RaiseError(SampleError()), Error);
}

TEST_F(ErrorTest, AReturningHandlerGivesRaiseErrorItsValue) {
  Error seen;
  // `seen` is captured by reference so the test can inspect the Error the handler received. The
  // handler's return value becomes RaiseError's result.
  SetErrorHandler([&seen](const Error& e) {
    seen = e;
    return Value("neutral");
  });
  EXPECT_EQ(RaiseError(SampleError()), Value("neutral"));
  EXPECT_EQ(seen.subCode, 9012);
  EXPECT_EQ(seen.operation, "FieldPos");
}

TEST_F(ErrorTest, AHandlerMayReplaceItselfWhileRunning) {
  SetErrorHandler([](const Error&) {
    // Replacing the handler from inside a running handler is allowed. The running call still
    // returns its own 6, and only the next RaiseError reaches the new handler.
    SetErrorHandler(Marking(7));
    return Value(6);
  });
  EXPECT_EQ(RaiseError(SampleError()), Value(6));
  EXPECT_EQ(RaiseError(SampleError()), Value(7));
}

TEST_F(ErrorTest, ProtectRecoversAndRestoresTheHandler) {
  SetErrorHandler(Marking(1));
  bool pastTheError = false;
  int recovered = 0;
  // Inside Protect, an Error raised by the work unwinds out of it even though a returning handler
  // is installed. The work stops before `pastTheError` is set, the recovery receives the Error,
  // and Protect returns false.
  const bool completed = Protect(
      [&] {
        RaiseError(SampleError());
        pastTheError = true;
      },
      [&](const Error& e) { recovered = e.subCode; });
  EXPECT_FALSE(completed);
  EXPECT_FALSE(pastTheError);
  EXPECT_EQ(recovered, 9012);
  // After Protect returns, the handler that was installed before it is back in place.
  EXPECT_EQ(RaiseError(SampleError()), Value(1));
}

TEST_F(ErrorTest, ProtectRunsWorkToItsEndWithoutAnError) {
  SetErrorHandler(Marking(1));
  bool ran = false, recovered = false;
  EXPECT_TRUE(Protect([&] { ran = true; }, [&](const Error&) { recovered = true; }));
  EXPECT_TRUE(ran);
  EXPECT_FALSE(recovered);
  EXPECT_EQ(RaiseError(SampleError()), Value(1));
}

TEST_F(ErrorTest, ProtectRestoresTheHandlerWhenOtherExceptionsPass) {
  SetErrorHandler(Marking(1));
  bool recovered = false;
  // An exception that is not an Error passes through Protect without reaching the recovery. The
  // earlier handler is still restored on the way out.
  EXPECT_THROW(Protect([] { throw std::runtime_error("not an Error"); }, [&](const Error&) { recovered = true; }),
               std::runtime_error);
  EXPECT_FALSE(recovered);
  EXPECT_EQ(RaiseError(SampleError()), Value(1));
}

TEST_F(ErrorTest, NestedProtectsRestoreInTurn) {
  SetErrorHandler(Marking(1));
  int inner = 0, outer = 0;
  Protect(
      [&] {
        // The inner Protect catches 2006 and restores the outer Protect's handling. That is why
        // the later 1064 raise reaches the outer recovery rather than escaping.
        Protect([] { RaiseError(Error("MYSQL", 2006, "gone")); }, [&](const Error& e) { inner = e.subCode; });
        RaiseError(Error("MYSQL", 1064, "syntax"));
      },
      [&](const Error& e) { outer = e.subCode; });
  EXPECT_EQ(inner, 2006);
  EXPECT_EQ(outer, 1064);
  EXPECT_EQ(RaiseError(SampleError()), Value(1));
}

TEST_F(ErrorTest, ScopeRestoresThePreviousHandler) {
  SetErrorHandler(Marking(1));
  {
    // The scope installs its handler for its lifetime and puts the previous one back when it is
    // destroyed.
    ErrorHandlerScope scope(Marking(2));
    EXPECT_EQ(RaiseError(SampleError()), Value(2));
  }
  EXPECT_EQ(RaiseError(SampleError()), Value(1));
}

}  // namespace
}  // namespace kestrel
