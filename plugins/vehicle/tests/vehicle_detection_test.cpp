// Layout detection on scripted scenes, as the dialog's Update reports it,
// and applying a detected layout.
#include <cstring>

#include "plugins/kit/matrix_utils.h"
#include "plugins/vehicle/tests/vehicle_fixture.h"

namespace vehicle_test {
namespace {

// Puts scripted scenes on the fixture's host, presses the settings dialog's Update item (36)
// through User steps, and checks what detection made of them. The outcome is read from the message
// boxes shown, from the counted 'SLNK' calls that move pivots, and from the rig reply or the
// stored record, both big-endian. A rig reply of 88 bytes carries no wheel, and each wheel adds 32
// bytes. The scene has to stand before Update() runs, and where calls are counted
// host.ClearRecords() comes directly before the dialog so that set-up calls stay out of the count.
constexpr const char* kNotFrameZero = "You need to open plug-in's interface at frame 0 to update layout";
constexpr const char* kNoChildren = "No plug-in's child objects to be detected as vehicle's chassis and wheels";
constexpr const char* kTooFew =
    "Not enough visible plug-in's child objects with real geometry to detect vehicle's chassis and wheels";
constexpr const char* kTooMany = "Too many child objects (wheels)";

std::string NoGeometry(const std::string& name) {
  return "The child " + name + " has no real geometry (counting its children) to be detected as chassis or wheel";
}
std::string BadKind(const std::string& name) {
  return "Invalid child type (" + name + "). Only groups, plug-ins or box/cross effectors can be chassis or wheels";
}

class DetectionTest : public VehicleTest {
 protected:
  // Opens the dialog, presses Update, ends with OK; the boxes it showed.
  std::vector<std::string> Update() {
    User user;
    // Update raises its message box inside this step; the driver answers it from a nested tick
    // before Hit() returns.
    user.steps.push_back([](TW_Dialog d) { Hit(d, 36); });
    // A separate step, so the two items are read in the state Update left them in. With no steps
    // left the driver then presses OK, which is why Interface() has to answer 0 below.
    user.steps.push_back([this](TW_Dialog d) {
      updateEnabled = TW_GetControlEnable(TW_FindControlByID(d, 36)) != 0;
      centreEnabled = TW_GetControlEnable(TW_FindControlByID(d, 35)) != 0;
    });
    EXPECT_EQ(Interface(host, user), 0);
    return user.boxes;
  }
  std::vector<unsigned char> Rig() {
    std::vector<unsigned char> rig;
    EXPECT_EQ(host.RequestRig(rig), 0);
    return rig;
  }
  // Both start as true, so a test that expects false also proves that the reading step ran.
  bool updateEnabled = true, centreEnabled = true;
};

TEST_F(DetectionTest, AtAFrameOtherThan0NothingIsAskedAndUpdateSaysSo) {
  StartAtFrameZero();
  host.FourWheelCar();
  // The instance is started at frame 0 first and only then moved to frame 3, so the refusal comes
  // from the current frame and not from a missing record.
  ASSERT_EQ(host.SetModel(3), 0);
  host.ClearRecords();
  EXPECT_EQ(Update(), (std::vector<std::string>{kNotFrameZero}));
  EXPECT_EQ(host.Count(kHost_UOBJ), 0);
  EXPECT_EQ(host.Count(kHost_SLNK), 0);
  EXPECT_FALSE(updateEnabled);
  EXPECT_FALSE(centreEnabled);
  EXPECT_EQ(BigEndianWord(Rig(), kReplyLength), 88u) << "the layout stayed as stored";
}

// Covers the ways detection can end without a layout. In every case no pivot may move and the rig
// keeps its wheel-less 88 bytes, so a failed Update leaves the stored layout alone.
TEST_F(DetectionTest, EachSceneThatGivesNoLayoutIsNamedOnUpdate) {
  struct Case {
    const char* what;
    std::function<void(VehicleHost&)> scene;
    std::string message;
  };
  const Case cases[] = {
      {"no children", [](VehicleHost&) {}, kNoChildren},
      {"one visible child with geometry",
       [](VehicleHost& h) { h.Add(101, "GRUP", "Body", kPlugInObject).vertices = Box({0, 0, 0}, {1, 1, 1}); },
       kTooFew},
      {"a visible empty group among four",
       [](VehicleHost& h) {
         // Object 104 keeps its place under the plug-in but loses its vertices. One visible child
         // without geometry spoils the whole detection, although four usable objects remain.
         h.FourWheelCar();
         h.Object(104).vertices.clear();
         h.Object(104).name = "Spare";
       },
       NoGeometry("Spare")},
      {"129 top-level children",
       [](VehicleHost& h) {
         // One more than the 128 children that are still evaluated, so the pair of tests pins the
         // limit from both sides.
         for (int i = 0; i < 129; ++i)
           h.Add(200 + i, "GRUP", "Part " + std::to_string(i), kPlugInObject).vertices = Box({0, 0, 0}, {1, 1, 1});
       },
       kTooMany},
      {"a light among the children",
       [](VehicleHost& h) {
         h.FourWheelCar();
         h.Add(110, "LITE", "Head lamp", kPlugInObject);
       },
       BadKind("Head lamp")},
      {"two objects naming each other as parent",
       [](VehicleHost& h) {
         // Each object is the other's parent, so neither chain reaches the plug-in and the scene
         // counts as childless. It also shows that following parents ends on a cycle.
         h.Add(301, "GRUP", "Loop A", 302).vertices = Box({0, 0, 0}, {1, 1, 1});
         h.Add(302, "GRUP", "Loop B", 301).vertices = Box({0, 0, 0}, {1, 1, 1});
       },
       kNoChildren},
      {"the plug-in flattened along y",
       [](VehicleHost& h) {
         h.FourWheelCar();
         // A zero scale on y leaves the children without height, and they no longer count as
         // objects with real geometry.
         h.Object(kPlugInObject).transform[5] = 0;
       },
       kTooFew},
  };
  for (const Case& c : cases) {
    Fresh();
    c.scene(host);
    StartAtFrameZero();
    host.ClearRecords();
    const std::vector<std::string> boxes = Update();
    ASSERT_FALSE(boxes.empty()) << c.what;
    // Only the last box is compared, because opening the dialog can show the layout mismatch alert
    // before Update adds its own message.
    EXPECT_EQ(boxes.back(), c.message) << c.what;
    EXPECT_EQ(host.Count(kHost_SLNK), 0) << c.what;
    EXPECT_EQ(BigEndianWord(Rig(), kReplyLength), 88u) << c.what;
  }
}

TEST_F(DetectionTest, TheChassisBoxAndFourWheelsWithXAxlesBecomeTheRig) {
  std::vector<Word> words = DefaultRecordWords();
  // Wheels with x axles roll along z, so a stored direction along x cannot stay. The rig below
  // answers 4, which is +z, in place of the 2 set here.
  words[6] = 2;  // forward direction -x, for wheels with z axles
  host.FourWheelCar();
  StartWithRecord(words);
  host.ClearRecords();
  const std::vector<std::string> boxes = Update();
  // The stored layout (none) differs from the scene's.
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "The vehicle layout does not match with actual child objects. Use 'Update' button to rebuild it");
  const std::vector<unsigned char> rig = Rig();
  // Four wheels of 32 bytes follow the 88 fixed ones, 216 bytes in all.
  EXPECT_EQ(BigEndianWord(rig, kReplyLength), 88u + 4 * 32);
  EXPECT_EQ(BigEndianWord(rig, kForward), 4u) << "aligned with the x axles";
  EXPECT_EQ(BigEndianWord(rig, kBodyIndex), 0u);
  const float box[6] = {-100, 30, -200, 100, 70, 200};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(BigEndianFloat(rig, kBodyBox + 4 * i), box[i]) << i;
  // The chassis box runs from 30 to 70 in y, so its centre is (30 + 70) / 2 = 50.
  EXPECT_EQ(BigEndianFloat(rig, kBodyCentre + 4), 50.0f) << "the chassis pivot went to its centre";
  // Wheel order in the reply follows the order of the children in the scene, which these two
  // arrays repeat.
  const float xs[4] = {-120, 120, -120, 120}, zs[4] = {150, 150, -150, -150};
  for (int k = 0; k < 4; ++k) {
    const std::size_t at = kFirstWheel + kWheelBytes * std::size_t(k);
    EXPECT_EQ(BigEndianWord(rig, at), Word("WHEL").bits);
    EXPECT_EQ(BigEndianFloat(rig, at + 8), 50.0f) << "radius " << k;
    EXPECT_EQ(BigEndianFloat(rig, at + 12), 40.0f) << "width " << k;
    EXPECT_EQ(BigEndianWord(rig, at + 16), 0u) << "axis " << k;
    EXPECT_EQ(BigEndianFloat(rig, at + 20), xs[k]);
    EXPECT_EQ(BigEndianFloat(rig, at + 24), 50.0f);
    EXPECT_EQ(BigEndianFloat(rig, at + 28), zs[k]);
  }
  EXPECT_EQ(BigEndianWord(rig, kFirstWheel + 4 * kWheelBytes), 0u) << "the host's zero word ends the reply";
}

// Moving pivots must settle after one pass: a second Update on the same scene sends no 'SLNK', so
// pressing the button again is harmless to the rig.
TEST_F(DetectionTest, UpdateMovesEveryPivotToItsBoxCentreOnceAndThePlugInsOntoTheChassis) {
  host.FourWheelCar();
  StartAtFrameZero();
  host.ClearRecords();
  Update();
  // Four wheels, the chassis and the plug-in itself make six moves.
  EXPECT_EQ(host.Count(kHost_SLNK), 6);
  // In each object's own coordinates.
  EXPECT_EQ(host.Object(103).Pivot(), (Point{-5, 0, 0}));
  EXPECT_EQ(host.Object(102).Pivot(), (Point{5, 0, 0}));
  // The chassis pivot stood at y 40 and its box centre is at 50, so in the chassis's own
  // coordinates the pivot rises by 10. The plug-in's pivot then lands on that same height, 50.
  EXPECT_EQ(host.Object(101).Pivot(), (Point{0, 10, 0}));
  EXPECT_EQ(host.Object(kPlugInObject).Pivot(), (Point{0, 50, 0}));
  // Now the layout matches the scene: no alert, and nothing moves again.
  host.ClearRecords();
  EXPECT_TRUE(Update().empty());
  EXPECT_EQ(host.Count(kHost_SLNK), 0);
}

// With item 35 off, one move fewer is sent, and the plug-in follows the chassis pivot where it
// stands, at y 40, instead of the box centre at 50.
TEST_F(DetectionTest, WithoutChassisCentringTheChassisPivotStays) {
  host.FourWheelCar();
  StartAtFrameZero();
  User user;
  user.steps.push_back([](TW_Dialog d) {
    TW_SetControlValue(TW_FindControlByID(d, 35), 0);
    // Setting the value alone does not tell the dialog; the hit does, and it brings up the warning
    // found in boxes[1]. The mismatch alert from opening is boxes[0].
    Hit(d, 35);
  });
  user.steps.push_back([](TW_Dialog d) { Hit(d, 36); });
  host.ClearRecords();
  ASSERT_EQ(Interface(host, user), 0);
  ASSERT_EQ(user.boxes.size(), 2u);
  EXPECT_EQ(user.boxes[1], "With this choice you're responsible for a rational center of chassis object (Chassis)");
  EXPECT_EQ(host.Count(kHost_SLNK), 5);
  EXPECT_EQ(host.Object(101).Pivot(), (Point{0, 0, 0}));
  EXPECT_EQ(host.Object(kPlugInObject).Pivot(), (Point{0, 40, 0}));
}

TEST_F(DetectionTest, TheChassisIsFoundByNameOrElseByTheLargestBox) {
  struct Case {
    const char* what;
    std::function<void(VehicleHost&)> scene;
    std::uint32_t chassis;
  };
  const Case cases[] = {
      {"no name says chassis: of two equal largest boxes the earlier",
       [](VehicleHost& h) {
         h.Add(101, "GRUP", "Small", kPlugInObject).vertices = Cylinder({0, 0, 0}, 1, 1, 0);
         // Both large boxes measure 10 by 2 by 3, so only their order separates them and index 1
         // wins over index 2.
         h.Add(102, "GRUP", "Big one", kPlugInObject).vertices = Box({0, 0, 0}, {10, 2, 3});
         h.Add(103, "GRUP", "Big two", kPlugInObject).vertices = Box({5, 0, 0}, {15, 2, 3});
       },
       1},
      {"\"chassis\" invisible, \"CHASSIS\" visible: the second",
       [](VehicleHost& h) {
         // Far larger than the named chassis, so this case fails if size is weighed before the
         // name.
         h.Add(101, "GRUP", "Big", kPlugInObject).vertices = Box({0, 0, 0}, {50, 50, 50});
         SceneObject& hidden = h.Add(102, "GRUP", "my chassis", kPlugInObject);
         hidden.vertices = Box({0, 0, 0}, {1, 1, 1});
         // Clearing the flags hides the object. It still takes up index 1, which is why the
         // visible "CHASSIS" is expected at index 2.
         hidden.flags = 0;
         h.Add(103, "GRUP", "CHASSIS", kPlugInObject).vertices = Box({0, 0, 0}, {2, 2, 2});
         h.Add(104, "GRUP", "Wheel", kPlugInObject).vertices = Cylinder({0, 0, 0}, 1, 1, 0);
       },
       2},
  };
  for (const Case& c : cases) {
    Fresh();
    c.scene(host);
    StartAtFrameZero();
    Update();
    EXPECT_EQ(BigEndianWord(Rig(), kBodyIndex), c.chassis) << c.what;
  }
}

// The largest child count that detection accepts: one chassis and 127 wheels. Detection and
// storing succeed, while the later rig request is refused with 3, so the two limits are
// independent.
TEST_F(DetectionTest, OneHundredAndTwentyEightChildrenAreEvaluated) {
  for (int i = 0; i < 128; ++i)
    host.Add(200 + i, "GRUP", "Part " + std::to_string(i), kPlugInObject).vertices = Box({0, 0, 0}, {1, 1, 1});
  StartAtFrameZero();
  EXPECT_EQ(Update(), (std::vector<std::string>{
                          "The vehicle layout does not match with actual child objects. Use 'Update' button to rebuild it"}));
  EXPECT_EQ(BigEndianWord(Stored(), 27 * 4), 0u) << "the first of the equal boxes is the chassis";
  EXPECT_EQ(BigEndianWord(Stored(), 28 * 4), 127u);
  // More wheels than the simulation's block holds: the rig is refused.
  std::vector<unsigned char> rig;
  EXPECT_EQ(host.RequestRig(rig), 3);
}

// The axle is the axis left over when the two most similar extents are paired. The cylinder
// measures 100 by 100 by 40, so x and y pair up and the axle is z (2) with width 40. The 4 by 4 by
// 4 cube ties on all pairs and the tie goes to z as well.
TEST_F(DetectionTest, AWheelsAxleFollowsTheCloserPairOfExtents) {
  host.Add(101, "GRUP", "Chassis", kPlugInObject).vertices = Box({-100, 0, -100}, {100, 10, 100});
  host.Add(102, "GRUP", "Cube", kPlugInObject).vertices = Box({0, 0, 0}, {4, 4, 4});
  host.Add(103, "GRUP", "Along z", kPlugInObject).vertices = Cylinder({0, 0, 0}, 50, 40, 2);
  StartAtFrameZero();
  Update();
  const std::vector<unsigned char> rig = Rig();
  EXPECT_EQ(BigEndianWord(rig, kFirstWheel + 16), 2u) << "a cube's ratios are equal";
  EXPECT_EQ(BigEndianWord(rig, kFirstWheel + kWheelBytes + 16), 2u);
  EXPECT_EQ(BigEndianFloat(rig, kFirstWheel + kWheelBytes + 12), 40.0f);
}

}  // namespace
}  // namespace vehicle_test
