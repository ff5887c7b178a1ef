// A hostile host and user: damaged and non-finite records, scenes that lie
// about their geometry or nest deep, and rig blocks cut short.
#include <cmath>
#include <cstring>
#include <limits>

#include "plugins/vehicle/tests/vehicle_fixture.h"

namespace vehicle_test {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr const char* kMismatch =
    "The vehicle layout does not match with actual child objects. Use 'Update' button to rebuild it";

std::vector<unsigned char> ByteSwapped(std::vector<unsigned char> bytes) {
  for (std::size_t i = 0; i + 4 <= bytes.size(); i += 4) {
    std::swap(bytes[i], bytes[i + 3]);
    std::swap(bytes[i + 1], bytes[i + 2]);
  }
  return bytes;
}

// Blocks no reading can take: the instance works on defaults and the bytes
// stay for a later version, or a repair, to read.
TEST_F(VehicleTest, UnreadableBlocksLeaveTheirBytesAndTheInstanceWorks) {
  struct Case {
    const char* what;
    std::vector<unsigned char> record;
  };
  std::vector<Word> newer = DefaultRecordWords(), older = DefaultRecordWords(), minorFFFF = DefaultRecordWords(),
                    manyWheels = DefaultRecordWords(), mostWheels = DefaultRecordWords();
  newer[1] = 0x00020000;
  older[1] = 0x00010001;
  minorFFFF[1] = 0x0001FFFF;
  manyWheels.back() = 10000;
  mostWheels.back() = 0x7FFFFFFF;
  const Case cases[] = {{"little-endian", ByteSwapped(BigEndian(DefaultRecordWords()))},
                        {"version 2.0", BigEndian(newer)},
                        {"version 1.1", BigEndian(older)},
                        {"minor 0xFFFF", BigEndian(minorFFFF)},
                        {"10000 wheels without their bytes", BigEndian(manyWheels)},
                        {"2^31-1 wheels without their bytes", BigEndian(mostWheels)},
                        {"signature only", BigEndian({"VEHC"})}};
  for (const Case& c : cases) {
    Fresh();
    SetBlock(host, 0, c.record);
    SCOPED_TRACE(c.what);
    OpenProject(1);
    std::vector<unsigned char> rig;
    EXPECT_EQ(host.RequestRig(rig), 0) << c.what;
    EXPECT_EQ(BigEndianWord(rig, kReplyLength), 88u) << c.what;
    User user;
    user.ok = false;
    EXPECT_EQ(Interface(host, user), 4) << c.what;
    EXPECT_EQ(Stored(), c.record) << c.what;
    ASSERT_EQ(host.CallPlain(kPlugIn_FINI), 0) << c.what;
  }
}

// A record of a later minor version is read, and its bytes (with what that
// version added after this one's) stay until the settings are confirmed.
TEST_F(VehicleTest, ALaterMinorVersionIsReadAndItsBytesKeptUntilOK) {
  std::vector<Word> later = RecordWithUnitWheels(2);
  later[1] = 0x00010004;
  later[6] = 4;  // forward direction +z
  later.push_back(Word("MORE"));
  later.push_back(7);
  SetBlock(host, 0, BigEndian(later));
  const std::vector<unsigned char> bytes = Stored();
  OpenProject(3);
  EXPECT_EQ(Stored(), bytes);
  std::vector<unsigned char> rig;
  ASSERT_EQ(host.RequestRig(rig), 0);
  EXPECT_EQ(BigEndianWord(rig, kForward), 4u);
  EXPECT_EQ(BigEndianWord(rig, kReplyLength), 88u + 2 * 32);
  User user;
  ASSERT_EQ(Interface(host, user), 0);
  EXPECT_EQ(BigEndianWord(Stored(), 4), 0x00010003u);
  EXPECT_EQ(host.data.size(), 4u + 116 + 2 * 48);
}

// The host refuses the larger block the confirmed layout needs: the call
// fails, the block keeps the record it had, and the next store writes it.
TEST_F(VehicleTest, ARefusedBlockFailsTheConfirmationAndTheNextStoreWritesIt) {
  host.FourWheelCar();
  StartAtFrameZero();
  const std::vector<unsigned char> before = Stored();
  host.refusals.push_back({kHost_ALOC, 0, 3});
  User user;
  user.steps.push_back([](TW_Dialog d) { Hit(d, 36); });
  EXPECT_NE(Interface(host, user), 0);
  EXPECT_EQ(Stored(), before);
  host.refusals.clear();
  PlugInLoadChannelsRecord lchn{};
  ASSERT_EQ(host.Call(kPlugIn_LCHN, lchn), 0);
  EXPECT_EQ(host.data.size(), 4u + 116 + 4 * 48);
}

// Non-finite and out-of-range values in a record the plug-in reads.
std::vector<Word> RecordWithWheel(float steering, float bodyValue, float radius) {
  std::vector<Word> w = DefaultRecordWords();
  w[5] = steering;
  for (int i = 18; i < 24; ++i) w[std::size_t(i)] = bodyValue;
  w.back() = 1;
  for (Word x : std::vector<Word>{radius, radius, 0, -1.0f, -1.0f, -1.0f, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f})
    w.push_back(x);
  return w;
}

TEST_F(VehicleTest, TheSteeringSliderStaysInItsRangeForAnySteering) {
  struct Case {
    float steering;
    std::int32_t maximum, value;
  };
  // Non-finite angles show as 0; the slider's values are 16-bit.
  const Case cases[] = {{kNaN, 90, 45}, {kInf, 90, 45}, {-kInf, 90, 45}, {1e9f, 32766, 32766},
                        {-40000.0f, 32766, 0}, {16383.0f, 32766, 32766}};
  for (const Case& c : cases) {
    Fresh();
    StartWithRecord(RecordWithWheel(c.steering, 0.0f, 1.0f));
    std::int32_t maximum = -1, value = -1;
    User user;
    user.ok = false;
    user.steps.push_back([&](TW_Dialog d) {
      maximum = TW_GetControlMax(TW_FindControlByID(d, 11));
      value = TW_GetControlValue(TW_FindControlByID(d, 11));
    });
    EXPECT_EQ(Interface(host, user), 4) << c.steering;
    EXPECT_EQ(maximum, c.maximum) << c.steering;
    EXPECT_EQ(value, c.value) << c.steering;
  }
}

// A stored layout that holds NaN is no layout of the scene: the dialog says
// it does not match, so the user is asked to rebuild it.
TEST_F(VehicleTest, AStoredLayoutOfNaNDoesNotMatchTheScene) {
  for (float bad : {kNaN, kInf}) {
    Fresh();
    host.FourWheelCar();
    StartAtFrameZero();
    UpdateLayout();
    ASSERT_TRUE(updateBoxes.empty() || updateBoxes.size() == 1);
    // The same layout with the body box damaged.
    std::vector<unsigned char> record = Stored();
    for (std::size_t at = 18 * 4; at < 24 * 4; at += 4) {
      std::uint32_t bits;
      std::memcpy(&bits, &bad, 4);
      for (int k = 0; k < 4; ++k) record[at + std::size_t(k)] = std::uint8_t(bits >> (24 - 8 * k));
    }
    SetBlock(host, 0, record);
    ASSERT_EQ(host.Init(), 0);
    User user;
    user.ok = false;
    EXPECT_EQ(Interface(host, user), 4);
    EXPECT_EQ(user.boxes, std::vector<std::string>{kMismatch}) << bad;
  }
}

TEST_F(VehicleTest, NonFiniteRecordsAnswerTheRigAndOpenTheDialog) {
  for (float bad : {kNaN, kInf, -kInf, 3.4e38f}) {
    Fresh();
    StartWithRecord(RecordWithWheel(bad, bad, bad));
    std::vector<unsigned char> rig;
    ASSERT_EQ(host.RequestRig(rig), 0) << bad;
    EXPECT_EQ(BigEndianWord(rig, kReplyLength), 88u + 32) << bad;
    User user;
    EXPECT_EQ(Interface(host, user), 0) << bad;
    ASSERT_EQ(host.CallPlain(kPlugIn_FINI), 0);
  }
}

// Every length of the rig block short of the reply is refused, and nothing
// is written past the block.
TEST_F(VehicleTest, ARigBlockCutAtAnyByteIsRefusedWithoutWritingPastIt) {
  host.FourWheelCar();
  StartAtFrameZero();
  UpdateLayout();
  const std::size_t needed = 16 + 16 + 40 + 48 + 4 * 32;
  for (std::size_t size = 1; size <= needed; ++size) {
    std::vector<unsigned char> block;
    EXPECT_EQ(host.RequestRig(block, 0, Word("GETD").bits, size), size == needed ? 0 : 3) << size;
    EXPECT_EQ(block.size(), size);
  }
  // A reply offset that leaves too little room; one far past the block.
  for (std::int32_t offset : {4096 - 16 - 100, 0x7FFFFFF0, -0x7FFFFFFF}) {
    std::vector<unsigned char> block;
    const std::int32_t answer = host.RequestRig(block, offset);
    EXPECT_EQ(answer, offset < 0 ? 0 : 3) << offset;
  }
}

// A readable record whose choices are past every popup's items, its panel
// past the tabs: the dialog opens on them and OK stores a record again.
TEST_F(VehicleTest, ChoicesPastThePopupsOpenTheDialog) {
  for (std::int32_t bad : {-1, 0, 99, 0x7FFFFFFF, std::int32_t(0x80000000u)}) {
    std::vector<Word> words = DefaultRecordWords();
    for (std::size_t at : {6, 7, 8, 9, 14, 15, 17}) words[at] = bad;  // the choices, panel, check boxes
    Fresh();
    host.FourWheelCar();
    StartWithRecord(words);
    User user;
    user.steps.push_back([](TW_Dialog d) { Hit(d, 36); });
    EXPECT_EQ(Interface(host, user), 0) << bad;
    EXPECT_EQ(BigEndianWord(Stored(), 0), Word("VEHC").bits) << bad;
    std::vector<unsigned char> rig;
    EXPECT_EQ(host.RequestRig(rig), 0) << bad;
  }
}

// Two vehicles of the four-wheel car, the first with its layout.
class TwoVehiclesTest : public VehicleTest {
 protected:
  void SetUp() override {
    VehicleTest::SetUp();
    CarWithLayout();
    other.FourWheelCar();
    ASSERT_EQ(other.Init(), 0);
  }
  VehicleHost other;
};

// While one instance's dialog is open, another vehicle's generation draws
// none of its proxies and hides none of its objects.
TEST_F(TwoVehiclesTest, AnotherInstancesGenerationDrawsNoneOfTheOpenDialogsProxies) {
  std::int32_t generated = -1, own = -1;
  User user;
  user.ok = false;
  user.steps.push_back([&](TW_Dialog d) {
    TW_SetControlValue(TW_FindControlByID(d, 32), 1);
    TW_SetControlValue(TW_FindControlByID(d, 31), 1);
    Hit(d, 31);
    other.ClearRecords();
    generated = other.Generate();
    own = host.Generate();
  });
  EXPECT_EQ(Interface(host, user), 4);
  EXPECT_EQ(generated, 0);
  EXPECT_EQ(own, 0);
  EXPECT_TRUE(other.vertices.empty());
  EXPECT_EQ(other.Count(kHost_DELG), 0);
  EXPECT_FALSE(host.vertices.empty()) << "its own instance's proxies";
}

// Another vehicle's settings opened over this one's: this one's proxies
// show while it is open and after it has closed; this instance ended then
// ends its dialog.
TEST_F(TwoVehiclesTest, AnotherDialogOverThisOneAndThisInstanceEndedMeanwhile) {
  User first;
  first.ok = false;
  first.steps.push_back([&](TW_Dialog d) { TW_SetControlValue(TW_FindControlByID(d, 31), 1), Hit(d, 31); });
  bool shownAgain = false;
  first.steps.push_back([&](TW_Dialog) {
    // The other instance's fresh record explains; its second opening is a dialog.
    User over;
    ASSERT_EQ(Interface(other, over), 0);
    over.ok = false;
    over.steps.push_back([&](TW_Dialog) {
      host.ClearRecords();
      EXPECT_EQ(host.Generate(), 0);
      shownAgain = !host.vertices.empty();
    });
    Interface(other, over);
  });
  first.steps.push_back([&](TW_Dialog) {
    host.ClearRecords();
    EXPECT_EQ(host.Generate(), 0);
    EXPECT_FALSE(host.vertices.empty()) << "this dialog's proxies after the other closed";
    EXPECT_EQ(host.CallPlain(kPlugIn_FINI), 0);
  });
  EXPECT_EQ(Interface(host, first), 0);
  EXPECT_TRUE(shownAgain) << "this dialog's proxies while the other is open";
  EXPECT_EQ(KeyOf(host), 0u);
}

// 'INTF' again for the instance whose dialog is open opens no second one,
// and 'FINI' then still ends the one there is.
TEST_F(VehicleTest, TheSettingsOfAnInstanceOpenOnce) {
  CarWithLayout();
  User user;
  user.ok = false;
  std::int32_t again = -1;
  user.steps.push_back([&](TW_Dialog) {
    again = host.CallPlain(kPlugIn_INTF);
    EXPECT_EQ(host.CallPlain(kPlugIn_FINI), 0);
  });
  EXPECT_EQ(Interface(host, user), 0);
  EXPECT_EQ(again, 0);
  EXPECT_EQ(user.settingsShown, 1);
  EXPECT_EQ(KeyOf(host), 0u);
}

// Nonsense typed or pasted into every field, popups set past their items,
// then OK: the record holds numbers and the rig is answered.
TEST_F(VehicleTest, NonsenseInEveryFieldLeavesARecordOfNumbers) {
  const char* texts[] = {"abc", "", "-", "1e5", "nan", "999999999999999999999999999999999999999999999999", "1.2.3",
                         "--4", "0x10"};
  for (const char* text : texts) {
    Fresh();
    host.FourWheelCar();
    StartAtFrameZero();
    User user;
    user.steps.push_back([&](TW_Dialog d) {
      for (std::int32_t item : {7, 8, 10, 13, 15, 18, 21, 22, 23}) {
        TW_SetEditTextString(TW_FindControlByID(d, item), text);
        Hit(d, item);
      }
      for (std::int32_t item : {16, 17, 19, 31}) {
        TW_SetControlValue(TW_FindControlByID(d, item), item == 31 ? 1 : 99);
        Hit(d, item);
      }
      Hit(d, 11);
      Hit(d, 36);
    });
    ASSERT_EQ(Interface(host, user), 0) << text;
    const std::vector<unsigned char> stored = Stored();
    for (std::size_t word : {2, 3, 4, 5, 10, 11, 12, 13}) {
      const float v = BigEndianFloat(stored, 4 * word);
      EXPECT_TRUE(std::isfinite(v)) << text << " word " << word << " " << v;
    }
    std::vector<unsigned char> rig;
    EXPECT_EQ(host.RequestRig(rig), 0) << text;
  }
}

// The host ends the instance while its settings dialog is open: the dialog
// ends, the block keeps the record as it was and names none, and nothing
// more is asked for the instance.
TEST_F(VehicleTest, FinishWhileTheDialogIsOpenEndsItAndLeavesTheBlock) {
  host.FourWheelCar();
  StartAtFrameZero();
  for (bool ok : {true, false}) {
    const std::vector<unsigned char> before = Stored();
    User user;
    user.ok = ok;
    std::int32_t finished = -1;
    bool later = false;
    user.steps.push_back([&](TW_Dialog d) {
      TW_SetEditTextString(TW_FindControlByID(d, 7), "9");
      Hit(d, 36);
      finished = host.CallPlain(kPlugIn_FINI);
      host.ClearRecords();
    });
    user.steps.push_back([&](TW_Dialog) { later = true; });
    EXPECT_EQ(Interface(host, user), 0) << ok;
    EXPECT_EQ(finished, 0);
    EXPECT_FALSE(later) << "the dialog ended with the instance";
    EXPECT_EQ(KeyOf(host), 0u);
    EXPECT_EQ(Stored(), before);
    EXPECT_TRUE(host.calls.empty()) << "a call for the ended instance";
    ASSERT_EQ(host.Init(), 0);  // the host makes the instance again from its block
  }
}

// 0 and 10000 wheels with all their bytes: read, kept byte for byte, shown
// in the dialog's list; the rig of 10000 does not fit the simulation's block.
TEST_F(VehicleTest, RecordsOfNoneAndTenThousandWheelsAreKept) {
  for (int count : {0, 10000}) {
    const std::vector<Word> words = RecordWithUnitWheels(count);
    Fresh();
    StartWithRecord(words);
    EXPECT_EQ(Stored(), BigEndian(words)) << count;
    std::vector<unsigned char> rig;
    EXPECT_EQ(host.RequestRig(rig), count == 0 ? 0 : 3) << count;
    User user;
    user.ok = false;
    EXPECT_EQ(Interface(host, user), 4) << count;
    EXPECT_EQ(Stored(), BigEndian(words)) << count;
  }
}

// Names of 255 characters in the messages that name a child.
TEST_F(VehicleTest, ALongestNameIsShownCut) {
  const std::string name(255, 'n');
  host.FourWheelCar();
  host.Add(110, "LITE", name, kPlugInObject);
  StartAtFrameZero();
  User user;
  user.steps.push_back([](TW_Dialog d) { Hit(d, 36); });
  ASSERT_EQ(Interface(host, user), 0);
  ASSERT_EQ(user.boxes.size(), 1u);
  EXPECT_EQ(user.boxes[0].rfind("Invalid child type (" + std::string(200, 'n'), 0), 0u) << user.boxes[0];
}

// A scene of the host's whose chains and geometry go to extremes.
class ListedGeometryHost : public VehicleHost {
 public:
  // What 'GETG' answers for index 1, 2, ...: object id and vertex count.
  std::vector<std::pair<PlugInObjectId, std::int32_t>> groups;

 protected:
  bool AnswerMore(std::uint32_t code, void* block, std::int32_t& answer) override {
    if (code != kHost_GETG) return VehicleHost::AnswerMore(code, block, answer);
    auto* b = static_cast<HostGroupBlock*>(block);
    answer = 0;
    if (b->selector == 0) return b->group = kPlugInObject, true;
    if (b->selector < 1 || std::size_t(b->selector) > groups.size()) return answer = 3, true;
    b->group = groups[std::size_t(b->selector - 1)].first;
    b->vertexCount = groups[std::size_t(b->selector - 1)].second;
    return true;
  }
};

class HostileSceneTest : public VehicleTest {
 protected:
  std::vector<std::string> Update(ListedGeometryHost& h) {
    User user;
    user.steps.push_back([](TW_Dialog d) { Hit(d, 36); });
    EXPECT_EQ(Interface(h, user), 0);
    return user.boxes;
  }
  std::vector<unsigned char> Rig(ListedGeometryHost& h) {
    std::vector<unsigned char> rig;
    EXPECT_EQ(h.RequestRig(rig), 0);
    return rig;
  }
  void Start(ListedGeometryHost& h) {
    ASSERT_EQ(h.SetModel(0), 0);
    ASSERT_EQ(h.Init(), 0);
    User user;
    ASSERT_EQ(Interface(h, user), 0);
  }
};

// A wheel nested 10000 groups deep under the plug-in.
TEST_F(HostileSceneTest, AWheelTenThousandLevelsDeepIsMeasured) {
  ListedGeometryHost h;
  h.Add(101, "GRUP", "Chassis", kPlugInObject).vertices = Box({-100, 30, -200}, {100, 70, 200});
  h.groups.push_back({101, 8});
  constexpr PlugInObjectId kDeep = 1000;
  constexpr int kLevels = 10000;
  h.Add(kDeep, "GRUP", "Wheel", kPlugInObject);
  for (int level = 1; level < kLevels; ++level) h.Add(kDeep + level, "GRUP", "Level", kDeep + level - 1);
  h.scene.back().vertices = Cylinder({0, 50, 0}, 50, 40, 0);
  h.groups.push_back({kDeep + kLevels - 1, 72});
  Start(h);
  EXPECT_EQ(Update(h), std::vector<std::string>{kMismatch}) << "detected: it differs from none stored";
  const std::vector<unsigned char> rig = Rig(h);
  ASSERT_EQ(BigEndianWord(rig, kReplyLength), 88u + 32);
  EXPECT_EQ(BigEndianFloat(rig, kFirstWheel + 8), 50.0f);
  EXPECT_EQ(BigEndianWord(rig, kFirstWheel + 16), 0u);
}

// The host's vertex counts do not match its vertices: a count past what
// 'GARV' gives, a negative one, objects that are not the plug-in's.
TEST_F(HostileSceneTest, VertexCountsThatLieGiveTheBoxesOfTheVerticesThere) {
  ListedGeometryHost h;
  h.FourWheelCar();
  h.groups = {{101, 0x7FFFFFFF}, {102, 72}, {103, -5}, {103, 72}, {104, 72}, {105, 72}, {999, 8}};
  h.Add(999, "GRUP", "Elsewhere", 0).vertices = Box({-1e30, -1e30, -1e30}, {1e30, 1e30, 1e30});
  Start(h);
  EXPECT_EQ(Update(h), std::vector<std::string>{kMismatch});
  const std::vector<unsigned char> rig = Rig(h);
  ASSERT_EQ(BigEndianWord(rig, kReplyLength), 88u + 4 * 32);
  EXPECT_EQ(BigEndianFloat(rig, kBodyBox), -100.0f);
  EXPECT_EQ(BigEndianFloat(rig, kBodyBox + 12), 100.0f);
}

// Geometry of extreme sizes: a wheel of 1e30, one with NaN vertices.
TEST_F(HostileSceneTest, HugeAndNaNGeometryNeverMovesAPivotToANonFinitePoint) {
  ListedGeometryHost h;
  h.FourWheelCar();
  h.Object(102).vertices = Cylinder({0, 0, 0}, 1e30, 1e30, 0);
  for (Point& p : h.Object(103).vertices) p[1] = std::nan("");
  h.Object(104).vertices = Box({-3.4e38, -3.4e38, -3.4e38}, {3.4e38, 3.4e38, 3.4e38});
  h.Object(105).vertices.assign(8, Point{120, 50, -150});  // a wheel of one point
  for (PlugInObjectId id : {101, 102, 103, 104, 105})
    h.groups.push_back({id, std::int32_t(h.Object(id).vertices.size())});
  Start(h);
  h.ClearRecords();
  Update(h);
  for (const SceneObject& o : h.scene)
    for (double v : o.link.linkOffset) EXPECT_TRUE(std::isfinite(v)) << o.id;
  std::vector<unsigned char> rig;
  EXPECT_EQ(h.RequestRig(rig), 0);
  // The preview draws what it can and gives the views no point that is not finite.
  User user;
  user.ok = false;
  std::int32_t generated = -1;
  user.steps.push_back([&](TW_Dialog d) {
    TW_SetControlValue(TW_FindControlByID(d, 31), 1);
    Hit(d, 31);
    h.ClearRecords();
    generated = h.Generate();
  });
  EXPECT_EQ(Interface(h, user), 4);
  EXPECT_EQ(generated, 0);
  EXPECT_FALSE(h.vertices.empty()) << "the proxies of finite size are drawn";
  for (const plugin_test::MeshVertex& v : h.vertices)
    for (double x : v.position) EXPECT_TRUE(std::isfinite(x)) << v.number;
}

}  // namespace
}  // namespace vehicle_test
