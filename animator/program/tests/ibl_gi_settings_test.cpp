// A preset's global-illumination settings against the program's world: the
// entries a load applies, the environment image that switches GI on, and
// the sections a save fills from the world.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <fstream>
#include <string>
#include <vector>

#include "rendered_scene_fixture.h"
#include "animator/channels/channel.h"
#include "animator/files/project_operations.h"
#include "animator/materials/ibl/ibl_file.h"
#include "animator/materials/ibl/ibl_gi_settings.h"
#include "animator/materials/maps/map_record_values.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/undo_ring.h"
#include "animator/scene/world_record.h"

namespace {

namespace fs = std::filesystem;

bool Switch(Element* world, std::int32_t id) {
  std::uint8_t on = 0;
  EXPECT_TRUE(MapOwnerChannelValue(world, id, 0.0, ValueTypeTruth, &on)) << id;
  return on != 0;
}

double Real(Element* world, std::int32_t id) {
  double v = 0;
  EXPECT_TRUE(MapOwnerChannelValue(world, id, 0.0, ValueTypeDouble, &v)) << id;
  return v;
}

class IBLGISettingsTest : public rendered_scene::RenderedSceneTest {
 protected:
  void SetUp() override {
    RenderedSceneTest::SetUp();
    Undo_ResetRing();
    ASSERT_TRUE(NewProject(Atlas::FS_Locator((folder_ / "gi.prj").c_str()))) << LastAlert();
    world_ = static_cast<WorldElement*>(Element_FirstOfKind(kKindWorld));
    ASSERT_NE(world_, nullptr);
  }
  void TearDown() override {
    if (Undo_IsRecording()) Undo_EndStep();
    Undo_ResetRing();
    RenderedSceneTest::TearDown();
  }
  // A preset of that text, declared and read.
  std::unique_ptr<CFileIBL> Preset(const std::string& text) {
    const fs::path path = folder_ / "Sunset.ibl";
    std::ofstream(path, std::ios::binary) << text;
    auto ibl = std::make_unique<CFileIBL>(path.c_str());
    ibl->DeclareSections();
    ibl->errorLimit = -1;
    EXPECT_TRUE(ibl->Read());
    return ibl;
  }
  static std::vector<CINIEntry*> Chosen(CFileIBL& ibl, const std::vector<std::string>& keys) {
    std::vector<CINIEntry*> out;
    for (const char* section : {"TW_GI General Options", "TW_GI Sky Light Options",
                                "TW_GI Reverse Illumination Options", "TW_GI Glossy Options"})
      for (CINIEntry& e : ibl.FindSection(section)->Entries())
        if (std::find(keys.begin(), keys.end(), e.Key()) != keys.end()) out.push_back(&e);
    return out;
  }

  WorldElement* world_ = nullptr;
};

TEST_F(IBLGISettingsTest, AnEnvironmentImageSwitchesGIAndTheSkyOnFromTheAdaptiveSkyMap) {
  SetSwitchChannel(world_, 2510, false);
  SetSwitchChannel(world_, 2600, false);
  world_->giValueB = 0;
  Preset("[Header]\r\nName = \"Plain\"\r\n")->ApplyEnvironmentGI();
  EXPECT_FALSE(Switch(world_, 2510)) << "no environment section, nothing changes";
  EXPECT_FALSE(Switch(world_, 2600));
  EXPECT_EQ(world_->giValueB, 0);

  Preset("[Enviroment]\r\nEVfile = \"sky.hdr\"\r\n")->ApplyEnvironmentGI();
  EXPECT_TRUE(Switch(world_, 2510));
  EXPECT_TRUE(Switch(world_, 2600));
  EXPECT_EQ(world_->giValueB, 2);
}

TEST_F(IBLGISettingsTest, ChoicesAreFoundIgnoringCaseAndAnUnknownOneIsTheFirst) {
  static const char* const kNames[] = {"None", "Draft", "Medium", "Full"};
  const struct {
    const char* text;
    std::int32_t index;
  } cases[] = {{"medium", 2}, {"FULL", 3}, {"None", 0}, {"Mediums", 0}, {"", 0}};
  for (const auto& c : cases) {
    CINIEntry entry("Secondary", kINIQuotedText);
    entry.SetText(c.text);
    EXPECT_EQ(ChoiceIndex(entry, kNames, 4), c.index) << c.text;
  }
}

TEST_F(IBLGISettingsTest, EntriesApplyToTheWorldAndTheChoicesUndoTogether) {
  world_->giLevel = 0;
  world_->giValueA = 0;
  auto ibl = Preset(
      "[TW_GI General Options]\r\nGI Enabled = 1\r\nRay Count = 77\r\nSecondary = \"medium\"\r\n"
      "Cone Angle = 33.5\r\nSample Area = \"8x8\"\r\n[TW_GI Sky Light Options]\r\nColor = 10,20,30\r\n"
      "[TW_GI Reverse Illumination Options]\r\nReverse Enabled = 1\r\n");
  ApplyGIEntries(Chosen(*ibl, {"GI Enabled", "Ray Count", "Secondary", "Cone Angle", "Sample Area", "Color",
                               "Reverse Enabled"}));
  ASSERT_TRUE(Undo_IsRecording());
  Undo_EndStep();
  EXPECT_TRUE(Switch(world_, 2510));
  std::int32_t rays = 0;
  ASSERT_TRUE(MapOwnerChannelValue(world_, 2520, 0.0, ValueTypeInt32, &rays));
  EXPECT_EQ(rays, 77);
  EXPECT_DOUBLE_EQ(Real(world_, 2540), 33.5);
  std::uint8_t argb[4] = {};
  ASSERT_TRUE(MapOwnerChannelValue(world_, 2620, 0.0, ValueTypeColour, argb));
  EXPECT_EQ(std::vector<int>(argb + 1, argb + 4), (std::vector<int>{10, 20, 30}));
  EXPECT_EQ(world_->giLevel, 2);
  EXPECT_EQ(world_->giValueA, 3);

  Undo_PerformStep();
  EXPECT_EQ(world_->giLevel, 0) << "the choices were recorded before their first change";
  EXPECT_EQ(world_->giValueA, 0);
  EXPECT_NE(Real(world_, 2540), 33.5);
}

TEST_F(IBLGISettingsTest, EntriesEqualToTheWorldsOpenNoUndoStep) {
  auto saved = Preset("");
  saved->WriteGISections();
  ASSERT_FALSE(Undo_IsRecording());
  ApplyGIEntries(Chosen(*saved, {"GI Enabled", "Ray Count", "Secondary", "Cone Angle", "Sample Area",
                                 "Samples Color", "Intensity", "Color From", "Rays", "Angle Bias"}));
  EXPECT_FALSE(Undo_IsRecording());
}

TEST_F(IBLGISettingsTest, ASavedPresetTakesTheWorldsSettingsWithChoicesCappedAtTheLastName) {
  world_->giLevel = 5;
  world_->giValueA = 1;
  world_->giValueB = 9;
  SetRealChannel(world_, 2610, 1.25);
  SetSwitchChannel(world_, 2740, true);
  if (Undo_IsRecording()) Undo_EndStep();
  auto ibl = Preset("");
  ibl->WriteGISections();
  EXPECT_EQ(ibl->FindEntry("TW_GI General Options", "Secondary")->Text(), "Full");
  EXPECT_EQ(ibl->FindEntry("TW_GI General Options", "Sample Area")->Text(), "2x2");
  EXPECT_EQ(ibl->FindEntry("TW_GI Sky Light Options", "Color From")->Text(), "Adaptive Sky Map");
  EXPECT_DOUBLE_EQ(ibl->FindEntry("TW_GI Sky Light Options", "Intensity")->Real(), 1.25);
  EXPECT_EQ(ibl->FindEntry("TW_GI Glossy Options", "Glossy Enabled")->Integer(), 1);
  EXPECT_TRUE(ibl->FindSection("TW_GI Glossy Options")->Flags() & kINISet);
  EXPECT_NE(ibl->Text().find("Secondary = \"Full\""), std::string::npos);
}

}  // namespace
