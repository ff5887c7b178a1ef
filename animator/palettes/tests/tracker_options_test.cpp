// The tracking options dialog: its fields, and sizes out of range refused
// through the range alert rather than taken.
#include "animator/palettes/tracker_options.h"

#include <gtest/gtest.h>

#include <string>

#include "animator/shell/dialog_helpers.h"
#include "animator/shell/tests/shell_test_support.h"
#include "base/fw_string.h"
#include "framework/application.h"
#include "framework/controls/edit_text.h"

namespace {

class TrackerOptionsDialog : public shell_test::ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    new FWApp;
  }
  static std::string Field(FWWindow* d, std::int32_t id) {
    FWDynamicString text;
    Dialog_GetFieldString(d, id, &text);
    return text.CString();
  }
  static void Type(FWWindow* d, std::int32_t id, const char* text) {
    FWSetEditTextString(d, id, FWDynamicString(text), nullptr);
  }
};

TEST_F(TrackerOptionsDialog, TheFieldsCarryTheOptionsBothWays) {
  TWTrackerInfo dialog;
  TrackerOptions options;
  options.patternSize = 21;
  options.smoothKind = 1;
  options.smoothHorizontal = true;
  options.loupeSource = 9;
  dialog.Fill(options);
  EXPECT_EQ(Field(&dialog, 6), "21");
  EXPECT_EQ(Field(&dialog, 13), "9");
  Type(&dialog, 12, "80");
  TrackerOptions read;
  ASSERT_TRUE(dialog.Read(read));
  EXPECT_EQ(read.patternSize, 21);
  EXPECT_EQ(read.smoothKind, 1);
  EXPECT_TRUE(read.smoothHorizontal);
  EXPECT_TRUE(read.smoothVertical);
  EXPECT_EQ(read.loupeSize, 80);
  EXPECT_EQ(read.loupeSource, 9);
}

// A size of 0 brings up the range alert; cancelled, nothing is taken and
// OK keeps the dialog open.  One alert a test: the headless alert is
// answered by the one key queued for it.
TEST_F(TrackerOptionsDialog, APatternOfZeroShowsTheRangeAlert) {
  TWTrackerInfo dialog;
  dialog.Fill(TrackerOptions());
  Type(&dialog, 6, "0");
  TrackerOptions read;
  read.patternSize = 99;
  ws->SetFocus(0);
  ws->InjectKeyDown(FWKey::kEscape);  // the range alert's cancel
  EXPECT_FALSE(dialog.Read(read));
  EXPECT_EQ(read.patternSize, 99) << "nothing taken";
  Type(&dialog, 6, "255");
  EXPECT_TRUE(dialog.Read(read)) << "the largest is taken without asking";
  EXPECT_EQ(read.patternSize, 255);
}

TEST_F(TrackerOptionsDialog, ALoupeSourceOfZeroShowsTheRangeAlert) {
  TWTrackerInfo dialog;
  dialog.Fill(TrackerOptions());
  Type(&dialog, 13, "0");
  TrackerOptions read;
  ws->SetFocus(0);
  ws->InjectKeyDown(FWKey::kEscape);
  EXPECT_FALSE(dialog.Read(read));
  EXPECT_EQ(read.loupeSource, 15);
}

TEST(TrackerPatternSize, AnEvenSizeIsRaisedByOne) {
  EXPECT_EQ(TrackerOddPatternSize(16), 17);
  EXPECT_EQ(TrackerOddPatternSize(15), 15);
}

}  // namespace
