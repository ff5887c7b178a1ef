/*
 * Checks the conversions between times or sizes and their texts: frame numbers, timecodes,
 * durations and byte counts. Two helpers turn the formatters' output into std::string, and parsing
 * is checked against the same notation, partly by round trips. With fields on, the rate counts
 * fields, two to a frame, and a letter after the number tells the two apart.
 */
#include "base/time_text.h"

#include <gtest/gtest.h>

#include "base/tests/counted_text.h"

#include <string>

#include "base/fw_string.h"
#include "base/number_format.h"

namespace {

class TimeTextTest : public ::testing::Test {
 protected:
  // The number format is set outside any object the tests own, so each test sets it again and does
  // not depend on what ran before.
  void SetUp() override { SetNumberFormat(4, 0); }
};

// Formats the same frame through both string types and requires equal texts, so each expectation
// on the result covers both formatters.
std::string Frame(double time, double rate, bool fields, double offset = 0) {
  Counted text;
  FormatFramePString(text, time, rate, fields, offset);
  FWStr<255> framework;
  FormatFrameFWStr(framework, time, rate, fields, offset);
  EXPECT_EQ(std::string(framework.Data(), framework.Length()), text.Text());
  return text.Text();
}

TEST_F(TimeTextTest, FramesAndFields) {
  EXPECT_EQ(Frame(2.0, 25, false), "50");
  EXPECT_EQ(Frame(2.02, 25, false), "50.5");
  // The offset is added to the number shown, 50 + 1, and taken off again when parsing: 51 - 1 =
  // 50, and 50 / 25 = 2.0.
  EXPECT_EQ(Frame(2.0, 25, false, 1), "51");
  // 1.0 s at 50 fields is field 50, the first of frame 25, marked a. 1.02 s is field 51, the
  // second one, marked b.
  EXPECT_EQ(Frame(1.0, 50, true), "25a");
  EXPECT_EQ(Frame(1.02, 50, true), "25b");
  EXPECT_EQ(Frame(1.01, 50, true), "25.25b");

  EXPECT_DOUBLE_EQ(ParseFrameText(Counted("25b"), 50, true, 0), 1.0 + 1.0 / 50);
  EXPECT_DOUBLE_EQ(ParseFrameText(Counted("25a"), 50, true, 0), 1.0);
  EXPECT_DOUBLE_EQ(ParseFrameText(Counted("50"), 25, false, 0), 2.0);
  EXPECT_DOUBLE_EQ(ParseFrameText(Counted("51"), 25, false, 1), 2.0);
  // Relative expressions work on the current frame number.
  EXPECT_DOUBLE_EQ(ParseFramePString(Counted("@+5"), 2.0, 25, false, 0), 55.0 / 25);
  // Time 1.02 is field 51, and one frame more is two fields: 53 / 50 = 1.06.
  EXPECT_DOUBLE_EQ(ParseFramePString(Counted("@+1"), 1.02, 50, true, 0), 1.06);
  EXPECT_DOUBLE_EQ(ParseFramePString(Counted("10"), 1.0, 25, false, 0), 0.4);

  Counted count;
  // A count is cut, not rounded: 49.7 gives 49. With fields, 49 is 24 frames and one field over,
  // which the i marks.
  FormatFrameCount(count, 49.7, false);
  EXPECT_EQ(count.Text(), "49");
  FormatFrameCount(count, 49.7, true);
  EXPECT_EQ(count.Text(), "24i");
}

std::string Timecode(double time, double rate, bool fields) {
  FWStr<255> text;
  FormatTimecode(text, time, rate, fields);
  return std::string(text.Data(), text.Length());
}

TEST_F(TimeTextTest, TimecodesFormatAndParseBack) {
  // 3725.48 s is 1 h, 2 min, 5 s and 0.48 * 25 = 12 frames.
  EXPECT_EQ(Timecode(3725.48, 25, false), "01:02:05:12");
  EXPECT_EQ(Timecode(0, 25, false), "00:00:00:00");
  EXPECT_EQ(Timecode(86400 + 61, 25, false), "00:01:01:00");  // days are not shown
  // 24.9975 frames round up to 25, which must carry into the seconds instead of showing as frame
  // 25.
  EXPECT_EQ(Timecode(0.9999, 25, false), "00:00:01:00");
  // 75 fields: 50 make the second, and the 25 left are 12 frames and a second field, hence b.
  EXPECT_EQ(Timecode(1.5, 50, true), "00:00:01:12b");
  EXPECT_EQ(Timecode(1.02, 25, false), "00:00:01:00.5");
  EXPECT_EQ(Timecode(1.5, 25, false), "00:00:01:12.5");

  // Each timecode reads back as the time it was written from.
  const struct {
    double time, rate;
    bool fields;
  } roundTrips[] = {{3725.48, 25, false}, {1.5, 50, true}, {1.52, 50, true}, {1.02, 25, false}, {59.9, 30, false}};
  for (const auto& r : roundTrips) {
    // Starting from -1, a value none of the cases expects, shows that the parser really wrote the
    // time.
    double time = -1;
    ASSERT_TRUE(ParseTimecode(FWStr<63>(Timecode(r.time, r.rate, r.fields).c_str()), r.rate, r.fields, time)) << r.time;
    EXPECT_NEAR(time, r.time, 1e-9);
  }
  double time = 0;
  // In turn: empty, a part too few, an empty last part, minutes past 59, a letter, a part too
  // many, a negative hour.
  for (const char* bad : {"", "01:02:05", "01:02:05:", "01:62:05:12", "1:2:3:x", "01:02:05:12:1", "-1:00:00:00"}) {
    EXPECT_FALSE(ParseTimecode(FWStr<63>(bad), 25, false, time)) << bad;
  }
}

TEST_F(TimeTextTest, DurationsAndByteSizes) {
  Counted text;
  FormatDuration(text, 65.25, 0);
  EXPECT_EQ(text.Text(), "01:05.25");
  FormatDuration(text, 3725, 0);
  EXPECT_EQ(text.Text(), "01:02:05");
  FormatDuration(text, 5, 0);
  EXPECT_EQ(text.Text(), "05");
  // The last argument sets how many parts appear before the seconds at the least: 5 s is 05 with 0
  // and 00:05 with 1. Longer times add parts by themselves, as 3725 s does with 0.
  FormatDuration(text, 5, 1);
  EXPECT_EQ(text.Text(), "00:05");
  FormatDuration(text, 65.5, 2);
  EXPECT_EQ(text.Text(), "00:01:05.5");

  // Kilobytes are cut to whole ones: 1500000 / 1024 = 1464.8 gives 1,464. Only the last three
  // digits are set off, so 4882812 has a single comma, and plain byte counts have none.
  const std::pair<std::int64_t, const char*> sizes[] = {
      {0, "0 bytes"},         {1, "1 byte"},       {1023, "1023 bytes"}, {2048, "2 Kbytes"},
      {1500000, "1,464 Kbytes"}, {1024000, "1,000 Kbytes"}, {5000000000, "4882,812 Kbytes"}};
  for (auto [size, expected] : sizes) {
    FWStr<63> size_text;
    FormatByteSize(size_text, size);
    EXPECT_STREQ(size_text.CString(), expected) << size;
  }
}

TEST_F(TimeTextTest, TickDurationsAndByteCounts) {
  struct Case {
    std::int64_t value;
    const char* text;
  };
  // Values are sixtieths of a second: 223380 / 60 = 3723 s. Parts that are zero are left out, but
  // a time under one second still gives 0 sec.
  for (const Case& c : {Case{223380, "1 hr, 2 min, 3 sec"}, Case{216000, "1 hr"}, Case{7500, "2 min, 5 sec"},
                        Case{59, "0 sec"}, Case{216000 + 180, "1 hr, 3 sec"}}) {
    FWStr<63> text;
    FormatTickDuration(text, c.value);
    EXPECT_STREQ(text.CString(), c.text) << c.value;
  }
  // The unit is chosen before rounding, so 1048575 stays in KB and shows as 1024.0 KB, though one
  // byte more is 1.0 MB.
  for (const Case& c : {Case{0, "0 bytes"}, Case{1, "1 byte"}, Case{1023, "1023 bytes"}, Case{1024, "1.0 KB"},
                        Case{1048575, "1024.0 KB"}, Case{1048576, "1.0 MB"}, Case{1572864, "1.5 MB"}}) {
    FWStr<63> text;
    FormatByteCount(text, c.value);
    EXPECT_STREQ(text.CString(), c.text) << c.value;
  }
}

}  // namespace
