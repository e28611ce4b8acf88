/*
 * Checks ReadConnectionSettings, which fills a ConnectionSettings from the five KESTREL_DEMO_
 * environment variables. A variable that is unset or empty keeps its default, and a set one
 * replaces it. The port alone becomes a number, and only when its text reads as one; the flags
 * stay the text "0" in every case. The fixture clears all five variables before each test, so each
 * test sees only what it sets itself.
 */
#include "connection_settings.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

namespace sampler {
namespace {

// Every variable ReadConnectionSettings reads must be here, or a value from the shell the tests
// run in would reach the defaults test.
const char* const kVariables[] = {"KESTREL_DEMO_HOST", "KESTREL_DEMO_USER", "KESTREL_DEMO_PASSWORD",
                                  "KESTREL_DEMO_DB", "KESTREL_DEMO_PORT"};

class ConnectionSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : kVariables) unsetenv(name);
  }
};

TEST_F(ConnectionSettingsTest, DefaultsAreTheDemosAccountWithPortAndFlagsAsTexts) {
  const ConnectionSettings settings = ReadConnectionSettings();
  EXPECT_EQ(settings.host, kestrel::Value("127.0.0.1"));
  EXPECT_EQ(settings.user, kestrel::Value("test_kestrel"));
  EXPECT_EQ(settings.password, kestrel::Value("580297"));
  EXPECT_EQ(settings.database, kestrel::Value("kestrel_man"));
  EXPECT_EQ(settings.port, kestrel::Value("3306"));
  EXPECT_EQ(settings.flags, kestrel::Value("0"));
}

TEST_F(ConnectionSettingsTest, EnvironmentReplacesEachAndAPortIsPassedAsANumber) {
  setenv("KESTREL_DEMO_HOST", "db.example", 1);
  setenv("KESTREL_DEMO_USER", "alice", 1);
  setenv("KESTREL_DEMO_PASSWORD", "s3cret", 1);
  setenv("KESTREL_DEMO_DB", "shop", 1);
  setenv("KESTREL_DEMO_PORT", "3307", 1);
  const ConnectionSettings settings = ReadConnectionSettings();
  EXPECT_EQ(settings.host, kestrel::Value("db.example"));
  EXPECT_EQ(settings.user, kestrel::Value("alice"));
  EXPECT_EQ(settings.password, kestrel::Value("s3cret"));
  EXPECT_EQ(settings.database, kestrel::Value("shop"));
  // The port from the environment is a number, while the default port is compared as text.
  EXPECT_EQ(settings.port, kestrel::Value(3307));
  EXPECT_EQ(settings.flags, kestrel::Value("0"));
}

TEST_F(ConnectionSettingsTest, EmptyVariablesKeepTheDefaultsAndAPortThatIsNoNumberStaysText) {
  setenv("KESTREL_DEMO_USER", "", 1);
  // "33o6" holds a letter o, so it doesn't read as a number and is kept as the text given.
  setenv("KESTREL_DEMO_PORT", "33o6", 1);
  const ConnectionSettings settings = ReadConnectionSettings();
  EXPECT_EQ(settings.user, kestrel::Value("test_kestrel"));
  EXPECT_EQ(settings.port, kestrel::Value("33o6"));
}

}  // namespace
}  // namespace sampler
