// The frame range, frame rate, save and colour questions, answered with
// keys and clicks on the headless screen.
#include "animator/dialogs/frame_questions.h"

#include "animator/channels/curves/project_time.h"
#include "animator/dialogs/tests/small_dialog_fixture.h"
#include "base/files/fs_locator.h"
#include <optional>

#include "framework/color_picker_services.h"

namespace {

// The frame offset lives in the global gProjectTime, so the fixture copies it before a test and
// writes it back afterwards; an offset left at -1 would shift the numbers of later tests.
class FrameQuestionTest : public SmallDialogTest {
 protected:
  void SetUp() override {
    SmallDialogTest::SetUp();
    saved_ = gProjectTime;
  }
  void TearDown() override {
    gProjectTime = saved_;
    SmallDialogTest::TearDown();
  }
  ProjectTime saved_;
};

TEST_F(FrameQuestionTest, TheOffsetShiftsWhatIsShownAndAReversedRangeComesBackOrdered) {
  gProjectTime.frameNumberOffset = -1;
  EXPECT_EQ(FrameQuestion_Shown(1, false), 0);
  EXPECT_EQ(FrameQuestion_Shown(100, false), 99);
  // Two fields make one frame: internal 9 is in frame (9 + 1) / 2 = 5, shown as 4 with the offset
  // of -1. The way back gives the frame's first field: shown 2 is frame 3, and 2 * 3 - 1 = 5.
  EXPECT_EQ(FrameQuestion_Shown(1, true), 0);
  EXPECT_EQ(FrameQuestion_Shown(9, true), 4);
  EXPECT_EQ(FrameQuestion_Internal(2, true), 5);
  std::int32_t first = 1, last = 100;
  bool reversed = false;
  // Typed numbers are shown numbers: 99 is internal 100 and 0 is internal 1. The first then lies
  // past the last, so the two are exchanged and reversed is set.
  Type("99");
  Key(FWKey::kTab);
  Type("0");
  Key(FWKey::kReturn);
  EXPECT_TRUE(AskForFrameRange(first, last, reversed, 100, false));
  EXPECT_EQ(first, 1);
  EXPECT_EQ(last, 100);
  EXPECT_TRUE(reversed);
  EXPECT_EQ(Beeps(), 0);
  // Fields: frame 2 is field 5.
  first = 1, last = 9, reversed = false;
  Type("2");
  Key(FWKey::kReturn);
  EXPECT_TRUE(AskForFrameRange(first, last, reversed, 9, true));
  EXPECT_EQ(first, 5);
  EXPECT_EQ(last, 9);
  EXPECT_FALSE(reversed);
}

// Each field is checked on its own against the first frame there is and
// the maximum: a refused frame beeps and the field keeps its old frame.
TEST_F(FrameQuestionTest, AFrameOutsideTheRangeBeepsAndTheFieldKeepsItsFrame) {
  // A refused field does not hold the dialog open: Return still answers true. In the first row -5
  // would be internal -4, below 1, so first stays 1, while 20 becomes 21. The last row is reversed
  // but in range, so it is ordered without a beep.
  const struct {
    std::int32_t offset;
    const char* first;
    const char* last;
    int beeps;
    std::int32_t wantFirst, wantLast;
  } cases[] = {
      {-1, "-5", "20", 1, 1, 21},  // below frame 0
      {0, "0", "20", 1, 1, 20},    // frame 0 does not exist without an offset
      {0, "51", "20", 1, 1, 20},   // past the maximum
      {0, "3", "51", 1, 3, 10},
      {0, "50", "1", 0, 1, 50},
  };
  for (const auto& c : cases) {
    gProjectTime.frameNumberOffset = c.offset;
    std::int32_t first = 1, last = 10;
    bool reversed = false;
    const int before = Beeps();
    Type(c.first);
    Key(FWKey::kTab);
    Type(c.last);
    Key(FWKey::kReturn);
    EXPECT_TRUE(AskForFrameRange(first, last, reversed, 50, false)) << c.first;
    EXPECT_EQ(Beeps() - before, c.beeps) << c.first << " " << c.last;
    EXPECT_EQ(first, c.wantFirst) << c.first << " " << c.last;
    EXPECT_EQ(last, c.wantLast) << c.first << " " << c.last;
  }
}

TEST_F(FrameQuestionTest, SwapExchangesTheTextsAndASpanComesBackOrderedWithoutTheButton) {
  DialogClicker clicker;
  std::int32_t first = 3, last = 7;
  bool reversed = false;
  // The swap leaves 7 and 3 in the fields; they come back as 3 and 7, and only reversed tells of
  // the exchange.
  clicker.ClickNext(kFrameRangeSwap, [&] { Key(FWKey::kReturn); });
  EXPECT_TRUE(AskForFrameRange(first, last, reversed, 50, false));
  EXPECT_EQ(first, 3);
  EXPECT_EQ(last, 7);
  EXPECT_TRUE(reversed);

  // Typing 9 over the 3 gives 9 to 7, answered as 7 to 9. The span question has no reversed flag
  // to tell of it.
  first = 3, last = 7;
  Type("9");
  Key(FWKey::kReturn);
  EXPECT_TRUE(AskForFrameSpan(first, last, 50, FWDynamicString("Tracked frames. ")));
  EXPECT_EQ(first, 7);
  EXPECT_EQ(last, 9);
  // Cancel leaves the caller's frames.
  Type("1");
  Key(FWKey::kEscape);
  EXPECT_FALSE(AskForFrameSpan(first, last, 50, FWDynamicString("")));
  EXPECT_EQ(first, 7);
}

TEST_F(FrameQuestionTest, TheRateCountsFieldsAndARateOfZeroIsRefused) {
  double rate = 25;
  bool fields = true;
  Key(FWKey::kReturn);  // 12.5 frames shown, unchanged
  EXPECT_TRUE(AskForFrameRate(rate, fields));
  EXPECT_EQ(rate, 25);
  EXPECT_TRUE(fields);
  // The field takes frames per second while rate counts fields: 25 typed is 50 stored.
  Type("25");
  Key(FWKey::kReturn);
  EXPECT_TRUE(AskForFrameRate(rate, fields));
  EXPECT_EQ(rate, 50);
  const int before = Beeps();
  Type("0");
  Key(FWKey::kReturn);  // beeps, the dialog stays
  Key(FWKey::kEscape);
  EXPECT_FALSE(AskForFrameRate(rate, fields));
  EXPECT_EQ(Beeps() - before, 1);
  EXPECT_EQ(rate, 50);
}

TEST_F(FrameQuestionTest, SaveChangesAnswersByButtonAndF1) {
  Atlas::FS_Locator file("/home/user/scenes/walk.prj");
  Key(FWKey::kReturn);
  EXPECT_EQ(AskSaveChanges(file), kSaveFile);
  Key(FWKey::kEscape);
  EXPECT_EQ(AskSaveChanges(file), kSaveCancelled);
  DialogClicker clicker;
  clicker.ClickNext(kSaveChangesDontSave);
  EXPECT_EQ(AskSaveChanges(file), kDontSave);
  // F1 is released only at the end of the test, so it is still down for the Return that answers
  // kSaveFileHeld.
  clicker.ClickNext(kSaveChangesDontSave, [&] { ws->InjectKeyDown(FWKey::kF1); });  // held after the press
  EXPECT_EQ(AskSaveChanges(file), kDontSaveHeld);
  Key(FWKey::kReturn);
  EXPECT_EQ(AskSaveChanges(file), kSaveFileHeld);
  ws->InjectKeyUp(FWKey::kF1);
}

// The names as they are, whatever carets they hold.
TEST_F(FrameQuestionTest, TheSaveMessageNamesTheFileAndItsFolderAsTheyAre) {
  // A caret and digit in a name must not be taken for a placeholder, or the folder could end up
  // inside "walk^1.prj".
  const struct {
    const char* path;
    const char* message;
  } cases[] = {
      {"/home/user/scenes/walk.prj", "Save the changes to \"walk.prj\" in \"scenes\" before closing?"},
      {"/home/^0^1/walk^1.prj", "Save the changes to \"walk^1.prj\" in \"^0^1\" before closing?"},
      {"/d/^2^3.prj", "Save the changes to \"^2^3.prj\" in \"d\" before closing?"},
  };
  for (const auto& c : cases) {
    FWStr<255> message;
    SaveChangesMessage(Atlas::FS_Locator(c.path), message);
    EXPECT_STREQ(message.CString(), c.message) << c.path;
  }
}

class PickerDouble : public ColorPickerServices {
 public:
  // Keeps the colour it was handed before overwriting it. An empty answer plays a cancelled
  // picker: color stays untouched and false is returned.
  bool FWRunColorPicker(FWPickerColor& color, const FWString*, bool) override {
    seen = color;
    if (answer) color = *answer;
    return answer.has_value();
  }
  FWPickerColor seen;
  std::optional<FWPickerColor> answer;
};

TEST_F(FrameQuestionTest, APackedColourGoesThroughThePickerByteForByte) {
  PickerDouble picker;
  ColorPicker::Install(&picker);
  std::uint8_t argb[4] = {255, 0, 128, 255};
  picker.answer = std::nullopt;
  EXPECT_FALSE(AskForPackedColor(true, argb, nullptr));
  EXPECT_EQ(picker.seen.alpha, 1.0f);
  EXPECT_EQ(picker.seen.red, 0.0f);
  EXPECT_EQ(picker.seen.blue, 1.0f);
  EXPECT_EQ(argb[2], 128);
  // Starts from the colour the picker was given, so the components left alone must return to their
  // old bytes, green to 128. Red at 0.5 is 127.5 of 255 and becomes 127.
  picker.answer = picker.seen;
  picker.answer->red = 0.5f;
  EXPECT_TRUE(AskForPackedColor(true, argb, nullptr));
  EXPECT_EQ(argb[0], 255);
  EXPECT_EQ(argb[1], 127);
  EXPECT_EQ(argb[2], 128);
  EXPECT_EQ(argb[3], 255);
  // A component out of 0..1 never wraps its byte.
  picker.answer = FWPickerColor{0.0f, -0.5f, 1.5f, 1.0f};
  // Green at -0.5 stops at 0 and red at 1.5 stops at 255.
  EXPECT_TRUE(AskForPackedColor(true, argb, nullptr));
  EXPECT_EQ(argb[3], 0);
  EXPECT_EQ(argb[2], 0);
  EXPECT_EQ(argb[1], 255);
  // The picker is a local object, so it is taken out before the test ends; with none installed the
  // question answers false.
  ColorPicker::Install(nullptr);
  EXPECT_FALSE(AskForPackedColor(true, argb, nullptr));
}

}  // namespace
