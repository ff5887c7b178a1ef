// The key channel dialog on the headless screen, over channels of a group
// whose edits are recorded into the real undo ring.
#include "animator/dialogs/key_channel_dialog.h"

#include <gtest/gtest.h>

#include <vector>

#include "animator/channels/channel.h"
#include "animator/channels/channel_key_edits.h"
#include "animator/channels/channel_values.h"
#include "animator/channels/curves/curve_block.h"
#include "animator/channels/curves/curve_key.h"
#include "animator/dialogs/tests/small_dialog_fixture.h"
#include "animator/dialogs/tests/undo_scene_fixture.h"
#include "animator/scene/scene_undo_step.h"
#include "animator/scene/element_kind.h"
#include "animator/shell/dialog_helpers.h"
#include "framework/controls/check_box.h"
#include "framework/controls/edit_text.h"
#include "framework/controls/list_box.h"
#include "framework/controls/list_box_item.h"
#include "framework/controls/popup.h"
#include "framework/view.h"
#include "framework/view_manager.h"

namespace {

// Drives the one dialog behind KeyChannelDialog_Dialog() the way a user would: open it on a
// channel, choose rows, type into fields, click boxes, then read the curve's keys back. The
// helpers that act on the dialog can be static because they fetch it at each call, so they are
// valid only between SetUp and TearDown. Item ids are the layout's numbers; 9 is the time field
// and 10 the value field.
class KeyChannelDialogTest : public UndoSceneTest {
 protected:
  void SetUp() override {
    // The scene comes first, then the screen, then the dialog that needs the screen. A failed
    // ASSERT here keeps the test body from running, but TearDown still runs.
    UndoSceneTest::SetUp();
    screen_.Start();
    ASSERT_TRUE(KeyChannelDialog_Create());
    ASSERT_NE(KeyChannelDialog_Dialog(), nullptr);
    group_ = Add(kKindGroup);
  }
  void TearDown() override {
    // Taken down in the reverse order: the dialog goes while its screen still runs, and the scene
    // with the channels it showed goes last.
    KeyChannelDialog_Delete();
    screen_.Stop();
    UndoSceneTest::TearDown();
  }
  // A scalar channel keyed at the times with the values 10, 20, ...
  Channel* Keyed(std::int32_t id, std::int16_t type, std::vector<double> times) {
    Channel* c = AddChannel(group_, id);
    Channel_SetInterpolation(c, type);
    // Raised by 10 before each insertion, so key n holds 10 * n: three keys hold 10, 20 and 30.
    // The tests compare against these numbers.
    double v = 0;
    for (double t : times) {
      v += 10;
      EXPECT_TRUE(Channel_InsertKey(c, t, ValueTypeDouble, &v));
    }
    Channel_RebuildCurve(c);
    return c;
  }
  // A three-component channel keyed at 0, 1 and 2, on a speed curve.
  Channel* SpeedKeyed(std::int32_t id) {
    Channel* c = AddChannel(group_, id);
    for (double t : {0.0, 1.0, 2.0}) {
      const double v[3] = {t, 2 * t, 0};
      EXPECT_TRUE(Channel_InsertKey(c, t, ValueTypeThree, v));
    }
    Channel_SetSpeedOn(c, true);
    Channel_RebuildCurve(c);
    return c;
  }
  static DFWDialogKeyChannel* Dialog() { return KeyChannelDialog_Dialog(); }
  static FWView* View(std::int32_t id) { return Dialog()->ViewMngr().FindViewById(id); }
  // Chooses the rows (from 1) as a click would.
  static void Choose(std::vector<std::int32_t> rows) {
    ListBox* list = Dialog()->Keys();
    // Clears the old choice first, so that the given rows replace it. Rows count from 1 and
    // GetItem from 0, hence row - 1. ShowKey then fills the fields from the chosen key; a test
    // that types before this would edit whichever key was shown last.
    for (ListNode<ListBoxItem>* n = list->Items().Head(); n; n = n->next) n->item->SetSelected(false);
    for (std::int32_t row : rows) list->GetItem(row - 1)->SetSelected(true);
    KeyChannelDialog_ShowKey(KeyChannelDialog_ChosenRow());
  }
  static void Type(std::int32_t field, const char* text) { TypeInto(Dialog(), field, text); }
  static void Click(std::int32_t box, bool on) { ClickBox(Dialog(), box, on); }
  static std::vector<double> Times(Channel* c) {
    // Reads the main curve in its own list order, so comparing the result with a list of times
    // also checks that the keys are still sorted.
    std::vector<double> times;
    for (CurveKey* k = Channel_GetMainCurve(c)->firstKey; k; k = NextKey(k)) times.push_back(k->time);
    return times;
  }
  static CurveKey* Key(Channel* c, int n) {
    // Counts from 1: for n = 1 the first decrement gives 0 and the first key is returned; for n =
    // 3 the loop moves on twice. Gives null when the curve has fewer than n keys.
    CurveKey* k = Channel_GetMainCurve(c)->firstKey;
    while (k && --n > 0) k = NextKey(k);
    return k;
  }
  static bool Shown(std::int32_t id) { return Dialog_IsControlShown(Dialog(), id); }

  HeadlessDialogScreen screen_;
  Element* group_ = nullptr;
};

TEST_F(KeyChannelDialogTest, ATimeAnotherKeyHoldsIsRefusedAndTheFieldShowsTheKeysTimeAgain) {
  Channel* c = Keyed(2000, CurveLinear, {0, 1, 2});
  KeyChannelDialog_Open(c);
  EXPECT_TRUE(Dialog()->IsVisible());
  ASSERT_EQ(Dialog()->Keys()->Items().Count(), 3u);
  Choose({2});
  // Taken after opening and choosing, so that the comparisons below count the typed edits alone.
  const std::int32_t depth = Undo_Depth();
  // Row 2 is the key at time 1; time 2 belongs to row 3.
  Type(9, "2");
  EXPECT_EQ(Times(c), (std::vector<double>{0, 1, 2}));
  EXPECT_EQ(Undo_Depth(), depth);
  EXPECT_EQ(FWGetEditTextFloat(Dialog(), 9), 1) << "the field shows the key's own time";
  // A free time moves the key in one undo step.
  Type(9, "1.5");
  EXPECT_EQ(Times(c), (std::vector<double>{0, 1.5, 2}));
  EXPECT_EQ(Undo_Depth(), depth + 1);
  Undo_PerformStep();
  EXPECT_EQ(Times(c), (std::vector<double>{0, 1, 2}));
}

// Keys further apart than the doubles reach leave segments of infinite
// length, whose values are no numbers: such a time is refused like a taken
// one; a far time the span still holds is taken.
TEST_F(KeyChannelDialogTest, ATimeTooFarFromTheOtherKeysIsRefusedAndTheFieldShowsTheKeysTime) {
  Channel* c = Keyed(2000, CurveLinear, {0, 1, 2});
  KeyChannelDialog_Open(c);
  Choose({3});
  // The span from 0 to 1e308 is still a finite double, so this move is accepted and recorded. The
  // depth is therefore read after it.
  Type(9, "1e308");
  EXPECT_EQ(Times(c), (std::vector<double>{0, 1, 1e308}));
  const std::int32_t depth = Undo_Depth();
  Choose({1});
  // From -1e308 to the key at 1e308 is 2e308, past the largest double (about 1.8e308), so the span
  // would be infinite although both times are finite.
  Type(9, "-1e308");
  EXPECT_EQ(Times(c), (std::vector<double>{0, 1, 1e308}));
  EXPECT_EQ(Undo_Depth(), depth);
  EXPECT_EQ(FWGetEditTextFloat(Dialog(), 9), 0) << "the field shows the key's own time";
}

// Text that is no number, or no finite one, changes no key, records no
// undo step and gives way to the key's own time or value in the field.
TEST_F(KeyChannelDialogTest, TextThatIsNoFiniteNumberChangesNoKeyAndTheFieldShowsItsValueAgain) {
  Channel* c = Keyed(2000, CurveLinear, {0, 1, 2});
  KeyChannelDialog_Open(c);
  Choose({2});
  const std::int32_t depth = Undo_Depth();
  // Field 9 must fall back to time 1 and field 10 to value 20, the second key's own numbers. 1e999
  // is written as a plain number but overflows a double, so checking the spelling alone would let
  // an infinity through.
  for (std::int32_t field : {9, 10})
    for (const char* text : {"abc", "nan", "-nan", "inf", "-inf", "+inf", "1e999", "-1e999", "--", "@*1e999"}) {
      SCOPED_TRACE(testing::Message() << "field " << field << ": " << text);
      Type(field, text);
      EXPECT_EQ(Times(c), (std::vector<double>{0, 1, 2}));
      EXPECT_EQ(Key(c, 2)->value, 20);
      EXPECT_EQ(Undo_Depth(), depth);
      EXPECT_EQ(FWGetEditTextFloat(Dialog(), field), field == 9 ? 1 : 20);
    }
}

TEST_F(KeyChannelDialogTest, AValueTypedIsOneUndoStepAndAnUnchangedTextRecordsNothing) {
  Channel* c = Keyed(2000, CurveTCB, {0, 1, 2});
  KeyChannelDialog_Open(c);
  Choose({3});
  EXPECT_TRUE(Shown(14)) << "a TCB key shows its page";
  const std::int32_t depth = Undo_Depth();
  // Hands the value field to the dialog with its text untouched, as leaving the field would. The
  // text still stands for the key's value, so there is nothing to record.
  Dialog()->HandleControl(View(10));
  EXPECT_EQ(Undo_Depth(), depth);
  // Two fields, two undo steps: the value goes from 30 to 7, and field 15 sets the continuity. Two
  // undos are needed before the value is 30 again.
  Type(10, "7");
  Type(15, "0.5");
  EXPECT_EQ(Key(c, 3)->value, 7);
  EXPECT_FLOAT_EQ(Key(c, 3)->continuity, 0.5f);
  EXPECT_EQ(Undo_Depth(), depth + 2);
  Undo_PerformStep();
  Undo_PerformStep();
  EXPECT_EQ(Key(c, 3)->value, 30);
}

TEST_F(KeyChannelDialogTest, TheAngleControlsFollowTheKeysNeighbours) {
  Channel* c = Keyed(2000, CurveBezier, {0, 1, 2});
  KeyChannelDialog_Open(c);
  // Items 19 to 21 need a key before the chosen one, and 24 to 26 a key after it. With three keys
  // the first row lacks the former, the last row the latter, and only the middle row has both,
  // which box 22 needs because it ties the two angles together.
  struct Case {
    std::int32_t row;
    bool before, after;
  };
  for (const Case& k : {Case{1, false, true}, Case{2, true, true}, Case{3, true, false}}) {
    Choose({k.row});
    EXPECT_EQ(Shown(19), k.before) << k.row;
    EXPECT_EQ(Shown(20), k.before) << k.row;
    EXPECT_EQ(Shown(21), k.before) << k.row;
    EXPECT_EQ(Shown(24), k.after) << k.row;
    EXPECT_EQ(Shown(25), k.after) << k.row;
    EXPECT_EQ(Shown(26), k.after) << k.row;
    EXPECT_EQ(Shown(22), k.before && k.after) << k.row;
  }
}

TEST_F(KeyChannelDialogTest, ABezierAngleTypedMovesTheOtherWhileTiedAndMakesTheAnglesByHand) {
  Channel* c = Keyed(2000, CurveBezier, {0, 1, 2});
  KeyChannelDialog_Open(c);
  Choose({2});
  CurveKey* key = Key(c, 2);
  // The rest relies on a fresh key with neither bit set: angles tied and not set by hand. Box 23
  // shows the second of these, on now and off once an angle has been typed.
  ASSERT_FALSE(key->tangentFlags & (TangentBrokenBit | TangentByHandBit));
  EXPECT_TRUE(FWGetCheckBoxValue(Dialog(), 23));
  Type(20, "30");
  EXPECT_DOUBLE_EQ(Key_GetTangent(key, CurveBezier, AngleOut), 30);
  EXPECT_DOUBLE_EQ(Key_GetTangent(key, CurveBezier, AngleIn), 30);
  EXPECT_TRUE(key->tangentFlags & TangentByHandBit);
  EXPECT_FALSE(FWGetCheckBoxValue(Dialog(), 23));
  // Untied (box 22 off sets bit 0), the in-angle stays.
  Click(22, false);
  EXPECT_TRUE(key->tangentFlags & TangentBrokenBit);
  // Field 25 writes AngleIn. With the tie broken, AngleOut keeps the 30 that the tied edit gave to
  // both.
  Type(25, "-10");
  EXPECT_DOUBLE_EQ(Key_GetTangent(key, CurveBezier, AngleIn), -10);
  EXPECT_DOUBLE_EQ(Key_GetTangent(key, CurveBezier, AngleOut), 30);
}

// Undo gives a key its angles and its tangent flags back, whether the angle
// was typed in the dialog or edited through the channel layer.
TEST_F(KeyChannelDialogTest, UndoOfAnAngleEditGivesTheKeyItsAnglesAndFlagsBack) {
  Channel* c = Keyed(2000, CurveBezier, {0, 1, 2});
  CurveKey* key = Key(c, 2);
  // Copied before the first edit and compared after both undos. The pointer to the key is used
  // throughout, so the test also relies on undo writing the old angles into the same key.
  const double out = key->outAngle, in = key->inAngle;
  const std::uint32_t flags = key->tangentFlags;
  // If the key already stood at 30, typing 30 would change nothing and the undo would prove
  // nothing.
  ASSERT_NE(out, 30);
  KeyChannelDialog_Open(c);
  Choose({2});
  Type(20, "30");
  ASSERT_DOUBLE_EQ(key->outAngle, 30);
  Undo_PerformStep();
  EXPECT_DOUBLE_EQ(key->outAngle, out);
  EXPECT_DOUBLE_EQ(key->inAngle, in);
  EXPECT_EQ(key->tangentFlags, flags);

  {
    // The block ends the step object's life before the undo below runs, so the edit lies inside a
    // finished step.
    SceneUndoStep step;
    // The 2 numbers the key from 1: the new angle is then found on Key(c, 2).
    Channel_EditKey(c, 0, KeyParamInAngle, 2, -40);
  }
  ASSERT_DOUBLE_EQ(key->inAngle, -40);
  Undo_PerformStep();
  EXPECT_DOUBLE_EQ(key->outAngle, out);
  EXPECT_DOUBLE_EQ(key->inAngle, in);
  EXPECT_EQ(key->tangentFlags, flags);
}

TEST_F(KeyChannelDialogTest, InSpeedModeTheValueFieldEditsTheSpeedAndThePopupsAreDimmed) {
  Channel* c = SpeedKeyed(1010);
  ASSERT_TRUE(Channel_HasSpeedCurve(c));
  KeyChannelDialog_Open(c);
  EXPECT_TRUE(KeyChannelDialog_IsSpeedMode());
  for (std::int32_t popup : {3, 4, 5}) EXPECT_TRUE(View(popup)->IsDisabled()) << popup;
  Choose({2});
  EXPECT_FALSE(Shown(27));
  const std::int32_t depth = Undo_Depth();
  Type(10, "4");
  // The typed number must land in the speed curve's second key, the one that matches row 2, and
  // not in the main curve that field 10 edits in the other mode.
  CurveKey* speedKey = Channel_GetSpeedCurve(c)->firstKey;
  speedKey = NextKey(speedKey);
  EXPECT_FLOAT_EQ(Key_GetSpeedParam(speedKey, 1), 4);
  EXPECT_TRUE(speedKey->flags & KeySpeedSetBit);
  EXPECT_EQ(Undo_Depth(), depth + 1);
}

// Tension, continuity, bias and speed are kept in single precision: a
// number past its range would be stored as an infinity (or worse, the
// conversion having no value), making the curve infinite.  Refused: the
// key stays, nothing is recorded and the field shows the kept value.
TEST_F(KeyChannelDialogTest, ANumberPastSinglePrecisionIsRefusedInTheTCBAndSpeedFields) {
  Channel* tcb = Keyed(2000, CurveTCB, {0, 1, 2});
  KeyChannelDialog_Open(tcb);
  Choose({2});
  const std::int32_t depth = Undo_Depth();
  // Fields 14, 15 and 16 are TCB parameters 1, 2 and 3, hence field - 13. Both texts are finite
  // doubles, so a test for finite numbers would pass them; they lie beyond the largest float,
  // about 3.4e38. 1e38 below still fits.
  for (std::int32_t field : {14, 15, 16}) {
    for (const char* text : {"1e300", "-1e39"}) {
      Type(field, text);
      EXPECT_EQ(Key_GetTCB(Key(tcb, 2), field - 13), 0.0f) << field << " " << text;
      EXPECT_EQ(FWGetEditTextFloat(Dialog(), field), 0) << field << " " << text;
    }
  }
  EXPECT_EQ(Undo_Depth(), depth);
  Type(14, "1e38");
  EXPECT_FLOAT_EQ(Key_GetTCB(Key(tcb, 2), 1), 1e38f) << "the largest range is taken";

  Channel* c = SpeedKeyed(1010);
  // Opens the second channel without closing the first, so the same dialog has to change over to
  // speed mode.
  KeyChannelDialog_Open(c);
  ASSERT_TRUE(KeyChannelDialog_IsSpeedMode());
  Choose({2});
  CurveKey* speedKey = NextKey(Channel_GetSpeedCurve(c)->firstKey);
  const float speed = Key_GetSpeedParam(speedKey, 1);
  const std::int32_t before = Undo_Depth();
  Type(10, "1e300");
  EXPECT_EQ(Key_GetSpeedParam(speedKey, 1), speed);
  // An accepted speed sets this bit, so finding it clear shows that the refusal left no trace in
  // the flags either.
  EXPECT_FALSE(speedKey->flags & KeySpeedSetBit);
  EXPECT_EQ(Undo_Depth(), before);
}

TEST_F(KeyChannelDialogTest, TheHoldFlagGoesToTheChosenRowsOnlyInOneStepAndTheExtrapolationsRecordNoUndo) {
  Channel* c = Keyed(2000, CurveLinear, {0, 1, 2, 3});
  KeyChannelDialog_Open(c);
  Choose({1});
  // Box 27 is the hold flag. This click is made before the depth is read, so it stays out of the
  // step counted below.
  Click(27, true);
  ASSERT_TRUE(Key(c, 1)->flags & KeyHoldBit);
  const std::int32_t depth = Undo_Depth();
  Choose({1, 3});
  // Item 2 carries the flag from the key shown to the chosen rows: key 3 gains it, keys 2 and 4 do
  // not. The marked bit must be clear on all four afterwards.
  KeyChannelDialog_ApplyToOtherKeys(27, 2);
  const std::vector<bool> held = {bool(Key(c, 1)->flags & KeyHoldBit), bool(Key(c, 2)->flags & KeyHoldBit),
                                  bool(Key(c, 3)->flags & KeyHoldBit), bool(Key(c, 4)->flags & KeyHoldBit)};
  EXPECT_EQ(held, (std::vector<bool>{true, false, true, false}));
  for (int n = 1; n <= 4; ++n) EXPECT_FALSE(Key(c, n)->flags & KeyMarkedBit) << n;
  EXPECT_EQ(Undo_Depth(), depth + 1);
  // Takes back the carrying alone: key 3 loses the flag, while key 1 keeps the one it got from the
  // earlier click.
  Undo_PerformStep();
  EXPECT_FALSE(Key(c, 3)->flags & KeyHoldBit);
  EXPECT_TRUE(Key(c, 1)->flags & KeyHoldBit);
  // Item 1 carries it to every key; nothing chosen carries nothing.
  KeyChannelDialog_ApplyToOtherKeys(27, 0);
  EXPECT_FALSE(Key(c, 2)->flags & KeyHoldBit);
  KeyChannelDialog_ApplyToOtherKeys(27, 1);
  for (int n = 1; n <= 4; ++n) EXPECT_TRUE(Key(c, n)->flags & KeyHoldBit) << n;

  const std::int32_t before = Undo_Depth();
  // Pop-up 5 sets extrapolation 2 and pop-up 4 extrapolation 1. Entry value 2 is stored as 1.
  // Entry value 3 is stored as 0 with the cycle offset on, so the last entry is a pair of settings
  // and not a number of its own.
  FWSetPopupValue(Dialog(), 5, 2, nullptr);
  Dialog()->DoControl(View(5));
  EXPECT_EQ(Channel_GetExtrapolation(c, 2), 1);
  FWSetPopupValue(Dialog(), 4, 3, nullptr);
  Dialog()->DoControl(View(4));
  EXPECT_EQ(Channel_GetExtrapolation(c, 1), 0);
  EXPECT_TRUE(Channel_GetCycleOffset(c, 1));
  EXPECT_EQ(Undo_Depth(), before);
}

TEST_F(KeyChannelDialogTest, TheListFollowsTheTimeModeAndTheKeyCountAndCloseForgetsTheChannel) {
  Channel* c = Keyed(2000, CurveLinear, {0, 1});
  KeyChannelDialog_Open(c);
  ASSERT_EQ(Dialog()->Keys()->Items().Count(), 2u);
  FWSetPopupValue(Dialog(), 7, 1, nullptr);
  Dialog()->DoControl(View(7));
  EXPECT_STREQ(Dialog()->Keys()->GetItem(1)->GetText().CString(), "31");
  double v = 5;
  // Inserted through the channel layer, without the dialog taking part. The idle call finds the
  // new key count and fills the list again, from 2 rows to 3.
  ASSERT_TRUE(Channel_InsertKey(c, 2, ValueTypeDouble, &v));
  Dialog()->DoIdle();
  EXPECT_EQ(Dialog()->Keys()->Items().Count(), 3u);
  EXPECT_TRUE(KeyChannelDialog_Shows(c));
  KeyChannelDialog_Close();
  EXPECT_FALSE(KeyChannelDialog_Shows(c));
  EXPECT_FALSE(Dialog()->IsVisible());
}

}  // namespace
