// The steps of a 3-D window's frame around the scene pass: what a shaded
// frame prepares, the order transparent groups blend in, the scene bounds
// the camera is fitted to, fog, lens flares through a flare plug-in double,
// the deformation gizmo and the preview frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "animator/scene/deformation_records.h"
#include "animator/channels/channel.h"
#include "animator/channels/curves/project_time.h"
#include "animator/deformers/deform_dialog_services.h"
#include "animator/deformers/view_deformation_services.h"
#include "animator/display/drawing/region.h"
#include "animator/display/mesh/display_mesh.h"
#include "animator/display/vertex/vertex_list.h"
#include "animator/elements/records/light_record.h"
#include "animator/feedback/busy_cursor_services.h"
#include "animator/files/grid_display_services.h"
#include "animator/plugin_host/bullet_session_services.h"
#include "animator/plugin_host/group_plugin_services.h"
#include "animator/plugin_host/plugin_flare_services.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_lifecycle.h"
#include "animator/scene/element_primitive.h"
#include "animator/scene/element_records.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/element_stack.h"
#include "animator/scene/group_element.h"
#include "animator/scene/plugin_host_services.h"
#include "animator/scene/selection.h"
#include "animator/scene/tests/scene_test_support.h"
#include "animator/scene/world_record.h"
#include "animator/shell/light_display_services.h"
#include "animator/views/TriD/trid_engine.h"
#include "animator/views/TriD/trid_texture.h"
#include "animator/views/camera_image_frame.h"
#include "animator/views/display_settings.h"
#include "animator/views/group_shading_state_services.h"
#include "animator/views/lighting_stage_texture_services.h"
#include "animator/views/shade_rec.h"
#include "animator/views/tests/frame_recording_engine.h"
#include "animator/views/tests/light_record_routines.h"
#include "animator/views/view_element.h"
#include "animator/views/view_engines.h"
#include "animator/views/view_pass_settings.h"
#include "animator/views/view_set.h"
#include "base/math/extent.h"
#include "framework/draw/image_buffer.h"
#include "framework/headless/headless_window_system.h"
#include "framework/window.h"

namespace {

// The frame engine with what these steps hand it kept.
class PassEngine : public FrameRecordingEngine {
 public:
  // The switch is a plain flag the tests may preset, so they can see whether SetupFog really
  // writes it in both directions.
  void SetFogEnabled(bool on) override { fogOn = on; }
  bool IsFogEnabled() override { return fogOn; }
  void SetFog(const Engine3D::TriD_FogRecord& f) override { fog = f; }
  void DrawImageRecord(const Engine3D::TriD_ImageRecord& r) override { images.push_back(r); }
  // Known textures are just pointers in the created list. A test makes an engine know a texture by
  // pushing its pointer there, and nothing here ever reads through it.
  bool HasTexture(Engine3D::TriD_Texture* t) override { return std::count(created.begin(), created.end(), t) > 0; }
  void CreateTexture(Engine3D::TriD_Texture* t) override { created.push_back(t); }
  // Null until a test sets it, which is how the live engine test gets an engine without a port.
  Engine3D::TriD_EnginePort* GetPort() override { return port; }
  bool fogOn = false;
  Engine3D::TriD_EnginePort* port = nullptr;
  Engine3D::TriD_FogRecord fog;
  std::vector<Engine3D::TriD_ImageRecord> images;
  std::vector<Engine3D::TriD_Texture*> created;
};

// An icon that logs its draws and answers a fixed point as its bounds.
class PointPrimitive : public ElementPrimitive {
 public:
  // The log is borrowed and has to outlive the primitive. The point is kept apart from the
  // element's matrix, so whoever builds one must give both the same place if they are to agree.
  PointPrimitive(Element* e, std::string name, std::vector<std::string>* log, double x, double y, double z)
      : ElementPrimitive(e), name(std::move(name)), log(log), at{x, y, z} {}
  // The two draw routes leave different suffixes in the log, so a test can tell which one ran and
  // with which flag. This route has no notion of selection and never logs it.
  bool DrawWithPaths(ViewRecord*, DrawContext*, bool paths) override {
    log->push_back(name + (paths ? " with paths" : ""));
    return true;
  }
  bool Draw(ViewRecord*, DrawContext*, const Atlas::Matrix4&, bool selected) override {
    log->push_back(name + (selected ? " selected" : ""));
    return true;
  }
  // The matrix is ignored: the bounds tests get exactly the coordinates passed to the constructor,
  // also when these are infinite or not numbers.
  std::int32_t AccumulateBounds(ViewRecord*, DrawContext*, const Atlas::Matrix4&, Atlas::Extent* bounds) override {
    bounds->Add(at[0], at[1], at[2]);
    return 1;
  }
  std::string name;
  std::vector<std::string>* log;
  double at[3];
};

// Makes world elements as real WorldElement objects. The fog tests cast the elements they add to
// that type and write its fields, which is only valid because Create allocates the derived type.
class WorldRoutines : public scene_test::TestKindRoutines {
 public:
  WorldRoutines() : TestKindRoutines(kKindWorld) {}
  Element* Create(const FWString*) override {
    auto* world = new WorldElement;
    Element_InitFull(world, kKindWorld);
    return world;
  }
  // The parts go first, while the element is still alive, and the delete is done through the
  // derived type that Create allocated.
  void Free(Element* element) override {
    Element_FreeParts(element);
    delete static_cast<WorldElement*>(element);
  }
};

// A flare plug-in that accepts the lights it is told to and fills the whole
// area it is given, and the host that loads its channels.
class FlarePlugInDouble : public PlugInFlareServices, public PluginHostServices {
 public:
  // The instance is never dereferenced; its address is logged as a number. Tests can therefore
  // pass small integers as instances, and instance 8 at frame 12 logs "SETF 8 frame 12". A light
  // in the refused list gets false, after its call has been logged.
  bool PlugInCallSetFlare(PlugInInstance* instance, Element* light, const ViewRecord&, const FWRect& frame,
                          std::int32_t frameNumber, double) override {
    calls.push_back("SETF " + std::to_string(reinterpret_cast<std::intptr_t>(instance)) + " frame " +
                    std::to_string(frameNumber));
    frames.push_back(frame);
    return std::count(refused.begin(), refused.end(), light) == 0;
  }
  // Writes 0xff over the area, four bytes a pixel, with the area in the same coordinates as the
  // image's rectangle. For area (32, 24, 64, 48) in an image at (0, 0) each of the 24 rows starts
  // 128 bytes in and takes 128 bytes. Nothing is clipped here, so the caller must pass an area
  // that lies inside the image.
  bool PlugInCallGenerateFlare(PlugInInstance*, ImageBuffer& image, const FWRect& area) override {
    calls.push_back("GENF");
    areas.push_back(area);
    const FWRect& r = image.GetRect();
    for (int y = area.top; y < area.bottom; ++y)
      std::memset(image.GetPixels() + (y - r.top) * image.GetRowBytes() + (area.left - r.left) * 4, 0xff,
                  std::size_t(area.Width()) * 4);
    return true;
  }
  // Logged like the flare calls, so the expected lists also fix that channels are loaded before
  // the light is set.
  void PlugInLoadChannels(PlugInInstance*) override { calls.push_back("LCHN"); }
  void PluginHost_NotifyElement(Element*, Element*, std::int32_t) override {}
  void PlugInCollectSolved(const DependencyList&) override {}
  void PlugInNotifySelection(Element*, bool) override {}
  PlugInInstance* PlugInInstance_Copy(PlugInInstance*, Element*) override { return nullptr; }
  std::uint32_t PlugInInstance_FlagWord(const PlugInInstance*, int) override { return 0; }
  void PlugInSetTime(PlugInInstance*, std::int32_t, std::int32_t, double) override {}
  void PlugIn_BeginFrame(const ChannelTiming*) override {}
  void PlugIn_FinishFrame() override {}
  void PlugIn_EnterSolve(const DependencyList&) override {}
  void PlugIn_LeaveSolve() override {}

  std::vector<std::string> calls;
  std::vector<FWRect> frames, areas;
  std::vector<Element*> refused;
};

// Everything the preparation steps call, logged in order.
class PreparationLog : public ViewDeformationServices,
                       public GroupShadingStateServices,
                       public LightingStageTextureServices,
                       public BusyCursorServices {
 public:
  // Bones are a matter of membership in the boned list, not of anything stored on the element.
  bool Group_HasBones(const Element* g) override { return std::count(boned.begin(), boned.end(), g) > 0; }
  void Group_LoadBoneChannels(Element*, std::int32_t frame) override { Log("bones " + std::to_string(frame)); }
  void Group_RunSkinning(Element*) override { Log("skinning"); }
  void Group_RunDeformations(Element*) override { Log("deformations"); }
  void Group_RunDeformerData(Element*) override { Log("deformer data"); }
  void Effector_RefreshDisplay(Element*) override { Log("effector"); }
  void ShadingState_Begin(Engine3D::TriD_Engine*, std::int32_t frame) override {
    Log("shading state " + std::to_string(frame));
  }
  void ShadingState_RegisterGroup(Element*) override { Log("register"); }
  // Null by default, which stands for a lighting stage that holds no image yet.
  Engine3D::TriD_Texture* LightingStage_PrepareTexture(Element*) override { return texture; }
  void User_PushCursorAnimated(std::int16_t id, std::int32_t interval) override {
    Log("cursor " + std::to_string(id) + " " + std::to_string(interval));
  }
  void AnimateBusyCursor() override {}
  void User_PopCursor() override { Log("cursor off"); }
  void User_CheckCancel() override {}

  std::vector<std::string> log;
  std::vector<const Element*> boned;
  Engine3D::TriD_Texture* texture = nullptr;

 private:
  void Log(std::string s) { log.push_back(std::move(s)); }
};

// Gives every test a 64 by 48 shade record whose engine only records what it is handed. Tests make
// elements with Made, call one step of the record directly or a whole frame, then look at the
// engine, the drawn log or the elements. Several services and settings are global, so SetUp resets
// the settings and TearDown removes the services.
class ViewPassTest : public scene_test::SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    // Both kinds need their own routines before a test makes an element, because the tests use
    // light records and cast worlds to WorldElement.
    Element_SetKindRoutines(kKindLight, &lightRoutines);
    Element_SetKindRoutines(kKindWorld, &worldRoutines);
    ViewElement_Reset();
    // The headless window system has to be in place before the window is created, so no test needs
    // a real screen.
    FWSetWindowSystem(std::make_unique<FWHeadlessWindowSystem>(FWHeadlessScreen(1280, 1024)));
    window = new FWWindow(0);
    window->CreateInRect(nullptr, FWRect(0, 0, 200, 150));
    rec = std::make_unique<WShadeRec>(window, nullptr);
    ASSERT_TRUE(rec->Setup(1, FWRect(0, 0, 64, 48), false, false));
    // SetEngine hands back the engine that was there before. It is taken off the live engine list
    // before it is deleted, otherwise the list would keep a dangling pointer.
    Engine3D::TriD_Engine* made = rec->SetEngine(&engine);
    LiveEngines_Remove(made);
    delete made;
    // These settings outlive a test. Without the reset, a test that leaves a fixed box, a preview
    // filter or motion paths behind would change what later ones draw.
    GetSceneBoundsSettings() = SceneBoundsSettings{};
    SetPreviewFilter(false);
    SetDrawMotionPaths(false);
    SetCameraImageFrame(FWRect());
  }
  // The order matters: services first, then the record, then the borrowed pointers on the
  // elements, and only then the scene itself. Many of the installed doubles are locals of a test
  // body and are already gone when this runs, so the services must not be called through again.
  void TearDown() override {
    PlugInFlares::Install(nullptr);
    PluginHost::Install(nullptr);
    ViewDeformation::Install(nullptr);
    GroupShadingState::Install(nullptr);
    LightingStageTextures::Install(nullptr);
    BusyCursor::Install(nullptr);
    DeformDialog::Install(nullptr);
    BulletSession::Install(nullptr);
    GetDisplaySettings().transparencyDisplay = false;
    // The recording engine is a member of the fixture, so it is taken out of the record before the
    // record is destroyed.
    rec->SetEngine(nullptr);
    rec.reset();
    // Elements borrow things they do not own: integers posing as flare instances, the fixture's
    // mesh, corners and deformation nodes from a test's stack. They are cleared here so that
    // freeing the elements cannot touch them. A test that borrows through another field has to
    // clear that field itself.
    for (Element* e : made) {
      if (LightElement* l = Light_Record(e)) l->flareInstance = nullptr;
      if (GroupElement* g = Group_Record(e)) g->mesh = nullptr, g->boxCache.corners = nullptr;
      e->deformations = nullptr;
      // The primitive was allocated in Made and is released here. The pointer is nulled so that
      // the scene's teardown does not meet a deleted object.
      delete e->primitive;
      e->primitive = nullptr;
    }
    // The view element may be one of the elements about to be freed, so it is reset while they
    // still exist.
    ViewElement_Reset();
    SceneTest::TearDown();
    // Done after the scene is gone, so an order built from the freed elements is not used by the
    // next test.
    HierarchyOrder_Invalidate();
  }
  // Puts the same coordinates into the icon and the world matrix, because the steps read different
  // ones: bounds take the icon's point, while distances and gizmos take the matrix. The element
  // also joins the made list, which is what gets its primitive deleted in TearDown, and the order
  // is renumbered so it takes part at once.
  Element* Made(int kind, const std::string& name, double x = 0, double y = 0, double z = 0) {
    Element* e = Add(kind);
    e->primitive = new PointPrimitive(e, name, &drawn, x, y, z);
    made.push_back(e);
    At(e, x, y, z);
    ElementStack_RenumberAndOrder();
    return e;
  }
  // Row 3 of the matrix holds the translation. It is written straight into the world matrix,
  // without going through the element's channels.
  static void At(Element* e, double x, double y, double z) {
    Atlas::Matrix4& world = e->transform.m[kWorldMatrixIndex];
    world.m[3][0] = x, world.m[3][1] = y, world.m[3][2] = z;
  }
  // The lists hold element pointers cast to the stack's value type, so comparing an entry with
  // ListOf({e}).At(0) asks whether the entry is element e.
  static Atlas::ValueStack ListOf(std::initializer_list<Element*> elements) {
    Atlas::ValueStack list;
    for (Element* e : elements) list.Push(reinterpret_cast<Atlas::ValueStack::Value>(e));
    return list;
  }
  // Returns the log and leaves it empty, so each check sees only what was drawn since the one
  // before.
  std::vector<std::string> Drawn() { return std::exchange(drawn, {}); }
  // The unit box grown by a bounds step, as min x, y, z, max x, y, z.
  template <class Grow>
  std::vector<double> Grown(Grow grow) {
    RegionBox region;
    RegionInit(&region, 0);
    // A coordinate between -1 and 1 leaves no trace in the result. A point at (10, 0, 0) therefore
    // changes one number only and gives -1, -1, -1, 10, 1, 1.
    RegionSetBox(&region, -1, -1, -1, 1, 1, 1);
    grow(&region);
    double box[6];
    RegionGetBoxDoubles(region, box);
    return std::vector<double>(box, box + 6);
  }

  LightRecordRoutines lightRoutines;
  WorldRoutines worldRoutines;
  PassEngine engine;
  FWWindow* window = nullptr;
  std::unique_ptr<WShadeRec> rec;
  std::vector<Element*> made;
  std::vector<std::string> drawn;
  GroupDisplayMesh model;
};

// The distance estimate and the order: farthest first, other elements last.
TEST_F(ViewPassTest, SortingPutsTheFarthestGroupFirstAndOtherElementsLast) {
  // The camera is away from the origin, so distances measured from the origin would give wrong
  // values below.
  engine.camera.position = {1, 2, 3};
  Element* atCamera = Made(kKindGroup, "at camera", 1, 2, 3);
  Element* diagonal = Made(kKindGroup, "diagonal", 2, 3, 4);
  Element* far = Made(kKindGroup, "far", 1, 2, -7);
  // This light is farther from the camera than any of the groups. If its position counted it would
  // come first, so its place among the last two shows that it does not.
  Element* light = Made(kKindLight, "light", 50, 50, 50);
  Atlas::ValueStack list = ListOf({light, atCamera, diagonal, far});
  rec->SortByDistance(list);
  EXPECT_EQ(Group_Record(atCamera)->sortDistance, 0);
  // The offset from the camera is (1, 1, 1), whose true length is about 1.732. The expected
  // 1.59375 shows that the distance is an estimate, while along a single axis it is exact, as the
  // 10 from z 3 to z -7 shows.
  EXPECT_DOUBLE_EQ(Group_Record(diagonal)->sortDistance, 1.59375);
  EXPECT_DOUBLE_EQ(Group_Record(far)->sortDistance, 10);
  EXPECT_EQ(list.At(0), ListOf({far}).At(0));
  EXPECT_EQ(list.At(1), ListOf({diagonal}).At(0));
  // The light and the group at the camera both count 0: the fixed
  // per-element order decides between them.
  EXPECT_EQ(std::set({list.At(2), list.At(3)}), std::set({ListOf({light}).At(0), ListOf({atCamera}).At(0)}));
}

// With the transparency display on, a complete frame draws its groups in
// the sorted order without reordering the scene's own list.
TEST_F(ViewPassTest, ATransparentFrameSortsACopyOfTheSceneOrder) {
  Element* near = Made(kKindGroup, "near", 0, 0, 0);
  Element* far = Made(kKindGroup, "far", 0, 0, -100);
  Group_Record(near)->mesh = &model;
  Group_Record(far)->mesh = &model;
  // A copy, not a reference: the list read after the frame is the scene's own, and comparing it
  // with itself would hide a reordering.
  const Atlas::ValueStack before = ElementStack_HierarchyOrder();
  GetDisplaySettings().transparencyDisplay = true;
  ViewSet set(false);
  rec->Invalidate();
  rec->DrawComplete(set, nullptr, 1, -1);
  const Atlas::ValueStack& after = ElementStack_HierarchyOrder();
  ASSERT_EQ(after.TopIndex(), before.TopIndex());
  // TopIndex is the index of the last entry rather than a count, hence the inclusive loop.
  for (std::int32_t i = 0; i <= after.TopIndex(); ++i) EXPECT_EQ(after.At(i), before.At(i));
  // The sort leaves its distances on the group records, so they can be checked here although only
  // a copy of the list was reordered.
  EXPECT_GT(Group_Record(far)->sortDistance, Group_Record(near)->sortDistance) << "distances from this frame's camera";
}

// Each element gives a reason for one stage or for none: bones, a skin, deformations with deformer
// data, deformations on a hidden group, deformations on an effector, and an effector with nothing.
// The log then shows which stages ran and in what order.
TEST_F(ViewPassTest, PreparingRunsTheStagesEachGroupNeedsUnderTheDeformationCursor) {
  PreparationLog log;
  ViewDeformation::Install(&log);
  GroupShadingState::Install(&log);
  BusyCursor::Install(&log);
  // Frame 7 separates the two uses of the time: the bones are loaded for 7, while the shading
  // state is begun for the frame before, 6.
  gProjectTime.currentFrame = 7;
  Element* plain = Made(kKindGroup, "plain");
  Element* skinned = Made(kKindGroup, "skinned");
  Element* deformed = Made(kKindGroup, "deformed");
  Element* hidden = Made(kKindGroup, "hidden");
  Element* effector = Made(kKindEffector, "effector");
  Element* still = Made(kKindEffector, "still effector");
  // One node serves all the deformed elements, and is cast to a deformer context as well. The
  // installed doubles never read it, so only its being non-null counts.
  Atlas::ObjectNode node{};
  SkinData skin;
  skinned->skin = &skin;
  deformed->deformations = &node;
  deformed->deformerData = reinterpret_cast<DeformerContext*>(&node);
  hidden->deformations = &node;
  Element_SetVisible(hidden, false);
  effector->deformations = &node;
  log.boned = {plain};
  const Atlas::ValueStack list = ListOf({plain, skinned, deformed, hidden, effector, still});
  ViewSet set(false);

  rec->PrepareTextures(set, nullptr, list);
  // There are four registrations for six elements: the hidden group is included and the two
  // effectors are not.
  EXPECT_EQ(log.log, (std::vector<std::string>{"shading state 6", "register", "register", "register", "register"}))
      << "the shading state of the frame before, with every group";
  log.log.clear();
  rec->PrepareGeometry(set, nullptr, list);
  // The skin and the node are locals of this test, and TearDown clears only the deformations.
  // These two fields must be emptied here, before the locals go out of scope.
  skinned->skin = nullptr;
  deformed->deformerData = nullptr;
  // Skinning, deformations and deformer data each push and pop the cursor on their own, while the
  // bones and the effector run without it. The deformed group has both deformations and deformer
  // data and so passes through two stages in a row.
  EXPECT_EQ(log.log, (std::vector<std::string>{"bones 7", "cursor 5000 60", "skinning", "cursor off",
                                               "cursor 5000 60", "deformations", "cursor off", "cursor 5000 60",
                                               "deformer data", "cursor off", "effector"}))
      << "a hidden group runs no stage; an effector without deformations is left alone";
}

// Three live engines cover the cases: one with a port that lacks the texture, one with a port that
// already has it, and one without a port.
TEST_F(ViewPassTest, ALightingStageTextureIsMadeInEveryLiveEngineThatLacksIt) {
  PreparationLog log;
  LightingStageTextures::Install(&log);
  // Any unique address will do as the texture, since the recording engines only store and compare
  // it.
  Engine3D::TriD_Texture* texture = reinterpret_cast<Engine3D::TriD_Texture*>(&log);
  PassEngine other, portless;
  // Both engines share the window's port, which keeps them on the live list; the third keeps its
  // null port and is dropped during the pass.
  engine.port = other.port = rec->GetWindowPort();
  LiveEngines_Add(&engine, false);
  LiveEngines_Add(&other, false);
  LiveEngines_Add(&portless, false);
  other.created.push_back(texture);
  Element* stage = Made(kKindLightingStage, "stage");
  ViewSet set(false);
  rec->PrepareTextures(set, nullptr, ListOf({stage}));
  EXPECT_TRUE(engine.created.empty()) << "no texture while it holds no image";
  log.texture = texture;
  rec->PrepareTextures(set, nullptr, ListOf({stage}));
  EXPECT_EQ(engine.created, std::vector<Engine3D::TriD_Texture*>{texture});
  EXPECT_EQ(other.created.size(), 1u) << "an engine that knows the texture makes it no second time";
  EXPECT_FALSE(LiveEngines_Contains(&portless)) << "engines without a port are purged";
  // The live list keeps plain pointers and one of these engines is a local, so they are taken off
  // before the test returns. The one without a port has already been purged.
  LiveEngines_Remove(&engine);
  LiveEngines_Remove(&other);
}

// Every element sits far out on an axis direction of its own, so a number in the expected box
// names the element that caused it: 10 is the camera, -40 the one looked through, 90 would be the
// hidden effector and 70 the group without a model.
TEST_F(ViewPassTest, TheSceneBoundsGrowByWhatTheWindowShowsOnlyWhileAutomatic) {
  Made(kKindCamera, "camera", 10, 0, 0);
  Element* hidden = Made(kKindEffector, "hidden", 0, 90, 0);
  Element_SetVisible(hidden, false);
  Element* looked = Made(kKindCamera, "looked through", 0, 0, -40);
  Made(kKindGroup, "group without a model", 0, 0, 70);
  SetViewElement(looked);
  ViewSet set(false);
  struct Case {
    const char* what;
    std::int32_t windowKind;
    // A set of bits for what the window shows: -1 has them all, and ~1 clears bit 0, which hides
    // the cameras.
    std::int32_t options;
    double expected[6];
  };
  const Case cases[] = {
      {"camera window", 4, -1, {-1, -1, -1, 10, 1, 1}},
      {"orthographic window: the view element counts", 1, -1, {-1, -1, -40, 10, 1, 1}},
      {"cameras hidden", 1, ~1, {-1, -1, -1, 1, 1, 1}},
  };
  // The scene stays the same and only the window kind and options change. Kind 4 leaves out the
  // camera looked through, so z stays at -1, while kind 1 includes it and z drops to -40. With bit
  // 0 cleared neither camera counts and the unit box comes back unchanged.
  for (const Case& c : cases) {
    const auto grown = Grown([&](RegionBox* region) {
      rec->GrowBoundsVisible(set, ElementStack_HierarchyOrder(), c.windowKind, c.options, region);
    });
    EXPECT_EQ(grown, std::vector<double>(c.expected, c.expected + 6)) << c.what;
  }
  // Off: the fixed box exactly, whatever the scene holds.
  SceneBoundsSettings& bounds = GetSceneBoundsSettings();
  bounds.automatic = false;
  bounds.fixedMin[0] = -5, bounds.fixedMax[2] = 6;
  rec->Invalidate();
  rec->DrawComplete(set, nullptr, 1, -1);
  // Copied, because the next frame overwrites the engine's camera and the two positions are
  // compared afterwards.
  const Engine3D::TriD_CameraRecord fixedCamera = engine.camera;
  bounds.automatic = true;
  rec->Invalidate();
  rec->DrawComplete(set, nullptr, 1, -1);
  EXPECT_NE(engine.camera.position.y, fixedCamera.position.y) << "the camera is fitted to the grown box";
}

// A single infinite or NaN coordinate could spoil the whole box and the camera fitted to it. The
// element must be dropped as a whole, and the ones that are fine must still count, which the
// maximum y of 4 shows.
TEST_F(ViewPassTest, AnElementWithBoundsThatAreNotFiniteIsLeftOutOfTheSceneBounds) {
  Made(kKindEffector, "damaged", std::numeric_limits<double>::infinity(), 0, 0);
  Made(kKindEffector, "lost", std::numeric_limits<double>::quiet_NaN(), 0, 0);
  Made(kKindEffector, "sound", 0, 4, 0);
  ViewSet set(false);
  EXPECT_EQ(Grown([&](RegionBox* r) { rec->GrowBoundsVisible(set, ElementStack_HierarchyOrder(), 1, -1, r); }),
            (std::vector<double>{-1, -1, -1, 1, 4, 1}));
}

// Both effectors are visible, so the plain visible bounds would reach y -30 as well. Only the mark
// makes the difference here.
TEST_F(ViewPassTest, RenderableBoundsTakeOnlyTheMarkedElements) {
  Element* marked = Made(kKindEffector, "marked", 0, 30, 0);
  Made(kKindEffector, "unmarked", 0, -30, 0);
  // kFlagActive is a bit index, not a mask, so it has to be shifted before it is set.
  marked->flagWord |= 1u << kFlagActive;
  ViewSet set(false);
  EXPECT_EQ(Grown([&](RegionBox* r) { rec->GrowBoundsRenderable(set, ElementStack_HierarchyOrder(), 1, -1, r); }),
            (std::vector<double>{-1, -1, -1, 1, 30, 1}));
}

// Appends a channel whose default is the given value. The pointer carries no type, so the caller
// must match it to the kind: four bytes for a colour, a double for a scalar.
void AddChannel(Element* e, std::int16_t kind, std::int32_t id, const void* value) {
  ChannelDeclaration d;
  d.valueKind = kind;
  d.id = id;
  d.element = e;
  d.defaultValue = value;
  Channel* head = ChannelList_Append(Element_GetChannels(e), Channel_Create(d), nullptr);
  // The append may give the list a new head, as it does for an element without channels, so the
  // returned head is stored back.
  Element_SetChannels(e, head);
  Channel_ResetRefCounts(head);
}

// The bytes go alpha first, with alpha fixed at 255, then red, green and blue.
void AddColour(Element* e, std::int32_t id, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  const std::uint8_t argb[4] = {255, r, g, b};
  AddChannel(e, ChannelColour, id, argb);
}

void AddScalar(Element* e, std::int32_t id, double value) { AddChannel(e, ChannelScalar, id, &value); }

// The world's fog colour is red and the view element's is blue, so the colour that reaches the
// engine tells which source was read. White appears only when the source is neither.
TEST_F(ViewPassTest, FogComesFromTheWorldUnderAPerspectiveCameraOnly) {
  rec->SetupFog();
  EXPECT_FALSE(engine.fogOn) << "no world";
  Element* world = Add(kKindWorld);
  auto* w = static_cast<WorldElement*>(world);
  AddColour(world, 2140, 255, 0, 0);
  AddScalar(world, 2100, 2);
  AddScalar(world, 2110, 20);
  // The second pair of distances is given outside 0 to 1 on both sides: -3 has to arrive as 0 and
  // 7 as 1. The first pair, 2 and 20, must pass unchanged.
  AddScalar(world, 2120, -3);
  AddScalar(world, 2130, 7);
  Element* camera = Made(kKindCamera, "camera");
  AddColour(camera, 3070, 0, 0, 255);
  SetViewElement(camera);
  struct Case {
    const char* what;
    bool fogOn, perspective;
    std::int16_t type, source;
    bool expectOn;
    std::int32_t mode;
    Engine3D::Fcolor colour;
  };
  const Case cases[] = {
      {"world fog off", false, true, 1, 1, false, 0, {}},
      {"orthographic camera", true, false, 1, 1, false, 0, {}},
      {"world colour", true, true, 2, 2, true, 2, {1, 0, 0, 1}},
      {"view element colour", true, true, 4, 3, true, 4, {0, 0, 1, 1}},
      {"white, an unknown type", true, true, 9, 5, true, 0, {1, 1, 1, 1}},
  };
  for (const Case& c : cases) {
    // Bit 0 of the option word is the world's fog switch.
    w->optionWord = c.fogOn ? 1 : 0;
    w->fogType = c.type, w->fogColourSource = c.source;
    engine.camera.perspective = c.perspective;
    // Preset to the opposite of what is expected, so a SetupFog that leaves the switch untouched
    // fails the case.
    engine.fogOn = !c.expectOn;
    rec->SetupFog();
    EXPECT_EQ(engine.fogOn, c.expectOn) << c.what;
    // When fog is off the record may still hold an earlier case's values, so it is not looked at.
    if (!c.expectOn) continue;
    EXPECT_EQ(engine.fog.mode, c.mode) << c.what;
    EXPECT_TRUE(engine.fog.colour.Equals(c.colour)) << c.what;
    EXPECT_EQ(engine.fog.firstNear, 2);
    EXPECT_EQ(engine.fog.firstFar, 20);
    EXPECT_EQ(engine.fog.secondNear, 0) << "clamped to 0..1";
    EXPECT_EQ(engine.fog.secondFar, 1) << "clamped to 0..1";
  }
}

// A NaN compares false with everything, so a range check alone can let it through to the engine.
// The tests expect 0 for NaN and for infinity, and fog itself stays on.
TEST_F(ViewPassTest, FogDistancesThatAreNotNumbersReadAsZero) {
  Element* world = Add(kKindWorld);
  static_cast<WorldElement*>(world)->optionWord = 1;
  AddScalar(world, 2100, std::numeric_limits<double>::quiet_NaN());
  AddScalar(world, 2110, std::numeric_limits<double>::infinity());
  AddScalar(world, 2120, std::numeric_limits<double>::quiet_NaN());
  engine.camera.perspective = 1;
  rec->SetupFog();
  ASSERT_TRUE(engine.fogOn);
  EXPECT_EQ(engine.fog.firstNear, 0);
  EXPECT_EQ(engine.fog.firstFar, 0);
  EXPECT_EQ(engine.fog.secondNear, 0);
}

// The world's fog is switched on and the window is a camera window, so the cleared bit 2, which
// shows groups, is the reason no fog arrives. Comparing with a fresh record shows that SetFog was
// not given other distances either.
TEST_F(ViewPassTest, WithoutGroupsShownNoFogIsSetUp) {
  Element* world = Add(kKindWorld);
  static_cast<WorldElement*>(world)->optionWord = 1;
  engine.camera.perspective = 1;
  ViewSet set(true);
  rec->Invalidate();
  rec->DrawComplete(set, nullptr, 4, ~(1 << 2));
  EXPECT_EQ(engine.fog.firstFar, Engine3D::TriD_FogRecord{}.firstFar);
  EXPECT_FALSE(engine.fogOn);
}

// Adds one double that serves as both flare plug-in and plug-in host, and a camera frame that
// reaches beyond the port.
class FlareTest : public ViewPassTest {
 protected:
  void SetUp() override {
    ViewPassTest::SetUp();
    PlugInFlares::Install(&plugIn);
    PluginHost::Install(&plugIn);
    // Has to follow the base SetUp, which empties the camera frame. The frame is 64 by 48 but
    // starts in the middle of the 64 by 48 port, so only its upper left quarter lies inside.
    SetCameraImageFrame(FWRect(32, 24, 96, 72));
  }
  // The instance is a number cast to a pointer, by which the light is recognised in the call log;
  // 0 gives a light without a plug-in of its own. TearDown clears it again before the light is
  // freed.
  Element* FlaredLight(const std::string& name, std::intptr_t instance) {
    Element* e = Made(kKindLight, name);
    LightElement* l = Light_Record(e);
    l->flags[kLightShowFlare] = 1;
    l->flareInstance = reinterpret_cast<PlugInInstance*>(instance);
    return e;
  }
  FlarePlugInDouble plugIn;
  ViewSet set{true};
};

// Checks both sides of the clipping: the plug-in hears of the full camera frame when the light is
// set, but is given only the part inside the port to paint.
TEST_F(FlareTest, AFrameHalfOutsideThePortIsClippedAndThePlugInWritesOnlyInsideTheImage) {
  Element* light = FlaredLight("light", 8);
  EXPECT_TRUE(rec->DrawLensFlares(set, ListOf({light}), 4, 12, 0.5));
  EXPECT_EQ(plugIn.calls, (std::vector<std::string>{"LCHN", "SETF 8 frame 12", "GENF"}));
  EXPECT_EQ(plugIn.frames.at(0), FWRect(32, 24, 96, 72)) << "the plug-in is told the camera frame";
  ASSERT_EQ(plugIn.areas.size(), 1u);
  // The frame (32, 24, 96, 72) cut to the port (0, 0, 64, 48) leaves (32, 24, 64, 48), 32 pixels
  // wide and 24 high.
  EXPECT_EQ(plugIn.areas[0], FWRect(32, 24, 64, 48));
  ImageBuffer* flares = rec->GetLensFlares();
  ASSERT_NE(flares, nullptr);
  EXPECT_EQ(flares->GetRect(), FWRect(0, 0, 64, 48));
  int written = 0;
  // Counts over the whole image and not just the area, so a pixel written outside it, or left over
  // from before, would raise the total above 768.
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 64; ++x) written += flares->GetPixels()[y * flares->GetRowBytes() + x * 4] == 0xff;
  EXPECT_EQ(written, 32 * 24);
  ASSERT_EQ(engine.images.size(), 1u);
  EXPECT_EQ(engine.images[0].drawMode, 1);
  EXPECT_EQ(engine.images[0].destination, FWRect(32, 24, 64, 48));

  // A frame wholly outside the port: the plug-in paints nothing.
  plugIn.calls.clear();
  engine.images.clear();
  // This frame starts at 100, beyond the port's 64 by 48, so the clipped area is empty and no
  // image may reach the engine.
  SetCameraImageFrame(FWRect(100, 100, 200, 200));
  rec->DrawLensFlares(set, ListOf({light}), 4, 12, 0.5);
  EXPECT_EQ(std::count(plugIn.calls.begin(), plugIn.calls.end(), "GENF"), 0);
  EXPECT_TRUE(engine.images.empty());
}

// Each light breaks one condition, and its instance number shows in the log if it is asked for a
// flare all the same.
TEST_F(FlareTest, OnlyTheCameraWindowsShownFlaredLightsButTheOneLookedThroughGetFlares) {
  Element* flared = FlaredLight("flared", 1);
  Element* switchedOff = FlaredLight("switched off", 2);
  Light_Record(switchedOff)->flags[kLightShowFlare] = 0;
  Element* hidden = FlaredLight("hidden", 3);
  Element_SetVisible(hidden, false);
  Element* looked = FlaredLight("looked through", 4);
  Light_Record(looked)->type = kLightSpot;
  SetViewElement(looked);
  // Makes sure the light was accepted as the view element; otherwise its missing flare would prove
  // nothing.
  ASSERT_EQ(GetViewElement(), looked);
  Element* refused = FlaredLight("refused", 5);
  plugIn.refused = {refused};
  Element* linked = FlaredLight("linked", 0);
  Light_Record(linked)->masterLight = flared;
  const Atlas::ValueStack list = ListOf({flared, switchedOff, hidden, looked, refused, linked});
  EXPECT_TRUE(rec->DrawLensFlares(set, list, 1, 3, 0));
  EXPECT_TRUE(plugIn.calls.empty()) << "an orthographic window draws no flares";
  rec->DrawLensFlares(set, list, 4, 3, 0);
  // Lights 2, 3 and 4 leave no calls at all. Light 5 has its channels loaded and is asked, but
  // refuses, so no GENF follows. The linked light has no instance and repeats its master's, which
  // is why 1 appears twice.
  EXPECT_EQ(plugIn.calls, (std::vector<std::string>{"LCHN", "SETF 1 frame 3", "GENF", "LCHN", "SETF 5 frame 3",
                                                   "LCHN", "SETF 1 frame 3", "GENF"}))
      << "a linked light takes its master's flare plug-in";
  EXPECT_EQ(engine.images.size(), 1u) << "the image is drawn once, over every flare";
}

// Two separate bits are at work: bit 1 shows the lights and with them the flares of a complete
// frame, while bit 30 decides for the preview frame.
TEST_F(FlareTest, AFrameDrawsFlaresWithTheLightsShownAndThePreviewWithBit30) {
  FlaredLight("light", 6);
  rec->Invalidate();
  rec->DrawComplete(set, nullptr, 4, ~(1 << 1));
  EXPECT_TRUE(plugIn.calls.empty()) << "lights hidden";
  rec->Invalidate();
  EXPECT_TRUE(rec->DrawComplete(set, nullptr, 4, -1));
  EXPECT_EQ(std::count(plugIn.calls.begin(), plugIn.calls.end(), "GENF"), 1);
  plugIn.calls.clear();
  rec->DrawPreviewFrame(set, nullptr, Atlas::ValueStack(), 4, ~(1 << 30), 4, 9, 0.3);
  EXPECT_TRUE(plugIn.calls.empty()) << "the preview without bit 30";
  rec->DrawPreviewFrame(set, nullptr, Atlas::ValueStack(), 4, -1, 4, 9, 0.3);
  EXPECT_EQ(plugIn.calls, (std::vector<std::string>{"LCHN", "SETF 6 frame 9", "GENF"})) << "at the preview's frame";
  // A preview must not pass for the finished picture, so the record counts as stale afterwards and
  // the next ordinary frame is drawn.
  EXPECT_FALSE(rec->IsUpToDate(set, nullptr));
}

// An image smaller than the port (made before the port grew) bounds the
// target too.
TEST_F(FlareTest, AnImageSmallerThanThePortBoundsTheTarget) {
  ImageBuffer small(FWRect(0, 0, 32, 24), 32);
  ASSERT_NE(small.GetPixels(), nullptr);
  // The target is the overlap of frame, port and image. The frame (16, 12, 64, 48) lies within the
  // port, but the 32 by 24 image cuts it to (16, 12, 32, 24).
  const FlareTarget t = FlareTargetFor(small, FWRect(0, 0, 64, 48), FWRect(16, 12, 64, 48));
  ASSERT_NE(t.pixels, nullptr);
  EXPECT_EQ(t.area, FWRect(16, 12, 32, 24));
  // The target's frame is the area in its own coordinates, starting at 0, 0 and 16 by 12 in size,
  // to go with a pixel pointer that is already moved to the area's first pixel.
  EXPECT_EQ(t.frame, FWRect(0, 0, 16, 12));
  EXPECT_EQ(t.pixels, small.GetPixels() + 12 * small.GetRowBytes() + 16 * 4);
  EXPECT_EQ(FlareTargetFor(small, FWRect(0, 0, 64, 48), FWRect(40, 30, 64, 48)).pixels, nullptr)
      << "nothing of the frame within the image";
}

// Plays the deformation dialog and the physics session in one object. With its default null
// pointers it has no element to show a gizmo for and simulates none.
class DialogDouble : public DeformDialogServices, public BulletSessionServices {
 public:
  Element* DeformDialog_CurrentElement() override { return element; }
  Element* DeformDialog_ShownElement() override { return shown; }
  // Differs from the group's x of 3, so a gizmo drawn at this position instead of at the element
  // would show in the log.
  void DeformDialog_CurrentPosition(double out[3]) override { out[0] = 4, out[1] = 5, out[2] = 6; }
  // Logs the x of the matrix it is given, which tells whose matrix was used. False reports an
  // interruption, after the draw has been logged.
  bool DeformDialog_DrawGizmo(ViewRecord*, GeometryDrawer*, const Atlas::Matrix4& world) override {
    log->push_back("gizmo at " + std::to_string(int(world.m[3][0])));
    return !interrupted;
  }
  bool BulletSessionHasElement(const Element* e) override { return e == simulated; }
  bool BulletStepFrame(std::int32_t) override { return false; }
  Element* element = nullptr;
  Element* shown = nullptr;
  const Element* simulated = nullptr;
  std::vector<std::string>* log = nullptr;
  bool interrupted = false;
};

// Runs the same pass four times with one more thing changed each time: no dialog, a shown element
// with the filter on, an interrupted gizmo, and a hidden element.
TEST_F(ViewPassTest, TheIconsBeginWithTheDeformersGizmoAndKeepToThePreviewFilter) {
  DialogDouble dialog;
  dialog.log = &drawn;
  DeformDialog::Install(&dialog);
  BulletSession::Install(&dialog);
  Element* group = Made(kKindGroup, "group", 3, 0, 0);
  Group_Record(group)->mesh = &model;
  Element* simulated = Made(kKindEffector, "simulated");
  Made(kKindEffector, "other");
  ViewSet set(false);
  const Atlas::ValueStack& list = ElementStack_HierarchyOrder();
  EXPECT_TRUE(rec->DrawIcons(set, list, 1, -1));
  EXPECT_EQ(Drawn(), (std::vector<std::string>{"group", "simulated", "other"})) << "no deformation dialog";
  // The dialog's element, with no current deformer: its regions still show.
  dialog.shown = group;
  dialog.simulated = simulated;
  // The filter keeps the icons of simulated elements only, so the group and the other effector
  // drop out, but the gizmo is drawn regardless of it.
  SetPreviewFilter(true);
  SetDrawMotionPaths(true);
  EXPECT_TRUE(rec->DrawIcons(set, list, 1, -1));
  EXPECT_EQ(Drawn(), (std::vector<std::string>{"gizmo at 3", "simulated with paths"}));
  dialog.interrupted = true;
  EXPECT_FALSE(rec->DrawIcons(set, list, 1, -1)) << "an interrupted gizmo ends the pass";
  EXPECT_EQ(Drawn(), std::vector<std::string>{"gizmo at 3"});
  // The double would still interrupt, yet the pass returns true: for a hidden element the gizmo is
  // never asked for, and the icons follow as usual.
  Element_SetVisible(group, false);
  EXPECT_TRUE(rec->DrawIcons(set, list, 1, -1));
  EXPECT_EQ(Drawn(), std::vector<std::string>{"simulated with paths"}) << "no gizmo of a hidden element";
}

// Bit 31 of the options chooses between the two draw routes of an icon, and the suffixes in the
// log tell them apart.
TEST_F(ViewPassTest, ThePreviewFrameDrawsTheMarkedElementsIconsAtTheirMatrices) {
  Element* marked = Made(kKindEffector, "marked");
  Made(kKindEffector, "unmarked");
  marked->flagWord |= 1u << kFlagActive;
  Selection_Add(marked);
  ViewSet set(false);
  // Marks the picture as current first, so the draw below shows that a preview does not skip on
  // that account.
  rec->MarkUpToDate();
  EXPECT_TRUE(rec->DrawPreviewFrame(set, nullptr, Atlas::ValueStack(), 1, ~(1 << 31), 4, 1, 0));
  EXPECT_EQ(Drawn(), std::vector<std::string>{"marked selected"}) << "drawn over an up-to-date picture too";
  EXPECT_FALSE(rec->IsUpToDate(set, nullptr));
  EXPECT_EQ(engine.frame.back(), "EndScene");
  rec->DrawPreviewFrame(set, nullptr, Atlas::ValueStack(), 1, -1, 4, 1, 0);
  // This route does not log selection, so the suffix is gone although the element is still
  // selected. Motion paths are off since SetUp, so there is no paths suffix either.
  EXPECT_EQ(Drawn(), std::vector<std::string>{"marked"}) << "bit 31: with the element's paths";
  // The selection would otherwise still hold the element when the scene is torn down.
  Selection_Clear();
}

// A deformed group's quick box follows its deformed corners.
TEST_F(ViewPassTest, TheQuickBoxOfADeformedGroupFollowsItsDeformedCorners) {
  Element* group = Made(kKindGroup, "group");
  Group_Record(group)->mesh = &model;
  RegionInit(&Group_Record(group)->source.extent, 0);
  RegionSetBox(&Group_Record(group)->source.extent, -1, -1, -1, 1, 1, 1);
  RegionBox bounds;
  Group_GetBoundsRecord(group, &bounds);
  const int corners = RegionCornerCount(bounds);
  ASSERT_GT(corners, 0);
  CVertexListVec<::Fxyz> deformedCorners(corners);
  for (int c = 0; c < corners; ++c) {
    // The corners start at x 100 while the bounds end at x 1, so one look at a vertex tells which
    // of the two was drawn.
    const float p[3] = {100.0f + c, 0, 0};
    deformedCorners.SetFloats(c, p);
  }
  // The corners are set before the group is deformed, so the first draw shows that their presence
  // alone is not enough. They are a local of this test and are detached in TearDown without being
  // used.
  Group_Record(group)->boxCache.corners = &deformedCorners;
  ViewSet set(false);
  rec->DrawWireGroups(set, ListOf({group}));
  ASSERT_FALSE(engine.vertices.empty());
  EXPECT_LT(engine.vertices[0].x, 100) << "an undeformed group draws its bounds";
  engine.vertices.clear();
  Atlas::ObjectNode node{};
  // Only the presence of deformations switches the quick box over to the cached corners; no
  // deformation is run here.
  group->deformations = &node;
  rec->DrawWireGroups(set, ListOf({group}));
  ASSERT_FALSE(engine.vertices.empty());
  for (const Engine3D::Fxyz& v : engine.vertices) EXPECT_GE(v.x, 100);
}

}  // namespace

namespace {

// The modelled shape of the lights it is given: logs its draws with their
// colour and answers a point far along z as its bounds.
class ShapeDouble : public IconShape, public LightDisplayServices {
 public:
  explicit ShapeDouble(std::vector<std::string>* log) : log(log) {}
  // Prints the colour bytes in the order they arrive, and the matrix's x to show where the shape
  // was placed.
  bool Draw(ViewRecord*, DrawContext*, const Atlas::Matrix4& m, const std::uint8_t c[4]) override {
    log->push_back("shape " + std::to_string(c[0]) + " " + std::to_string(c[1]) + " " + std::to_string(c[2]) + " " +
                   std::to_string(c[3]) + " at x " + std::to_string(int(m.m[3][0])));
    return !interrupted;
  }
  bool HitTest(ViewRecord*, DrawContext*, const Atlas::Matrix4&, const FWPoint&) override { return false; }
  bool InRect(ViewRecord*, DrawContext*, const Atlas::Matrix4&, const FWRect&) override { return false; }
  // Ignores the matrix, so z 50 in a bounds result can only come from the shape and not from an
  // icon.
  void AddToBounds(ViewRecord*, DrawContext*, const Atlas::Matrix4&, Atlas::Extent* bounds) override {
    bounds->Add(0, 0, 50);
  }
  void Light_UpdateDisplay(Element*) override {}
  void LightingStage_UpdateDisplay(Element*) override {}
  bool Light_LightsViews(Element*) override { return true; }
  // Offers itself for every light, so leaving out the ambient and camera lights is up to the
  // caller.
  IconShape* Light_GeometryShape(Element*) override { return this; }
  std::vector<std::string>* log;
  bool interrupted = false;
};

}  // namespace

// A light's modelled shape follows its icon in the light's colour at its
// world matrix and joins the scene bounds; lights on the camera and ambient
// ones show neither icon nor shape.
TEST_F(ViewPassTest, ALightsModelledShapeFollowsItsIconInItsColourAndJoinsTheBounds) {
  Element* radial = Made(kKindLight, "radial", 3, 0, 0);
  // These two lights sit at y 90 and -90, where the scene bounds would show either of them at
  // once.
  Light_Record(Made(kKindLight, "ambient", 0, 90, 0))->type = kLightAmbient;
  Light_Record(Made(kKindLight, "on the camera", 0, -90, 0))->type = kLightCamera;
  Light_Record(radial)->engineLight.SetColour(1, 0.5f, 0, 1);
  ShapeDouble shape(&drawn);
  LightDisplays::Install(&shape);
  ViewSet set(false);
  rec->Invalidate();
  EXPECT_TRUE(rec->DrawComplete(set, nullptr, 1, -1));
  // The colour 1, 0.5, 0 with alpha 1 arrives as bytes with alpha first: 255, 255, 128, 0, where
  // 0.5 of 255 is 127.5 and rounds up.
  EXPECT_EQ(Drawn(), (std::vector<std::string>{"radial", "shape 255 255 128 0 at x 3"}));
  // The icon's point moves the maximum x to 3 and the shape moves the maximum z to 50. That y
  // stays at -1 and 1 shows that the other two lights were left out.
  EXPECT_EQ(Grown([&](RegionBox* r) { rec->GrowBoundsVisible(set, ElementStack_HierarchyOrder(), 1, -1, r); }),
            (std::vector<double>{-1, -1, -1, 3, 1, 50}))
      << "the icon's point and the shape's; the shapeless lights add nothing";

  shape.interrupted = true;
  rec->Invalidate();
  EXPECT_FALSE(rec->DrawComplete(set, nullptr, 1, -1)) << "an interrupted shape ends the icon pass";
  Drawn();
  // TearDown does not uninstall this service and the shape is a local, so it has to be taken out
  // here.
  LightDisplays::Install(nullptr);
}
