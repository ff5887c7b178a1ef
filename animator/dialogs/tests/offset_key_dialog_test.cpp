// The offset key dialog: its settings, edited in the window with undo, and
// their application to the selected elements' channels.
#include "animator/dialogs/offset_key_dialog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "animator/channels/channel.h"
#include "animator/channels/channel_values.h"
#include "animator/channels/curves/curve_block.h"
#include "animator/channels/curves/curve_key.h"
#include "animator/channels/curves/offset_key_settings.h"
#include "animator/channels/offset_key_dialog_services.h"
#include "animator/dialogs/tests/small_dialog_fixture.h"
#include "animator/dialogs/tests/undo_scene_fixture.h"
#include "animator/files/tests/recording_feedback.h"
#include "animator/scene/element_access.h"
#include "animator/scene/selection.h"
#include "animator/scene/undo_ring.h"
#include "framework/controls/check_box.h"
#include "framework/controls/edit_text.h"
#include "framework/view.h"
#include "framework/view_manager.h"

namespace {

using Triple = std::array<double, 3>;

// Apply reads its settings from the global gOffsetKeySettings, so the tests write that struct
// directly and then look at the channels, the undo depth and the posted messages. The struct
// outlives a test, hence the reset on both sides.
class OffsetKeyTest : public UndoSceneTest {
 protected:
  // The base fixture goes first because it sets up the scene and the undo state. Drain comes last,
  // so messages posted during the setup are not counted as a test's own.
  void SetUp() override {
    UndoSceneTest::SetUp();
    OffsetKeyDialog_ResetSettings();
    Drain();
  }
  void TearDown() override {
    OffsetKeyDialog_ResetSettings();
    UndoSceneTest::TearDown();
  }

  // The bit number is also the index of the value: kOffsetRowC + 1 names both the enable bit and
  // the factor of the second axis. This fits the rows A to D but not the time scale, whose factor
  // and centre share one bit; tests set the time settings through their masks instead.
  static void Enable(int bit, double value) {
    gOffsetKeySettings.enableBits |= 1u << bit;
    gOffsetKeySettings.values[bit] = value;
  }
  static double Constant(Channel* c) { return Channel_GetMainCurve(c)->constant; }
  // The channel must hold a vector value, as one prepared by WithVector does, because the part is
  // read without a null check.
  static Triple Vector(Channel* c) {
    const VectorValue* v = Channel_VectorPart(c);
    return {v->xCurve.constant, v->yCurve.constant, v->zCurve.constant};
  }
  // Tells that a code was posted at least once; neither the order nor the number of messages is
  // looked at.
  static bool HasCode(const std::vector<ChangeMessage>& messages, std::int32_t code) {
    return std::any_of(messages.begin(), messages.end(), [&](const ChangeMessage& m) { return m.code == code; });
  }

};

TEST_F(OffsetKeyTest, WithNothingEnabledNoValueMovesButTheElementIsRecordedAndTheChangesPosted) {
  Element* g = Add(kKindGroup);
  Channel* sx = WithValue(ChannelOf(g, 1200), 2);
  Channel* position = WithVector(ChannelOf(g, 1010), 1, 2, 3);
  Selection_Add(g);
  // Offsets typed but not enabled stay out.
  gOffsetKeySettings.values[kOffsetRowA] = 5;
  // If the values were used without their bits, sx would become 2 x 3 = 6 and the position's x 1 +
  // 5 = 6.
  gOffsetKeySettings.values[kOffsetRowC] = 3;
  // Building the scene and selecting the group may post messages too. They are dropped here, so
  // that the later Drain returns what Apply posted.
  Drain();
  const std::int32_t depth = Undo_Depth();
  OffsetKeyDialog_Apply();
  EXPECT_EQ(Constant(sx), 2);
  EXPECT_EQ(Vector(position), (Triple{1, 2, 3}));
  // The step belongs to the selected element, not to a change of value, so it is there although
  // both channels stay as they were.
  EXPECT_EQ(Undo_Depth(), depth + 1);
  const std::vector<ChangeMessage> posted = Drain();
  // Code 16 goes with a selected element; the other six are posted for an empty selection as well.
  for (std::int32_t code : {16, 36, 31, 32, 26, 19, 9}) EXPECT_TRUE(HasCode(posted, code)) << code;
}

TEST_F(OffsetKeyTest, AScaleFactorOfOneLeavesItsAxisAndZeroScalesItToZero) {
  Element* g = Add(kKindGroup);
  Channel* sx = WithValue(ChannelOf(g, 1200), 2);
  Channel* sy = WithValue(ChannelOf(g, 1210), 2);
  Channel* sz = WithValue(ChannelOf(g, 1220), 2);
  Selection_Add(g);
  // Zero is a real factor once its bit is set: 2 x 0 = 0. The third axis has the same zero without
  // the bit and keeps its 2, so a value of zero must not be taken to mean "off", nor a stored zero
  // to mean "on".
  Enable(kOffsetRowC + 0, 1);
  Enable(kOffsetRowC + 1, 0);
  gOffsetKeySettings.values[kOffsetRowC + 2] = 0;  // not enabled
  OffsetKeyDialog_Apply();
  EXPECT_EQ(Constant(sx), 2);
  EXPECT_EQ(Constant(sy), 0);
  EXPECT_EQ(Constant(sz), 2);
  // The whole application is one step.
  Undo_PerformStep();
  EXPECT_EQ(Constant(sy), 2);
}

TEST_F(OffsetKeyTest, ACamerasRotationTakesRowDInEitherModeAndRowsBAndCAreIgnored) {
  for (std::uint32_t mode : {1u, 2u}) {
    Element* camera = Add(kKindCamera);
    // Bits 4 and up of the block hold the mode: 17 for mode 1 and 33 for mode 2. In mode 1 the
    // rotation is the vector channel 1100, in mode 2 the three channels 1240, 1250 and 1260.
    Element_SetOptionBlock(camera, 1 | mode << 4);
    Channel* scale = WithValue(ChannelOf(camera, 1200), 2);
    // Stays null in mode 2, where the checks read the components instead.
    Channel* rotation = mode == 1 ? WithVector(ChannelOf(camera, 1100), 1, 1, 1) : nullptr;
    Channel* components[3] = {};
    if (mode == 2)
      for (int i = 0; i < 3; ++i) components[i] = WithValue(ChannelOf(camera, 1240 + 10 * i), 1);
    // The camera of the first pass is still in the scene and would be offset again if it stayed
    // selected.
    Selection_Clear();
    Selection_Add(camera);
    OffsetKeyDialog_ResetSettings();
    // Row D adds 10, 20 and 30 to rotations of 1, giving 11, 21 and 31. Rows B and C are enabled
    // with values that would show: a 100 added to the rotation, or a scale of 6 instead of 2.
    for (int axis = 0; axis < 3; ++axis) {
      Enable(kOffsetRowD + axis, 10.0 * (axis + 1));
      Enable(kOffsetRowB + axis, 100);
      Enable(kOffsetRowC + axis, 3);
    }
    OffsetKeyDialog_Apply();
    if (mode == 1) {
      EXPECT_EQ(Vector(rotation), (Triple{11, 21, 31}));
    } else {
      for (int i = 0; i < 3; ++i) EXPECT_EQ(Constant(components[i]), 1 + 10.0 * (i + 1)) << i;
    }
    EXPECT_EQ(Constant(scale), 2) << mode;
  }
}

TEST_F(OffsetKeyTest, AnEmptySelectionPostsTheClosingChangesOnly) {
  Drain();
  const std::int32_t depth = Undo_Depth();
  OffsetKeyDialog_Apply();
  // With no element there is nothing to restore, so no step is recorded.
  EXPECT_EQ(Undo_Depth(), depth);
  const std::vector<ChangeMessage> posted = Drain();
  EXPECT_FALSE(HasCode(posted, 16));
  for (std::int32_t code : {36, 31, 32, 26, 19, 9}) EXPECT_TRUE(HasCode(posted, code)) << code;
}

// A time offset or factor that would take key times past the doubles or
// round them onto one another changes nothing and says so; a sound one
// still applies.
TEST_F(OffsetKeyTest, ARetimingThatWouldLoseTheKeysTimesChangesNothingAndSaysSo) {
  RecordingFeedback user;
  // Refusals are counted through this object's alerts. The installed pointer refers to a local
  // variable, so it has to be taken out before that variable goes away.
  UserFeedback::Install(&user);
  struct Case {
    // A zero here leaves the setting disabled for the case; it is not applied as an offset or
    // factor of zero.
    double offset, factor;
    std::vector<double> times;  // after the apply
  };
  const Case cases[] = {
      {1e308, 0, {0, 1, 2}},    // 1e308 + 1 is 1e308
      {-1e308, 0, {0, 1, 2}},
      {0, 1e308, {0, 1, 2}},    // 2e308 is infinite
      {1e16, 0, {0, 1, 2}},     // 1e16 + 1 rounds onto 1e16
      {0, 2, {0, 2, 4}},
      {10, 0, {10, 11, 12}},
  };
  for (const Case& c : cases) {
    Element* g = Add(kKindGroup);
    Channel* sx = ChannelOf(g, 1200);
    // The key's value is its own time. Near 1e16 doubles lie 2 apart, so times 0 and 1 would both
    // land on 1e16 and two keys would share a time.
    for (double t : {0.0, 1.0, 2.0}) ASSERT_TRUE(Channel_InsertKey(sx, t, ValueTypeDouble, &t));
    Channel_RebuildCurve(sx);
    Selection_Add(g);
    // The bits below are or-ed in, so without the reset the offset of an earlier case would still
    // be enabled in a case that sets just the factor.
    OffsetKeyDialog_ResetSettings();
    if (c.offset != 0) {
      gOffsetKeySettings.enableBits |= kOffsetTimeBit;
      gOffsetKeySettings.values[kOffsetTime] = c.offset;
    }
    if (c.factor != 0) {
      gOffsetKeySettings.enableBits |= kOffsetTimeScaleBit;
      gOffsetKeySettings.values[kOffsetTimeFactor] = c.factor;
    }
    user.alerts.clear();
    const std::int32_t depth = Undo_Depth();
    OffsetKeyDialog_Apply();
    std::vector<double> times;
    for (const CurveKey* k = Channel_GetMainCurve(sx)->firstKey; k; k = NextKey(k)) times.push_back(k->time);
    EXPECT_EQ(times, c.times) << c.offset << " " << c.factor;
    // Unchanged times mean a refusal. The two sound cases differ at one end: 0, 2, 4 ends in 4,
    // and 10, 11, 12 starts with 10.
    const bool refused = c.times.front() == 0 && c.times.back() == 2;
    EXPECT_EQ(user.alerts.size(), refused ? 1u : 0u) << c.offset << " " << c.factor;
    // A refusal must come before the undo step is recorded, or the user would get a step that
    // undoes nothing.
    EXPECT_EQ(Undo_Depth(), refused ? depth : depth + 1) << c.offset << " " << c.factor;
    Selection_Clear();
  }
  UserFeedback::Install(nullptr);
}

// A factor or offset that would take key values past the doubles changes
// nothing and says so, for the second element as for the first; a large
// one the values hold still applies.
TEST_F(OffsetKeyTest, AnOffsetOrFactorThatWouldMakeValuesInfiniteChangesNothingAndSaysSo) {
  RecordingFeedback user;
  UserFeedback::Install(&user);
  struct Case {
    int setting;
    double value;
    bool refused;
  };
  // The largest double is about 1.8e308. The refused cases would reach 2e308, 2e308 and -2.7e308;
  // the accepted ones give 2 x 1e307 = 2e307 and 1e308 - 1e308 = 0.
  const Case cases[] = {
      {kOffsetRowC + 0, 1e308, true},   // 2 x 1e308
      {kOffsetRowA + 1, 1e308, true},   // 1e308 + 1e308
      {kOffsetRowD + 2, -1.7e308, true},  // a rotation of -1e308
      {kOffsetRowC + 0, 1e307, false},
      {kOffsetRowA + 1, -1e308, false},
  };
  for (const Case& c : cases) {
    // The test gives this element no values, so the overflow lies in the second one. Apply has to
    // find it there before it records or changes anything.
    Element* first = Add(kKindGroup);
    Element* g = Add(kKindGroup);
    Channel* sx = WithValue(ChannelOf(g, 1200), 2);
    Channel* position = WithVector(ChannelOf(g, 1010), 1, 1e308, 3);
    Channel* rotation = WithValue(ChannelOf(g, 1140), -1e308);
    Selection_Add(first);
    Selection_Add(g);
    OffsetKeyDialog_ResetSettings();
    Enable(c.setting, c.value);
    user.alerts.clear();
    const std::int32_t depth = Undo_Depth();
    OffsetKeyDialog_Apply();
    const double values[] = {Constant(sx), Vector(position)[0], Vector(position)[1], Vector(position)[2],
                             Constant(rotation)};
    for (double v : values) EXPECT_TRUE(std::isfinite(v)) << c.setting << " " << c.value;
    EXPECT_EQ(user.alerts.size(), c.refused ? 1u : 0u) << c.setting << " " << c.value;
    EXPECT_EQ(Undo_Depth(), c.refused ? depth : depth + 1) << c.setting << " " << c.value;
    // Checked for refusals alone, since the accepted factor of 1e307 does change sx.
    if (c.refused) EXPECT_EQ(Constant(sx), 2) << c.setting << " " << c.value;
    Selection_Clear();
  }
  UserFeedback::Install(nullptr);
}

// The window on the headless screen, reached through the Animation menu's
// slot as the program installs it.
class OffsetKeyDialogTest : public OffsetKeyTest {
 protected:
  // The order matters: the screen runs before the window is created, and the window is installed
  // in its slot before it is opened through that slot. A missing window ends the setup before the
  // open.
  void SetUp() override {
    OffsetKeyTest::SetUp();
    screen_.Start();
    OffsetKeyDialog_Create();
    OffsetKeyDialog_Install();
    ASSERT_NE(OffsetKeyDialog_Dialog(), nullptr);
    OffsetKeyDialogs::Get()->OffsetKeyDialog_Open();
  }
  // SetUp in reverse: the window leaves the slot before it is deleted, and is deleted while the
  // screen still runs.
  void TearDown() override {
    OffsetKeyDialog_Remove();
    OffsetKeyDialog_Delete();
    screen_.Stop();
    OffsetKeyTest::TearDown();
  }
  static DFWDialogOffsetKey* Dialog() { return OffsetKeyDialog_Dialog(); }
  static FWView* View(std::int32_t id) { return Dialog()->ViewMngr().FindViewById(id); }
  static void Type(std::int32_t field, const char* text) { TypeInto(Dialog(), field, text); }
  static void Click(std::int32_t box, bool on) { ClickBox(Dialog(), box, on); }
  HeadlessDialogScreen screen_;
};

TEST_F(OffsetKeyDialogTest, TypingAnOffsetTicksItsBoxAndClearingTheBoxKeepsTheValueUnapplied) {
  Element* g = Add(kKindGroup);
  Channel* position = WithVector(ChannelOf(g, 1010), 0, 0, 0);
  Element_SetOptionBlock(g, 1);
  Selection_Add(g);
  // Field 16 is the second value of row A, its box is 13 and its bit is 1. Typing sets value and
  // bit together.
  Type(16, "4");
  EXPECT_TRUE(FWGetCheckBoxValue(Dialog(), 13));
  EXPECT_EQ(gOffsetKeySettings.enableBits, 1u << 1);
  EXPECT_EQ(gOffsetKeySettings.values[kOffsetRowA + 1], 4);
  Click(13, false);
  EXPECT_EQ(gOffsetKeySettings.enableBits, 0u);
  EXPECT_EQ(gOffsetKeySettings.values[kOffsetRowA + 1], 4);
  // Control 42 applies the settings. The first press finds the bit off and moves nothing; after
  // the box is ticked again, the second uses the kept 4 without retyping.
  Dialog()->DoControl(View(42));
  EXPECT_EQ(Vector(position), (Triple{0, 0, 0}));
  Click(13, true);
  Dialog()->DoControl(View(42));
  EXPECT_EQ(Vector(position), (Triple{0, 4, 0}));
}

TEST_F(OffsetKeyDialogTest, EachEditIsOneUndoStepOfTheSettings) {
  Type(7, "2.5");
  EXPECT_EQ(gOffsetKeySettings.enableBits, kOffsetTimeBit);
  Click(10, true);
  EXPECT_EQ(gOffsetKeySettings.enableBits, kOffsetTimeBit | kOffsetFrameTablesBit);
  Undo_PerformStep();
  EXPECT_EQ(gOffsetKeySettings.enableBits, kOffsetTimeBit);
  // Typing into field 7 changed a value and a bit, yet one step takes back both.
  Undo_PerformStep();
  EXPECT_EQ(gOffsetKeySettings.enableBits, 0u);
  EXPECT_EQ(gOffsetKeySettings.values[kOffsetTime], 0);
  // An unchanged text records nothing.
  const std::int32_t depth = Undo_Depth();
  // The setting is 0 again after the undos. The refresh brings the window in line with it, so
  // handling field 7 finds no difference to record.
  OffsetKeyDialog_Refresh();
  Dialog()->HandleControl(View(7));
  EXPECT_EQ(Undo_Depth(), depth);
}

TEST_F(OffsetKeyDialogTest, ANegativeTimeFactorBecomesZeroAndBothTimeScaleFieldsEnableBitThirty) {
  // The factor is clamped in the setting and in the field, so the window does not go on showing
  // -2. The edit still counts and ticks box 6.
  Type(8, "-2");
  EXPECT_EQ(gOffsetKeySettings.values[kOffsetTimeFactor], 0);
  EXPECT_EQ(FWGetEditTextFloat(Dialog(), 8), 0);
  EXPECT_EQ(gOffsetKeySettings.enableBits, kOffsetTimeScaleBit);
  EXPECT_TRUE(FWGetCheckBoxValue(Dialog(), 6));
  // Clears the shared bit first, so that finding it set below is the work of field 9.
  Click(6, false);
  Type(9, "3");
  EXPECT_EQ(gOffsetKeySettings.values[kOffsetTimeCentre], 3);
  EXPECT_EQ(gOffsetKeySettings.enableBits, kOffsetTimeScaleBit);
  // Other fields take negative values.
  Type(33, "-45");
  EXPECT_EQ(gOffsetKeySettings.values[kOffsetRowD], -45);
}

// Text that is no number, or no finite one, in any field changes no
// setting, ticks no box and records no undo step.
TEST_F(OffsetKeyDialogTest, TextThatIsNoFiniteNumberInAnyFieldChangesNoSetting) {
  // A sound edit first gives the settings a bit and a factor of 2 to lose. Bad text read as zero,
  // or a reset to the defaults, would then show.
  Type(8, "2");
  const OffsetKeySettings kept = gOffsetKeySettings;
  const std::int32_t depth = Undo_Depth();
  // Fifteen fields, one for each of the fifteen values compared below: three for time and three
  // for each of the rows A to D.
  for (std::int32_t field : {7, 8, 9, 15, 16, 17, 21, 22, 23, 27, 28, 29, 33, 34, 35})
    for (const char* text : {"abc", "nan", "-inf", "1e999", "-1e999", "--", "@*1e999", "@/0"}) {
      SCOPED_TRACE(testing::Message() << "field " << field << ": " << text);
      Type(field, text);
      EXPECT_EQ(gOffsetKeySettings.enableBits, kept.enableBits);
      for (int i = 0; i < 15; ++i) EXPECT_EQ(gOffsetKeySettings.values[i], kept.values[i]) << "value " << i;
      EXPECT_EQ(Undo_Depth(), depth);
      EXPECT_TRUE(std::isfinite(FWGetEditTextFloat(Dialog(), field)));
    }
}

TEST_F(OffsetKeyDialogTest, TheSettingsOutliveClosingTheWindowAndReopeningShowsThem) {
  Type(22, "0.5");
  // Closing hides the window but does not delete it, so Dialog() can still be used afterwards.
  Dialog()->CanClose();
  EXPECT_FALSE(Dialog()->IsVisible());
  // Blanks the field and the box without going through the settings. Reopening can then show 0.5
  // and a tick only by filling the controls from the settings again.
  FWSetEditTextString(Dialog(), 22, FWDynamicString(""), nullptr);
  FWSetCheckBoxValue(Dialog(), 19, false, nullptr);
  OffsetKeyDialogs::Get()->OffsetKeyDialog_Open();
  EXPECT_TRUE(Dialog()->IsVisible());
  EXPECT_EQ(FWGetEditTextFloat(Dialog(), 22), 0.5);
  EXPECT_TRUE(FWGetCheckBoxValue(Dialog(), 19));
  // The time factor was not edited and shows 1, the factor that leaves key times alone.
  EXPECT_EQ(FWGetEditTextFloat(Dialog(), 8), 1);
}

}  // namespace
