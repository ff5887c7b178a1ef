// The scene questions the render driver asks, and mirror groups.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "animator/handoff/camera_render_services.h"
#include "animator/handoff/job_state.h"
#include "animator/handoff/mirror_view.h"
#include "animator/handoff/scene_tests.h"
#include "animator/materials/map_render_services.h"
#include "animator/scene/tests/scene_test_support.h"
#include "animator/shell/group_render_services.h"
#include "scene_doubles.h"

namespace {

// Answers from the sets and maps a test fills. An element with no entry casts no shadow map, and a
// stage with no entry has no shadow light and kind 1, so a test states just what differs.
class LightsDouble : public handoff_test::CameraServicesDouble {
 public:
  bool CameraHasRenderedMap(const Element* c) override { return projectors.count(c); }
  std::int32_t CameraRotoscopeCount(const Element*) override { return 2; }
  // Source 0 has 12 frames and source 1 has none; with the count of 2 above, the rotoscope test
  // expects exactly the pairs {0, 12} and {1, 0}.
  std::int32_t CameraRotoscopeSourceFrames(const Element*, std::int32_t i) override { return i == 0 ? 12 : 0; }
  void CameraSetRotoscopeFrames(Element*, std::int32_t i, std::int32_t n) override { rotoscope[i] = n; }
  bool LightUsesShadowMap(const Element* l) override { return shadowLights.count(l); }
  // The count check comes first because operator[] would insert an entry for a stage that was
  // merely asked about.
  Element* LightingStageShadowLight(const Element* s) override { return stageLight.count(s) ? stageLight[s] : nullptr; }
  std::int32_t LightingStageShadowKind(const Element* s) override { return stageKind.count(s) ? stageKind[s] : 1; }

  std::set<const Element*> shadowLights;
  std::map<const Element*, Element*> stageLight;
  std::map<const Element*, std::int32_t> stageKind;
  std::map<std::int32_t, std::int32_t> rotoscope;
};

// One object implements both the group and the map services, so the fixture installs it twice.
// Cube and mirror lookups hand out the address of the same map node, and mapFlags therefore
// applies to either kind.
class GroupsDouble : public handoff_test::GroupServicesDouble, public handoff_test::MapServicesDouble {
 public:
  bool Group_Renders(const Element* g) override { return !hidden.count(g); }
  std::uint32_t Group_RenderFlags(const Element* g) override { return flags.count(g) ? flags[g] : 0; }
  Atlas::ObjectNode* Group_GetCubeReflectionMap(const Element* g) override { return cube.count(g) ? &map : nullptr; }
  Atlas::ObjectNode* Group_GetMirrorMap(const Element* g) override { return mirror.count(g) ? &map : nullptr; }
  // Membership alone is not enough: the time must reach 1.0, which lets a test see that the time
  // it passes arrives here.
  bool Group_PassesEffectTest(const Element* g, double time) override { return effect.count(g) && time >= 1.0; }
  std::uint32_t MapRecordFlags(const Atlas::ObjectNode*) override { return mapFlags; }
  // Refuses a matrix for every map and leaves the output untouched; the mirror view check at the
  // end of the tests relies on this refusal.
  bool MapRecordRelativeMatrix(const Atlas::ObjectNode*, const Element*, double, Atlas::Matrix4*) override {
    return false;
  }

  std::set<const Element*> hidden, cube, mirror, effect;
  std::map<const Element*, std::uint32_t> flags;
  Atlas::ObjectNode map;
  std::uint32_t mapFlags = 0;
};

// Routes the global camera, light, group and map services to the two doubles for the length of one
// test.
class SceneQuestionsTest : public scene_test::SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    CameraRender::Install(&lights_);
    LightRender::Install(&lights_);
    GroupRender::Install(&groups_);
    MapRender::Install(&groups_);
  }
  // The doubles are members and die with the fixture, so the global services must let go of their
  // addresses here.
  void TearDown() override {
    CameraRender::Install(nullptr);
    LightRender::Install(nullptr);
    GroupRender::Install(nullptr);
    MapRender::Install(nullptr);
    SceneTest::TearDown();
  }
  LightsDouble lights_;
  GroupsDouble groups_;
};

TEST_F(SceneQuestionsTest, ShadowMapsAreNeededByALightOrAStage) {
  Element* light = Add(4);
  Element* stage = Add(22);
  Element* linked = Add(4);
  lights_.stageLight[stage] = linked;
  EXPECT_FALSE(SceneNeedsShadowMaps());
  lights_.shadowLights.insert(linked);  // through the stage's shadow light
  EXPECT_TRUE(SceneNeedsShadowMaps());
  // Assigning a new set also drops the linked light, so this answer rests on the plain light
  // alone.
  lights_.shadowLights = {light};
  EXPECT_TRUE(SceneNeedsShadowMaps());
  // A stage without a shadow light counts with its own shadows off or of kind 0.
  lights_.shadowLights.clear();
  lights_.stageLight.clear();
  // Kind 2 does not ask for shadow maps, while 0 and -1 in the loop below do.
  lights_.stageKind[stage] = 2;
  EXPECT_FALSE(SceneNeedsShadowMaps());
  for (std::int32_t kind : {0, -1}) {
    lights_.stageKind[stage] = kind;
    EXPECT_TRUE(SceneNeedsShadowMaps()) << kind;
  }
}

TEST_F(SceneQuestionsTest, ReflectionMapsCountOnlyOnRenderingGroups) {
  Element* a = Add(5);
  Element* b = Add(5);
  Element* camera = Add(1);
  Element_SetFlagBit29(b, true);
  EXPECT_FALSE(SceneHasCubeReflectionGroups() || SceneHasMirrorGroups() || SceneHasProjectorCameras());
  groups_.cube.insert(a);
  groups_.mirror.insert(b);
  // Both groups now have their maps but do not render, so a true answer here would mean the
  // rendering check was skipped.
  groups_.hidden = {a, b};
  EXPECT_FALSE(SceneHasCubeReflectionGroups());
  EXPECT_FALSE(SceneHasMirrorGroups());
  groups_.hidden.clear();
  EXPECT_TRUE(SceneHasCubeReflectionGroups());
  EXPECT_FALSE(SceneHasCubeReflectionGroupsOfMode1());
  // The same cube map counts as mode 1 once its record flags are 1; with flags 0 it was a cube
  // reflection of another mode.
  groups_.mapFlags = 1;
  EXPECT_TRUE(SceneHasCubeReflectionGroupsOfMode1());
  EXPECT_TRUE(SceneHasMirrorGroups());
  lights_.projectors.insert(camera);
  EXPECT_TRUE(SceneHasProjectorCameras());
  // The double accepts b from time 1.0 on, hence false at 0.5 and true at 2.0.
  groups_.effect.insert(b);
  EXPECT_FALSE(SceneHasGroupEffects(0.5));
  EXPECT_TRUE(SceneHasGroupEffects(2.0));
  Element_SetFlagBit29(b, false);  // inactive groups are not asked
  EXPECT_FALSE(SceneHasGroupEffects(2.0));
}

TEST_F(SceneQuestionsTest, AGroupIsLiveByItsFlagsPlugInOrAnAnimatedAncestor) {
  Element* parent = Add(5);
  Element* child = Add(5);
  EXPECT_FALSE(GroupIsLive(child));
  // Each bit is tried alone, as flags 1, 2 and 32, so that none can hide behind another; bits 2 to
  // 4 together (28) must leave the group not live.
  for (std::uint32_t bit : {0u, 1u, 5u}) {
    groups_.flags[child] = 1u << bit;
    EXPECT_TRUE(GroupIsLive(child)) << bit;
  }
  // The reflection mode does not change the pass flags.
  groups_.flags[child] = 1u << 2 | 1u << 3 | 1u << 4;
  EXPECT_FALSE(GroupIsLive(child));
  // No plug-in is built here; the address of the map node merely provides a non-null pointer.
  auto* plugin = reinterpret_cast<PlugInInstance*>(&groups_.map);
  Element_SetPlugInInstance(child, plugin);
  EXPECT_TRUE(GroupIsLive(child));
  // The plug-in is taken off before the parent is attached, so the next answer depends on the
  // ancestor, and a parent with nothing set on it does not make its child live.
  Element_SetPlugInInstance(child, nullptr);
  child->parent = parent;
  EXPECT_FALSE(GroupIsLive(child));
  EXPECT_FALSE(GroupIsLive(nullptr));
}

TEST_F(SceneQuestionsTest, AMirrorGroupIsHiddenWithItsBranchAndRestored) {
  Element* group = Add(5);
  Element* shown = Add(5);
  Element* off = Add(5);
  for (Element* child : {shown, off}) child->parent = group;
  // The loop above wrote only the parent pointers, so the hierarchy is rebuilt before the branch
  // is hidden; false is the result the test needs to go on.
  ASSERT_FALSE(Atlas::ObjectNodeRebuildHierarchy({group, shown, off}));
  for (Element* e : {group, shown}) Element_SetFlagBit29(e, true);
  // This child starts with its flag cleared, so a restore that simply set the flag on the whole
  // branch would fail the last expectation.
  Element_SetFlagBit29(off, false);
  HideMirrorGroup(group);
  for (Element* e : {group, shown, off}) EXPECT_FALSE(Element_FlagBit29(e));
  ShowMirrorGroup(group);
  EXPECT_TRUE(Element_FlagBit29(group));
  EXPECT_TRUE(Element_FlagBit29(shown));
  EXPECT_FALSE(Element_FlagBit29(off)) << "a child keeps its own state";
}

TEST_F(SceneQuestionsTest, JobPreparationTouchesLightsAndRotoscopes) {
  Element* light = Add(4);
  Element* group = Add(5);
  Element* camera = Add(1);
  // Light and group get the same reference, so whatever differs afterwards comes from the
  // element's kind.
  LightState(light).plugInRef = 40;
  LightState(group).plugInRef = 40;
  // The list ends in a null element, which the preparation has to tolerate.
  PrepareLightsForJob({light, group, nullptr});
  EXPECT_EQ(LightState(light).plugInRef, 0);
  EXPECT_EQ(LightState(group).plugInRef, 40) << "only lights";
  ClearJobState();
  UpdateRotoscopeFrameCounts(camera);
  // Comparing whole maps also proves that no index besides 0 and 1 was written.
  EXPECT_EQ(lights_.rotoscope, (std::map<std::int32_t, std::int32_t>{{0, 12}, {1, 0}}));
  Atlas::Matrix4 mirror, view;
  double clip[3];
  EXPECT_FALSE(ComputeMirrorView(group, &groups_.map, 0, view, &mirror, clip)) << "no map matrix";
}

}  // namespace
