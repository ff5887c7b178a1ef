// The icon pass of a 3-D window: which elements the view-options word
// shows, and the icons drawn through the elements' primitives in a frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <utility>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "animator/display/drawing/geometry_drawer.h"
#include "animator/display/mesh/display_mesh.h"
#include "animator/elements/records/light_record.h"
#include "animator/elements/records/lighting_stage_record.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_lifecycle.h"
#include "animator/scene/element_primitive.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/element_stack.h"
#include "animator/scene/group_element.h"
#include "animator/scene/tests/scene_test_support.h"
#include "animator/scene/views_services.h"
#include "animator/views/TriD/trid_engine.h"
#include "animator/views/display_settings.h"
#include "animator/views/shade_rec.h"
#include "animator/views/tests/frame_recording_engine.h"
#include "animator/views/tests/light_record_routines.h"
#include "animator/views/view_element.h"
#include "animator/views/view_engines.h"
#include "animator/views/view_pass_filter.h"
#include "animator/views/view_set.h"
#include "animator/views/views_slots.h"
#include "framework/headless/headless_window_system.h"
#include "framework/window.h"

namespace {

// Records every icon drawn, by the name it was given.
class RecordingPrimitive : public ElementPrimitive {
 public:
  // The log is borrowed. Each primitive made through the fixture appends to the same vector, so
  // the order of its entries is the draw order across elements.
  RecordingPrimitive(Element* e, std::string name, std::vector<std::string>* log) : ElementPrimitive(e), name(std::move(name)), log(log) {}
  // The name is logged before anything else happens, so an icon that then reports a stop still
  // counts as drawn. The context is questioned only when polls is set, and its answer does not
  // change the return value.
  bool DrawWithPaths(ViewRecord* view, DrawContext* context, bool) override {
    log->push_back(name);
    sawView = view != nullptr, sawContext = context != nullptr;
    // A shape that asks the interrupt and goes on whatever it says.
    if (polls && context) reinterpret_cast<GeometryDrawer*>(context)->CheckInterrupt();
    // False tells the caller that the icon was stopped. It comes from the flag alone, which lets a
    // test separate what the primitive answers from what the draw context has seen.
    return !interrupted;
  }
  std::string name;
  std::vector<std::string>* log;
  bool interrupted = false, polls = false, sawView = false, sawContext = false;
};

// Says stop at every question while armed.
class ArmedInterrupt : public DisplayDrawInterrupt {
 public:
  // The deadline is held at the lowest int from the start and put back there at every question, so
  // it does not depend on elapsed time. Only armed decides the answer.
  ArmedInterrupt() : DisplayDrawInterrupt(0) { deadline = INT_MIN; }
  bool ShouldInterrupt() override {
    deadline = INT_MIN;
    return armed;
  }
  void Restart() override {}
  bool armed = false;
};

// Builds a shade record on a headless window, swaps its engine for the recording one, and keeps
// the elements made by With so that teardown can detach what the fixture owns from them.
class IconPassTest : public scene_test::SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    Element_SetKindRoutines(kKindLight, &lightRoutines);
    ViewElement_Reset();
    FWSetWindowSystem(std::make_unique<FWHeadlessWindowSystem>(FWHeadlessScreen(1280, 1024)));
    window = new FWWindow(0);
    window->CreateInRect(nullptr, FWRect(0, 0, 200, 150));
    rec = std::make_unique<WShadeRec>(window, nullptr);
    ASSERT_TRUE(rec->Setup(1, FWRect(0, 0, 200, 135), false, false));
    // SetEngine hands back the engine that Setup made. From here it belongs to the fixture, which
    // takes it off the live list and then deletes it.
    Engine3D::TriD_Engine* made = rec->SetEngine(&engine);
    LiveEngines_Remove(made);
    delete made;
  }
  void TearDown() override {
    // The recording engine is a member of the fixture, so the record lets go of it before the
    // record itself is destroyed.
    rec->SetEngine(nullptr);
    rec.reset();
    for (Element* e : made) {
      // The mesh of a group points at the fixture's own model, which no element may free, so the
      // pointer is cleared before the scene is torn down.
      if (GroupElement* g = Group_Record(e)) g->mesh = nullptr;
      delete e->primitive;
      e->primitive = nullptr;
    }
    ViewElement_Reset();
    SceneTest::TearDown();
    // The cached order must not outlive the elements it lists.
    HierarchyOrder_Invalidate();
  }
  // Adds an element of the kind and gives it a recording primitive. The primitive is owned by the
  // test: teardown deletes it for everything listed in made.
  RecordingPrimitive* With(int kind, const std::string& name) {
    Element* e = Add(kind);
    auto* p = new RecordingPrimitive(e, name, &drawn);
    e->primitive = p;
    made.push_back(e);
    // The scene rebuilds its hierarchy order after such changes.
    ElementStack_RenumberAndOrder();
    return p;
  }
  // Returns the names drawn since the last call in alphabetical order and empties the log, so each
  // call covers one frame. Sorting loses the draw order; a test that checks order reads drawn
  // directly.
  std::vector<std::string> Drawn() {
    std::vector<std::string> out = drawn;
    std::sort(out.begin(), out.end());
    drawn.clear();
    return out;
  }

  LightRecordRoutines lightRoutines;
  FrameRecordingEngine engine;
  FWWindow* window = nullptr;
  std::unique_ptr<WShadeRec> rec;
  // Teardown dereferences every entry, so a test that deletes an element itself must first erase
  // it from here.
  std::vector<Element*> made;
  std::vector<std::string> drawn;
  GroupDisplayMesh model;
};

TEST_F(IconPassTest, EachKindIsShownByItsOwnOptionsBit) {
  struct Case {
    int kind;
    int bit;  // -1: not governed by the word
  };
  // Lights and lighting stages share bit 1. The kinds marked -1 have to stay visible under every
  // word, including 0.
  const Case cases[] = {{kKindCamera, 0}, {kKindLight, 1},    {kKindLightingStage, 1}, {kKindGroup, 2},
                        {kKindEffector, 3}, {kKindSmoke, 4},  {kKindIKHandle, 5},      {kKindForce, 6},
                        {kKindWorld, -1},   {kKindMaterial, -1}, {kKindModelFile, -1}};
  for (const Case& c : cases) {
    Element* e = Add(c.kind);
    EXPECT_TRUE(ElementShownInView(e, -1)) << "kind " << c.kind;
    for (int bit = 0; bit < 7; ++bit) {
      // Clears one bit and leaves the rest set. For a light, bit 1 gives the word ~2, which hides
      // it, while ~1 and ~4 leave it shown.
      const bool shown = ElementShownInView(e, ~(1 << bit));
      EXPECT_EQ(shown, bit != c.bit) << "kind " << c.kind << " without bit " << bit;
    }
    EXPECT_EQ(ElementShownInView(e, 0), c.bit < 0) << "kind " << c.kind << " with no bit set";
  }
  EXPECT_FALSE(ElementShownInView(nullptr, -1));
}

TEST_F(IconPassTest, AFrameDrawsTheShownVisibleIconsButNotTheHiddenOrTheLookedThrough) {
  With(kKindCamera, "camera");
  RecordingPrimitive* looked = With(kKindCamera, "looked through");
  RecordingPrimitive* hidden = With(kKindLight, "hidden light");
  With(kKindLight, "light");
  // A group's icon is drawn only when its record has a mesh. The next group is left without one
  // and must be missing from every expected list.
  Group_Record(With(kKindGroup, "group")->element)->mesh = &model;
  With(kKindGroup, "group without a model");
  With(kKindEffector, "effector");
  Element_SetVisible(hidden->element, false);
  SetViewElement(looked->element);
  ASSERT_EQ(GetViewElement(), looked->element);
  ViewSet set(false);

  rec->Invalidate();
  // Window kind 4 is the camera window, the one that leaves out the element it looks through. The
  // word -1 has every bit set, so nothing is hidden by the options.
  EXPECT_TRUE(rec->DrawComplete(set, nullptr, 4, -1));
  EXPECT_EQ(Drawn(), (std::vector<std::string>{"camera", "effector", "group", "light"}))
      << "camera window: the element looked through and the hidden light are not drawn";
  EXPECT_EQ(engine.cullMode, 2) << "front faces culled";
  const auto stipple = std::find(engine.frame.begin(), engine.frame.end(), "ClearDepthStippled");
  ASSERT_NE(stipple, engine.frame.end());
  // Compares positions in the engine's call log: the stippled depth clear has to come before the
  // first saved scene read ends.
  EXPECT_LT(stipple - engine.frame.begin(),
            std::find(engine.frame.begin(), engine.frame.end(), "EndSceneRead saved") - engine.frame.begin());

  rec->Invalidate();
  EXPECT_TRUE(rec->DrawComplete(set, nullptr, 1, -1));
  EXPECT_EQ(Drawn(), (std::vector<std::string>{"camera", "effector", "group", "light", "looked through"}))
      << "an orthographic window draws the view element too";

  rec->Invalidate();
  // Bits 0 and 2 are cleared, which hides cameras and groups. The element looked through is a
  // camera, so it disappears here too although the window is orthographic.
  EXPECT_TRUE(rec->DrawComplete(set, nullptr, 1, ~((1 << 0) | (1 << 2))));
  EXPECT_EQ(Drawn(), (std::vector<std::string>{"effector", "light"})) << "cameras and groups switched off";
}

// Each shaded pass draws the icons of the list it is given (a redraw job's),
// in its order, not the whole scene's; an empty list is the scene's.
TEST_F(IconPassTest, EveryShadedPassDrawsTheIconsOfItsListInTheListsOrder) {
  RecordingPrimitive* first = With(kKindEffector, "first");
  With(kKindCamera, "unlisted");
  RecordingPrimitive* second = With(kKindLight, "second");
  ViewSet set(false);
  // Unsorted: with transparency shown the steps sort the list by distance.
  GetDisplaySettings().transparencyDisplay = false;
  Atlas::ValueStack list;
  // The later element is pushed first, so the list runs against the order of creation and a pass
  // that ignored the list's order would be noticed.
  ElementStack_Push(list, second->element);
  ElementStack_Push(list, first->element);
  // The three passes answer differently: true from the complete draw means finished, while true
  // from the stored step asks for another step, so false is the good result there.
  const std::pair<const char*, std::function<void(const Atlas::ValueStack&)>> passes[] = {
      {"step", [&](const Atlas::ValueStack& l) { rec->DrawStep(set, nullptr, l, 1, -1); }},
      {"complete", [&](const Atlas::ValueStack& l) { EXPECT_TRUE(rec->DrawComplete(set, nullptr, l, 1, -1)); }},
      {"stored step", [&](const Atlas::ValueStack& l) { EXPECT_FALSE(rec->DrawStepStored(set, nullptr, l, 1, -1)); }},
  };
  for (const auto& [name, draw] : passes) {
    rec->Invalidate();
    draw(list);
    // Read from the raw log, because Drawn would sort the names and hide a wrong order.
    EXPECT_EQ(drawn, (std::vector<std::string>{"second", "first"})) << name;
    drawn.clear();
    rec->Invalidate();
    draw(Atlas::ValueStack());
    EXPECT_EQ(Drawn(), (std::vector<std::string>{"first", "second", "unlisted"})) << name << ": an empty list";
  }
}

// The step's icons and manipulator finish only when the draw context saw
// no stop during them, whatever the primitives answered.
TEST_F(IconPassTest, AStepWhoseIconWasStoppedIsUnfinishedEvenWhenThePrimitiveWentOn) {
  RecordingPrimitive* camera = With(kKindCamera, "camera");
  camera->polls = true;
  ArmedInterrupt stop;
  rec->SetInterrupt(&stop);
  ViewSet set(false);
  // The last unarmed round shows that a stop seen in one step does not carry over into the next.
  for (bool armed : {false, true, false}) {
    stop.armed = armed;
    rec->Invalidate();
    // The primitive answers true in every round, so an unfinished step can only come from the stop
    // that the draw context saw when the camera polled it.
    EXPECT_EQ(rec->DrawStep(set, nullptr, Atlas::ValueStack(), 1, -1), !armed) << "stop " << armed;
    EXPECT_EQ(Drawn(), std::vector<std::string>{"camera"});
    EXPECT_FALSE(rec->IsUpToDate(set, nullptr)) << "a step never marks the picture up to date";
  }
  // The interrupt is a local of this test and the record lives until teardown, so the record must
  // drop the pointer here.
  rec->SetInterrupt(nullptr);
}

TEST_F(IconPassTest, AnInterruptedIconLeavesThePictureOutOfDate) {
  RecordingPrimitive* camera = With(kKindCamera, "camera");
  With(kKindGroup, "group");
  ViewSet set(false);
  camera->interrupted = true;
  rec->Invalidate();
  EXPECT_FALSE(rec->DrawComplete(set, nullptr, 1, -1));
  EXPECT_FALSE(rec->IsUpToDate(set, nullptr));
  EXPECT_TRUE(camera->sawView);
  EXPECT_TRUE(camera->sawContext) << "primitives draw through the record's draw context";
  Drawn();

  // The stored step finishes every part but the icons: it asks for another.
  rec->Invalidate();
  EXPECT_TRUE(rec->DrawStepStored(set, nullptr, 1, -1));
  EXPECT_FALSE(rec->IsUpToDate(set, nullptr));
  camera->interrupted = false;
  // There is no Invalidate before this step: it continues from the parts the previous one stored,
  // and only the icons are still owed.
  EXPECT_FALSE(rec->DrawStepStored(set, nullptr, 1, -1)) << "the next step completes";
  EXPECT_TRUE(rec->IsUpToDate(set, nullptr));
}

TEST_F(IconPassTest, TheCameraWindowStillDrawsThePhotonLightItLooksThrough) {
  RecordingPrimitive* light = With(kKindLight, "looked through");
  Light_Record(light->element)->type = kLightInfinite;
  SetViewElement(light->element);
  ASSERT_EQ(GetViewElement(), light->element);
  ViewSet set(false);
  // With photons off the light is left out like any element looked through, giving 0 icons. With
  // photons on it is drawn, giving 1.
  for (bool photons : {false, true}) {
    LightSetPhotonsOn(light->element, photons);
    rec->Invalidate();
    EXPECT_TRUE(rec->DrawComplete(set, nullptr, 4, -1));
    EXPECT_EQ(Drawn().size(), photons ? 1u : 0u) << "photons " << photons;
  }
}

TEST_F(IconPassTest, AChangedLightSetReloadsTheSceneLightsAtTheNextFrame) {
  With(kKindLight, "first");
  With(kKindLight, "second");
  With(kKindCamera, "camera");
  ViewSet set(false);
  // Draws one frame and counts the lights added during it. The engine's log is cleared first, so
  // calls from earlier frames are not counted.
  auto reloads = [&] {
    engine.frame.clear();
    rec->Invalidate();
    rec->DrawComplete(set, nullptr, 1, -1);
    Drawn();
    return std::count(engine.frame.begin(), engine.frame.end(), "AddLight");
  };
  // The first frame may load the lights, so its count is ignored; the following ones are measured
  // against it.
  reloads();
  EXPECT_EQ(reloads(), 0) << "the same light generation: no reload";
  ViewWindowViews().LightSetChanged();
  EXPECT_EQ(reloads(), 3) << "the default light and both scene lights";
  EXPECT_EQ(reloads(), 0);
}

// The engine holds the view light of every lighting stage beside the
// scene's lights, for the light passes to switch.
TEST_F(IconPassTest, AReloadAddsTheLightingStagesViewLightsAfterTheLights) {
  // Adding appends and removing clears, so added mirrors the records the engine holds at the
  // moment, in the order they came in.
  class AddedLights : public FrameRecordingEngine {
   public:
    void AddLight(Engine3D::TriD_LightRecord* r) override { added.push_back(r); }
    void RemoveAllLights() override { added.clear(); }
    std::vector<Engine3D::TriD_LightRecord*> added;
  } lights;
  StageRecordRoutines stageRoutines;
  Element_SetKindRoutines(kKindLightingStage, &stageRoutines);
  Element* light = With(kKindLight, "light")->element;
  Element* stage = With(kKindLightingStage, "stage")->element;
  rec->SetEngine(&lights);
  ViewSet set(false);
  ViewWindowViews().LightSetChanged();
  rec->Invalidate();
  EXPECT_TRUE(rec->DrawComplete(set, nullptr, 1, -1));
  ASSERT_EQ(lights.added.size(), 3u) << "the default light, the light, the stage";
  EXPECT_EQ(lights.added[1], &Light_Record(light)->engineLight);
  EXPECT_EQ(lights.added[2], &LightingStage_Record(stage)->viewLight);
  // The engine lights goes out of scope with this test, so the fixture's engine is put back first.
  rec->SetEngine(&engine);
  Drawn();
  // The stage's routines are a local too. Both elements are therefore deleted here, while the
  // routines still exist, and erased from made so that teardown does not touch them again.
  for (Element* e : {light, stage}) {
    made.erase(std::find(made.begin(), made.end(), e));
    delete e->primitive;
    e->primitive = nullptr;
    ElementList_Remove(e);
    Element_Delete(e);
  }
  ElementStack_RenumberAndOrder();
}

// A light freed while an engine holds its record: the record leaves the
// engine, and the next frames touch only live lights.
TEST_F(IconPassTest, AFreedLightLeavesTheEngineThatHeldIt) {
  RecordingPrimitive* doomed = With(kKindLight, "doomed");
  With(kKindLight, "kept");
  // Taking the recording engine out lets the Setup below provide a real one, which keeps pointers
  // to light records across frames.
  Engine3D::TriD_Engine* recording = rec->SetEngine(nullptr);
  ASSERT_EQ(recording, &engine);
  ASSERT_TRUE(rec->Setup(1, FWRect(0, 0, 200, 135), false, false));  // the z-buffer engine
  ViewSet set(false);
  ViewWindowViews().LightSetChanged();
  rec->Invalidate();
  EXPECT_TRUE(rec->DrawComplete(set, nullptr, 1, -1));
  Element* light = doomed->element;
  made.erase(std::find(made.begin(), made.end(), light));
  delete light->primitive;
  light->primitive = nullptr;
  ElementList_Remove(light);
  ElementStack_RenumberAndOrder();
  Element_Delete(light);
  rec->Invalidate();
  // No LightSetChanged precedes this frame, so a reload cannot be what removed the freed record.
  // Deleting the element must already have done it.
  EXPECT_TRUE(rec->DrawComplete(set, nullptr, 1, -1)) << "drawn before the light set is reloaded";
  ViewWindowViews().LightSetChanged();
  rec->Invalidate();
  EXPECT_TRUE(rec->DrawComplete(set, nullptr, 1, -1));
  Drawn();
  rec->Release();
  rec->SetEngine(&engine);
}

}  // namespace
