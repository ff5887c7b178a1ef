// The records that keep another element's address for evaluation and the
// render hand-off (the radiosity lists, a glow layer's channel carrier and
// members, constraint targets, an IK handle's end, morph targets, bone
// bindings and effector segments) let go of an element however it is freed:
// taken out of the scene, or freed straight from the element list as the
// failed copies and imports free what they made.  The scene is evaluated and
// written for the renderer after it with nothing read from the freed records
// (the sanitizer's word), and each reference reads as none.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "animator/channels/curves/project_time.h"
#include "animator/elements/effector_tools.h"
#include "animator/elements/records/effector_links.h"
#include "animator/elements/records/element_kind_records.h"
#include "animator/files/project_operations.h"
#include "animator/files/radiosity_settings.h"
#include "animator/handoff/render_driver.h"
#include "animator/interchange/radiosity/radiosity_lists.h"
#include "animator/rigging/constraint_node.h"
#include "animator/rigging/constraint_nodes.h"
#include "animator/rigging/ik_handle_element.h"
#include "animator/rigging/ik_handle_record.h"
#include "animator/scene/constraint_driver.h"
#include "animator/scene/deformation_records.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_lifecycle.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/element_removal.h"
#include "animator/scene/project_time_ops.h"
#include "animator/scene/undo_ring.h"
#include "animator/shell/glow_layers.h"
#include "rendered_scene_fixture.h"

namespace {

constexpr std::int32_t kAim = 2;

struct Referrers {
  Element* camera = nullptr;
  Element* bone = nullptr;
  Element* handle = nullptr;
  GlowLayer* layer = nullptr;
  MorphTarget* morph = nullptr;
};

class DeletedReferencesTest : public rendered_scene::RenderedSceneTest {
 protected:
  // A new project with a group and an effector that every kind of
  // referrer names.
  void Referred(const char* project, Element** group, Element** effector, Referrers& r) {
    ASSERT_TRUE(NewProject(Atlas::FS_Locator((folder_ / project).c_str()))) << LastAlert();
    AimCameraAtOrigin();
    *group = ImportTriangle("triangle.fact");
    *effector = EffectorCreateFor(nullptr);
    ASSERT_NE(*group, nullptr);
    ASSERT_NE(*effector, nullptr);
    Refer(*group, *effector, r);
  }
  void Refer(Element* group, Element* effector, Referrers& r) {
    r.camera = Element_FirstOfKind(kKindCamera);
    ASSERT_NE(r.camera, nullptr);
    ASSERT_TRUE(RadiosityAddObject(&GetRadiositySettings(), group));
    const FWStr<63> name("Neon");
    r.layer = GlowLayer_New(&name, 3, 0.5);
    GlowLayers_Append(r.layer);
    GlowLayer_SetElement(r.layer, effector);
    GlowLayer_CreateChannels(r.layer, false);
    ASSERT_NE(r.layer->radiusChannel, 0);
    ASSERT_TRUE(GlowLayer_AddMember(r.layer, effector));
    ASSERT_TRUE(GlowLayer_AddMember(r.layer, group));
    ASSERT_EQ(ConstraintAddTargetOfKind(r.camera, kAim, effector), kTargetAccepted);
    r.handle = Element_Create(kKindIKHandle);
    ASSERT_NE(r.handle, nullptr);
    Element_AddToScene(r.handle);
    IKHandle_Record(r.handle)->root = effector;
    IKHandle_Record(r.handle)->rootId = effector->id;
    // A morph target of another model naming the group.
    Element* other = ImportTriangle("other.fact");
    ASSERT_NE(other, nullptr);
    ASSERT_NE(other->modelFile, nullptr);
    MorphSet* deformation = MorphSet_New();
    MorphRecord* record = MorphRecord_New();
    r.morph = MorphTarget_New();
    r.morph->group = group;
    r.morph->groupId = group->id;
    record->targets = r.morph;
    deformation->records = record;
    Atlas::ObjectNode* kept = Element_GetDeformations(other->modelFile);
    if (kept) Atlas::ObjectNodeInsertAfter(Atlas::ObjectNodeLast(kept), deformation);
    else Element_SetDeformations(other->modelFile, deformation);
    // A bone skinning the group, with a segment of it.
    r.bone = EffectorCreateFor(nullptr);
    ASSERT_NE(r.bone, nullptr);
    ASSERT_TRUE(EffectorAddSkinBinding(r.bone, group));
    EffectorMapEntry segment;
    segment.group = group;
    static_cast<EffectorElement*>(r.bone)->mapList.push_back(segment);
  }

  // Every reference the referrers hold names none of the freed elements.
  static void ExpectNone(const Referrers& r, const Element* group, const Element* effector) {
    const RadiositySettings& radiosity = GetRadiositySettings();
    EXPECT_TRUE(std::none_of(radiosity.objects.begin(), radiosity.objects.end(),
                             [&](const RadiosityObjectEntry& e) { return e.element == group; }));
    EXPECT_EQ(r.layer->element, nullptr);
    EXPECT_EQ(r.layer->radiusChannel, 0);
    EXPECT_TRUE(r.layer->members.empty());
    for (Atlas::ObjectNode* n = Element_GetLinkedObject(r.camera); n; n = n->next)
      if (Atlas::ObjectNodeKind(n) == kObjectConstraint)
        for (const ConstraintTarget& t : static_cast<ConstraintNode*>(n)->targets) EXPECT_EQ(t.element, nullptr);
    EXPECT_EQ(IKHandle_Record(r.handle)->root, nullptr);
    EXPECT_EQ(r.morph->group, nullptr);
    const auto* bone = static_cast<const EffectorElement*>(r.bone);
    for (const SkinBinding& b : bone->skinBindings) EXPECT_EQ(b.bound, nullptr);
    for (const EffectorMapEntry& m : bone->mapList) EXPECT_EQ(m.group, nullptr);
  }

  // The scene evaluated at a frame and written for the renderer.
  void EvaluateAndHandOff(const Referrers& r) {
    gProjectTime.currentFrame = 2;
    Time_GoToCurrentFrame();
    Element_UpdateAll();
    Constraints_EvaluateAll();
    EXPECT_EQ(GlowLayer_RadiusAt(r.layer, 0.1), 3);
    EffectorMapListStorePositions(r.bone);
    PlaceRenderer(REZARO_PATH);
    EXPECT_TRUE(RenderToRenderer(r.camera, Atlas::FS_Locator(Control().c_str()), 0)) << LastAlert();
    EXPECT_FALSE(ControlBytes().empty());
  }
};

TEST_F(DeletedReferencesTest, AFreedElementIsNamedByNoReferrerWhenTheSceneIsEvaluatedAndRendered) {
  struct Road {
    const char* name;
    void (*free)(Element*);
  };
  const Road roads[] = {
      {"taken out of the scene", [](Element* e) { Element_RemoveFromScene(e, false); }},
      {"freed from the element list",
       [](Element* e) {
         ElementList_Remove(e);
         Element_Delete(e);
       }},
  };
  for (const Road& road : roads) {
    SCOPED_TRACE(road.name);
    Element *group = nullptr, *effector = nullptr;
    Referrers r;
    Referred("refs.prj", &group, &effector, r);
    if (HasFatalFailure()) return;
    road.free(group);
    road.free(effector);
    EvaluateAndHandOff(r);
    ExpectNone(r, group, effector);
    FreeScene();
    GlowLayers_FreeAll();
  }
}

// The undo of a removal brings the element back at a new address, with its
// id: the glow layers it carried or was a member of, the camera's aim at it,
// the handle it ended, the radiosity list, the morph target and the bone's
// binding name it again.
TEST_F(DeletedReferencesTest, UndoingTheRemovalGivesTheReferencesBack) {
  Element *group = nullptr, *effector = nullptr;
  Referrers r;
  Referred("undo.prj", &group, &effector, r);
  if (HasFatalFailure()) return;
  // An element that carries a layer and is a member of none.
  Element* carrier = EffectorCreateFor(nullptr);
  ASSERT_NE(carrier, nullptr);
  const FWStr<63> haze("Haze");
  GlowLayer* carried = GlowLayer_New(&haze, 2, 0.25);
  GlowLayers_Append(carried);
  GlowLayer_SetElement(carried, carrier);
  GlowLayer_CreateChannels(carried, false);
  const std::int32_t effectorId = effector->id, groupId = group->id, carrierId = carrier->id;
  Undo_DestroyRing();
  Undo_CreateRing(4);
  // Alone in its step: no member's record of the list stands in for it.
  Undo_BeginStep();
  Element_RemoveFromScene(carrier, true);
  Undo_EndStep();
  EXPECT_EQ(carried->element, nullptr);
  Undo_PerformStep();
  Undo_BeginStep();
  Element_RemoveFromScene(effector, true);
  Element_RemoveFromScene(group, true);
  Undo_EndStep();
  ASSERT_EQ(Element_FindById(effectorId), nullptr);
  Undo_PerformStep();
  Element* back = Element_FindById(effectorId);
  Element* groupBack = Element_FindById(groupId);
  ASSERT_NE(back, nullptr);
  ASSERT_NE(groupBack, nullptr);

  // The list's undo record brings back layers of its own.
  GlowLayer* layer = r.layer = GlowLayers_Head();
  ASSERT_NE(layer, nullptr);
  EXPECT_EQ(layer->element, back);
  EXPECT_NE(layer->radiusChannel, 0);
  std::vector<Element*> members;
  for (const GlowMember& m : layer->members) members.push_back(m.element);
  EXPECT_EQ(members, (std::vector<Element*>{back, groupBack}));
  GlowLayer* second = static_cast<GlowLayer*>(Atlas::ObjectNodeNext(layer));
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->element, Element_FindById(carrierId));
  EXPECT_NE(second->radiusChannel, 0);
  std::vector<Element*> aimed;
  for (Atlas::ObjectNode* n = Element_GetLinkedObject(r.camera); n; n = n->next)
    if (Atlas::ObjectNodeKind(n) == kObjectConstraint)
      for (const ConstraintTarget& t : static_cast<ConstraintNode*>(n)->targets) aimed.push_back(t.element);
  EXPECT_EQ(aimed, std::vector<Element*>{back});
  EXPECT_EQ(IKHandle_Record(r.handle)->root, back);
  EXPECT_TRUE(RadiosityObjectExported(&GetRadiositySettings(), groupBack));
  EXPECT_EQ(r.morph->group, groupBack);
  const auto* bone = static_cast<const EffectorElement*>(r.bone);
  ASSERT_EQ(bone->skinBindings.size(), 1u);
  EXPECT_EQ(bone->skinBindings[0].bound, groupBack);
  EvaluateAndHandOff(r);
  Undo_DestroyRing();
  FreeScene();
  GlowLayers_FreeAll();
}

}  // namespace
