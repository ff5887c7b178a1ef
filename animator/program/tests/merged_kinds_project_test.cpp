// A project holding an element of every kind the project file keeps beside
// the cameras, lights and groups (a constraint, a skinning bone, a force, a
// glow layer, an IK handle, a morph target, a smoke, a sound with a cue, the
// radiosity entries and the Shockwave settings), with names that are not
// valid UTF-8 (read back with U+FFFD for each bad byte), merged twice into
// an open project: the merged elements and references join the open
// project's, the scene evaluates and goes to the renderer, and the whole
// saves and opens again with the same elements.  The sound names no file:
// loading the merged sounds passes it over.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "animator/channels/curves/project_time.h"
#include "animator/elements/effector_tools.h"
#include "animator/elements/records/effector_links.h"
#include "animator/elements/records/element_kind_records.h"
#include "animator/files/project_operations.h"
#include "animator/files/radiosity_settings.h"
#include "animator/files/shockwave_settings.h"
#include "animator/handoff/render_driver.h"
#include "animator/interchange/radiosity/radiosity_lists.h"
#include "animator/rigging/constraint_kinds.h"
#include "animator/rigging/constraint_node_lists.h"
#include "animator/rigging/constraint_nodes.h"
#include "animator/scene/constraint_driver.h"
#include "animator/scene/deformation_records.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_lifecycle.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/element_removal.h"
#include "animator/scene/project_time_ops.h"
#include "animator/scene/sound_element_record.h"
#include "animator/shell/glow_layers.h"
#include "rendered_scene_fixture.h"

namespace {

namespace fs = std::filesystem;

constexpr std::int32_t kAim = 2;
// A lone continuation byte, a cut two-byte sequence and an overlong form.
const char* const kBadName = "Bad\x80 \xc3 \xc0\xaf";
// Each byte that starts no valid sequence reads as U+FFFD once it is kept.
const char* const kReadName = "Bad\xef\xbf\xbd \xef\xbf\xbd \xef\xbf\xbd\xef\xbf\xbd";

std::string NameOf(const Element* e) {
  FWDynamicString name;
  Element_GetName(e, name);
  return name.CString();
}

std::vector<std::string> NamesOfKind(std::int32_t kind) {
  std::vector<std::string> names;
  for (Element* e = Element_FirstOfKind(kind); e; e = Element_NextOfKind(e)) names.push_back(NameOf(e));
  return names;
}

std::int32_t LayerCount() { return Atlas::ObjectNodeCount(GlowLayers_Head()); }

class MergedKindsProject : public rendered_scene::RenderedSceneTest {
 protected:
  void TearDown() override {
    GlowLayers_FreeAll();
    RadiosityClearLists(&GetRadiositySettings());
    ShockWaveSettingsReset();
    RenderedSceneTest::TearDown();
  }
  static Element* Placed(std::int32_t kind) {
    Element* e = Element_Create(kind);
    if (e) Element_AddToScene(e);
    return e;
  }
  void SaveEveryKind(const fs::path& file) {
    ASSERT_TRUE(NewProject(Atlas::FS_Locator(file.c_str()))) << LastAlert();
    Element* camera = Element_FirstOfKind(kKindCamera);
    Element* light = Element_FirstOfKind(kKindLight);
    Element* group = ImportTriangle("merged.fact");
    Element* target = EffectorCreateFor(nullptr);
    Element* bone = EffectorCreateFor(nullptr);
    Element* force = Placed(kKindForce);
    Element* handle = Placed(kKindIKHandle);
    Element* smoke = Placed(kKindSmoke);
    Element* sound = Placed(kKindSound);
    for (Element* e : {camera, light, group, target, bone, force, handle, smoke, sound}) ASSERT_NE(e, nullptr);
    Element_SetName(smoke, FWStr<63>(kBadName));
    ASSERT_EQ(ConstraintAddTargetOfKind(camera, kAim, target), kTargetAccepted);
    ASSERT_TRUE(EffectorAddSkinBinding(bone, group));
    const FWStr<63> layerName(kBadName);
    GlowLayer* layer = GlowLayer_New(&layerName, 4, 0.5);
    GlowLayers_Append(layer);
    GlowLayer_SetElement(layer, target);
    ASSERT_TRUE(GlowLayer_AddMember(layer, group));
    MorphSet* deformation = MorphSet_New();
    MorphRecord* record = MorphRecord_New();
    MorphTarget* morph = MorphTarget_New();
    morph->group = group;
    morph->groupId = group->id;
    record->targets = morph;
    deformation->records = record;
    ASSERT_EQ(Element_GetDeformations(group->modelFile), nullptr);
    Element_SetDeformations(group->modelFile, deformation);
    SoundMarker cue;
    cue.name.Set(kBadName);
    cue.times[1] = 1;
    static_cast<SoundElement*>(sound)->cues.push_back(cue);
    ASSERT_TRUE(RadiosityAddObject(&GetRadiositySettings(), group));
    ASSERT_TRUE(RadiosityAddLight(&GetRadiositySettings(), light));
    gShockWaveSettings.creaseAngle = 0.5;
    ASSERT_TRUE(SaveProject(FWStr<1>(""))) << LastAlert();
    FreeScene();
    GlowLayers_FreeAll();
    RadiosityClearLists(&GetRadiositySettings());
  }
  void EvaluateAndHandOff() {
    gProjectTime.currentFrame = 2;
    Time_GoToCurrentFrame();
    Element_UpdateAll();
    Constraints_EvaluateAll();
    PlaceRenderer(REZARO_PATH);
    EXPECT_TRUE(RenderToRenderer(Element_FirstOfKind(kKindCamera), Atlas::FS_Locator(Control().c_str()), 0))
        << LastAlert();
  }
};

TEST_F(MergedKindsProject, EveryKindMergedTwiceJoinsTheOpenProjectAndSavesAndOpensAgain) {
  const fs::path merged = folder_ / "every kind.prj";
  SaveEveryKind(merged);
  if (HasFatalFailure()) return;

  ASSERT_TRUE(NewProject(Atlas::FS_Locator((folder_ / "open.prj").c_str()))) << LastAlert();
  Element* own = ImportTriangle("own.fact");
  ASSERT_NE(own, nullptr);
  // An effector of the open project's own holds the place the merged
  // camera's target has in its file.
  Element* ownEffector = EffectorCreateFor(nullptr);
  ASSERT_NE(ownEffector, nullptr);
  ASSERT_TRUE(RadiosityAddObject(&GetRadiositySettings(), own));
  for (int n = 0; n < 2; ++n)
    ASSERT_TRUE(MergeProjectFromFile(Atlas::FS_Locator(merged.c_str()), nullptr)) << n << " " << LastAlert();
  for (const auto& a : feedback_->feedback.alerts) ADD_FAILURE() << a.second;

  const std::vector<std::string> smokes = NamesOfKind(kKindSmoke);
  ASSERT_EQ(smokes.size(), 2u);
  EXPECT_EQ(smokes, (std::vector<std::string>{kReadName, kReadName}));
  EXPECT_EQ(Element_CountOfKind(kKindSound), 2);
  EXPECT_EQ(Element_CountOfKind(kKindForce), 2);
  EXPECT_EQ(Element_CountOfKind(kKindIKHandle), 2);
  EXPECT_EQ(Element_CountOfKind(kKindEffector), 5);
  ASSERT_EQ(LayerCount(), 2);
  // Each merged camera aims at the effector its own file named, which that
  // file's glow layer follows too.
  std::vector<Element*> aimedAt, layerElements;
  for (GlowLayer* l = GlowLayers_Head(); l; l = static_cast<GlowLayer*>(Atlas::ObjectNodeNext(l)))
    layerElements.push_back(l->element);
  for (Element* c = Element_FirstOfKind(kKindCamera); c; c = Element_NextOfKind(c)) {
    auto* head = static_cast<ConstraintNode*>(Element_GetLinkedObject(c));
    if (ConstraintNode* aim = ConstraintListFindKind(head, kAimCode, 0)) {
      ASSERT_EQ(aim->targets.size(), 1u);
      aimedAt.push_back(aim->targets[0].element);
    }
  }
  ASSERT_EQ(aimedAt.size(), 2u);
  EXPECT_NE(aimedAt[0], aimedAt[1]);
  for (Element* t : aimedAt) {
    EXPECT_NE(t, ownEffector);
    EXPECT_NE(std::find(layerElements.begin(), layerElements.end(), t), layerElements.end());
  }
  for (GlowLayer* l = GlowLayers_Head(); l; l = static_cast<GlowLayer*>(Atlas::ObjectNodeNext(l))) {
    EXPECT_NE(l->element, nullptr);
    ASSERT_EQ(l->members.size(), 1u);
    EXPECT_EQ(l->members[0].element->kind, kKindGroup);
    EXPECT_NE(l->members[0].element, own);
  }
  // The open project's entry and each merge's group and light.
  EXPECT_EQ(GetRadiositySettings().objects.size(), 3u);
  EXPECT_EQ(GetRadiositySettings().lights.size(), 2u);
  EXPECT_TRUE(RadiosityObjectExported(&GetRadiositySettings(), own));
  std::int32_t bindings = 0;
  for (Element* e = Element_FirstOfKind(kKindEffector); e; e = Element_NextOfKind(e))
    for (const SkinBinding& b : static_cast<EffectorElement*>(e)->skinBindings) {
      EXPECT_NE(b.bound, nullptr);
      ++bindings;
    }
  EXPECT_EQ(bindings, 2);
  EvaluateAndHandOff();

  ASSERT_TRUE(SaveProject(FWStr<1>(""))) << LastAlert();
  FreeScene();
  GlowLayers_FreeAll();
  RadiosityClearLists(&GetRadiositySettings());
  ASSERT_TRUE(OpenProject()) << LastAlert();
  EXPECT_EQ(NamesOfKind(kKindSmoke), smokes);
  EXPECT_EQ(Element_CountOfKind(kKindSound), 2);
  EXPECT_EQ(Element_CountOfKind(kKindIKHandle), 2);
  EXPECT_EQ(LayerCount(), 2);
  EXPECT_EQ(GetRadiositySettings().objects.size(), 3u);
  for (const RadiosityObjectEntry& e : GetRadiositySettings().objects) EXPECT_NE(e.element, nullptr);
  auto* sound = static_cast<SoundElement*>(Element_FirstOfKind(kKindSound));
  ASSERT_NE(sound, nullptr);
  ASSERT_EQ(sound->cues.size(), 1u);
  EXPECT_STREQ(sound->cues[0].name.CString(), kReadName);
  FWDynamicString layerName;
  GlowLayer_GetName(GlowLayers_Head(), layerName);
  EXPECT_STREQ(layerName.CString(), kReadName);
  EvaluateAndHandOff();
}

}  // namespace
