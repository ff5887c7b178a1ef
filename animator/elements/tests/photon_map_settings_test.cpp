// Photon-map settings: the flag accessors, the scene's bake settings and
// the naming of a light's photon-map file.
#include "animator/elements/records/photon_map_settings.h"
#include "animator/elements/tests/light_test_support.h"
#include "base/files/strm_memory_stream.h"

namespace {

using PhotonSettingsTest = light_test::PhotonLightTest;

TEST_F(PhotonSettingsTest, TheModesAndTheBakeTargetAreReadFromTheirBits) {
  PhotonMapSettings p;
  EXPECT_FALSE(p.IsOn());
  EXPECT_TRUE(p.IsBaking());
  p.SetFileMode(2);
  EXPECT_EQ(p.GetFileMode(), 2);
  p.SetFileMode(3);
  EXPECT_EQ(p.GetFileMode(), 2) << "3 changes nothing";
  p.SetFileMode(1);
  // Mode 1 is bit 3 set with bit 4 clear, so both bits are checked in case the earlier mode left
  // one behind.
  EXPECT_EQ(p.flags & (1u << 3 | 1u << 4), 1u << 3);
  // The bake target lives in the shared current bake settings, not in p, so SetBakeMode below
  // changes it for every reader of those settings.
  PhotonBakeSettings::Current().bakeTarget = 1;
  p.SetFlag(PhotonMapSettings::kPhotonMapOn, true);
  EXPECT_FALSE(p.BakesToDatabase()) << "bit 10 with the bake target 1";
  p.SetBakeMode(2);
  EXPECT_EQ(PhotonBakeSettings::Current().bakeTarget, 2);
  EXPECT_TRUE(p.IsOnAndBakesToDatabase());
  p.SetBakeMode(0);
  EXPECT_EQ(p.GetBakeTarget(), 0);
  EXPECT_EQ(p.AdjustLookupRadius(2), 2);
  p.SetFlag(PhotonMapSettings::kWiderLookup, true);
  // The flag multiplies the radius by the square root of 1.5, so 2 becomes about 2.449 and the
  // area covered grows by half.
  EXPECT_DOUBLE_EQ(p.AdjustLookupRadius(2), 2 * std::sqrt(1.5));
}

TEST_F(PhotonSettingsTest, TheUndoFormCarriesFlagsFileAndFactor) {
  PhotonMapSettings p;
  p.flags = 0x123;
  p.factor = 0.25f;
  p.file = Atlas::FS_Locator("/maps/a.phm");
  Atlas::Strm_MemoryStream s;
  p.Transfer(s, 1);
  // Transfer writes with 1 and reads with 0 from the stream's current position, hence the rewind
  // between the two.
  s.SetPosition(0);
  PhotonMapSettings back;
  back.Transfer(s, 0);
  EXPECT_TRUE(back == p);
}

TEST_F(PhotonSettingsTest, FileNamesAreNumberedUntilNoOtherLightUsesThem) {
  struct Case {
    const char* taken;  // the file another light uses
    const char* given;
    const char* expected;
  };
  // Numbering starts at 2 whatever number the name had, so a taken Light(3) becomes Light(2). A
  // name without a number gets its suffix after the extension, and .phm is then added again.
  const Case cases[] = {
      {"/maps/Key.phm", "/maps/Key.phm", "Key.phm(2).phm"},
      {"/maps/Light(3).phm", "/maps/Light(3).phm", "Light(2).phm"},
      {"/maps/Other.phm", "/maps/Fill", "Fill.phm"},
      {"/maps/key.phm", "/maps/Key.phm", "Key.phm"},  // paths are case-sensitive here
  };
  for (const Case& c : cases) {
    LightElement* owner = NewLight();
    owner->photonMapSettings.file = Atlas::FS_Locator(c.taken);
    LightElement* l = NewLight();
    Atlas::FS_Locator file(c.given);
    MakePhotonMapNameUnique(l, &file);
    EXPECT_EQ(std::string(file.Leaf().CString()), c.expected) << c.given;
    // Each case needs an empty scene, or a file taken in an earlier case could count as used.
    ElementList_DeleteAll();
  }
  FWStr<63> name("Light(3).phm");
  SetNumberSuffix(name, 5);
  EXPECT_EQ(name, FWStr<63>("Light(5).phm"));
  FWStr<63> plain("Light.phm");
  SetNumberSuffix(plain, 2);
  // With no number in parentheses to replace, the suffix goes at the very end.
  EXPECT_EQ(plain, FWStr<63>("Light.phm(2)"));
  FWStr<63> noDigits("Light().phm");
  EXPECT_FALSE(ParseNumberSuffix(noDigits, nullptr, nullptr));
}

TEST_F(PhotonSettingsTest, CountingLightsUsingAFileNamesTheFirst) {
  LightElement* a = NewLight();
  Element_SetName(a, FWStr<31>("Key"));
  LightElement* b = NewLight();
  for (LightElement* l : {a, b}) l->photonMapSettings.file = Atlas::FS_Locator("/maps/x.phm");
  FWDynamicString first;
  EXPECT_EQ(CountLightsUsingPhotonMap(nullptr, Atlas::FS_Locator("/maps/x.phm"), &first), 2);
  EXPECT_EQ(first, FWStr<31>("Key"));
  // The light passed first is left out of the count, leaving only b; null above leaves out none.
  EXPECT_EQ(CountLightsUsingPhotonMap(a, Atlas::FS_Locator("/maps/x.phm"), nullptr), 1);
}

}  // namespace
