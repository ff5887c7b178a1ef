// The stored record: its bytes, older and damaged blocks, the key in word 0
// and duplicated instances.
#include <cstring>

#include "plugins/vehicle/tests/vehicle_fixture.h"

namespace vehicle_test {
namespace {

std::vector<Word> FourWheelRecordWords(std::uint32_t version = 0x00010003) {
  std::vector<Word> w = {"VEHC", version, 2.5f, 0.5f};
  if (version == 0x00010003) w.push_back(80.0f);
  for (Word x : std::vector<Word>{-12.5f, 4, 2, 4, 3, 11.0f, 2.0f, 5.0f, 9.0f, 2, 0, 0x80102030u, 1,
                                  -100.0f, 30.0f, -200.0f, 100.0f, 70.0f, 200.0f, 0.0f, 50.0f, 0.0f, 0, 4})
    w.push_back(x);
  const float xs[4] = {-120, 120, -120, 120}, zs[4] = {150, 150, -150, -150};
  for (int i = 0; i < 4; ++i)
    for (Word x : std::vector<Word>{50.0f, 40.0f, 0, xs[i] - 20, 0.0f, zs[i] - 50, xs[i] + 20, 100.0f, zs[i] + 50,
                                    xs[i], 50.0f, zs[i]})
      w.push_back(x);
  return w;
}

TEST_F(VehicleTest, AFreshRecordIsStoredAtOnceInItsBigEndianForm) {
  ASSERT_EQ(host.Init(), 0);
  EXPECT_EQ(host.data.size(), 120u);
  EXPECT_EQ(Stored(), BigEndian(DefaultRecordWords()));
  EXPECT_NE(KeyOf(host), 0u);
}

TEST_F(VehicleTest, AFourWheelRecordReadsAndIsWrittenBackAsItWas) {
  const std::vector<unsigned char> golden = BigEndian(FourWheelRecordWords());
  EXPECT_EQ(golden.size(), 116u + 4 * 48u);
  SetBlock(host, 0, golden);
  ASSERT_EQ(host.Init(), 0);
  EXPECT_EQ(Stored(), golden);
  // Read, not defaulted: the rig answers with the record's values.
  std::vector<unsigned char> rig;
  ASSERT_EQ(host.RequestRig(rig), 0);
  EXPECT_EQ(BigEndianWord(rig, 16 + 16 + 8), 4u);     // forward direction
  EXPECT_EQ(BigEndianFloat(rig, 16 + 16 + 36), 9.0f);  // friction slip
  EXPECT_EQ(BigEndianWord(rig, 28), 32u + 8 + 40 + 8 + 4 * 32);
}

TEST_F(VehicleTest, ARecordOfVersion1Point2TakesTheDefaultSpeedAndIsWrittenBackAs1Point3) {
  // The words before the wheel count, and no wheels.
  std::vector<Word> noWheels = FourWheelRecordWords(0x00010002);
  noWheels.resize(27);
  noWheels.push_back(0);
  SetBlock(host, 0, BigEndian(noWheels));
  ASSERT_EQ(host.data.size(), 116u);
  ASSERT_EQ(host.Init(), 0);
  std::vector<Word> expected = FourWheelRecordWords();
  expected.resize(28);
  expected.push_back(0);
  expected[4] = 1000.0f;
  EXPECT_EQ(host.data.size(), 120u);
  EXPECT_EQ(Stored(), BigEndian(expected));
}

// A block that cannot be read stays as it was until the user confirms the
// settings: a newer or a damaged record is not lost by opening the project.
TEST_F(VehicleTest, AnUnreadableBlockKeepsItsBytesUntilTheSettingsAreConfirmed) {
  std::vector<Word> newer = FourWheelRecordWords();
  newer[1] = 0x00020000u;
  SetBlock(host, 0, BigEndian(newer));
  const std::vector<unsigned char> bytes = Stored();
  OpenProject(10);
  EXPECT_EQ(Stored(), bytes);
  EXPECT_NE(KeyOf(host), 0u);
  // The record holds the defaults meanwhile.
  std::vector<unsigned char> rig;
  ASSERT_EQ(host.RequestRig(rig), 0);
  EXPECT_EQ(BigEndianWord(rig, 40), 1u);
  User user;
  ASSERT_EQ(Interface(host, user), 0);
  EXPECT_EQ(user.settingsShown, 1) << "a record read from a block is not fresh";
  EXPECT_EQ(BigEndianWord(Stored(), 4), 0x00010003u);
  EXPECT_EQ(host.data.size(), 120u);
}

TEST_F(VehicleTest, EveryCutOfTheFourWheelRecordGivesDefaultsThatAreNotFresh) {
  const std::vector<unsigned char> golden = BigEndian(FourWheelRecordWords());
  for (std::size_t length = 0; length < golden.size(); ++length) {
    VehicleHost cut;
    SetBlock(cut, 0, std::vector<unsigned char>(golden.begin(), golden.begin() + std::ptrdiff_t(length)));
    ASSERT_EQ(cut.Init(), 0) << length;
    EXPECT_EQ(std::vector<unsigned char>(cut.data.begin() + 4, cut.data.end()),
              std::vector<unsigned char>(golden.begin(), golden.begin() + std::ptrdiff_t(length)))
        << length;
    std::vector<unsigned char> rig;
    ASSERT_EQ(cut.RequestRig(rig), 0) << length;
    EXPECT_EQ(BigEndianWord(rig, 28), 88u) << "no wheels at length " << length;
    EXPECT_EQ(BigEndianWord(rig, 40), 1u) << "default forward direction at length " << length;
    User user;
    user.ok = false;
    EXPECT_EQ(Interface(cut, user), 4) << length;
    EXPECT_EQ(user.settingsShown, 1) << "fresh at length " << length;
  }
}

TEST(VehicleDuplicates, TheCopyMakesItsOwnRecordAndTheOriginalKeepsItsOwn) {
  VehicleHost original;
  ASSERT_EQ(original.Init(), 0);
  const std::uint32_t key = KeyOf(original);
  VehicleHost copy;  // the host copied the element's block
  copy.data = original.data;
  copy.dataPresent = true;
  PlugInChannelsRecord ichn{};
  ASSERT_EQ(copy.Call(kPlugIn_ICHN, ichn), 0);
  EXPECT_NE(KeyOf(copy), key);
  EXPECT_EQ(std::vector<unsigned char>(copy.data.begin() + 4, copy.data.end()),
            std::vector<unsigned char>(original.data.begin() + 4, original.data.end()));
  ASSERT_EQ(original.Call(kPlugIn_ICHN, ichn), 0);
  EXPECT_EQ(KeyOf(original), key);
  // Each answers from its own record now: the copy's is the one it names.
  const std::uint32_t copyKey = KeyOf(copy);
  ASSERT_EQ(copy.Call(kPlugIn_ICHN, ichn), 0);
  EXPECT_EQ(KeyOf(copy), copyKey);
}

TEST(VehicleDuplicates, TheRendererMakesNoCopy) {
  VehicleHost original;
  ASSERT_EQ(original.Init(), 0);
  const std::uint32_t key = KeyOf(original);
  VehicleHost renderer;
  renderer.hostKind = kHostKindRenderer;
  renderer.data = original.data;
  renderer.dataPresent = true;
  // The first ask of the host's kind in this process: the library keeps it.
  PlugInChannelsRecord ichn{};
  ASSERT_EQ(renderer.Call(kPlugIn_ICHN, ichn), 0);
  EXPECT_EQ(KeyOf(renderer), key);
  EXPECT_EQ(renderer.Count(kHost_ALOC), 0);
}

// A block saved by an earlier life of a record keeps its stale word 0;
// another record living now must not be taken for its own.
TEST(VehicleKeys, AStaleWordZeroIsReadFromTheBlockNotCopiedFromALiveRecord) {
  std::vector<unsigned char> saved;
  {
    VehicleHost earlier;
    std::vector<Word> words = FourWheelRecordWords();
    SetBlock(earlier, 0, BigEndian(words));
    ASSERT_EQ(earlier.Init(), 0);
    saved = earlier.data;
    ASSERT_EQ(earlier.CallPlain(kPlugIn_FINI), 0);
  }
  // A fresh record now lives, likely where the earlier one was.
  VehicleHost other;
  ASSERT_EQ(other.Init(), 0);
  VehicleHost reopened;
  reopened.data = saved;
  reopened.dataPresent = true;
  ASSERT_EQ(reopened.Init(), 0);
  std::vector<unsigned char> rig;
  ASSERT_EQ(reopened.RequestRig(rig), 0);
  EXPECT_EQ(BigEndianWord(rig, 28), 32u + 8 + 40 + 8 + 4 * 32) << "the wheels of its own block";
  EXPECT_EQ(BigEndianWord(rig, 40), 4u);
}

}  // namespace
}  // namespace vehicle_test
