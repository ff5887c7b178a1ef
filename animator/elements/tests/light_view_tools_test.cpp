// What the views and the tools do to lights: picks and rectangles, the
// colour command, the new-light tool, lights made by name, and linking
// lights and lighting stages to a master light.
#include <algorithm>
#include <functional>
#include <new>
#include <set>

#include "animator/elements/light_flare_photon_services.h"
#include "animator/elements/light_view_tools.h"
#include "animator/elements/lighting_stage_primitive.h"
#include "animator/elements/pick_tool_click_services.h"
#include "animator/elements/records/lighting_stage_record.h"
#include "animator/elements/tests/icon_test_support.h"
#include "animator/elements/tests/light_test_support.h"
#include "animator/elements/tool_picks.h"
#include "animator/files/tests/recording_feedback.h"
#include "animator/scene/dependency_graph_services.h"
#include "animator/scene/element_lifecycle.h"
#include "animator/scene/element_primitive.h"
#include "animator/scene/element_removal.h"
#include "animator/scene/kind_pick_table.h"
#include "animator/scene/tests/cycle_graph.h"
#include "animator/scene/tests/selection_test_support.h"
#include "animator/shell/tool_modes.h"
#include "animator/views/view_element.h"
#include "framework/color_picker_services.h"

namespace {

using light_test::LightTest;
using ::testing::_;

// A primitive that answers a set part code wherever it is asked.
class AnsweringPrimitive : public ElementPrimitive {
 public:
  explicit AnsweringPrimitive(std::int32_t code) : code_(code) {}
  std::int32_t HitTest(ViewRecord*, DrawContext*, const Atlas::Matrix4&, const FWPoint&) override { return code_; }

 private:
  std::int32_t code_;
};

class Picker : public ColorPickerServices {
 public:
  bool FWRunColorPicker(FWPickerColor& c, const FWString*, bool) override {
    ++runs;
    shown = c;
    c.red = 0, c.green = 1, c.blue = 0;
    if (during) during();
    return answer;
  }
  std::function<void()> during;  // what happens while the picker is open
  FWPickerColor shown;
  bool answer = true;
  int runs = 0;
};

class LightToolTest : public LightTest {
 protected:
  void SetUp() override {
    LightTest::SetUp();
    Selection_Reset();
    Undo::Install(&undo_);
    ViewProjection::Install(&projection_);
    DependencyGraphs::Install(&graphs_);
    UserFeedback::Install(&feedback_);
    ColorPicker::Install(&picker_);
    App_ResetToolState();
  }
  void TearDown() override {
    for (auto s = swapped_.rbegin(); s != swapped_.rend(); ++s) s->first->primitive = s->second;
    for (auto& p : primitives_) p.reset();
    ViewElement_Reset();
    LinkTool_Clear();
    Selection_Reset();
    ColorPicker::Install(nullptr);
    UserFeedback::Install(nullptr);
    DependencyGraphs::Install(nullptr);
    ViewProjection::Install(nullptr);
    Undo::Install(nullptr);
    LightTest::TearDown();
  }

  // The light's icon answers the part code everywhere.
  void Answers(Element* light, std::int32_t code) {
    primitives_.push_back(std::make_unique<AnsweringPrimitive>(code));
    swapped_.push_back({light, light->primitive});
    light->primitive = primitives_.back().get();
  }
  LightElement* LightAt(std::int16_t type, double x, double y, double tx = 0, double ty = 0) {
    LightElement* l = NewLight(type);
    Element_SetPosition(l, std::array<double, 3>{x, y, 0}.data(), 7, 0);
    Element_SetRotation(l, std::array<double, 3>{tx, ty, 0}.data(), 7, 0);
    return l;
  }
  // A master, a light linked before to another, two lights (the second the
  // one linked) and a stage.
  struct LinkCase {
    LightElement *master, *before, *a, *b;
    Element* stage;
  };
  LinkCase NewLinkCase() {
    LinkCase k{NewLight(), NewLight(), NewLight(), NewLight(), nullptr};
    k.stage = Add(kKindLightingStage);
    LightOrStageSetMaster(k.b, k.before);
    return k;
  }
  // The undo log with the old master ids of field 54.
  class MasterUndo : public scene_test::UndoLog {
   public:
    void Undo_RecordObject(Atlas::ObjectNode* o, std::int32_t field, std::int32_t size, const void* data) override {
      if (field == 54 && failAt && int(oldMasters.size()) + 1 == failAt) throw std::bad_alloc();
      if (field == 54 && size == 4 && data) oldMasters.push_back(*static_cast<const std::int32_t*>(data));
      UndoLog::Undo_RecordObject(o, field, size, data);
    }
    std::vector<std::int32_t> oldMasters;
    int failAt = 0;  // the field-54 record, counted from 1, that throws
  };

  MasterUndo undo_;
  icon_test::FlatProjection projection_;
  scene_test::CycleGraphs graphs_;
  RecordingFeedback feedback_;
  Picker picker_;
  std::vector<std::unique_ptr<AnsweringPrimitive>> primitives_;
  std::vector<std::pair<Element*, ElementPrimitive*>> swapped_;
};

// ---------------------------------------------------------------------------
// Picks

TEST_F(LightToolTest, TheLaterOfTwoLightsWinsAndAViewLightOnlyWithItsPhotonsOn) {
  LightElement* first = NewLight(kLightInfinite);
  LightElement* second = NewLight(kLightInfinite);
  Answers(first, 3);
  Answers(second, 4);
  Element* hit = nullptr;
  std::int32_t code = 0;
  ASSERT_TRUE(Kind_PickAll(kKindLight, nullptr, nullptr, FWPoint(5, 5), &hit, &code));
  EXPECT_EQ(hit, second);
  EXPECT_EQ(code, 4);
  EXPECT_EQ(Kind_PickOne(nullptr, nullptr, first, FWPoint(5, 5)), 3);

  // Looked through, the later light gives way to the first...
  SetViewElement(second);
  ASSERT_EQ(GetViewElement(), second);
  EXPECT_EQ(Light_PickAt(nullptr, nullptr, 5, 5, kKindLight, &hit), 3);
  EXPECT_EQ(hit, first);
  // ...unless it is an infinite light whose photon map is on.
  LightSetPhotonsOn(second, true);
  EXPECT_EQ(Light_PickAt(nullptr, nullptr, 5, 5, kKindLight, &hit), 4);
  EXPECT_EQ(hit, second);

  // A light without an icon is never hit.
  Answers(first, 0);
  first->primitive = nullptr;
  SetViewElement(nullptr);
  LightSetPhotonsOn(second, false);
  Answers(second, 0);
  EXPECT_EQ(Light_PickAt(nullptr, nullptr, 5, 5, kKindLight, &hit), 0);
  EXPECT_EQ(hit, nullptr);
  EXPECT_EQ(Light_HitTestAt(nullptr, nullptr, 5, 5, first), 0);
}

TEST_F(LightToolTest, RectanglesTakeAimedLightsByModeAndNeverLightsWithoutPosition) {
  const FWRect rect(0, 0, 100, 100);  // top, left, bottom, right
  struct Case {
    std::int16_t type;
    double x, y, tx, ty;
    std::int16_t mode;
    bool inside;
  };
  const Case cases[] = {
      {kLightSpot, 10, 10, 500, 500, 0, true},     // position in, target out
      {kLightSpot, 10, 10, 500, 500, 1, false},
      {kLightSpot, 10, 10, 20, 20, 1, true},
      {kLightSpot, 10, 10, 20, 20, 2, false},      // no other mode is inside
      {kLightSpot, 500, 500, 10, 10, 0, true},     // the target alone
      {kLightRadial, 10, 10, 500, 500, 1, true},   // no target to take part
      {kLightRadial, 10, 10, 500, 500, 2, true},
      {kLightRadial, 500, 10, 10, 10, 0, false},
      {kLightCamera, 10, 10, 20, 20, 0, false},
      {kLightAmbient, 10, 10, 20, 20, 0, false},
  };
  for (const Case& c : cases) {
    LightElement* l = LightAt(c.type, c.x, c.y, c.tx, c.ty);
    EXPECT_EQ(Light_InRect(nullptr, rect, c.mode, l), c.inside) << c.type << " mode " << c.mode << " " << c.x;
  }
  LightElement* hidden = LightAt(kLightRadial, 10, 10);
  Element_SetVisible(hidden, false);
  LightElement* locked = LightAt(kLightRadial, 10, 10);
  Element_SetLocked(locked, true);
  LightElement* behind = LightAt(kLightRadial, 10, 10);
  Element_SetPosition(behind, std::array<double, 3>{10, 10, -200}.data(), 7, 0);
  for (Element* l : {(Element*)hidden, (Element*)locked, (Element*)behind})
    EXPECT_FALSE(Light_InRect(nullptr, rect, 0, l));
  EXPECT_TRUE(Kind_PickRect(nullptr, nullptr, LightAt(kLightSpot, 10, 10, 20, 20), rect));
}

// ---------------------------------------------------------------------------
// Colour

TEST_F(LightToolTest, TheColourOfALinkedLightIsEditedOnItsMaster) {
  LightElement* master = NewLight();
  LightElement* linked = NewLight();
  LightOrStageSetMaster(linked, master);
  LightSetLinked(linked, 3, true);
  Drain();
  Light_EditColor(linked);
  EXPECT_EQ(picker_.runs, 1);
  EXPECT_FLOAT_EQ(picker_.shown.red, 1.0f);  // the default white
  std::uint8_t argb[4] = {};
  Channel_GetCurrentValue(ChannelById(master, 2050), ValueTypeColour, argb);
  EXPECT_EQ(argb[1], 0);
  EXPECT_EQ(argb[2], 255);
  Channel_GetCurrentValue(ChannelById(linked, 2050), ValueTypeColour, argb);
  EXPECT_EQ(argb[2], 255);
  EXPECT_EQ(argb[1], 255) << "the linked light's own colour stays";
  EXPECT_EQ(undo_.steps, 1);
  const auto codes = Codes(Drain());
  EXPECT_NE(std::find(codes.begin(), codes.end(), 6), codes.end());

  picker_.answer = false;  // cancelled: no step, no notice
  Light_EditColor(linked);
  EXPECT_EQ(undo_.steps, 1);
}

// The picker is a dialog: the light whose colour it edits may be removed
// while it is open, and is then left alone (the sanitizer watches).
TEST_F(LightToolTest, ALightRemovedWhileItsColourIsPickedIsLeftAlone) {
  LightElement* master = NewLight();
  LightElement* linked = NewLight();
  LightOrStageSetMaster(linked, master);
  LightSetLinked(linked, 3, true);
  Element* stage = Add(kKindLightingStage);
  LightOrStageSetMaster(stage, master);
  LightingStageSetLinked(stage, 3, true);
  const int steps = undo_.steps;
  picker_.during = [&] { Element_RemoveFromScene(master, false); };
  Light_EditColor(linked);
  EXPECT_EQ(picker_.runs, 1);
  EXPECT_EQ(undo_.steps, steps);
  // The same through a stage taking its colour from a light.
  LightElement* other = NewLight();
  LightOrStageSetMaster(stage, other);
  picker_.during = [&] { Element_RemoveFromScene(other, false); };
  LightingStage_EditLinkedColor(stage);
  EXPECT_EQ(picker_.runs, 2);
  EXPECT_EQ(undo_.steps, steps);
  picker_.during = nullptr;

  // The flare editor is a dialog too.
  class RemovingFlareEditor : public LightFlarePhotonServices {
   public:
    bool SelectLightFlare(Element*, std::int32_t) override { return false; }
    bool EditLightFlare(Element* light) override {
      ++edits;
      Element_RemoveFromScene(light, false);
      return true;
    }
    bool EditLightPhotonMapFile(Element*) override { return false; }
    bool RunPhotonMapBakeDialog(PhotonBakeSettings*, const FWString&, double) override { return false; }
    int edits = 0;
  } flares;
  LightFlarePhoton::Install(&flares);
  Light_EditFlareSettings(NewLight(kLightSpot));
  LightFlarePhoton::Install(nullptr);
  EXPECT_EQ(flares.edits, 1);
}

// ---------------------------------------------------------------------------
// Creation

TEST_F(LightToolTest, TheNewLightToolPlacesALightAtTheSnappedPointInOneStep) {
  ON_CALL(views_, ScreenToWorld(_, _, _, _))
      .WillByDefault([](TWWindowView*, const FWPoint& p, const double*, double* out) {
        out[0] = p.h, out[1] = p.v, out[2] = 0;
      });
  EXPECT_CALL(views_, SnapToGrid(_, _)).WillOnce([](TWWindowView*, double* p) { p[0] = 100; });
  EXPECT_CALL(layout_, Layout_AddElement(_));
  Drain();
  Element* made = Light_CreateAtViewPoint(nullptr, FWPoint(20, 10));
  ASSERT_NE(made, nullptr);
  double p[3] = {};
  Element_GetPosition(made, nullptr, p);
  EXPECT_EQ(p[0], 100);
  EXPECT_EQ(p[1], 20);
  ASSERT_EQ(undo_.Of("creation").size(), 1u);
  EXPECT_EQ(undo_.Of("creation")[0].object, made);
  EXPECT_EQ(undo_.steps, 1);
  EXPECT_EQ(undo_.open, 0);
  EXPECT_EQ(Codes(Drain()), (std::vector<std::int32_t>{45, 6, 9, 1}));
}

TEST_F(LightToolTest, ALightMadeByNameJoinsAnOpenStep) {
  undo_.Undo_BeginStep();
  Element* made = Light_CreateNamed(FWStr<31>("Key"));
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(undo_.steps, 1) << "no step of its own";
  EXPECT_EQ(undo_.open, 1) << "the caller's step stays open";
  ASSERT_EQ(undo_.Of("creation").size(), 1u);
  EXPECT_EQ(undo_.Of("creation")[0].object, made);
  FWStr<63> name;
  Element_GetName(made, name);
  EXPECT_STREQ(name.CString(), "Key");
  undo_.Undo_EndStep();
}

// A step that throws after the light is in the scene takes it out again and
// frees it: no half-made light stays behind.
TEST_F(LightToolTest, AFailedCreationLeavesNoLightBehindAndAlerts) {
  EXPECT_CALL(layout_, Layout_AddElement(_)).WillOnce([](Element*) -> void { throw std::bad_alloc(); });
  EXPECT_EQ(Light_CreateAtViewPoint(nullptr, FWPoint(1, 1)), nullptr);
  EXPECT_EQ(Element_CountOfKind(kKindLight), 0);
  EXPECT_EQ(Element_CountAll(), 0);
  ASSERT_EQ(feedback_.alertKinds.size(), 1u);
  EXPECT_EQ(feedback_.alertKinds[0], kAlertStop);
  EXPECT_TRUE(undo_.Of("creation").empty());
  EXPECT_EQ(undo_.open, 0);

  Views::Install(nullptr);
  EXPECT_EQ(Light_CreateAtViewPoint(nullptr, FWPoint(1, 1)), nullptr);
  EXPECT_EQ(Element_CountAll(), 0);
}

// ---------------------------------------------------------------------------
// Master links

TEST_F(LightToolTest, LinkingTwoLightsAndAStagePostsOnceInOneStep) {
  auto [master, before, a, b, stage] = NewLinkCase();
  Element* group = Add(kKindGroup);
  for (Element* e : {(Element*)a, (Element*)group, (Element*)b, stage}) Selection_Add(e);
  LinkTool_CollectSelection();
  ASSERT_EQ(LinkToolList(), (std::vector<Element*>{a, b, stage}));
  Drain();
  ASSERT_TRUE(LinkTool_LinkToMaster(master, LinkToolList()));
  for (Element* e : {(Element*)a, (Element*)b, stage}) {
    EXPECT_EQ(LightOrStageGetMaster(e), master);
    EXPECT_EQ(Element_GetAttachment(e, kAttachLightOrMaterial), master);
  }
  EXPECT_EQ(undo_.steps, 1);
  const auto records = undo_.Of("object");
  ASSERT_EQ(records.size(), 3u);
  for (const auto& r : records) EXPECT_EQ(r.field, 54);
  EXPECT_EQ(undo_.oldMasters, (std::vector<std::int32_t>{0, Atlas::ObjectNodeID(before), 0}));
  EXPECT_EQ(Codes(Drain()), (std::vector<std::int32_t>{25, 26, 26, 26, 19, 31, 6, 1, 16}));
  EXPECT_TRUE(LinkToolList().empty());

  // Unlinking skips the group and clears both places.
  Light_UnlinkSelection();
  for (Element* e : {(Element*)a, (Element*)b, stage}) {
    EXPECT_EQ(LightOrStageGetMaster(e), nullptr);
    EXPECT_EQ(Element_GetAttachment(e, kAttachLightOrMaterial), nullptr);
  }
  EXPECT_EQ(undo_.steps, 2);
}

// A link whose undo record cannot be made part-way leaves every element
// linked as it was, in its field and in the attachment the evaluation order
// reads, and the failure passes on.
TEST_F(LightToolTest, ALinkThatFailsPartWayLeavesEveryElementAsItWas) {
  auto [master, before, a, b, stage] = NewLinkCase();
  const std::vector<Element*> listed = {a, b, stage};
  const std::vector<Element*> masters = {nullptr, before, nullptr};
  for (int failAt : {1, 2, 3}) {
    SCOPED_TRACE(failAt);
    undo_.oldMasters.clear();
    undo_.failAt = failAt;
    EXPECT_THROW(LinkTool_LinkToMaster(master, listed), std::bad_alloc);
    for (std::size_t i = 0; i < listed.size(); ++i) {
      EXPECT_EQ(LightOrStageGetMaster(listed[i]), masters[i]) << i;
      EXPECT_EQ(Element_GetAttachment(listed[i], kAttachLightOrMaterial), masters[i]) << i;
    }
  }
  undo_.failAt = 0;
}

// The shell's link tool (tool 100) fills the light list from the selection
// when it starts and empties it when it ends; the other pick tools keep
// lists of their own.
TEST_F(LightToolTest, TheLinkToolsListFollowsTheShellsToolMode) {
  ToolPicks_InstallLists();
  LightElement* master = NewLight();
  LightElement* a = NewLight();
  Element* stage = Add(kKindLightingStage);
  Element* group = Add(kKindGroup);
  for (Element* e : {(Element*)a, group, stage}) Selection_Add(e);
  App_SetToolMode(kToolPickLights);
  EXPECT_EQ(PickToolListElements(kPickToolListLights), (std::vector<Element*>{a, stage}));
  App_CancelToolMode(true);
  EXPECT_TRUE(LinkToolList().empty());

  App_SetToolMode(kToolPickGroups);
  EXPECT_EQ(PickToolListElements(kPickToolListGroups), (std::vector<Element*>{group}));
  EXPECT_TRUE(LinkToolList().empty());
  App_CancelToolMode(true);
  EXPECT_TRUE(PickToolListElements(kPickToolListGroups).empty());

  // A click on a camera links nothing and keeps the tool and its list; a
  // click on the master with the tool current links what it listed.
  App_SetToolMode(kToolPickLights);
  Element* camera = Add(kKindCamera);
  EXPECT_FALSE(LinkTool_LinkToMaster(camera, PickToolListElements(kPickToolListLights)));
  EXPECT_EQ(App_ToolState().current, kToolPickLights);
  EXPECT_EQ(PickToolListElements(kPickToolListLights).size(), 2u);
  ASSERT_TRUE(LinkTool_LinkToMaster(master, PickToolListElements(kPickToolListLights)));
  EXPECT_EQ(LightOrStageGetMaster(a), master);
  EXPECT_EQ(LightOrStageGetMaster(stage), master);
  EXPECT_EQ(App_ToolState().current, 0);
  EXPECT_TRUE(LinkToolList().empty());
  ToolPicks::Install(nullptr);
}

// A click on an element row while the link tool is current (the layout
// hands it to the installed pick tools): a camera or an unlisted tool links
// nothing and keeps the tool; a light links what the tool listed and ends it.
TEST_F(LightToolTest, AnElementRowClickedWhileTheLinkToolIsCurrentLinksToIt) {
  ToolPicks_InstallLists();
  PickToolClickServices* clicks = PickToolClicks::Get();
  ASSERT_NE(clicks, nullptr);
  LightElement* master = NewLight();
  LightElement* a = NewLight();
  Element* stage = Add(kKindLightingStage);
  Selection_Add(a);
  Selection_Add(stage);
  App_SetToolMode(kToolPickLights);
  Selection_Reset();  // what the tool listed when it started is linked

  EXPECT_FALSE(clicks->PickTool_TakeElement(kToolPickLights, Add(kKindCamera)));
  EXPECT_FALSE(clicks->PickTool_TakeElement(kToolPickGroups, master));
  EXPECT_EQ(App_ToolState().current, kToolPickLights);
  EXPECT_EQ(LightOrStageGetMaster(a), nullptr);

  EXPECT_TRUE(clicks->PickTool_TakeElement(kToolPickLights, master));
  EXPECT_EQ(LightOrStageGetMaster(a), master);
  EXPECT_EQ(LightOrStageGetMaster(stage), master);
  EXPECT_EQ(App_ToolState().current, 0);
  EXPECT_TRUE(LinkToolList().empty());
  EXPECT_EQ(undo_.steps, 1);
  PickToolClicks::Install(nullptr);
  ToolPicks::Install(nullptr);
}

TEST_F(LightToolTest, ALinkThatWouldLoopIsRefusedAndLeavesEverythingAsItWas) {
  LightElement* a = NewLight();
  LightElement* b = NewLight();
  LightOrStageSetMaster(a, b);  // a takes from b
  Drain();
  for (const std::vector<Element*>& list : {std::vector<Element*>{b}, std::vector<Element*>{a, b}}) {
    EXPECT_FALSE(LinkTool_LinkToMaster(a, list));
    EXPECT_EQ(LightOrStageGetMaster(a), b);
    EXPECT_EQ(Element_GetAttachment(a, kAttachLightOrMaterial), b);
    EXPECT_EQ(LightOrStageGetMaster(b), nullptr);
    EXPECT_EQ(Element_GetAttachment(b, kAttachLightOrMaterial), nullptr);
  }
  EXPECT_EQ(undo_.steps, 0);
  EXPECT_EQ(feedback_.alertKinds, (std::vector<std::int16_t>{kAlertNote, kAlertNote}));
  EXPECT_TRUE(Drain().empty());

  // A camera, or nothing to link, is no master either; nothing is told.
  Element* camera = Add(kKindCamera);
  EXPECT_FALSE(LinkTool_LinkToMaster(camera, {b}));
  EXPECT_FALSE(LinkTool_LinkToMaster(a, {}));
  EXPECT_EQ(feedback_.alertKinds.size(), 2u);
  EXPECT_EQ(LightOrStageGetMaster(b), nullptr);
}

// A light deleted while the tool is current is passed over, not read.
TEST_F(LightToolTest, ALightDeletedWhileTheToolIsCurrentIsLeftOut) {
  LightElement* master = NewLight();
  LightElement* kept = NewLight();
  LightElement* gone = NewLight();
  Selection_Add(gone);
  Selection_Add(kept);
  LinkTool_CollectSelection();
  Selection_Reset();
  ASSERT_TRUE(Element_RemoveFromScene(gone, false));
  ASSERT_TRUE(LinkTool_LinkToMaster(master, LinkToolList()));
  EXPECT_EQ(LightOrStageGetMaster(kept), master);
  EXPECT_EQ(undo_.Of("object").size(), 1u);
}

TEST_F(LightToolTest, UnlinkingWithOnlyGroupsSelectedDoesNothing) {
  Selection_Add(Add(kKindGroup));
  Drain();
  Light_UnlinkSelection();
  EXPECT_EQ(undo_.steps, 0);
  EXPECT_TRUE(Drain().empty());
}

// A removed master must not stay named by the stages linked to it.
TEST_F(LightToolTest, RemovingAMasterUnlinksTheStagesThatTakeFromIt) {
  LightElement* master = NewLight();
  Element* stage = Add(kKindLightingStage);
  ASSERT_TRUE(LinkTool_LinkToMaster(master, {stage}));
  Selection_Reset();
  ASSERT_TRUE(Element_RemoveFromScene(master, false));  // frees it too
  EXPECT_EQ(LightOrStageGetMaster(stage), nullptr);
  EXPECT_EQ(Element_GetAttachment(stage, kAttachLightOrMaterial), nullptr);
}

}  // namespace
