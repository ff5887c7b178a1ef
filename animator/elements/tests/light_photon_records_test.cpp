// What a render takes from a light's photon-map settings for the renderer's
// 'PHMP' and 'PHGR' records.
#include <cmath>

#include "animator/elements/light_photon_records.h"
#include "animator/elements/records/light_record.h"
#include "animator/elements/records/photon_map_settings.h"
#include "animator/elements/tests/light_test_support.h"

namespace {

using LightPhotonRecordsTest = light_test::PhotonLightTest;

// The unsigned operand keeps a shift into bit 31 well defined; n must lie between 0 and 31.
constexpr std::uint32_t Bit(int n) { return 1u << n; }

TEST_F(LightPhotonRecordsTest, TheWordIsTheMastersSettingsAsWrittenWithTheLightsOwnFile) {
  // The bake settings are reached through a reference to shared state. Changes made here affect
  // later LightPhotonRecordValues calls without being passed in.
  PhotonBakeSettings& bake = PhotonBakeSettings::Current();
  bake.mode = 2;
  bake.bakeTarget = 2;
  LightElement* master = NewLight();
  master->photonMapSettings.SetFlag(PhotonMapSettings::kPhotonMapOn, true);
  master->photonMapSettings.SetFlag(PhotonMapSettings::kUseRadiosityEnergy, true);
  // Master and light get different file modes so that the word shows whose was taken: mode 1 would
  // set bit 3, mode 2 sets bit 4.
  master->photonMapSettings.SetFileMode(1);
  LightElement* light = NewLight();
  LightSetMaster(light, master);
  light->photonMapSettings.file = Atlas::FS_Locator("/maps/Key.phm");
  light->photonMapSettings.SetFileMode(2);

  const PhotonRecordValues v = LightPhotonRecordValues(light, 0);
  // Bit 0 on, mode 2 mirrored in bit 2, the master's bits 6, 7 and 10, bit 11
  // for the database, and the light's own file mode in bits 3 and 4.
  EXPECT_EQ(v.flags, Bit(0) | Bit(2) | Bit(4) | Bit(6) | Bit(7) | Bit(10) | Bit(11));
  EXPECT_TRUE(v.fromFile);
  EXPECT_EQ(v.file.PathString(), "/maps/Key.phm");
  EXPECT_TRUE(v.jobEmission);

  // The mode sits shifted left by one, so 1 gives bit 1 where 2 gave bit 2. Bits 0 and 11 drop
  // out, while the file mode and bits 6, 7 and 10 stay.
  bake.mode = 1;
  bake.bakeTarget = 1;
  master->photonMapSettings.SetFlag(PhotonMapSettings::kPhotonMapOn, false);
  const PhotonRecordValues vertices = LightPhotonRecordValues(light, 0);
  EXPECT_EQ(vertices.flags, Bit(1) | Bit(4) | Bit(6) | Bit(7) | Bit(10));
  EXPECT_FALSE(vertices.jobEmission) << "the master's photon map is off";
}

// Mode 2 alone is not enough: with no file set, both file mode bits stay clear and fromFile is
// false.
TEST_F(LightPhotonRecordsTest, AChosenFileModeWithoutAFileIsShotAgain) {
  LightElement* light = NewLight();
  light->photonMapSettings.SetFileMode(2);
  const PhotonRecordValues v = LightPhotonRecordValues(light, 0);
  EXPECT_FALSE(v.fromFile);
  EXPECT_EQ(v.flags & (Bit(3) | Bit(4)), 0u);
}

TEST_F(LightPhotonRecordsTest, TheRadiiAreTheFootprintsAtTheDropoffDistance) {
  LightElement* light = NewLight();
  light->photonMapSettings.SetFlag(PhotonMapSettings::kWiderLookup, true);
  // The dropoff distance is a percentage of the distance to the target.
  SetPoint(light, 1010, 0, 0, 0);
  // The target is 6 units from the light, so the 50 percent stored below gives a dropoff distance
  // of 3.
  SetPoint(light, 1100, 0, 0, 6);
  SetScalar(light, 5400, 50);
  const PhotonRecordValues v = LightPhotonRecordValues(light, 0);
  EXPECT_DOUBLE_EQ(v.nearDistance, LightGetDropoffDistance(light, 0));
  EXPECT_DOUBLE_EQ(v.nearDistance, 3);
  // The expected radius comes from the light's own radius function. The check above zero ends the
  // test early, so two zero radii can't pass as a match.
  const double radius = LightPhotonRadius(light, nullptr, nullptr, 0);
  ASSERT_GT(radius, 0);
  EXPECT_FLOAT_EQ(v.lookupRadius, float(radius));
  // The second radius is the first times the square root of 1.5, about 1.225, which makes its disk
  // half as large again. The product is formed in double and narrowed once.
  EXPECT_FLOAT_EQ(v.lookupRadius2, float(radius * std::sqrt(1.5)));
}

TEST_F(LightPhotonRecordsTest, TheBakeGlobalsCarryTheStepAndTheEdgeColourAsTheRendererReadsIt) {
  PhotonBakeSettings& bake = PhotonBakeSettings::Current();
  // With the percentage switched off, the step is the segment length itself. 2.5 is exact in
  // float, so plain equality works.
  bake.useSegmentPercent = 0;
  bake.segmentLength = 2.5f;
  bake.segmentsCount = 17;
  bake.showEdges = 1;
  // Blue, green, red and the unread byte, in memory order.
  bake.edgeColor[0] = 0x30;
  bake.edgeColor[1] = 0x20;
  bake.edgeColor[2] = 0x10;
  bake.edgeColor[3] = 0x99;
  const PhotonRecordValues v = LightPhotonRecordValues(NewLight(), 0);
  EXPECT_EQ(v.bakeStep, 2.5f);
  EXPECT_EQ(v.segmentsCount, 17);
  EXPECT_EQ(v.showEdges, 1);
  // The four bytes come out in reverse: 30 20 10 99 becomes 99 10 20 30 in hex. The unread byte is
  // carried along, not cleared.
  EXPECT_EQ(std::vector<int>(v.edgeColor, v.edgeColor + 4), (std::vector<int>{0x99, 0x10, 0x20, 0x30}));
}

}  // namespace
