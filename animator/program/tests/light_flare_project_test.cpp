// A light's flare plug-in through a project's save and open, with the kit's
// flare: the instance comes back bound to its light with its data and
// options, and one whose plug-in fails to start again is dropped.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <vector>

#include "rendered_scene_fixture.h"
#include "animator/channels/channel.h"
#include "animator/channels/channel_values.h"
#include "animator/elements/light_element.h"
#include "animator/elements/light_flares.h"
#include "animator/elements/records/light_record.h"
#include "animator/files/plugin_list_chunks.h"
#include "animator/files/project_operations.h"
#include "animator/plugin_host/plugin_galleries.h"
#include "animator/plugin_host/plugin_instance.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_registry.h"
#include "base/counted_alloc.h"
#include "base/fw_string.h"
#include "plugins/kit/tests/flare/flare_settings.h"

namespace {

namespace fs = std::filesystem;

// What the kit's flare declares and answers while it has no settings of its
// own (an instance the host has just made), for one test.
struct FreshFlare {
  explicit FreshFlare(const char* answers) { ::setenv(kFlareTestFreshVariable, answers, 1); }
  ~FreshFlare() { ::unsetenv(kFlareTestFreshVariable); }
  FreshFlare(const FreshFlare&) = delete;
  FreshFlare& operator=(const FreshFlare&) = delete;
};

constexpr std::int32_t kFlareFolder = 3010;

// The channels in the light's folder 3010, in list order.
std::vector<Channel*> FlareChannels(Element* light) {
  std::vector<Channel*> out;
  Channel* folder = Channel_FindById(Element_GetChannels(light), kFlareFolder);
  if (!folder) return out;
  for (Channel* c = folder; c != Channel_RunEnd(folder);) {
    c = static_cast<Channel*>(c->next);
    out.push_back(c);
  }
  return out;
}

Channel* LastChannel(Element* light) {
  Channel* c = Element_GetChannels(light);
  while (c && c->next) c = static_cast<Channel*>(c->next);
  return c;
}

PlugInInstance* LastInstance() {
  PlugInInstance* last = nullptr;
  for (PlugInInstance* p = PlugInFirstInstance(); p; p = PlugInNextInstance(p)) last = p;
  return last;
}

class LightFlareProjectTest : public rendered_scene::RenderedSceneTest {
 protected:
  void SetUp() override {
    RenderedSceneTest::SetUp();
    ASSERT_TRUE(NewProject(Atlas::FS_Locator((folder_ / "flare.prj").c_str()))) << LastAlert();
    fs::copy_file(fs::path(PLUGIN_MODULE_DIR) / "flare.plf", folder_ / "Glint.plf");
    madeGalleries_ = !PlugInGetGallery(PlugInGalleryId::kFlare);
    if (madeGalleries_) {
      ASSERT_TRUE(CreatePlugInGalleries(nullptr));
    }
    PlugInGallery* gallery = PlugInGetGallery(PlugInGalleryId::kFlare);
    index_ = gallery->Add(FWStr<255>("Glint.plf"), Atlas::FS_Locator((folder_ / "Glint.plf").c_str()));
    ASSERT_GT(index_, 0);
  }
  void TearDown() override {
    FreeScene();
    if (madeGalleries_) DestroyPlugInGalleries();
    RenderedSceneTest::TearDown();
  }
  // A spot with the kit's flare, told what to answer through its data.
  Element* FlaredLight(const FlareTestSettings& settings) {
    Element* light = NewLightElement(nullptr);
    Element_AddToScene(light);
    EXPECT_TRUE(CreateLightFlare(light, index_)) << LastAlert();
    PlugInInstance* p = Light_Record(light)->flareInstance;
    if (!p) return light;
    Atlas::FreeWithHeader(p->data);
    p->data = Atlas::AllocWithHeader(sizeof settings);
    std::memcpy(p->data, &settings, sizeof settings);
    p->dataSize = std::int32_t(sizeof settings);
    return light;
  }
  void SaveAndReopen() {
    ASSERT_TRUE(SaveProject(FWStr<1>(""))) << LastAlert();
    FreeScene();
    ASSERT_EQ(PlugInListCount(), 0) << "the freed light took its flare";
    ASSERT_TRUE(OpenProject()) << LastAlert();
  }

  bool madeGalleries_ = false;
  std::int32_t index_ = 0;
};

TEST_F(LightFlareProjectTest, AReopenedProjectGivesTheLightItsFlareWithItsDataAndOptions) {
  FlareTestSettings settings;
  settings.colour = 0xFF20C040u;
  settings.radius = 7;
  const std::int32_t before = Element_CountOfKind(kKindLight);  // the new project's own
  Element* light = FlaredLight(settings);
  Light_Record(light)->flareFlags = 0x45;
  Element_AddToScene(NewLightElement(nullptr));  // a light without a flare after it
  ASSERT_EQ(PlugInListCount(), 1);
  SaveAndReopen();

  ASSERT_EQ(Element_CountOfKind(kKindLight), before + 2);
  LightElement* read = Light_Record(Element_NthOfKind(kKindLight, before + 1));
  ASSERT_NE(read->flareInstance, nullptr);
  for (std::int32_t n : {before, before + 2}) {
    if (n > 0) {
      EXPECT_EQ(Light_Record(Element_NthOfKind(kKindLight, n))->flareInstance, nullptr) << n;
    }
  }
  const PlugInInstance* p = read->flareInstance;
  EXPECT_EQ(p, PlugInFirstInstance());
  EXPECT_EQ(PlugInListCount(), 1);
  EXPECT_EQ(p->element, read);
  EXPECT_EQ(p->callback, GetFlareHostCallback());
  EXPECT_EQ(p->kind, kPlugInKindFlare);
  EXPECT_EQ(p->location.PathString(), (folder_ / "Glint.plf").string());
  EXPECT_EQ(PlugInGalleryIndexOf(p, *PlugInGetGallery(PlugInGalleryId::kFlare)), index_);
  ASSERT_EQ(p->dataSize, std::int32_t(sizeof settings));
  EXPECT_EQ(std::memcmp(p->data, &settings, sizeof settings), 0);
  EXPECT_EQ(read->flareFlags, 0x45u);
  EXPECT_EQ(p->stateFlags & (1u << kPlugInChannelsChanged), 0u) << "the reader clears the row's mark";
}

// 'INIT' refused on the reopen: the light is left without a flare and its
// flare options, and the instance is no longer live.
TEST_F(LightFlareProjectTest, AFlareThatFailsToStartAgainIsDroppedFromTheReopenedLight) {
  FlareTestSettings settings;
  settings.initAnswer = 1;
  const std::int32_t before = Element_CountOfKind(kKindLight);
  Element* light = FlaredLight(settings);
  Light_Record(light)->flareFlags = 0x45;
  ASSERT_EQ(PlugInListCount(), 1);
  SaveAndReopen();

  ASSERT_EQ(Element_CountOfKind(kKindLight), before + 1);
  LightElement* read = Light_Record(Element_NthOfKind(kKindLight, before + 1));
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->flareInstance, nullptr);
  EXPECT_EQ(read->flareFlags, 0u);
  EXPECT_EQ(PlugInListCount(), 0);
}

// A merge reads the other file's instances beside the open project's: each
// light keeps or gets its own flare.
TEST_F(LightFlareProjectTest, AMergedProjectsFlareJoinsAndTheOpenProjectsFlareStays) {
  FlareTestSettings settings;
  settings.radius = 3;
  Element* light = FlaredLight(settings);
  PlugInInstance* own = Light_Record(light)->flareInstance;
  ASSERT_NE(own, nullptr);
  ASSERT_TRUE(SaveProject(FWStr<1>(""))) << LastAlert();
  const std::int32_t before = Element_CountOfKind(kKindLight);
  ASSERT_TRUE(MergeProjectFromFile(Atlas::FS_Locator((folder_ / "flare.prj").c_str()), nullptr)) << LastAlert();

  EXPECT_EQ(Light_Record(light)->flareInstance, own);
  EXPECT_EQ(own->element, light);
  ASSERT_EQ(Element_CountOfKind(kKindLight), 2 * before);
  std::int32_t flared = 0;
  for (std::int32_t n = 1; n <= 2 * before; ++n) {
    const LightElement* l = Light_Record(Element_NthOfKind(kKindLight, n));
    if (!l->flareInstance) continue;
    ++flared;
    EXPECT_EQ(l->flareInstance->element, l) << n;
  }
  EXPECT_EQ(flared, 2);
  EXPECT_EQ(PlugInListCount(), 2);
}

// Chosen on a light, the flare's declared channels stand under 3010; saved
// and reopened, the flare and the key set on its channel come back.
TEST_F(LightFlareProjectTest, AChosenFlaresChannelsStandUnderItsFolderAndComeBackWithTheirKeys) {
  FreshFlare fresh("1 0 0");
  const std::int32_t before = Element_CountOfKind(kKindLight);
  Element* light = NewLightElement(nullptr);
  Element_AddToScene(light);
  ASSERT_TRUE(SelectLightFlare(light, index_)) << LastAlert();
  ASSERT_NE(Light_Record(light)->flareInstance, nullptr);
  EXPECT_EQ(Light_Record(light)->flareFlags, 1u);
  const std::vector<Channel*> channels = FlareChannels(light);
  ASSERT_EQ(channels.size(), 1u);
  EXPECT_EQ(channels[0]->group, 10);
  EXPECT_TRUE(LightHasFlareChannels(light));
  const double value = 2.5;
  ASSERT_TRUE(Channel_InsertKey(channels[0], 1.0, ValueTypeDouble, &value));
  const std::int32_t keys = Channel_MainKeyCount(channels[0]);
  const std::int32_t id = channels[0]->id;
  SaveAndReopen();

  Element* read = Element_NthOfKind(kKindLight, before + 1);
  ASSERT_NE(read, nullptr);
  ASSERT_NE(Light_Record(read)->flareInstance, nullptr);
  const std::vector<Channel*> back = FlareChannels(read);
  ASSERT_EQ(back.size(), 1u);
  EXPECT_EQ(back[0]->id, id);
  EXPECT_EQ(Channel_MainKeyCount(back[0]), keys) << "the keyed channel comes back with its keys";
}

// A new flare whose settings dialog is cancelled: the old flare stays the
// light's, last in the live list, with its folder last in the light's list
// and its flags as they were.
TEST_F(LightFlareProjectTest, ACancelledNewFlareLeavesTheOldOneLastWithItsChannels) {
  Element* light = NewLightElement(nullptr);
  Element_AddToScene(light);
  {
    FreshFlare fresh("1 0 0");
    ASSERT_TRUE(SelectLightFlare(light, index_)) << LastAlert();
  }
  PlugInInstance* old = Light_Record(light)->flareInstance;
  ASSERT_NE(old, nullptr);
  const std::vector<Channel*> oldChannels = FlareChannels(light);
  ASSERT_EQ(oldChannels.size(), 1u);
  Light_Record(light)->flareFlags = 0x45;
  // Another light's flare after it in the live list.
  Element* other = FlaredLight(FlareTestSettings{});
  ASSERT_NE(Light_Record(other)->flareInstance, nullptr);
  ASSERT_EQ(LastInstance(), Light_Record(other)->flareInstance);

  std::optional<FreshFlare> cancelling;
  cancelling.emplace("2 4 0");
  EXPECT_FALSE(SelectLightFlare(light, index_));
  EXPECT_EQ(Light_Record(light)->flareInstance, old);
  EXPECT_EQ(LastInstance(), old);
  EXPECT_EQ(PlugInListCount(), 2);
  EXPECT_EQ(Light_Record(light)->flareFlags, 0x45u);
  EXPECT_EQ(FlareChannels(light), oldChannels) << "the old channels, not the cancelled flare's two";
  EXPECT_EQ(LastChannel(light), oldChannels.back()) << "the folder's run ends the light's list";

  // A new flare that fails after its dialog, once attached: the old flare
  // comes back with its flags, not the attached one's.
  cancelling.reset();
  FreshFlare failing("2 0 0 1");
  EXPECT_FALSE(SelectLightFlare(light, index_));
  EXPECT_EQ(Light_Record(light)->flareInstance, old);
  EXPECT_EQ(LastInstance(), old);
  EXPECT_EQ(Light_Record(light)->flareFlags, 0x45u);
  EXPECT_EQ(FlareChannels(light), oldChannels);
}

// The settings dialog asks for the channels again: the same kinds keep the
// channels the light has, with their keys; another declaration replaces them.
TEST_F(LightFlareProjectTest, ARedeclarationOfTheSameKindsKeepsTheChannelsAndTheirKeys) {
  FlareTestSettings settings;
  settings.channels = 1;
  settings.reloadChannels = 1;
  Element* light = nullptr;
  {
    FreshFlare fresh("1 0 0");
    light = FlaredLight(settings);
  }
  std::vector<Channel*> channels = FlareChannels(light);
  ASSERT_EQ(channels.size(), 1u);
  const double value = 2.5;
  ASSERT_TRUE(Channel_InsertKey(channels[0], 1.0, ValueTypeDouble, &value));
  const std::int32_t keys = Channel_MainKeyCount(channels[0]);

  EXPECT_FALSE(EditLightFlare(light)) << "nothing changed";
  ASSERT_EQ(FlareChannels(light), channels);
  EXPECT_EQ(Channel_MainKeyCount(channels[0]), keys);

  PlugInInstance* p = Light_Record(light)->flareInstance;
  settings.channels = 2;
  std::memcpy(p->data, &settings, sizeof settings);
  EXPECT_TRUE(EditLightFlare(light));
  EXPECT_EQ(FlareChannels(light).size(), 2u);
}

// Rendered through the renderer process, a light with the kit's flare
// (a white disc about its image point) is brighter there than without.
TEST_F(LightFlareProjectTest, ARenderedFlareBrightensThePixelsAboutTheLightsImagePoint) {
  UseTestOutput();
  gProjectTime.rangeMode = 3;  // the current frame only
  MapsOff();
  ASSERT_NE(ImportTriangle("triangle.fact"), nullptr);
  AimCameraAtOrigin();
  Element* light = Element_FirstOfKind(kKindLight);
  LightSetType(light, 3);
  SetThree(light, 1010, 0, 0, 0);
  const auto meanAboutTheCentre = [](const rendered_scene::Rgb& picture) {
    double sum = 0;
    for (int y = picture.height / 2 - 4; y <= picture.height / 2 + 4; ++y)
      for (int x = picture.width / 2 - 4; x <= picture.width / 2 + 4; ++x)
        for (int c = 0; c < 3; ++c) sum += picture.At(x, y)[c];
    return sum / (81 * 3);
  };
  // The renderer process loads a plug-in's 64-bit build, named beside it.
  fs::copy_file(fs::path(PLUGIN_MODULE_DIR) / "flare.plf", folder_ / "Glint_64.plf");
  const rendered_scene::Rgb plain = RenderFrameZero();
  ASSERT_FALSE(plain.bytes.empty());

  FlareTestSettings settings;
  settings.colour = 0xFFFFFFFFu;
  settings.radius = 12;
  PlugInInstance* p = nullptr;
  ASSERT_TRUE(CreateLightFlare(light, index_)) << LastAlert();
  p = Light_Record(light)->flareInstance;
  ASSERT_NE(p, nullptr);
  Atlas::FreeWithHeader(p->data);
  p->data = Atlas::AllocWithHeader(sizeof settings);
  std::memcpy(p->data, &settings, sizeof settings);
  p->dataSize = std::int32_t(sizeof settings);
  const rendered_scene::Rgb flared = RenderFrameZero();
  ASSERT_FALSE(flared.bytes.empty());
  EXPECT_GE(meanAboutTheCentre(flared), meanAboutTheCentre(plain) + 10)
      << meanAboutTheCentre(plain) << " without the flare";
}

}  // namespace
