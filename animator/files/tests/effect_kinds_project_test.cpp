// A whole project holding a smoke, a sound and the radiosity and Shockwave
// export settings: saved, opened and saved again to the same bytes, each
// element equal field by field, the radiosity entries found again.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "animator/display/drawing/region.h"
#include "animator/elements/records/element_kind_records.h"
#include "animator/files/project_reader.h"
#include "animator/files/project_writer.h"
#include "animator/files/radiosity_settings.h"
#include "animator/files/shockwave_settings.h"
#include "animator/files/tests/element_record_fixture.h"
#include "animator/files/tests/project_test_support.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/sound_element_record.h"
#include "base/files/strm_memory_stream.h"

using Atlas::Strm_MemoryStream;
using namespace project_test;
using element_records_test::ElementRecordTest;

namespace {

class EffectKindsProjectTest : public ElementRecordTest {
 protected:
  void SetUp() override {
    ElementRecordTest::SetUp();
    StartProjectFiles();
    Project_State().version = 4500;
  }
  void TearDown() override {
    gRadiositySettings.lights.clear();
    gRadiositySettings.objects.clear();
    gRadiositySettings.resultName.Set("");
    ShockWaveSettingsReset();
    StopProjectFiles();
    ElementRecordTest::TearDown();
  }
  static std::vector<std::uint8_t> Save() {
    Strm_MemoryStream s;
    EXPECT_TRUE(WriteProject(s, FWStr<15>("Scene.prj"), FWStr<15>("")));
    return std::vector<std::uint8_t>(s.Data(), s.Data() + s.Size());
  }
  static int Open(const std::vector<std::uint8_t>& bytes) {
    ElementList_DeleteAll();
    Strm_MemoryStream s;
    s.Write(bytes.data(), std::uint32_t(bytes.size()));
    s.SetPosition(0);
    const int result = ReadProjectStream(s, FWStr<15>("Scene.prj"), false, nullptr);
    ResolveProjectReferences();
    return result;
  }
  FeedbackScope ui_;
};

TEST_F(EffectKindsProjectTest, SavedOpenedAndSavedAgainGivesTheSameBytes) {
  auto* smoke = Make<SmokeElement>(kKindSmoke);
  Element_SetName(smoke, FWStr<63>("Chimney"));
  smoke->byteValue = 1;
  smoke->dspf = 4;
  smoke->point[0] = 1.5;
  smoke->secondVector[1] = 2.5;
  RegionSetBox(&smoke->kindData.boxRegion, -1, -1, -1, 2, 3, 4);
  auto* sound = Make<SoundElement>(kKindSound);
  Element_SetName(sound, FWStr<63>("Bell"));
  sound->startTime = 1.25;
  sound->volm = 9000;
  sound->cues = {{1, {0.5, 1}, FWStr<255>("Ding")}};
  auto* fog = Make<SmokeElement>(kKindSmoke);
  gRadiositySettings.lights = {{1, fog, 0}, {0, nullptr, 0}};
  gRadiositySettings.objects = {{2, 0, 1, smoke, 0}};
  gRadiositySettings.resultName.Set("Job");
  gShockWaveSettings.creaseAngle = 0.5;
  gShockWaveSettings.patterns[1].Set("bones");

  const std::vector<std::uint8_t> first = Save();
  gRadiositySettings.lights.clear();
  gRadiositySettings.objects.clear();
  ShockWaveSettingsReset();
  ASSERT_EQ(Open(first), kProjectReadComplete);
  ASSERT_EQ(Element_CountOfKind(kKindSmoke), 2);
  ASSERT_EQ(Element_CountOfKind(kKindSound), 1);
  auto* s = static_cast<SmokeElement*>(Element_FirstOfKind(kKindSmoke));
  EXPECT_EQ(s->dspf, 4);
  EXPECT_EQ(s->point[0], 1.5);
  EXPECT_EQ(s->secondVector[1], 2.5);
  EXPECT_EQ(s->sizes[1], 4);
  auto* b = static_cast<SoundElement*>(Element_FirstOfKind(kKindSound));
  EXPECT_EQ(b->startTime, 1.25);
  EXPECT_EQ(b->volm, 9000);
  ASSERT_EQ(b->cues.size(), 1u);
  EXPECT_STREQ(b->cues[0].name.CString(), "Ding");
  ASSERT_EQ(gRadiositySettings.lights.size(), 2u);
  EXPECT_EQ(gRadiositySettings.lights[0].element, Element_NthOfKind(kKindSmoke, 2));
  EXPECT_EQ(gRadiositySettings.lights[1].element, nullptr);
  ASSERT_EQ(gRadiositySettings.objects.size(), 1u);
  EXPECT_EQ(gRadiositySettings.objects[0].element, s) << "a smoke listed after the settings is found";
  EXPECT_STREQ(gRadiositySettings.resultName.CString(), "Job");
  EXPECT_EQ(gShockWaveSettings.creaseAngle, 0.5);
  EXPECT_STREQ(gShockWaveSettings.patterns[1].CString(), "bones");
  const std::vector<std::uint8_t> second = Save();
  EXPECT_EQ(second.size(), first.size());
  for (std::size_t i = 0; i < std::min(first.size(), second.size()); ++i)
    if (first[i] != second[i]) {
      Strm_MemoryStream top;
      top.Write(first.data(), std::uint32_t(first.size()));
      std::string where;
      for (const TopChunk& c : TopChunks(top))
        if (c.position <= i) where = c.id + " " + c.formType;
      ADD_FAILURE() << "first difference at byte " << i << " in " << where;
      break;
    }
}

}  // namespace

namespace {

// A light's glow and fog name their smoke by its place among the smoke,
// whose list comes after the lights': both links come back.
TEST_F(EffectKindsProjectTest, ALightsGlowAndFogSmokeAreFoundAgainAfterAnOpen) {
  auto* first = Make<SmokeElement>(kKindSmoke);
  auto* second = Make<SmokeElement>(kKindSmoke);
  Element_SetName(first, FWStr<63>("Glow"));
  Element_SetName(second, FWStr<63>("Fog"));
  auto* light = Make<LightElement>(kKindLight);
  light->glowSmoke = first;
  light->fogSmoke = second;
  ASSERT_EQ(Open(Save()), kProjectReadComplete);
  auto* back = static_cast<LightElement*>(Element_FirstOfKind(kKindLight));
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->glowSmoke, Element_NthOfKind(kKindSmoke, 1));
  EXPECT_EQ(back->fogSmoke, Element_NthOfKind(kKindSmoke, 2));
  ASSERT_NE(back->fogSmoke, nullptr);
  FWDynamicString name;
  Element_GetName(back->fogSmoke, name);
  EXPECT_STREQ(name.CString(), "Fog");
}

}  // namespace
