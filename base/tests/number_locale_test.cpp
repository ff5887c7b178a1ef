// Number text in files and fields reads and writes the same whatever locale
// the program sets: '.' is the decimal point even under a decimal comma.
#include <gtest/gtest.h>
#include <locale.h>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#include <filesystem>
#include <memory>
#include <string>

#include "base/c_number_text.h"
#include "base/fw_string.h"
#include "base/number_format.h"
#include "base/pstring_ring.h"
#include "base/re_scanner.h"
#include "base/time_text.h"
#include "base/units.h"

namespace {

// Builds the decimal-comma locale from tests/data and makes it the program's
// numeric locale while it lives.
class DecimalCommaLocale {
 public:
  DecimalCommaLocale() {
    const char* tmp = std::getenv("TMPDIR");
    // The process id keeps test programs running at the same time out of each other's folders.
    folder_ = std::filesystem::path(tmp && *tmp ? tmp : "/tmp") / ("locales-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder_);
    const std::string command = "localedef -c -i '" + std::string(TEST_DATA_DIR) + "/locales/decimal_comma' -f UTF-8 '" +
                                (folder_ / "comma.UTF-8").string() + "' >/dev/null 2>&1";
    // The exit status is not used. Whether the build worked shows when setlocale tries to load the
    // result.
    std::system(command.c_str());
    ::setenv("LOCPATH", folder_.c_str(), 1);
    // A null name asks for the current locale without changing it. The answer is copied into a
    // string because a later setlocale call may overwrite it.
    previous_ = ::setlocale(LC_NUMERIC, nullptr);
    active_ = ::setlocale(LC_NUMERIC, "comma.UTF-8") != nullptr;
  }
  ~DecimalCommaLocale() {
    ::setlocale(LC_NUMERIC, previous_.c_str());
    ::unsetenv("LOCPATH");
    // With an error code remove_all reports failure without throwing a filesystem error, which
    // matters inside a destructor.
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  bool Active() const { return active_; }

 private:
  std::filesystem::path folder_;
  std::string previous_;
  bool active_ = false;
};

// The first byte holds the length and the characters follow it, with no need for a terminator.
std::string Counted(const unsigned char* text) { return std::string(reinterpret_cast<const char*>(text + 1), text[0]); }

TEST(NumberText, ReadsAndWritesWithAPointUnderADecimalComma) {
  DecimalCommaLocale comma;
  if (!comma.Active()) GTEST_SKIP() << "localedef could not build a locale (package locales)";
  // snprintf follows the program's locale. Unless it writes a comma here, the checks below would
  // pass without proving anything.
  char probe[16];
  std::snprintf(probe, sizeof probe, "%.1f", 2.5);
  ASSERT_STREQ(probe, "2,5") << "the program's locale writes a decimal comma";

  EXPECT_DOUBLE_EQ(CNumberToDouble("2.5"), 2.5);
  CNumberPrintf(probe, sizeof probe, "%.2f", 0.25);
  EXPECT_STREQ(probe, "0.25");

  // Strings and counted strings of fields.
  EXPECT_DOUBLE_EQ(FWStr<31>("1.5").ToDouble(), 1.5);
  FWStr<31> text;
  text.SetFloat(2.5, 0, 3, false);
  EXPECT_STREQ(text.CString(), "2.5");
  unsigned char counted[256];
  FormatNumber(counted, 3.75, 2);
  EXPECT_EQ(Counted(counted), "3.75");
  FormatReal(counted, 3.0, 1, 0);
  EXPECT_EQ(Counted(counted), "3.");
  CToCountedString(counted, "4.125");
  EXPECT_DOUBLE_EQ(ParsePStringDouble(counted), 4.125);

  // Measurements.
  char unit[32];
  FormatUnitNumber(1.5, unit);
  EXPECT_STREQ(unit, "1.5");
  FormatUnitNumber(1.5e30, unit);
  // The notation for so large a number is left open. The text must hold no comma and must read
  // back as the same value.
  EXPECT_EQ(std::string(unit).find(','), std::string::npos) << unit;
  EXPECT_DOUBLE_EQ(CNumberToDouble(unit), 1.5e30);
  REScanner scanner;
  scanner.Init(true, false);
  // The unit grammar goes in between Init and Build, and the input is set once the scanner is
  // built.
  FWMeter::Instance().AddGrammar(scanner);
  scanner.Build();
  scanner.SetInput("2.25m");
  std::unique_ptr<RETokenAction> action;
  ASSERT_EQ(scanner.NextToken(&action), FWMeter::Instance().GetUnitId());
  // Casting to a reference throws if the token carries another kind of action, so a wrong type
  // cannot go unnoticed.
  EXPECT_DOUBLE_EQ(dynamic_cast<FWUnitTokenAction&>(*action).value, 2.25);

  // Frame numbers and time codes.
  double time = 0;
  // 12.5 frames at 25 frames a second are 0.5 seconds, added to the 1 second before them.
  ASSERT_TRUE(ParseTimecode(FWStr<31>("00:00:01:12.5"), 25, false, time));
  EXPECT_DOUBLE_EQ(time, 1.5);
}

}  // namespace
