// Fuzz target: dates read from texts: SQLDATE2CLIP, IsoToDate, SToD and TextToDate under the
// process's date format and epoch.
//
// Input: a choice of date format (one of the usual ones, or a random text) and epoch, then a
// date text. Properties: a date read from a server text gives back the digits it was read
// from (YYYY-MM-DD, YYYYMMDD); a date read under a usual format, written in that format and
// read again, is the same date when the format shows its year whole or the year lies in
// the epoch's hundred years.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_check.hpp"
#include "kestrel/date_format.hpp"
#include "kestrel/sql_values.hpp"
#include "random_values.hpp"

namespace {

using namespace kestrel;
using fuzz::Check;
using fuzz::CheckEqual;

void CheckServerTexts(const std::string& text) {
  if (const Date d = SQLDATE2CLIP(Value(text)); !d.IsEmpty()) {
    CheckEqual(DateToIso(d), text.substr(0, 4) + "-" + text.substr(5, 2) + "-" + text.substr(text.size() - 2),
               "SQLDATE2CLIP reads year, month and day where they stand");
  }
  if (const Date d = IsoToDate(text); !d.IsEmpty()) {
    CheckEqual(DateToIso(d), text.substr(0, 10), "IsoToDate reads the first ten bytes");
  }
  if (const Date d = SToD(text); !d.IsEmpty()) CheckEqual(DToS(d), text.substr(0, 8), "SToD reads the first eight bytes");
}

void CheckFormatted(const std::string& text, bool usualFormat) {
  const Date d = TextToDate(text);
  const std::string written = DateToText(d);
  if (d.IsEmpty() || !usualFormat) return;
  const bool yearWhole = Century();
  const bool inEpoch = d.Year() >= Epoch() && d.Year() < Epoch() + 100;
  if (yearWhole || inEpoch) {
    const Date again = TextToDate(written);
    Check(again == d, "a date written in its format reads back", DateToIso(again) + " from " + written,
          DateToIso(d) + " from " + text);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const char* const kFormats[] = {"mm/dd/yy", "mm/dd/yyyy", "dd/mm/yyyy", "dd.mm.yy", "yyyy-mm-dd",
                                         "yy.mm.dd", "yyyymmdd",  "yymmdd",     "DD-MM-YYYY"};
  constexpr int kFormatCount = sizeof kFormats / sizeof kFormats[0];
  FuzzedDataProvider in(data, size);
  const int pick = in.ConsumeIntegralInRange(0, kFormatCount);
  const bool usualFormat = pick < kFormatCount;
  const std::string previousFormat = SetDateFormat(usualFormat ? kFormats[pick] : in.ConsumeRandomLengthString(20));
  const int previousEpoch = SetEpoch(in.ConsumeIntegralInRange(100, 9900));
  const std::string text = in.ConsumeRemainingBytesAsString();
  CheckServerTexts(text);
  CheckFormatted(text, usualFormat);
  SetDateFormat(previousFormat);
  SetEpoch(previousEpoch);
  return 0;
}
