// The scene pass of a 3-D window: the mode each group is drawn in, the
// engine state it is drawn under, the lights chosen for it, and where an
// interrupted pass resumes.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <vector>

#include "animator/channels/curves/project_time.h"
#include "animator/display/drawing/draw_interrupt.h"
#include "animator/display/drawing/geometry_drawer.h"
#include "animator/display/mesh/display_mesh.h"
#include "animator/display/polygons/polygon_set.h"
#include "animator/display/vertex/vertex_color_list.h"
#include "animator/display/vertex/vertex_list.h"
#include "animator/elements/records/light_object_list.h"
#include "animator/elements/records/light_record.h"
#include "animator/elements/records/lighting_stage_record.h"
#include "animator/handoff/light_render_services.h"
#include "animator/materials/material_engine_services.h"
#include "animator/plugin_host/bullet_session_services.h"
#include "animator/scene/element.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_lifecycle.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/element_stack.h"
#include "animator/scene/group_element.h"
#include "animator/scene/radiosity_services.h"
#include "animator/scene/selection_set.h"
#include "animator/scene/tests/scene_test_support.h"
#include "animator/shell/light_display_services.h"
#include "animator/views/TriD/trid_engine.h"
#include "animator/views/display_settings.h"
#include "animator/views/group_display_test_services.h"
#include "animator/views/group_texture_set_services.h"
#include "animator/views/lighting_stage_texture_services.h"
#include "animator/views/shade_rec.h"
#include "animator/views/tests/frame_recording_engine.h"
#include "animator/views/tests/light_record_routines.h"
#include "animator/views/view_element.h"
#include "animator/views/view_engines.h"
#include "animator/views/view_lights.h"
#include "animator/views/view_pass_settings.h"
#include "animator/views/view_set.h"
#include "framework/headless/headless_window_system.h"
#include "framework/window.h"

namespace {

using Engine3D::Fcolor;
using Engine3D::TriD_LightRecord;

// What the engine held when a primitive began.
struct Primitive {
  // The values are copied when the primitive begins, so engine state that is put back after a
  // group does not alter what was recorded for it.
  int kind, shading, cull;
  bool material, tracking;
  int trackingMode;
  Fcolor colour;
  bool textured;
};

// Keeps the current engine state in plain fields and copies it into prims as each primitive
// begins. Tests read prims for the state during a group and the fields for the state left behind
// afterwards.
class ScenePassEngine : public FrameRecordingEngine {
 public:
  void BeginPrimitive(int kind) override {
    // Throws before recording, so a failed primitive leaves no entry in prims. It stands for a
    // drawing that breaks off after the group's state has been set.
    if (throws) throw std::runtime_error("drawer");
    prims.push_back({kind, shadingMode, cullMode, materialOn, tracking, trackingMode, colour, texturing});
    FrameRecordingEngine::BeginPrimitive(kind);
  }
  void SetColor(const Fcolor& c) override {
    colour = c;
    FrameRecordingEngine::SetColor(c);
  }
  void SetMaterialEnabled(bool on) override { materialOn = on; }
  void BindTextureUnit(int unit, Engine3D::TriD_Texture* texture) override { bound[unit] = texture; }
  void SetModelMatrixAuto(const Engine3D::Fmat44&) override { ++meshMatrices; }
  void SetMaterial(const Engine3D::TriD_MaterialRecord& m) override { material = m; }
  void SetColorMaterialEnabled(bool on) override { tracking = on; }
  void SetColorMaterialMode(int mode) override { trackingMode = mode; }
  int GetBlendMode() override { return blend; }
  // The history holds the restoring call as well as the first one. A test that assigns blend
  // directly sets the starting mode without adding to it.
  void SetBlendMode(int mode) override { blend = mode, blendsSet.push_back(mode); }
  void SetLightEnabled(TriD_LightRecord* l, bool on) override {
    // Lights are known by the address of their record and enter the map at their first switch.
    lit[l] = on;
    FrameRecordingEngine::SetLightEnabled(l, on);
  }
  void SetAllLightsEnabled(bool on) override {
    // Reaches the lights already in the map; one not seen yet has no entry, and On reports it as
    // off.
    for (auto& entry : lit) entry.second = on;
    FrameRecordingEngine::SetAllLightsEnabled(on);
  }
  bool On(TriD_LightRecord* l) const {
    auto it = lit.find(l);
    return it != lit.end() && it->second;
  }
  // Lights switched on that belong to no scene light: the default light.
  bool DefaultOn(const std::set<TriD_LightRecord*>& scene) const {
    for (const auto& [l, on] : lit)
      if (on && !scene.count(l)) return true;
    return false;
  }

  std::vector<Primitive> prims;
  std::map<TriD_LightRecord*, bool> lit;
  Engine3D::TriD_MaterialRecord material;
  Fcolor colour;
  bool materialOn = false, tracking = false;
  std::map<int, Engine3D::TriD_Texture*> bound;
  int trackingMode = -1, blend = 0, meshMatrices = 0;
  std::vector<int> blendsSet;
  bool throws = false;
};

class LightsDouble : public LightDisplayServices {
 public:
  void Light_UpdateDisplay(Element*) override {}
  void LightingStage_UpdateDisplay(Element*) override {}
  // A light shines in the views unless a test has put it in off.
  bool Light_LightsViews(Element* light) override { return !off.count(light); }
  std::set<Element*> off;
};

// Only the stages' object lists are asked for: a stage reaches the groups
// listed for it, and every group when it has no list.
class StageReachDouble : public LightRenderServices {
 public:
  bool StageReachesGroup(const Element* stage, const Element* group) override {
    return !lists.count(stage) || lists[stage].count(group);
  }
  std::map<const Element*, std::set<const Element*>> lists;

  // From here on the answers are fixed, so a stage's reach is the one thing a test varies through
  // this double.
  Element* LightGetAttributeSource(const Element* light, std::int32_t) override { return const_cast<Element*>(light); }
  LightSettings GetLightSettings(const Element*) override { return {}; }
  bool LightUsesShadowMap(const Element*) override { return false; }
  bool LightReachesGroup(const Element*, const Element*) override { return true; }
  bool LightPortalHolds(const Element*, const Element*) override { return false; }
  void LightTubeEnds(const Element*, double, double[3], double[3]) override {}
  bool LightPlugIn(const Element*, Atlas::FS_Locator*, std::int32_t*, std::uint32_t*) override { return false; }
  bool LightPlugInData(const Element*, double, std::vector<std::uint8_t>*, bool*) override { return false; }
  StageSettings GetStageSettings(const Element*) override { return {}; }
  Element* LightingStageGetLinkedLight(const Element*, std::int32_t) override { return nullptr; }
  Element* LightingStageShadowLight(const Element*) override { return nullptr; }
  std::int32_t LightingStageShadowKind(const Element*) override { return -1; }
  void LightingStageLightPosition(const Element*, std::int32_t, double, double[3]) override {}
  void LightingStageLightAim(const Element*, std::int32_t, double, double[3]) override {}
  void LightingStageLightMatrix(const Element*, std::int32_t, double, Atlas::Matrix4*) override {}
  Atlas::ColorARGB LightingStageLightColor(const Element*, std::int32_t, double) override { return {}; }
  double LightingStageLightIntensity(const Element*, std::int32_t, double) override { return 0; }
  double LightingStageConeValue(const Element*, std::int32_t, double) override { return 0; }
  double LightConeToLens(double) override { return 2; }
};

class GroupTestsDouble : public GroupDisplayTestServices {
 public:
  // Indexing adds a default record for a group that no test has set up, so such a group needs no
  // preparation.
  GroupDisplayTests Group_DisplayTests(const Element* group) override { return tests[group]; }
  std::map<const Element*, GroupDisplayTests> tests;
};

class RadiosityDouble : public RadiosityServices {
 public:
  // An element in solid answers yes here and to the lights question below; one in visible answers
  // yes here alone. That separates a group that is shown solved from one that takes no lights at
  // all.
  bool RadiosityElementSolved(const Element* e) override { return solid.count(e) || visible.count(e); }
  bool RadiosityElementTessellated(const Element*) override { return false; }
  GroupDisplayMesh* RadiosityDisplayMesh(const Element*) override { return nullptr; }
  bool RadiosityElementSolvedForLights(const Element* e) override { return solid.count(e) > 0; }
  std::set<const Element*> solid, visible;
};

class RedMaterial : public MaterialEngineServices {
 public:
  // Sets the diffuse colour and leaves the other fields alone. Red cannot be mistaken for the
  // white of vertex colours or the black of the wireframe.
  void MaterialToEngineRecord(Element*, Engine3D::TriD_MaterialRecord* r) override {
    r->diffuse[0] = 1, r->diffuse[1] = 0, r->diffuse[2] = 0;
  }
};

// Stops the drawing at its n-th question.
class NthPollInterrupt : public DisplayDrawInterrupt {
 public:
  explicit NthPollInterrupt(int n) : DisplayDrawInterrupt(0), stopAt(n) { deadline = INT_MIN; }
  bool ShouldInterrupt() override {
    deadline = INT_MIN;
    // The count goes up before the comparison and must match exactly, so a stopAt of 0 matches no
    // question and lets the drawing finish. Questions after the n-th are answered no again.
    // Setting polls to 0 starts the same count over.
    return ++polls == stopAt;
  }
  // Left empty so that the count runs on across restarts and a test can work out which question
  // will stop the drawing.
  void Restart() override {}
  int stopAt, polls = 0;
};

// Sets up a shading record in a headless window and puts the recording engine in place of its own.
// Tests add elements with Group and Light, draw with Pass and then read the engine. Services are
// installed as pointers to members, so TearDown takes them out again before the members go.
class ScenePassTest : public scene_test::SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    Element_SetKindRoutines(kKindLight, &lightRoutines);
    Element_SetKindRoutines(kKindGroup, &groupRoutines);
    Element_SetKindRoutines(kKindLightingStage, &stageRoutines);
    ViewElement_Reset();
    DisplaySettings_Init();
    LightDisplays::Install(&lights);
    GroupDisplayTesting::Install(&groupTests);
    FWSetWindowSystem(std::make_unique<FWHeadlessWindowSystem>(FWHeadlessScreen(1280, 1024)));
    window = new FWWindow(0);
    window->CreateInRect(nullptr, FWRect(0, 0, 200, 150));
    rec = std::make_unique<WShadeRec>(window, nullptr);
    ASSERT_TRUE(rec->Setup(1, FWRect(0, 0, 200, 135), false, false));
    // SetEngine hands back the engine that was in use, and the fixture then has to dispose of it.
    // It leaves the list of live engines before it is deleted, so that the list holds no dangling
    // pointer.
    Engine3D::TriD_Engine* made = rec->SetEngine(&engine);
    LiveEngines_Remove(made);
    delete made;
  }
  void TearDown() override {
    // The recording engine is a member of the fixture, so it is taken out of the record before the
    // record is destroyed.
    rec->SetEngine(nullptr);
    rec.reset();
    // The meshes belong to the fixture's list and the group records merely point at them. The
    // pointers are cleared before the base class takes the scene down.
    for (Element* g : groups) Group_Record(g)->mesh = nullptr;
    LightDisplays::Install(nullptr);
    GroupDisplayTesting::Install(nullptr);
    Radiosity::Install(nullptr);
    MaterialEngine::Install(nullptr);
    LightRender::Install(nullptr);
    ViewElement_Reset();
    DisplaySettings_Init();
    SceneTest::TearDown();
    // The cached order may still name elements that are gone with the scene.
    HierarchyOrder_Invalidate();
  }
  // A group with a mesh of `quads` quads and a unit box as its bounds.
  Element* Group(std::int32_t displayMode, int quads = 1) {
    Element* g = Add(kKindGroup);
    GroupElement* r = Group_Record(g);
    r->displayMode = displayMode;
    auto mesh = std::make_unique<GroupDisplayMesh>();
    auto vertices = std::make_unique<CVertexListVec<Fxyz>>();
    auto faces = std::make_unique<PolygonSet>();
    for (int q = 0; q < quads; ++q) {
      // Quads stand side by side along x and share no vertices: quad 1 spans x from 1 to 2 and
      // uses vertices 4 to 7. A mesh of two quads therefore has eight vertices, a number the
      // colour list test relies on.
      const float x = float(q);
      const double corners[4][3] = {{x, 0, 0}, {x + 1, 0, 0}, {x + 1, 1, 0}, {x, 1, 0}};
      for (const auto& v : corners) vertices->PushBack(v);
      PolygonSetAddPolygon(faces.get(), 4 * q, 4 * q + 1, 4 * q + 2, 4 * q + 3);
    }
    mesh->vertices = std::move(vertices);
    mesh->faceSet = std::move(faces);
    // The record borrows the mesh; ownership moves to meshes a few lines below, which does not
    // change the address.
    r->mesh = mesh.get();
    r->source.extent.kind = 3;
    // Bit k of the corner number gives coordinate k, so corner 5, binary 101, is (1, 0, 1). The
    // box stays a unit box however many quads the mesh has.
    for (int c = 0; c < 8; ++c)
      for (int k = 0; k < 3; ++k) r->source.extent.corners[c][k] = float((c >> k) & 1);
    meshes.push_back(std::move(mesh));
    groups.push_back(g);
    // The order is cached, so it is dropped here for the next pass to take in the new group.
    HierarchyOrder_Invalidate();
    return g;
  }
  Element* Light(std::int16_t type) {
    Element* e = Add(kKindLight);
    Light_Record(e)->type = type;
    // Registers the record as a scene light. Without this DefaultOn would take it for the default
    // light as soon as it was switched on.
    sceneLights.insert(&Light_Record(e)->engineLight);
    HierarchyOrder_Invalidate();
    return e;
  }
  bool On(Element* light) { return engine.On(&Light_Record(light)->engineLight); }
  bool DefaultOn() { return engine.DefaultOn(sceneLights); }
  // Clears the primitives so that they describe this pass alone. Vertices, frame calls and blend
  // history are not cleared, so a test that counts those over several passes clears them or takes
  // a difference. Returns what the scene pass returns: false when it was interrupted.
  bool Pass(const ViewSet& set, bool resume = false) {
    engine.prims.clear();
    return rec->DrawScenePass(set, ElementStack_HierarchyOrder(), 1, resume);
  }
  // The primitives drawn in the material colour (the mesh), not the
  // wireframe colour (boxes).
  std::vector<Primitive> MeshPrims(const Fcolor& meshColour = {1, 1, 1, 1}) const {
    std::vector<Primitive> out;
    for (const Primitive& p : engine.prims)
      if (p.colour.Equals(meshColour)) out.push_back(p);
    return out;
  }
  std::vector<Primitive> BoxPrims() const {
    std::vector<Primitive> out;
    // Black alone is not enough: a strength-painted mesh is black too, but is drawn with the
    // material on.
    for (const Primitive& p : engine.prims)
      if (p.colour.Equals(Fcolor{0, 0, 0, 1}) && !p.material) out.push_back(p);
    return out;
  }

  LightRecordRoutines lightRoutines;
  GroupRecordRoutines groupRoutines;
  StageRecordRoutines stageRoutines;
  LightsDouble lights;
  GroupTestsDouble groupTests;
  ScenePassEngine engine;
  FWWindow* window = nullptr;
  std::unique_ptr<WShadeRec> rec;
  std::vector<std::unique_ptr<GroupDisplayMesh>> meshes;
  std::vector<Element*> groups;
  std::set<TriD_LightRecord*> sceneLights;
};

TEST_F(ScenePassTest, EachGroupIsDrawnInTheSmallerModeUnlitBelowFour) {
  struct Case {
    // The smaller of the two decides. Group mode 9 under view mode 4 is drawn as 4 and gets
    // shading 1; group mode 8 under view mode 9 stays 8 and gets shading 2.
    std::int32_t groupMode, viewMode;
    // Under view mode 0 the box needs both the view's flag and the group's own request; with the
    // flag alone nothing is drawn. A group whose own mode is 0 gets its box without either.
    bool boxFlag, asksBox;
    int meshShading;  // -1: no mesh drawn
    bool meshMaterial, box;
  };
  // Styles 1-3 draw unlit (shading 0, material off); 4-6 lit (1); 7-8 and
  // 9 shaded (2, 3); mode 0 draws only the box.
  for (const Case& c : {Case{3, 8, false, false, 0, false, false}, Case{6, 8, false, false, 1, true, false},
                        Case{9, 4, false, false, 1, true, false}, Case{8, 9, false, false, 2, true, false},
                        Case{0, 8, false, false, -1, false, true}, Case{5, 0, false, false, -1, false, false},
                        Case{5, 0, true, true, -1, false, true}, Case{5, 0, true, false, -1, false, false},
                        Case{2, 6, true, true, 0, false, true}}) {
    // A new group is added for each case and hidden at the end of it, so a pass has one visible
    // group to draw.
    Element* g = Group(c.groupMode);
    groupTests.tests[g].displayBox = c.asksBox;
    ViewSet set(false);
    set.SetShadeMode(c.viewMode);
    set.SetDisplayFlag(0, c.boxFlag);
    EXPECT_TRUE(Pass(set));
    const std::vector<Primitive> mesh = MeshPrims();
    SCOPED_TRACE(testing::Message() << "group " << c.groupMode << " view " << c.viewMode << " box " << c.boxFlag);
    // In the modes that draw no mesh there is no first primitive to look at, so shading and
    // material are left unchecked.
    if (c.meshShading < 0) {
      EXPECT_TRUE(mesh.empty());
    } else {
      ASSERT_FALSE(mesh.empty());
      EXPECT_EQ(mesh[0].shading, c.meshShading);
      EXPECT_EQ(mesh[0].material, c.meshMaterial);
    }
    EXPECT_EQ(!BoxPrims().empty(), c.box);
    EXPECT_TRUE(engine.materialOn) << "the material is back on after the group";
    Element_SetVisible(g, false);
  }
}

TEST_F(ScenePassTest, AModeThreeGroupUnderModeEightLeavesTheLightsAsThePassSetThem) {
  Element* light = Light(kLightRadial);
  // The smaller of 3 and 8 is 3, an unlit style, so drawing this group gives the pass no reason to
  // switch lights on.
  Group(3);
  ViewSet set(false);
  set.SetShadeMode(8);
  EXPECT_TRUE(Pass(set));
  EXPECT_FALSE(On(light)) << "nothing switched the light on for an unlit group";
  ASSERT_FALSE(MeshPrims().empty());
  EXPECT_EQ(MeshPrims()[0].shading, 0);
  // The mode 3 group is still visible; the lit group beside it is what brings the lights on in the
  // second pass.
  Group(6);
  EXPECT_TRUE(Pass(set));
  EXPECT_TRUE(On(light)) << "a lit group switches on the scene's lights";
  EXPECT_FALSE(DefaultOn());
}

TEST_F(ScenePassTest, AnAmbientLightAddsToTheMaterialAndIsNeverAnEngineLight) {
  Element* ambient = Light(kLightAmbient);
  Light_Record(ambient)->engineLight.SetColour(0.2f, 0.4f, 0.6f, 1);
  // The ambient part is colour times intensity: 0.2, 0.4 and 0.6 at half strength give the 0.1,
  // 0.2 and 0.3 checked below.
  Light_Record(ambient)->engineLight.intensity = 0.5f;
  Element* radial = Light(kLightRadial);
  Element* off = Light(kLightRadial);
  // This light is the same type as the one that shines, so the difference comes from the service's
  // answer.
  lights.off.insert(off);
  Group(6);
  ViewSet set(false);
  set.SetShadeMode(6);
  EXPECT_TRUE(Pass(set));
  EXPECT_FALSE(On(ambient));
  EXPECT_TRUE(On(radial));
  EXPECT_FALSE(On(off)) << "a light switched off for the views";
  EXPECT_NEAR(engine.material.ambientAdd.r, 0.1f, 1e-6);
  EXPECT_NEAR(engine.material.ambientAdd.g, 0.2f, 1e-6);
  EXPECT_NEAR(engine.material.ambientAdd.b, 0.3f, 1e-6);
}

TEST_F(ScenePassTest, LightingModesChooseTheDefaultLightTheSceneOrASet) {
  Element* a = Light(kLightRadial);
  Element* b = Light(kLightSpot);
  ViewSet set(false);
  // The calls below go straight to ChooseLights, with no pass around them. A null group asks for
  // the choice made for the pass as a whole.
  Fcolor ambient;
  // Mode 1: the default light alone.
  rec->ChooseLights(set, 6, 1, nullptr, &ambient);
  EXPECT_TRUE(DefaultOn());
  EXPECT_FALSE(On(a) || On(b));
  // Mode 2 with a listed set that holds only b.
  SelectionSet* lightsSet = SelectionSet_Create(nullptr);
  SelectionSet_AddToList(nullptr, lightsSet);
  SelectionSet_AddElement(lightsSet, b);
  // The view names the set, but it takes lighting mode 2 for the set to count; the call before
  // this used mode 1.
  set.SetLightSet(lightsSet);
  rec->ChooseLights(set, 6, 2, nullptr, &ambient);
  EXPECT_TRUE(On(b));
  EXPECT_FALSE(On(a) || DefaultOn());
  // Mode 2 with a set holding no light: only the default light shines.
  SelectionSet* empty = SelectionSet_Create(nullptr);
  SelectionSet_AddToList(nullptr, empty);
  set.SetLightSet(empty);
  rec->ChooseLights(set, 6, 2, nullptr, &ambient);
  EXPECT_TRUE(DefaultOn());
  EXPECT_FALSE(On(a) || On(b));
  // Mode 2 with the set deleted: the scene's lights.
  SelectionSet_RemoveFromList(empty);
  // SetLightSet is not called again after this, so the choice has to cope with a view whose set
  // has gone. It falls back to the scene's lights, unlike the listed but empty set above, which
  // gave the default light.
  SelectionSet_Free(empty);
  rec->ChooseLights(set, 6, 2, nullptr, &ambient);
  EXPECT_TRUE(On(a) && On(b));
  EXPECT_FALSE(DefaultOn());
  // Shading modes without lighting and unknown lighting modes touch nothing.
  engine.frame.clear();
  // Shading mode 3 lies below the lit modes and 10 beyond the last style; lighting mode 7 is not a
  // known one. The frame log was emptied first, so a single recorded call would show up in it.
  rec->ChooseLights(set, 3, 1, nullptr, &ambient);
  rec->ChooseLights(set, 10, 1, nullptr, &ambient);
  rec->ChooseLights(set, 6, 7, nullptr, &ambient);
  EXPECT_TRUE(engine.frame.empty());
  SelectionSet_RemoveFromList(lightsSet);
  SelectionSet_Free(lightsSet);
}

TEST_F(ScenePassTest, ExclusiveLightsLightOnlyTheGroupsTheirLinksTakeIn) {
  Element* exclusive = Light(kLightRadial);
  Element* plain = Light(kLightRadial);
  Element* linked = Group(6);
  Element* other = Group(6);
  Element* solid = Group(6);
  SelectionSet* links = SelectionSet_Create(nullptr);
  SelectionSet_AddToList(nullptr, links);
  SelectionSet_AddElement(links, linked);
  LightElement* x = Light_Record(exclusive);
  // Three settings work together: this bit makes the light exclusive, the object list names the
  // set of groups, and list mode 1 makes the list one of groups to take in.
  x->optionBits |= 1u << kLightOptionExclusive;
  LightObjectList_Add(&x->objectList, links);
  LightObjectList_SetMode(&x->objectList, 1);
  RadiosityDouble radiosity;
  // Counts as solved for lights, so the group gets neither the exclusive nor the plain light, and
  // no default light in their place.
  radiosity.solid.insert(solid);
  Radiosity::Install(&radiosity);
  ViewSet set(false);
  struct Case {
    Element* group;
    bool exclusiveOn, plainOn;
  };
  for (const Case& c : {Case{linked, true, true}, Case{other, false, true}, Case{solid, false, false}}) {
    // The ambient colour is not wanted for a single group, so null is passed for it.
    rec->ChooseLights(set, 6, 0, c.group, nullptr);
    EXPECT_EQ(On(exclusive), c.exclusiveOn);
    EXPECT_EQ(On(plain), c.plainOn);
    EXPECT_FALSE(DefaultOn());
  }
  // The exclusive light is on for this group and it still does not count as excluded. The other
  // two do, because lights are withheld from them.
  EXPECT_FALSE(ExcludedByLightLinks(linked));
  EXPECT_TRUE(ExcludedByLightLinks(other));
  EXPECT_TRUE(ExcludedByLightLinks(solid));
  SelectionSet_RemoveFromList(links);
  SelectionSet_Free(links);
}

TEST_F(ScenePassTest, LightingStagesShineLikeLightsAndTheirObjectListsDecideForTheGroupsTheyLeaveOut) {
  Element* lit = Add(kKindLightingStage);
  Element* dark = Add(kKindLightingStage);
  // The other stage has no object list, so it would reach each group; it stays dark because this
  // flag is not set for it.
  LightingStage_Record(lit)->flags[kStageLightsViews] = 1;
  // The stages were added without the Light helper, so their records are registered by hand.
  // Otherwise a shining stage would be taken for the default light.
  for (Element* stage : {lit, dark}) sceneLights.insert(&LightingStage_Record(stage)->viewLight);
  Element* light = Light(kLightRadial);
  Element* linked = Group(6);
  Element* other = Group(6);
  StageReachDouble reach;
  // With a list of one group the stage reaches linked and leaves out other. The plain light shines
  // on both, so other is never without light.
  reach.lists[lit] = {linked};
  LightRender::Install(&reach);
  rec->ReloadLights();
  auto stageOn = [&](Element* stage) { return engine.On(&LightingStage_Record(stage)->viewLight); };
  ViewSet set(false);
  struct Case {
    const char* what;
    Element* group;
    bool litOn, excluded;
  };
  for (const Case& c : {Case{"the pass", nullptr, true, false}, Case{"a group the stage lists", linked, true, false},
                        Case{"a group left out of the stage's list", other, false, true}}) {
    SCOPED_TRACE(c.what);
    rec->ChooseLights(set, 6, 0, c.group, nullptr);
    EXPECT_EQ(stageOn(lit), c.litOn);
    EXPECT_FALSE(stageOn(dark));
    EXPECT_TRUE(On(light));
    EXPECT_FALSE(DefaultOn());
    // Exclusion is asked about a group, and the case for the pass as a whole has none.
    if (c.group) {
      EXPECT_EQ(ExcludedByLightLinks(c.group), c.excluded);
    }
  }
  // The default light alone, and unlit modes, leave the stages dark.
  rec->ChooseLights(set, 6, 1, linked, nullptr);
  EXPECT_FALSE(stageOn(lit));
}

class StageTextureDouble : public LightingStageTextureServices {
 public:
  Engine3D::TriD_Texture* LightingStage_PrepareTexture(Element*) override { return texture; }
  Engine3D::TriD_Texture* texture = nullptr;
};

TEST_F(ScenePassTest, ALightingStageWithAnImageIsATexturedGlobeScaledIntoTheImage) {
  struct Case {
    double radius, scale;
  };
  // The scale is 1 / (2 * radius): 2 gives 0.25, and -4 gives -0.125 with its sign kept. A radius
  // of 0 cannot be divided by and gives 1.0, the same as 0.5.
  for (const Case& c : {Case{0, 1.0}, {0.5, 1.0}, {2, 0.25}, {-4, -0.125}}) {
    SCOPED_TRACE(c.radius);
    const TextureProjection layer = StageGlobeTextureLayer(c.radius);
    EXPECT_EQ(layer.kind, 2);
    EXPECT_DOUBLE_EQ(layer.matrix.m[0][0], c.scale);
    EXPECT_DOUBLE_EQ(layer.matrix.m[1][2], -c.scale) << "a quarter turn back about x";
    // Together with the entry above and the zeros on the diagonal this makes the quarter turn: y
    // and z change places, one of them with its sign reversed.
    EXPECT_DOUBLE_EQ(layer.matrix.m[2][1], c.scale);
    EXPECT_DOUBLE_EQ(layer.matrix.m[1][1], 0);
    EXPECT_DOUBLE_EQ(layer.matrix.m[2][2], 0);
  }

  Element* stage = Add(kKindLightingStage);
  StageElement* s = LightingStage_Record(stage);
  StageTextureDouble textures;
  // Any distinct non-null address will do as a texture. It is stored and compared, and must not be
  // dereferenced.
  textures.texture = reinterpret_cast<Engine3D::TriD_Texture*>(&textures);
  LightingStageTextures::Install(&textures);
  // The stage was added without a helper that drops the cached order, so that is done here.
  HierarchyOrder_Invalidate();
  ViewSet set(false);
  set.SetShadeMode(6);
  EXPECT_TRUE(Pass(set));
  // The double would hand out a texture even now, so it is the stage's own lack of an image that
  // keeps the globe away.
  EXPECT_TRUE(engine.prims.empty()) << "no image: no globe";
  s->mapp.on = 1;
  s->mapp.image = VideoImage::Vid_FileLocator(Atlas::FS_Locator("/stage/sky.png"));
  EXPECT_TRUE(Pass(set));
  ASSERT_FALSE(engine.prims.empty());
  for (const Primitive& p : engine.prims) EXPECT_TRUE(p.textured);
  EXPECT_EQ(engine.bound[0], textures.texture);
  EXPECT_FALSE(engine.texturing) << "texturing off after the globe";
  EXPECT_TRUE(rec->GetDrawContext()->projections.empty()) << "its layer is cleared";
  Element_SetVisible(stage, false);
  EXPECT_TRUE(Pass(set));
  EXPECT_TRUE(engine.prims.empty()) << "a hidden stage";
  // The double is local to this test and the fixture's TearDown does not take this service out, so
  // it has to be done here.
  LightingStageTextures::Install(nullptr);
}

TEST_F(ScenePassTest, CullingAndColourTrackingFollowTheGroupAndTheView) {
  struct Case {
    // Culling is on when either the group or the view asks for it. The remaining flags decide
    // whether vertex colours are tracked and how.
    bool groupCulls, viewCulls, vertexColours, colourFlag, meshColours, radiosityVisible;
    int cull;
    bool tracking;
    // Compared just for the rows that expect tracking; in the others the number has no effect.
    int trackingMode;
    // White goes with shown vertex colours, or with a pre-lit group, so that the material does not
    // tint them. The colour flag alone tracks in mode 0 and leaves the material's red.
    bool white;
  };
  RadiosityDouble radiosity;
  Radiosity::Install(&radiosity);
  RedMaterial red;
  MaterialEngine::Install(&red);
  for (const Case& c : {
           Case{false, false, false, false, false, false, 0, false, 3, false},
           Case{true, false, false, false, false, false, 1, false, 3, false},
           Case{false, true, false, false, false, false, 1, false, 3, false},
           Case{false, false, true, false, false, false, 0, true, 3, true},    // no colour record
           Case{false, false, true, false, true, false, 0, true, 3, true},     // shown vertex colours
           Case{false, false, false, true, true, false, 0, true, 0, false},    // the colour flag alone
           Case{false, false, false, false, true, false, 0, false, 0, false},  // colours not shown
           Case{false, false, false, false, true, true, 0, true, 3, true},     // pre-lit by the radiosity export
       }) {
    Element* g = Group(6);
    GroupDisplayTests& t = groupTests.tests[g];
    t.backFaceCulling = c.groupCulls, t.vertexColours = c.vertexColours, t.colourFlag = c.colourFlag;
    if (c.meshColours) {
      // Group has just appended its mesh, so the last one in the list belongs to g.
      meshes.back()->colours = std::make_unique<VertexColorList>();
      // One colour for each of the quad's four vertices; a shorter list would be left out.
      meshes.back()->colours->colours.assign(4, 0xFFFFFFFFu);
    }
    if (c.radiosityVisible) radiosity.visible.insert(g);
    ViewSet set(false);
    set.SetShadeMode(6);
    set.SetDisplayFlag(1, c.viewCulls);
    EXPECT_TRUE(Pass(set));
    const Fcolor colour = c.white ? Fcolor{1, 1, 1, 1} : Fcolor{1, 0, 0, 1};
    // Filtering by the expected colour is itself the check on the colour: a mesh drawn in the
    // other one gives an empty list, which the assertion below reports.
    const std::vector<Primitive> mesh = MeshPrims(colour);
    SCOPED_TRACE(testing::Message() << c.groupCulls << c.viewCulls << c.vertexColours << c.colourFlag
                                    << c.meshColours << c.radiosityVisible);
    ASSERT_FALSE(mesh.empty()) << "drawn in the material colour, or white for vertex colours";
    EXPECT_EQ(mesh[0].cull, c.cull);
    EXPECT_EQ(mesh[0].tracking, c.tracking);
    if (c.tracking) {
      EXPECT_EQ(mesh[0].trackingMode, c.trackingMode);
    }
    EXPECT_FALSE(engine.tracking) << "tracking off after the group";
    EXPECT_EQ(engine.trackingMode, 0);
    // Together with hiding the group this gives the next row a fresh start, with one visible group
    // and no solved elements.
    radiosity.visible.clear();
    Element_SetVisible(g, false);
  }
}

TEST_F(ScenePassTest, AColourListShorterThanTheVerticesIsLeftOut) {
  Element* g = Group(6, 2);
  groupTests.tests[g].vertexColours = true;
  meshes.back()->colours = std::make_unique<VertexColorList>();
  meshes.back()->colours->colours.assign(5, 0xFF0000FFu);  // eight vertices
  ViewSet set(false);
  set.SetShadeMode(6);
  EXPECT_TRUE(Pass(set));
  EXPECT_FALSE(MeshPrims().empty()) << "drawn, without the colours";
  // Passes if no colour was sent to the engine at all, or if the last one sent was white and so
  // not one from the list.
  EXPECT_TRUE(engine.colours.empty() || engine.colours.back().Equals(Fcolor{1, 1, 1, 1}));
}

TEST_F(ScenePassTest, TransparencyDisplayBlendsEachGroupAndPutsTheModeBack) {
  Group(6);
  ViewSet set(false);
  set.SetShadeMode(6);
  // A starting mode different from the 2 used for groups, so that putting it back can be told from
  // leaving it alone.
  engine.blend = 5;
  EXPECT_TRUE(Pass(set));
  EXPECT_TRUE(engine.blendsSet.empty());
  // The setting is global. TearDown initialises the display settings again, so later tests do not
  // see it.
  GetDisplaySettings().transparencyDisplay = true;
  EXPECT_TRUE(Pass(set));
  // 2 is set for the group and 5 put back after it. Both come from the second pass, as the first
  // set nothing.
  EXPECT_EQ(engine.blendsSet, (std::vector<int>{2, 5}));
}

// A drawing that throws inside a group leaves the engine as the pass found
// it: the window's next picture would otherwise blend, track colours or draw
// unlit where it should not.
TEST_F(ScenePassTest, AGroupWhoseDrawingThrowsPutsTheEngineBack) {
  Element* g = Group(2);
  // Vertex colours and transparency display are both switched on so that tracking and blending
  // have been changed by the time the drawing throws.
  groupTests.tests[g].vertexColours = true;
  GetDisplaySettings().transparencyDisplay = true;
  ViewSet set(false);
  set.SetShadeMode(6);
  // Mode 2 is drawn with the material off and mode 6 with it on, so the two take different state
  // changes into the exception.
  for (std::int32_t mode : {2, 6}) {
    Group_Record(g)->displayMode = mode;
    // The starting state is set again for each mode, so the second round does not depend on how
    // the first one ended.
    engine.blend = 5;
    engine.tracking = false;
    engine.throws = true;
    EXPECT_THROW(Pass(set), std::runtime_error) << mode;
    engine.throws = false;
    EXPECT_EQ(engine.blend, 5) << mode;
    EXPECT_TRUE(engine.materialOn) << mode;
    EXPECT_FALSE(engine.tracking) << mode;
  }
}

TEST_F(ScenePassTest, APassInterruptedInsideTheThirdGroupResumesThereAtTheSameMeshPosition) {
  // Outlines poll every 200 polygons and the pass before each mesh: the
  // eighth question comes at polygon 200 of the third group.
  for (int n = 0; n < 3; ++n) Group(3, 500);
  // Each full group takes three questions: one before its mesh, then at polygons 200 and 400. Two
  // groups use six, the seventh comes before the third mesh and the eighth inside it.
  NthPollInterrupt interrupt(8);
  rec->SetInterrupt(&interrupt);
  ViewSet set(false);
  set.SetShadeMode(3);
  EXPECT_FALSE(Pass(set, true));
  // Groups are counted from one here; 0 means that no resume point is stored.
  EXPECT_EQ(rec->ResumeElement(), 3);
  EXPECT_EQ(rec->ResumeCursor(), 200);
  // Without resume the point is not stored.
  rec->MarkUpToDate();
  // Starting the count over makes this pass stop at the same place as the first, so the resume
  // flag is what differs.
  interrupt.polls = 0;
  EXPECT_FALSE(Pass(set, false));
  EXPECT_EQ(rec->ResumeElement(), 0);
  // Resuming draws only the rest of the third group.
  rec->Invalidate();
  interrupt.polls = 0;
  EXPECT_FALSE(Pass(set, true));
  // From here on no question stops the drawing, so the next pass runs from the stored point to the
  // end.
  interrupt.stopAt = 0;
  engine.vertices.clear();
  const int matrices = engine.meshMatrices;
  EXPECT_TRUE(Pass(set, true));
  // 500 less 200 leaves 300 quads, each with four edges of two end points: 300 * 8 = 2400
  // vertices.
  EXPECT_EQ(engine.vertices.size(), std::size_t(300 * 8)) << "four edges per quad from polygon 200 on";
  EXPECT_EQ(engine.meshMatrices - matrices, 1) << "the third group's matrix only";
  // A finished pass clears the point; otherwise the next pass would skip groups it ought to draw.
  EXPECT_EQ(rec->ResumeElement(), 0);
  EXPECT_EQ(rec->ResumeCursor(), 0);
  // The interrupt is a local variable and the record outlives it, so the pointer is taken back
  // first.
  rec->SetInterrupt(nullptr);
}

TEST_F(ScenePassTest, TheFrameDrawsGroupsOnlyWithTheirOptionBitAndInEveryLightPass) {
  Group(6);
  ViewSet set(false);
  set.SetShadeMode(6);
  rec->Invalidate();
  // ~4 has each bit set but bit 2, the one for groups. Without it neither the groups nor the
  // rounds of light passes are begun.
  EXPECT_TRUE(rec->DrawComplete(set, nullptr, 1, ~4));
  EXPECT_TRUE(engine.prims.empty());
  EXPECT_EQ(std::count(engine.frame.begin(), engine.frame.end(), "BeginLightPasses"), 0);
  // One ordinary pass and two extra ones make three, so the single-quad mesh is drawn three times.
  engine.extraLightPasses = 2;
  rec->Invalidate();
  EXPECT_TRUE(rec->DrawComplete(set, nullptr, 1, -1));
  EXPECT_EQ(std::count(engine.frame.begin(), engine.frame.end(), "NextLightPass"), 3);
  EXPECT_EQ(MeshPrims().size(), 3u) << "the mesh once per light pass";
}

TEST_F(ScenePassTest, AStoredStepInterruptedInTheScenePassResumesThereOverTheStoredPicture) {
  for (int n = 0; n < 2; ++n) Group(3, 500);
  engine.backingStore = true;
  // The step asks once itself, then before and inside each mesh.
  NthPollInterrupt interrupt(6);
  // The step's own question is the first, and the first group takes the second to fourth. The
  // fifth comes before the second mesh and the sixth at its polygon 200, where the drawing stops.
  rec->SetInterrupt(&interrupt);
  ViewSet set(false);
  set.SetShadeMode(3);
  rec->Invalidate();
  // The sense is the reverse of the scene pass: true means that work remains, false that the
  // picture is complete.
  EXPECT_TRUE(rec->DrawStepStored(set, nullptr, 1, -1)) << "more steps needed";
  EXPECT_EQ(rec->ResumeElement(), 2);
  EXPECT_GT(rec->ResumeCursor(), 0);
  interrupt.stopAt = 0;
  engine.frame.clear();
  EXPECT_FALSE(rec->DrawStepStored(set, nullptr, 1, -1)) << "the rest finishes";
  // The second step puts the stored picture back and carries on over it. No camera is set, which
  // shows that the frame was not begun again.
  EXPECT_EQ(std::count(engine.frame.begin(), engine.frame.end(), "RestoreBackingStore"), 1);
  EXPECT_EQ(std::count(engine.frame.begin(), engine.frame.end(), "SetCamera"), 0);
  EXPECT_TRUE(rec->IsUpToDate(set, nullptr));
  rec->SetInterrupt(nullptr);
}

TEST_F(ScenePassTest, TheWireframePassDrawsBoxesAndSkipsOverriddenGroups) {
  Group(6);
  Element* overridden = Group(6);
  groupTests.tests[overridden].displayOverride = true;
  Element* hidden = Group(6);
  Element_SetVisible(hidden, false);
  ViewSet set(false);
  // DrawWireGroups is called directly and not through Pass, so the primitives are cleared by hand.
  engine.prims.clear();
  EXPECT_TRUE(rec->DrawWireGroups(set, ElementStack_HierarchyOrder()));
  // Of three groups the overridden and the hidden one drop out. The remaining one has mode 6 and
  // still gets just a box, since this pass draws no mesh.
  EXPECT_EQ(BoxPrims().size(), 1u);
  EXPECT_TRUE(MeshPrims().empty());
}

}  // namespace

namespace {

// The shading state of a pass and the strength palette, recorded.
class TextureSetsDouble : public GroupTextureSetServices {
 public:
  // The caller owns each set and may destroy it when its pass ends, so what happens to it is
  // recorded in the double, which lives on.
  class Set : public GroupTextureSet {
   public:
    explicit Set(TextureSetsDouble* owner) : owner(owner) {}
    void RegisterGroup(Element* group) override { owner->registered.push_back(group); }
    bool DrawGroup(Element* group, GeometryDrawer&, std::int32_t mode) override {
      // Throws before recording, so a failed group does not appear in drawn.
      if (owner->throws) throw std::runtime_error("shader");
      owner->drawn.push_back({group, mode});
      return true;
    }
    TextureSetsDouble* owner;
  };
  std::unique_ptr<GroupTextureSet> GroupTextureSet_Create(Engine3D::TriD_Engine*, std::int32_t frame) override {
    // One entry for each state created, which lets a test check both how many there were and for
    // which frame.
    frames.push_back(frame);
    return std::make_unique<Set>(this);
  }
  bool Group_StrengthPaint(const Element* group, StrengthPaint* out) override {
    // Paint is given for the one chosen group. For others the answer is false and *out is left
    // untouched.
    if (group != painted) return false;
    *out = paint;
    return true;
  }
  std::vector<std::int32_t> frames;
  std::vector<Element*> registered;
  std::vector<std::pair<Element*, std::int32_t>> drawn;
  const Element* painted = nullptr;
  StrengthPaint paint;
  bool throws = false;
};

class RigidBodiesDouble : public BulletSessionServices {
 public:
  bool BulletStepFrame(std::int32_t) override { return false; }
  bool BulletSessionHasElement(const Element* e) override { return in.count(e) > 0; }
  std::set<const Element*> in;
};

class TexturedScenePassTest : public ScenePassTest {
 protected:
  void SetUp() override {
    ScenePassTest::SetUp();
    GroupTextureSets::Install(&textures);
  }
  void TearDown() override {
    // Also undoes what single tests install or switch on, so a test that stops at a failed
    // assertion does not pass its preview filter or body list to the next.
    GroupTextureSets::Install(nullptr);
    BulletSession::Install(nullptr);
    SetPreviewFilter(false);
    ScenePassTest::TearDown();
  }
  TextureSetsDouble textures;
};

TEST_F(TexturedScenePassTest, ModesSevenToNineDrawThroughThePassesShadingStateAtTheFrameBefore) {
  Element* textured = Group(8);
  // A mode below 7, so this group must be neither registered with the shading state nor drawn
  // through it.
  Group(5);
  ViewSet set(false);
  set.SetShadeMode(9);
  gProjectTime.currentFrame = 12;
  EXPECT_TRUE(Pass(set));
  EXPECT_EQ(textures.frames, (std::vector<std::int32_t>{11})) << "one state per pass, at the current frame - 1";
  EXPECT_EQ(textures.registered, (std::vector<Element*>{textured}));
  ASSERT_EQ(textures.drawn.size(), 1u);
  // The mode handed over is the smaller of the group's 8 and the view's 9.
  EXPECT_EQ(textures.drawn[0], (std::pair<Element*, std::int32_t>(textured, 8)));
  EXPECT_FALSE(MeshPrims().empty()) << "mode 5 still draws through the drawer";
  // The current frame is global, so it is put back for the tests that follow.
  gProjectTime.currentFrame = 1;
}

TEST_F(TexturedScenePassTest, TheStrengthPaintedGroupDrawsItsColoursOverBlackAndItsOutlineThreeWide) {
  Element* g = Group(5);
  VertexColorList strengths;
  // Four strengths match the quad's four vertices. The group itself does not ask for vertex
  // colours, so the tracking checked below comes from the paint.
  strengths.colours.assign(4, 0xFF808080u);
  textures.painted = g;
  textures.paint.colours = &strengths;
  textures.paint.outline = true;
  ViewSet set(false);
  set.SetShadeMode(6);
  // A width other than the outline's three, so that leaving it unrestored would be noticed.
  engine.lineWidth = 1.5f;
  EXPECT_TRUE(Pass(set));
  const std::vector<Primitive> painted = MeshPrims(Fcolor{0, 0, 0, 1});
  ASSERT_FALSE(painted.empty());
  // Mesh and outline are both black here. The material being on for the first black primitive
  // shows that it is the mesh, drawn before the outline.
  EXPECT_TRUE(painted[0].material);
  EXPECT_TRUE(painted[0].tracking) << "the strength colours are tracked";
  EXPECT_EQ(painted[0].trackingMode, 3);
  EXPECT_FALSE(BoxPrims().empty()) << "the outline in the wireframe colour, material off";
  EXPECT_EQ(engine.lineWidth, 1.5f) << "the line width is put back";

  // No array active: an ordinary group.
  textures.paint.colours = nullptr;
  // The outline flag is still set; with no strength colours it has no effect, and the group is
  // drawn neither in black nor with an outline.
  rec->Invalidate();
  EXPECT_TRUE(Pass(set));
  EXPECT_TRUE(BoxPrims().empty());
  EXPECT_TRUE(MeshPrims(Fcolor{0, 0, 0, 1}).empty());
}

// A preview frame whose drawing throws leaves the window's own passes at the
// current frame, not at the preview's.
TEST_F(TexturedScenePassTest, ARenderablePassThatThrowsLeavesTheWindowsPassesAtTheCurrentFrame) {
  Element* g = Group(8);
  // The renderable pass takes marked groups only, so without this the shading state would not be
  // asked to draw and nothing would throw.
  Element_SetFlagBit29(g, true);
  ViewSet set(false);
  set.SetShadeMode(8);
  gProjectTime.currentFrame = 12;
  textures.throws = true;
  // The preview is for frame 7, so its shading state belongs to frame 6, well away from the
  // window's own.
  EXPECT_THROW(rec->DrawRenderablePass(set, ElementStack_HierarchyOrder(), 1, 7, 1 << 2, 8), std::runtime_error);
  textures.throws = false;
  textures.frames.clear();
  EXPECT_TRUE(Pass(set));
  // 12 - 1 = 11. Had the preview's frame stayed in force, this would be 6.
  EXPECT_EQ(textures.frames, (std::vector<std::int32_t>{11}));
  gProjectTime.currentFrame = 1;
}

TEST_F(TexturedScenePassTest, TheRenderablePassDrawsMarkedGroupsThatPassThePreviewFilterInItsOwnMode) {
  Element* marked = Group(6);
  Element* unmarked = Group(6);
  Element* simulated = Group(6);
  Element_SetFlagBit29(marked, true);
  Element_SetFlagBit29(simulated, true);
  Element_SetFlagBit29(unmarked, false);
  ViewSet set(false);
  // Differs from the mode 6 given to the pass, so the shading that is recorded tells which of the
  // two was used.
  set.SetShadeMode(1);
  // Runs one pass on cleared records and returns the number of primitives. The frame stays 7,
  // while options and mode vary.
  const auto drawnGroups = [&](std::int32_t options, std::int32_t mode) {
    engine.prims.clear();
    textures.frames.clear();
    EXPECT_TRUE(rec->DrawRenderablePass(set, ElementStack_HierarchyOrder(), 1, 7, options, mode));
    return engine.prims.size();
  };
  const std::size_t both = drawnGroups(1 << 2, 6);
  EXPECT_EQ(textures.frames, (std::vector<std::int32_t>{6})) << "the state at the given frame - 1";
  ASSERT_GT(both, 0u);
  EXPECT_EQ(engine.prims.back().shading, 1) << "the pass's mode 6 (lit), not the view's 1";
  EXPECT_EQ(drawnGroups(0, 6), 0u) << "options bit 2 gates the groups";

  RigidBodiesDouble bodies;
  bodies.in.insert(simulated);
  BulletSession::Install(&bodies);
  SetPreviewFilter(true);
  const std::size_t filtered = drawnGroups(1 << 2, 6);
  // The two marked groups have the same one-quad mesh and so give equal numbers of primitives;
  // half of them means that one group was left out.
  EXPECT_EQ(filtered * 2, both) << "only the simulation's element passes the filter";
  SetPreviewFilter(false);
}

}  // namespace
