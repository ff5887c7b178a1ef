// The settings dialog on the headless backend through the program's own
// host API.
#include <cstring>

#include "animator/plugin_host/api/dialog_access.h"
#include "framework/view.h"
#include "plugins/vehicle/tests/vehicle_fixture.h"

namespace vehicle_test {
namespace {

// Drives the settings dialog item by item and compares what it shows with what the record holds
// afterwards. Steps run inside the open dialog and copy item states into locals, which are checked
// once Interface() has returned. Interface() answers 0 after OK and 4 after Cancel, and a changed
// setting reaches Stored() only by OK. Stored words are found at four times their index in
// DefaultRecordWords(), so the steering, word 5, is read at byte 20.
std::int32_t Value(TW_Dialog d, std::int32_t item) { return TW_GetControlValue(TW_FindControlByID(d, item)); }
bool Enabled(TW_Dialog d, std::int32_t item) { return TW_GetControlEnable(TW_FindControlByID(d, item)) != 0; }
bool Visible(TW_Dialog d, std::int32_t item) { return HostApi::ControlOf(TW_FindControlByID(d, item))->IsVisible(); }

class DialogTest : public VehicleTest {
 protected:
  void SetUp() override {
    VehicleTest::SetUp();
    // A fresh record answers its first 'INTF' with an explaining box and no settings dialog, so
    // the tests need an instance that has already been started.
    StartAtFrameZero();
  }
  void SetSteering(float steering) {
    std::vector<Word> words = DefaultRecordWords();
    // Word 5 is the steering. The whole record is rebuilt because the slider's range is fixed from
    // the value the dialog opens with.
    words[5] = steering;
    Fresh();
    StartWithRecord(words);
  }
};

TEST_F(DialogTest, TheSteeringSliderSpansTwiceTheLargerOfTheAngleAnd45) {
  struct Case {
    float steering;
    std::int32_t maximum, value;
  };
  // The slider cannot go below 0, so its middle stands for straight ahead. For 30 the maximum is 2
  // * 45 = 90 and the value 30 + 45 = 75. For -60.7 the angle counts as 60, which gives 2 * 60 =
  // 120 and -60 + 60 = 0.
  for (const Case& c : {Case{30, 90, 75}, Case{-60.7f, 120, 0}, Case{0, 90, 45}}) {
    SetSteering(c.steering);
    std::int32_t maximum = -1, value = -1;
    User user;
    user.ok = false;
    user.steps.push_back([&](TW_Dialog d) {
      maximum = TW_GetControlMax(TW_FindControlByID(d, 11));
      value = Value(d, 11);
    });
    EXPECT_EQ(Interface(host, user), 4);
    EXPECT_EQ(maximum, c.maximum) << c.steering;
    EXPECT_EQ(value, c.value) << c.steering;
  }
}

TEST_F(DialogTest, MovingTheSliderSetsTheSteeringAndShowsItWithTwoDecimals) {
  std::string shown;
  User user;
  user.steps.push_back([&](TW_Dialog d) {
    // The default steering of 0 gives a range of 0 to 90 with its middle at 45, so the right end
    // means 90 - 45 = 45 degrees.
    TW_SetControlValue(TW_FindControlByID(d, 11), 90);
    Hit(d, 11);
    shown = ItemText(d, 10);
  });
  ASSERT_EQ(Interface(host, user), 0);
  EXPECT_EQ(shown, "45.00");
  EXPECT_EQ(BigEndianFloat(Stored(), 20), 45.0f);
}

TEST_F(DialogTest, AMovedWheelShowsTheMismatchAndKeepsTheLayoutItemsEmptyUntilUpdate) {
  host.FourWheelCar();
  UpdateLayout();
  // Shifts the vertices by 10 in z after the layout was stored, so the wheel's box in the scene no
  // longer equals the stored one.
  for (Point& p : host.Object(103).vertices) p[2] += 10;
  std::int32_t panel = -1, items = -1;
  std::string chassis;
  bool displayEnabled = true;
  std::int32_t itemsAfter = -1;
  std::string chassisAfter;
  User user;
  user.ok = false;
  user.steps.push_back([&](TW_Dialog d) {
    panel = TW_GetCurrentTabPanel(TW_FindControlByID(d, 5));
    items = TW_CountListItems(TW_FindControlByID(d, 27));
    chassis = ItemText(d, 29);
    displayEnabled = Enabled(d, 31);
    // Update works within the hit, so the same step can read the items before and after it. It
    // raises no box here; the single one recorded comes from opening the dialog.
    Hit(d, 36);
    itemsAfter = TW_CountListItems(TW_FindControlByID(d, 27));
    chassisAfter = ItemText(d, 29);
  });
  EXPECT_EQ(Interface(host, user), 4);
  ASSERT_EQ(user.boxes.size(), 1u);
  EXPECT_EQ(user.boxes[0],
            "The vehicle layout does not match with actual child objects. Use 'Update' button to rebuild it");
  EXPECT_EQ(user.titles[0], "Vehicle");
  EXPECT_EQ(panel, 2);
  EXPECT_EQ(items, 0);
  EXPECT_EQ(chassis, "N/A");
  EXPECT_FALSE(displayEnabled);
  EXPECT_EQ(itemsAfter, 4);
  EXPECT_EQ(chassisAfter, "Chassis");
}

// The two shifts lie on either side of the tolerance of 1e-4: 5e-5 passes without a box, 2e-4
// raises the mismatch alert.
TEST_F(DialogTest, ABoxWithin1eMinus4OfTheStoredOneStillMatches) {
  host.FourWheelCar();
  UpdateLayout();
  for (double shift : {5e-5, 2e-4}) {
    for (Point& p : host.Object(103).vertices) p[1] += shift;
    User user;
    user.ok = false;
    EXPECT_EQ(Interface(host, user), 4);
    EXPECT_EQ(user.boxes.size(), shift < 1e-4 ? 0u : 1u) << shift;
    // Undone so that the second shift is measured from the stored layout and does not add to the
    // first.
    for (Point& p : host.Object(103).vertices) p[1] -= shift;
  }
}

TEST_F(DialogTest, ChoosingTheChassisGeometryWarnsAtOnce) {
  for (std::int32_t shape : {1, 2}) {
    User user;
    user.ok = false;
    user.steps.push_back([&](TW_Dialog d) {
      // The item counts from 0 and the record's shape from 1. Shape 1 is hit too, to show that the
      // warning belongs to shape 2 and not to every click.
      TW_SetControlValue(TW_FindControlByID(d, 19), shape - 1);
      Hit(d, 19);
    });
    EXPECT_EQ(Interface(host, user), 4);
    EXPECT_EQ(user.boxes, shape == 2 ? std::vector<std::string>{"With this choice you're responsible for a simplified "
                                                                  "(rational) chassis' geometry"}
                                     : std::vector<std::string>{})
        << shape;
  }
}

// The question resets the working copy only, and the dialog is closed with OK in both rounds.
// Answer 2 therefore stores the typed friction slip 7.5, answer 1 the default 10, while the typed
// force 2 survives both.
TEST_F(DialogTest, TheDefaultsQuestionAnsweredCancelChangesNothingAndOKResetsTheParameters) {
  for (int answer : {2, 1}) {
    std::string friction;
    User user;
    user.boxAnswer = answer;
    user.steps.push_back([](TW_Dialog d) {
      TW_SetEditTextString(TW_FindControlByID(d, 15), "7.5");
      TW_SetEditTextString(TW_FindControlByID(d, 7), "2");
      Hit(d, 24);
    });
    user.steps.push_back([&](TW_Dialog d) { friction = ItemText(d, 15); });
    ASSERT_EQ(Interface(host, user), 0);
    ASSERT_EQ(user.boxes, std::vector<std::string>{"Set default values ?"});
    EXPECT_EQ(BigEndianFloat(Stored(), 52), answer == 1 ? 10.0f : 7.5f) << "friction slip, answer " << answer;
    EXPECT_EQ(BigEndianFloat(Stored(), 8), 2.0f) << "the force is no parameter";
  }
}

// One key leaves the warning hidden and two show it, so a position channel with a single key does
// not count as animated.
TEST_F(DialogTest, KeysOnThePositionChannelShowTheSteeringWarning) {
  for (std::int32_t keys : {2, 1}) {
    host.positionKeys = keys;
    bool shown = false;
    std::string text;
    User user;
    user.ok = false;
    user.steps.push_back([&](TW_Dialog d) {
      shown = Visible(d, 12);
      text = ItemText(d, 12);
    });
    EXPECT_EQ(Interface(host, user), 4);
    EXPECT_EQ(shown, keys == 2) << keys;
    if (keys == 2)
      EXPECT_EQ(text, "Warning: the plug-in's position animation channel has keyframes. The steering will be handled auto");
  }
}

TEST_F(DialogTest, OKTakesTheWorkingCopyOverAndCancelLeavesTheRecordByteForByte) {
  host.FourWheelCar();
  // Taken with the key included, so the comparison after Cancel also proves that the block still
  // names the same record.
  const std::vector<unsigned char> before = host.data;
  User cancel;
  cancel.ok = false;
  cancel.steps.push_back([](TW_Dialog d) {
    TW_SetEditTextString(TW_FindControlByID(d, 8), "0.5");
    Hit(d, 36);
  });
  host.ClearRecords();
  EXPECT_EQ(Interface(host, cancel), 4);
  EXPECT_EQ(host.data, before);
  EXPECT_EQ(host.Count(kHost_RSET), 1);
  // Update moves pivots in the host's scene at once, outside the working copy, so Cancel does not
  // bring them back.
  EXPECT_EQ(host.Count(kHost_SLNK), 6) << "the pivots moved all the same";

  // OK without Update: the values are taken, the layout that no longer
  // matches is not.
  User ok;
  ok.steps.push_back([](TW_Dialog d) { TW_SetEditTextString(TW_FindControlByID(d, 8), "0.5"); });
  host.ClearRecords();
  EXPECT_EQ(Interface(host, ok), 0);
  EXPECT_EQ(host.Count(kHost_RSET), 1);
  EXPECT_EQ(BigEndianFloat(Stored(), 12), 0.5f);
  // Byte 108 holds the chassis index, with -1 for none, and byte 112 the wheel count. Both must
  // still have their defaults, because OK without Update does not store the mismatched layout.
  EXPECT_EQ(std::int32_t(BigEndianWord(Stored(), 27 * 4)), -1) << "no chassis yet";
  EXPECT_EQ(BigEndianWord(Stored(), 28 * 4), 0u) << "no wheels yet";

  User updated;
  updated.steps.push_back([](TW_Dialog d) { Hit(d, 36); });
  EXPECT_EQ(Interface(host, updated), 0);
  EXPECT_EQ(BigEndianWord(Stored(), 27 * 4), 0u) << "the chassis detected";
  EXPECT_EQ(BigEndianWord(Stored(), 28 * 4), 4u) << "four wheels";
  // The brake value comes from the earlier OK; storing a new layout must not disturb the settings.
  EXPECT_EQ(BigEndianFloat(Stored(), 12), 0.5f);
}

TEST_F(DialogTest, DriveModeNShowsTheNumberOfDrivenWheels) {
  bool before = true, after = false;
  User user;
  user.ok = false;
  user.steps.push_back([&](TW_Dialog d) {
    before = Visible(d, 18);
    TW_SetControlValue(TW_FindControlByID(d, 17), 3);
    // The item for the number of driven wheels appears in answer to the hit, not to the new value
    // alone, so the hit has to come between the two readings.
    Hit(d, 17);
    after = Visible(d, 18);
  });
  EXPECT_EQ(Interface(host, user), 4);
  EXPECT_FALSE(before);
  EXPECT_TRUE(after);
}

}  // namespace
}  // namespace vehicle_test
