// The process-wide table settings.
#include "kestrel/settings.hpp"

#include <gtest/gtest.h>

#include <string>

namespace kestrel {
namespace {

TEST(Settings, StartWithTheClassicDefaults) {
  // This holds only if nothing earlier in the process left a setting changed. The tests below
  // restore every value they touch.
  EXPECT_FALSE(Deleted());
  EXPECT_TRUE(Exclusive());
  EXPECT_FALSE(SoftSeek());
  EXPECT_FALSE(Wrap());
  EXPECT_EQ(DefaultDriver(), "DBFNTX");
}

TEST(Settings, SettersKeepTheValueAndReturnThePreviousOne) {
  // One row per switch lets a single loop check every setter and getter pair.
  struct Switch {
    const char* name;
    bool (*set)(bool);
    bool (*get)();
  };
  const Switch switches[] = {
      {"Deleted", SetDeleted, Deleted},
      {"Exclusive", SetExclusive, Exclusive},
      {"SoftSeek", SetSoftSeek, SoftSeek},
      {"Wrap", SetWrap, Wrap},
  };
  for (const Switch& s : switches) {
    const bool initial = s.get();
    EXPECT_EQ(s.set(!initial), initial) << s.name;
    EXPECT_EQ(s.get(), !initial) << s.name;
    // Setting the value a switch already holds returns that value, so the return is the previous
    // setting, not a change flag.
    EXPECT_EQ(s.set(!initial), !initial) << s.name;
    EXPECT_EQ(s.set(initial), !initial) << s.name;
    EXPECT_EQ(s.get(), initial) << s.name;
  }
  // The driver name follows the same rule and is put back at the end.
  const std::string initial = DefaultDriver();
  EXPECT_EQ(SetDefaultDriver("DBFCDX"), initial);
  EXPECT_EQ(DefaultDriver(), "DBFCDX");
  EXPECT_EQ(SetDefaultDriver(initial), "DBFCDX");
}

TEST(Settings, AreIndependentOfEachOther) {
  // The returned previous values are restored at the end, so later tests see the defaults.
  const bool deleted = SetDeleted(true);
  const bool wrap = SetWrap(false);
  EXPECT_TRUE(Deleted());
  EXPECT_FALSE(Wrap());
  SetWrap(true);
  EXPECT_TRUE(Deleted());
  SetDeleted(deleted);
  SetWrap(wrap);
}

}  // namespace
}  // namespace kestrel
