// The process-wide date settings and dates written and read as text.
#include "kestrel/date_format.hpp"

#include <gtest/gtest.h>

#include <ctime>
#include <string>

namespace kestrel {
namespace {

Date Ymd(int y, int m, int d) { return Date::FromYmd(y, m, d); }

// Restores the date format and epoch that were in force, whatever a test sets.
class DateFormatTest : public ::testing::Test {
 protected:
  // The members read the settings in force when each test starts, and the destructor writes them
  // back, since the settings are process-wide and would otherwise carry into later tests.
  ~DateFormatTest() override {
    SetDateFormat(format_);
    SetEpoch(epoch_);
  }

 private:
  std::string format_ = DateFormat();
  int epoch_ = Epoch();
};

TEST_F(DateFormatTest, StartsAmericanWithTwoDigitYearsAndEpoch1900) {
  // These are the settings before any test has changed them; the fixture puts them back after each
  // test, so they hold here whatever ran earlier.
  EXPECT_EQ(DateFormat(), "mm/dd/yy");
  EXPECT_FALSE(Century());
  EXPECT_EQ(Epoch(), 1900);
}

TEST_F(DateFormatTest, SettersReturnThePreviousValue) {
  SetDateFormat("mm/dd/yy");
  EXPECT_EQ(SetDateFormat("dd.mm.yyyy"), "mm/dd/yy");
  EXPECT_EQ(SetDateFormat("yyyy-mm-dd"), "dd.mm.yyyy");
  EXPECT_EQ(DateFormat(), "yyyy-mm-dd");
  SetEpoch(1900);
  EXPECT_EQ(SetEpoch(1950), 1900);
  EXPECT_EQ(SetEpoch(1975), 1950);
  EXPECT_EQ(Epoch(), 1975);
}

TEST_F(DateFormatTest, CenturyRewritesTheYearOfTheFormat) {
  SetDateFormat("mm/dd/yy");
  // SetCentury returns the previous century setting and rewrites a two-letter year in the format
  // to four letters or back, keeping the case of the letters.
  EXPECT_FALSE(SetCentury(true));
  EXPECT_EQ(DateFormat(), "mm/dd/yyyy");
  EXPECT_TRUE(Century());
  EXPECT_TRUE(SetCentury(true));
  EXPECT_EQ(DateFormat(), "mm/dd/yyyy");
  EXPECT_TRUE(SetCentury(false));
  EXPECT_EQ(DateFormat(), "mm/dd/yy");
  EXPECT_FALSE(Century());

  SetDateFormat("DD.MM.YY");
  SetCentury(true);
  EXPECT_EQ(DateFormat(), "DD.MM.YYYY");

  SetDateFormat("dd/mm/yyyy");
  // Century is read from the format itself: a format set with yyyy has it on.
  EXPECT_TRUE(Century());

  SetDateFormat("dd/mm");
  // With no year in the format there is nothing to rewrite, so the call leaves the format alone
  // and century stays off.
  EXPECT_FALSE(SetCentury(true));
  EXPECT_EQ(DateFormat(), "dd/mm");
  EXPECT_FALSE(Century());
}

TEST_F(DateFormatTest, WritesDatesInTheFormat) {
  struct Case {
    const char* format;
    Date date;
    const char* text;
  };
  // Any run of d, m or y, in either case, is one field: day and month take two digits, a year run
  // of four or more letters four digits and a shorter one two, and every other character is copied
  // as it stands, so the D of Day and the d of fields become the day. An empty date writes spaces
  // in place of each field's digits.
  const Case cases[] = {
      {"mm/dd/yy", Ymd(1999, 12, 31), "12/31/99"},
      {"mm/dd/yy", Ymd(2024, 2, 5), "02/05/24"},
      {"mm/dd/yy", Ymd(2000, 1, 1), "01/01/00"},
      {"dd/mm/yyyy", Ymd(1999, 12, 31), "31/12/1999"},
      {"dd/mm/yyyy", Ymd(45, 3, 7), "07/03/0045"},
      {"yyyy-mm-dd", Ymd(2024, 2, 5), "2024-02-05"},
      {"dd.mm.yy", Ymd(1999, 12, 31), "31.12.99"},
      {"YYYY/MM/DD", Ymd(1999, 12, 31), "1999/12/31"},
      {"yyyymmdd", Ymd(2024, 2, 5), "20240205"},
      {"Day dd", Ymd(2024, 2, 5), "05a24 05"},
      {"mm/dd/yy", Date(), "  /  /  "},
      {"dd/mm/yyyy", Date(), "  /  /    "},
      {"yyyy-mm-dd", Date(), "    -  -  "},
      {"d/m/y", Ymd(2024, 2, 5), "05/02/24"},
      {"yyy.MmM", Ymd(2024, 2, 5), "24.02"},
      {"yyyyy dDd", Ymd(9999, 12, 31), "9999 31"},
      {"dd dd mm", Ymd(2024, 2, 5), "05 05 02"},
      {"no fields", Ymd(2024, 2, 5), "no fiel05s"},
      {"", Ymd(2024, 2, 5), ""},
      {"", Date(), ""},
  };
  for (const Case& c : cases) {
    SetDateFormat(c.format);
    EXPECT_EQ(DateToText(c.date), c.text) << c.format;
    // Passing the format explicitly must give the same text as setting it.
    EXPECT_EQ(DateToText(c.date, c.format), c.text) << c.format;
  }
}

TEST_F(DateFormatTest, WritesFourDigitYearsAfterCenturyOn) {
  SetDateFormat("mm/dd/yy");
  SetCentury(true);
  EXPECT_EQ(DateToText(Ymd(1999, 12, 31)), "12/31/1999");
  // An empty date also gets four spaces for the year once century is on.
  EXPECT_EQ(DateToText(Date()), "  /  /    ");
}

// AppendDateText adds DateToText's bytes to a text and follows every change of the format,
// whether set whole or rewritten by the century setting.
TEST_F(DateFormatTest, AppendsDatesInTheFormatInForce) {
  const Date date = Ymd(2011, 2, 19);
  std::string text = "born ";
  SetDateFormat("dd.mm.yy");
  AppendDateText(text, date);
  text += ';';
  AppendDateText(text, Date());
  EXPECT_EQ(text, "born 19.02.11;  .  .  ");
  SetCentury(true);
  text.clear();
  AppendDateText(text, date);
  EXPECT_EQ(text, "19.02.2011");
  SetCentury(false);
  SetDateFormat("yyyy/mm/dd");
  text.clear();
  AppendDateText(text, date);
  EXPECT_EQ(text, DateToText(date));
  EXPECT_EQ(text, "2011/02/19");
}

TEST_F(DateFormatTest, ReadsDatesUnderFormatAndEpoch) {
  struct Case {
    const char* format;
    int epoch;
    const char* text;
    Date date;
  };
  // A two-digit year takes the first year at or after the epoch with those last digits: under
  // 1950, 49 reads as 2049 and 50 as 1950. Four written digits are taken whole even under a yy
  // format, leading blanks and trailing text are skipped, single digits are accepted, and a
  // missing field or a date that does not exist gives an empty date.
  const Case cases[] = {
      {"mm/dd/yy", 1900, "12/31/99", Ymd(1999, 12, 31)},
      {"mm/dd/yy", 1900, "02/05/24", Ymd(1924, 2, 5)},
      {"mm/dd/yy", 1900, "01/01/00", Ymd(1900, 1, 1)},
      {"mm/dd/yy", 1950, "01/01/49", Ymd(2049, 1, 1)},
      {"mm/dd/yy", 1950, "01/01/50", Ymd(1950, 1, 1)},
      {"mm/dd/yy", 1975, "06/15/74", Ymd(2074, 6, 15)},
      {"mm/dd/yy", 1975, "06/15/75", Ymd(1975, 6, 15)},
      {"mm/dd/yy", 2000, "06/15/99", Ymd(2099, 6, 15)},
      {"mm/dd/yy", 1900, "12/31/1999", Ymd(1999, 12, 31)},
      {"mm/dd/yy", 1900, " 12/31/99 and more", Ymd(1999, 12, 31)},
      {"mm/dd/yy", 1900, "1/2/3", Ymd(1903, 1, 2)},
      {"dd/mm/yyyy", 1900, "31/12/1999", Ymd(1999, 12, 31)},
      {"dd/mm/yyyy", 1900, "1/2/2024", Ymd(2024, 2, 1)},
      {"dd/mm/yyyy", 1950, "31/12/49", Ymd(2049, 12, 31)},
      {"dd.mm.yyyy", 1900, "29.02.2000", Ymd(2000, 2, 29)},
      {"dd.mm.yyyy", 1900, "29.02.1900", Date()},
      {"yyyy-mm-dd", 1900, "2024-02-29", Ymd(2024, 2, 29)},
      {"yyyy-mm-dd", 1900, "2023-02-29", Date()},
      {"yyyymmdd", 1900, "20240205", Ymd(2024, 2, 5)},
      {"yymmdd", 1950, "240205", Ymd(2024, 2, 5)},
      {"mm/dd/yy", 1900, "", Date()},
      {"mm/dd/yy", 1900, "  /  /  ", Date()},
      {"mm/dd/yy", 1900, "12/31", Date()},
      {"mm/dd/yy", 1900, "13/01/99", Date()},
      {"mm/dd/yy", 1900, "02/30/99", Date()},
      {"mm/dd/yy", 1900, "00/00/00", Date()},
      {"dd/mm", 1900, "31/12", Date()},
  };
  for (const Case& c : cases) {
    SetDateFormat(c.format);
    SetEpoch(c.epoch);
    EXPECT_EQ(TextToDate(c.text), c.date) << c.format << " epoch " << c.epoch << " \"" << c.text << '"';
  }
}

TEST_F(DateFormatTest, TextRoundTripsUnderEachFormat) {
  // With epoch 1950 each two-digit year from 1950 to 2049 reads back as the year written, so every
  // tested format can round-trip; the 37-day step varies day and month across the range.
  SetEpoch(1950);
  for (const char* format : {"mm/dd/yy", "dd/mm/yyyy", "yyyy-mm-dd", "dd.mm.yy", "yyyymmdd"}) {
    SetDateFormat(format);
    for (Date d = Ymd(1950, 1, 1); d < Ymd(2050, 1, 1); d = d.AddDays(37)) {
      ASSERT_EQ(TextToDate(DateToText(d)), d) << format << ' ' << DateToText(d);
    }
  }
}

TEST(IsoDate, WritesAndReadsServerDates) {
  EXPECT_EQ(DateToIso(Ymd(2024, 2, 5)), "2024-02-05");
  EXPECT_EQ(DateToIso(Ymd(45, 3, 7)), "0045-03-07");
  EXPECT_EQ(DateToIso(Date()), "");
  struct Case {
    const char* text;
    Date date;
  };
  // Only four, two and two digits joined by dashes are read, and anything after them, such as a
  // time, is ignored; 0000-00-00 reads as an empty date.
  const Case cases[] = {
      {"2024-02-05", Ymd(2024, 2, 5)},
      {"2024-02-29 13:45:00", Ymd(2024, 2, 29)},
      {"1000-01-01", Ymd(1000, 1, 1)},
      {"0000-00-00", Date()},
      {"2024-02-30", Date()},
      {"2024-13-01", Date()},
      {"2024-2-5", Date()},
      {"2024/02/05", Date()},
      {"2024-02-0", Date()},
      {"", Date()},
      {"abcd-ef-gh", Date()},
  };
  for (const Case& c : cases) EXPECT_EQ(IsoToDate(c.text), c.date) << '"' << c.text << '"';
}

TEST(DToS, WritesAndReadsEightDigits) {
  EXPECT_EQ(DToS(Ymd(2024, 2, 5)), "20240205");
  // An empty date writes eight spaces, and SToD reads only the first eight characters, which must
  // all be digits of a real date.
  EXPECT_EQ(DToS(Date()), "        ");
  EXPECT_EQ(SToD("20240205"), Ymd(2024, 2, 5));
  EXPECT_EQ(SToD("20240205xyz"), Ymd(2024, 2, 5));
  EXPECT_EQ(SToD("        "), Date());
  EXPECT_EQ(SToD("2024020"), Date());
  EXPECT_EQ(SToD("20240230"), Date());
  EXPECT_EQ(SToD("2024-2-5"), Date());
  EXPECT_EQ(SToD(DToS(Ymd(1, 1, 1))), Ymd(1, 1, 1));
}

TEST(Clock, GivesTodayAndTheTimeOfDay) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  const Date before = Ymd(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
  const Date today = Today();
  // Today may run just after midnight, later than the clock read above, so the next day is
  // accepted as well.
  EXPECT_TRUE(today == before || today == before.AddDays(1));

  const std::string time = TimeText();
  ASSERT_EQ(time.size(), 8u);
  EXPECT_EQ(time[2], ':');
  EXPECT_EQ(time[5], ':');
  const int hours = std::stoi(time.substr(0, 2)), minutes = std::stoi(time.substr(3, 2)),
            seconds = std::stoi(time.substr(6, 2));
  // Seconds up to 60 are allowed for a leap second.
  EXPECT_TRUE(hours >= 0 && hours < 24 && minutes >= 0 && minutes < 60 && seconds >= 0 && seconds <= 60) << time;
}

}  // namespace
}  // namespace kestrel
