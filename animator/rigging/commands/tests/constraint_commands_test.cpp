// The constraint menu's commands on a scene of effectors: which selected
// elements wait for the target, what the picked target does to each, the
// one alert or the error list of the refusals, and the menu states.
#include "animator/rigging/commands/constraint_commands.h"

#include <algorithm>

#include <gtest/gtest.h>

#include <functional>

#include <memory>
#include <string>
#include <vector>

#include "animator/channels/channel.h"
#include "animator/channels/channel_values.h"
#include "animator/channels/curves/project_time.h"
#include "animator/rigging/commands/constraint_dialog.h"
#include "animator/scene/change_queue.h"
#include "animator/shell/dialog_notices.h"
#include "animator/shell/element_editor_services.h"
#include "framework/controls/check_box.h"
#include "framework/controls/edit_text.h"
#include "framework/controls/popup.h"
#include "framework/op_menu.h"
#include "animator/files/tests/project_test_support.h"
#include "animator/rigging/constraint_engine.h"
#include "animator/rigging/constraint_kind_services.h"
#include "animator/rigging/constraint_kinds.h"
#include "animator/rigging/constraint_list_services.h"
#include "animator/rigging/constraint_node.h"
#include "animator/rigging/constraint_nodes.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/element_removal.h"
#include "animator/scene/selection.h"
#include "animator/scene/tests/scene_test_support.h"
#include "animator/scene/undo_records.h"
#include "animator/rigging/orient_point_constraints.h"
#include "animator/rigging/pole_scale_constraints.h"
#include "animator/scene/undo_ring.h"
#include "animator/files/undo_transfers.h"
#include "base/files/resource_file.h"
#include "framework/application.h"
#include "framework/controls/control_access.h"
#include "framework/controls/list_box.h"
#include "framework/headless/headless_window_system.h"
#include "framework/idle.h"
#include "framework/modal_stack.h"
#include "framework/view_manager.h"

namespace {

constexpr std::int32_t kAim = 2, kPosition = 3, kRotate = 4;

// Reads the rows of the error list once it is up, then closes it.
class ErrorListReader : public FWIdleTimer {
 public:
  void Fire() override {
    FWWindow* top = FWGetModalStack().topmost;
    auto* list = top ? FWFindControl<ListBox>(top, 4) : nullptr;
    if (!list) {  // not up yet, or a question before it
      FWIdleTimer::StartOnce(this, 0);
      return;
    }
    for (ListNode<ListBoxItem>* n = list->Items().Head(); n; n = n->next) rows.push_back(n->item->GetText().CString());
    ++shown;
    top->DoControl(top->ViewMngr().FindViewById(1));
  }
  std::vector<std::string> rows;
  int shown = 0;
};

class ConstraintCommandsTest : public scene_test::SceneTest {
 protected:
  void SetUp() override {
    auto system = std::make_unique<FWHeadlessWindowSystem>(FWScreenInfo{1280, 800, 169, 127, 24});
    ws_ = system.get();
    FWSetWindowSystem(std::move(system));
    SceneTest::SetUp();
    resources_ = scene_test::OpenProgramResources();
    ASSERT_NE(resources_, 0);
    app_ = new FWApp;
    ConstraintInventoryClear();
    ConstraintKinds_Register();
    Rigging::Install(&ConstraintRiggingServices());
    ConstraintInventory::Install(&ConstraintRegistryServices());
    UserFeedback::Install(&feedback_);
    Files_InstallUndoTransfers();
    Undo_InstallStore();
    Undo_CreateRing(8);
    gProjectTime.currentTime = 0.0;
  }
  void TearDown() override {
    for (Element* e = Element_ListHead(); e; e = Element_Next(e)) Element_SetSkin(e, nullptr);
    Selection_Clear();
    ElementList_DeleteAll();
    ConstraintListReset();
    ConstraintInventoryClear();
    ConstraintInventory::Install(nullptr);
    Undo_DestroyRing();
    UserFeedback::Install(nullptr);
    FWFlushDeferredDeletes();
    if (FWHasApp()) FWDeleteApp();
    if (resources_) CloseResourceFile(resources_);
    SceneTest::TearDown();
  }
  Element* NewElement(const char* name) {
    Element* e = Add(kKindEffector);
    e->transformModes = 3u << 4 | 2u;  // rotation mode 3, position mode 2 (three channels)
    AddFolder(e, kConstraintTransformFolder);
    for (std::int32_t id : {1030, 1040, 1050, 1120, 1130, 1140}) WithValue(AddChannel(e, id), 0.0);
    Element_SetName(e, FWDynamicString(name));
    return e;
  }
  static void Select(std::initializer_list<Element*> elements) {
    Selection_Clear();
    for (Element* e : elements) Selection_Add(e);
  }
  // The answer to the question the next command asks.
  void Answer(bool yes) {
    ws_->SetFocus(0);
    ws_->InjectKeyDown(yes ? FWKey::kReturn : FWKey::kEscape);
    ws_->InjectKeyUp(yes ? FWKey::kReturn : FWKey::kEscape);
  }
  static std::vector<Element*> Targets(Element* e, std::int32_t kind) {
    std::vector<Element*> out;
    ConstraintNode* head = static_cast<ConstraintNode*>(Element_GetLinkedObject(e));
    if (ConstraintNode* n = ConstraintListFindKind(head, ConstraintKindTypeCode(kind), ConstraintKindSubCode(kind)))
      for (const ConstraintTarget& t : n->targets) out.push_back(t.element);
    return out;
  }
  std::string Alert(std::int16_t item) {
    FWDynamicString text;
    GetIndStringToFWString(text, 25102, item);
    return text.CString();
  }

  FWHeadlessWindowSystem* ws_ = nullptr;
  FWApp* app_ = nullptr;
  int resources_ = 0;
  project_test::RecordingFeedback feedback_;
};

TEST_F(ConstraintCommandsTest, NothingSelectedMakesNothingPending) {
  std::vector<Element*> pending{NewElement("Left over")};
  EXPECT_FALSE(ConstraintPreparePending(kPosition, pending));
  EXPECT_TRUE(pending.empty());
  EXPECT_TRUE(feedback_.alerts.empty());
}

TEST_F(ConstraintCommandsTest, ASkinnedElementIsListedAndTheOthersTakeThePickedTarget) {
  Element* a = NewElement("A");
  Element* skinned = NewElement("Skinned");
  Element* c = NewElement("C");
  Element* target = NewElement("Target");
  int skin = 0;
  Element_SetSkin(skinned, reinterpret_cast<SkinData*>(&skin));
  Select({a, skinned, c});
  ErrorListReader list;
  FWIdleTimer::StartOnce(&list, 0);
  Answer(true);  // the kind locks channels: asked once
  std::vector<Element*> pending;
  ASSERT_TRUE(ConstraintPreparePending(kPosition, pending));
  EXPECT_EQ(pending, (std::vector<Element*>{a, c}));
  EXPECT_EQ(list.shown, 1);
  EXPECT_EQ(list.rows, (std::vector<std::string>{"\"Skinned\" has skin, which the constraint would pull apart."}));

  ConstraintSetCurrentKind(kPosition);
  EXPECT_FALSE(ConstraintDropTargets(target, pending)) << "the pick goes on";
  EXPECT_EQ(Targets(a, kPosition), std::vector<Element*>{target});
  EXPECT_EQ(Targets(c, kPosition), std::vector<Element*>{target});
  EXPECT_TRUE(Targets(skinned, kPosition).empty());
  EXPECT_TRUE(feedback_.alerts.empty());
  // One undo step for both.
  Undo_PerformStep();
  EXPECT_TRUE(Targets(a, kPosition).empty());
  EXPECT_TRUE(Targets(c, kPosition).empty());
}

TEST_F(ConstraintCommandsTest, ALonePickRefusedIsOneAlert) {
  Element* e = NewElement("E");
  Element* target = NewElement("Target");
  ConstraintSetCurrentKind(kAim);
  ConstraintDropTargets(e, {e});
  ASSERT_EQ(feedback_.alerts.size(), 1u) << "the element itself";
  EXPECT_EQ(feedback_.alerts[0].second, Alert(154));
  EXPECT_EQ(Element_GetLinkedObject(e), nullptr) << "no node left behind";

  ConstraintDropTargets(target, {e});
  ConstraintDropTargets(target, {e});
  ASSERT_EQ(feedback_.alerts.size(), 2u) << "the same target twice";
  EXPECT_EQ(feedback_.alerts[1].second, Alert(155));
  EXPECT_EQ(Targets(e, kAim), std::vector<Element*>{target});

  // Rotate drives the rotation Aim drives already.
  Select({e});
  std::vector<Element*> pending;
  EXPECT_FALSE(ConstraintPreparePending(kRotate, pending));
  ASSERT_EQ(feedback_.alerts.size(), 3u);
  EXPECT_EQ(feedback_.alerts[2].second, Alert(151));
}

TEST_F(ConstraintCommandsTest, DecliningTheLockQuestionCancelsTheWholeCommand) {
  Element* a = NewElement("A");
  Element* b = NewElement("B");
  Select({a, b});
  Answer(false);
  std::vector<Element*> pending{a};
  EXPECT_FALSE(ConstraintPreparePending(kPosition, pending));
  EXPECT_TRUE(pending.empty());
  EXPECT_TRUE(feedback_.alerts.empty());
}

// The kinds as the shell's menus see them, and a pick with the tool.
TEST_F(ConstraintCommandsTest, TheMenusKindsPrepareThePendingElementsThatThePickedTargetReaches) {
  ConstraintCommands_Install();
  ConstraintKindServices* kinds = ConstraintKinds::Get();
  ASSERT_NE(kinds, nullptr);
  ASSERT_EQ(kinds->ConstraintKind_Count(), 9);
  EXPECT_EQ(kinds->ConstraintKind_Name(kAim), "Aim");
  std::int32_t type = 0, second = 0;
  kinds->ConstraintKind_Describe(kAim, &type, &second);
  EXPECT_EQ(type, ConstraintKindTypeCode(kAim));
  Element* e = NewElement("E");
  Element* target = NewElement("Target");
  EXPECT_FALSE(kinds->ConstraintKind_AddSelectedTargets(kAim)) << "nothing selected";
  Select({e});
  Answer(true);
  ASSERT_TRUE(kinds->ConstraintKind_AddSelectedTargets(kAim));
  kinds->ConstraintKind_SetCurrent(kAim);
  ConstraintTargetPicked(target);
  EXPECT_EQ(Targets(e, kAim), std::vector<Element*>{target});
  ConstraintListReset();
  EXPECT_TRUE(ConstraintPendingElements().empty());
  ConstraintKinds::Install(nullptr);
  ConstraintLists::Install(nullptr);
}

// An element deleted (and freed) while it waits for its target is not
// reached by the pick.
TEST_F(ConstraintCommandsTest, APendingElementDeletedBeforeThePickIsLeftOut) {
  ConstraintCommands_Install();
  ConstraintSceneOwners owners;  // the program's: the removal reaches the constraints
  SceneOwners::Install(&owners);
  Element* a = NewElement("A");
  Element* b = NewElement("B");
  Element* target = NewElement("Target");
  Select({a, b});
  Answer(true);
  ASSERT_TRUE(ConstraintKinds::Get()->ConstraintKind_AddSelectedTargets(kPosition));
  ConstraintSetCurrentKind(kPosition);
  Selection_Clear();
  ASSERT_TRUE(Element_RemoveFromScene(b, false));
  ConstraintTargetPicked(target);
  EXPECT_EQ(Targets(a, kPosition), std::vector<Element*>{target});
  EXPECT_TRUE(feedback_.alerts.empty());
  // The target deleted in turn: the pick of another reaches the one left.
  ASSERT_TRUE(Element_RemoveFromScene(target, false));
  EXPECT_TRUE(Targets(a, kPosition).empty());
  Element* other = NewElement("Other");
  ConstraintTargetPicked(other);
  EXPECT_EQ(Targets(a, kPosition), std::vector<Element*>{other});
  SceneOwners::Install(nullptr);
  ConstraintKinds::Install(nullptr);
  ConstraintLists::Install(nullptr);
}

// Self, cycle and duplicate picks: each a refusal with its alert, nothing added.
TEST_F(ConstraintCommandsTest, APickClosingACycleIsRefused) {
  Element* a = NewElement("A");
  Element* b = NewElement("B");
  Element* c = NewElement("C");
  ConstraintSetCurrentKind(kPosition);
  ConstraintDropTargets(b, {a});
  ConstraintDropTargets(c, {b});
  ASSERT_TRUE(feedback_.alerts.empty());
  ConstraintDropTargets(a, {c});
  ASSERT_EQ(feedback_.alerts.size(), 1u);
  EXPECT_EQ(feedback_.alerts[0].second, Alert(157));
  EXPECT_TRUE(Targets(c, kPosition).empty());
  EXPECT_EQ(Element_GetLinkedObject(c), nullptr) << "no node left behind";
}

// The constraint dialog on the headless window system.
class ConstraintDialogTest : public ConstraintCommandsTest {
 protected:
  void SetUp() override {
    ConstraintCommandsTest::SetUp();
    ASSERT_TRUE(ConstraintDialogCreate());
    ASSERT_NE(ConstraintDialog(), nullptr);
    ElementEditors::Install(&editors_);
    constrained_ = NewElement("Constrained");
    first_ = NewElement("First");
    second_ = NewElement("Second");
    ConstraintSetCurrentKind(kPosition);
    ConstraintDropTargets(first_, {constrained_});
    ConstraintDropTargets(second_, {constrained_});
    ASSERT_EQ(Targets(constrained_, kPosition), (std::vector<Element*>{first_, second_}));
    ConstraintDialogShow(constrained_);
    DeliverNotices();
  }
  void TearDown() override {
    ElementEditors::Install(nullptr);
    ConstraintDialogDestroy();
    ConstraintCommandsTest::TearDown();
  }
  static DFWDialogConstraint& D() { return *ConstraintDialog(); }
  static void DeliverNotices() {
    ChangeMessage m;
    while (ChangeQueue_TakeNext(&m)) DialogNotice_Dispatch(m.code, m.object);
  }
  static std::vector<std::string> Rows() {
    std::vector<std::string> out;
    for (ListNode<ListBoxItem>* n = D().Targets()->Items().Head(); n; n = n->next)
      out.push_back(n->item->GetText().CString());
    return out;
  }
  static void SelectRows(std::initializer_list<int> rows) {
    int i = 0;
    for (ListNode<ListBoxItem>* n = D().Targets()->Items().Head(); n; n = n->next, ++i)
      n->item->SetSelected(std::find(rows.begin(), rows.end(), i) != rows.end());
    Click(DFWDialogConstraint::kTargets);
  }
  static void Click(std::int32_t id) { D().DoControl(D().ViewMngr().FindViewById(id)); }
  double Weight(std::int32_t i) {
    ConstraintNode* head = static_cast<ConstraintNode*>(Element_GetLinkedObject(constrained_));
    ConstraintNode* n = ConstraintListFindKind(head, ConstraintKindTypeCode(kPosition), ConstraintKindSubCode(kPosition));
    double w = -1;
    Channel_GetScalar(Channel_FindById(Element_GetChannels(constrained_), ConstraintTargetWeightChannel(n, i)), &w);
    return w;
  }

  struct Editors : ElementEditorServices {
    bool Element_OpenEditor(Element* element, std::uint32_t) override {
      opened.push_back(element);
      Element_PostChange(16, element, 0x7ffff0ff);  // as the target's own dialog does
      return true;
    }
    std::vector<Element*> opened;
  } editors_;
  Element* constrained_ = nullptr;
  Element* first_ = nullptr;
  Element* second_ = nullptr;
};

TEST_F(ConstraintDialogTest, ThePointKindsPanelEditsItsOptionsEachWithUndo) {
  auto engine = [this] {
    ConstraintNode* head = static_cast<ConstraintNode*>(Element_GetLinkedObject(constrained_));
    ConstraintNode* n = ConstraintListFindKind(head, ConstraintKindTypeCode(kPosition), ConstraintKindSubCode(kPosition));
    return n ? dynamic_cast<ConstraintEnginePoint*>(n->engine) : nullptr;
  };
  ASSERT_NE(engine(), nullptr);
  // Factor, offsets X, Y, Z, then the three boxes, from item 100 on.
  EXPECT_EQ(engine()->fieldIds[0], DFWDialogConstraint::kFirstOption);
  const std::int32_t factor = engine()->fieldIds[0], offsetX = engine()->fieldIds[1], modifyX = engine()->boxIds[0];
  ASSERT_NE(D().ViewMngr().FindViewById(modifyX), nullptr);
  EXPECT_TRUE(FWGetCheckBoxValue(&D(), modifyX)) << "checked while its bit is clear";
  EXPECT_GT(D().GetClientRect().bottom, D().ViewMngr().FindViewById(modifyX)->GetFrame().top) << "the dialog fits";

  auto type = [](std::int32_t id, const char* text) {
    FWSetEditTextString(&D(), id, FWStr<255>(text), nullptr);
    D().HandleControl(D().ViewMngr().FindViewById(id));
  };
  const std::int32_t depth = Undo_Depth();
  type(factor, "2.5");
  EXPECT_FLOAT_EQ(engine()->factor, 2.5f);
  type(offsetX, "-3");
  EXPECT_FLOAT_EQ(engine()->offset[0], -3.0f) << "offsets take any sign";
  type(offsetX, "abc");
  EXPECT_FLOAT_EQ(engine()->offset[0], -3.0f);
  FWSetCheckBoxValue(&D(), modifyX, false, nullptr);
  Click(modifyX);
  EXPECT_EQ(engine()->options & 1u, 1u);
  EXPECT_EQ(Undo_Depth(), depth + 3);

  Undo_PerformStep();
  EXPECT_EQ(engine()->options & 1u, 0u);
  Undo_PerformStep();
  Undo_PerformStep();
  EXPECT_FLOAT_EQ(engine()->factor, 1.0f);
  EXPECT_FLOAT_EQ(engine()->offset[0], 0.0f);
  DeliverNotices();
  type(engine()->fieldIds[0], "4");
  EXPECT_FLOAT_EQ(engine()->factor, 4.0f) << "the panel of the engine the undo brought back";

  SelectRows({0, 1});
  Click(DFWDialogConstraint::kRemove);
  EXPECT_EQ(D().ViewMngr().FindViewById(modifyX), nullptr) << "the panel goes with the constraint";
}

TEST_F(ConstraintDialogTest, AKindsBoxesFollowTheirBitsAndUndo) {
  struct Case {
    const char* what;
    std::int32_t kind;
    std::function<std::int32_t(ConstraintEngine*)> box;  // the box's item id
    std::function<bool(ConstraintEngine*)> on;            // what the box sets
  };
  const Case cases[] = {
      {"orient roll", 4, [](ConstraintEngine* e) { return dynamic_cast<ConstraintEngineOrient*>(e)->boxIds[6]; },
       [](ConstraintEngine* e) { return (dynamic_cast<ConstraintEngineOrient*>(e)->options >> 6 & 1u) == 0; }},
      {"scale Z", 5, [](ConstraintEngine* e) { return dynamic_cast<ConstraintEngineScale*>(e)->boxIds[2]; },
       [](ConstraintEngine* e) { return (dynamic_cast<ConstraintEngineScale*>(e)->options >> 2 & 1u) == 0; }},
      {"local scale", 5, [](ConstraintEngine* e) { return dynamic_cast<ConstraintEngineScale*>(e)->localScaleId; },
       [](ConstraintEngine* e) { return dynamic_cast<ConstraintEngineScale*>(e)->useLocalScale; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Element* other = NewElement(c.what);
    ConstraintSetCurrentKind(c.kind);
    ConstraintDropTargets(first_, {other});
    ConstraintDialogShow(other);
    DeliverNotices();
    auto engine = [&] {
      ConstraintNode* head = static_cast<ConstraintNode*>(Element_GetLinkedObject(other));
      ConstraintNode* n = ConstraintListFindKind(head, ConstraintKindTypeCode(c.kind), ConstraintKindSubCode(c.kind));
      return n ? n->engine : nullptr;
    };
    ASSERT_NE(engine(), nullptr);
    const std::int32_t box = c.box(engine());
    ASSERT_GE(box, DFWDialogConstraint::kFirstOption);
    const bool before = c.on(engine());
    ASSERT_EQ(FWGetCheckBoxValue(&D(), box), before);
    FWSetCheckBoxValue(&D(), box, !before, nullptr);
    Click(box);
    EXPECT_EQ(c.on(engine()), !before);
    Click(box);  // the same state again: nothing to store
    Undo_PerformStep();
    EXPECT_EQ(c.on(engine()), before);
  }
}

TEST_F(ConstraintDialogTest, RemovingEveryTargetTakesTheConstraintAndItsLocksAway) {
  EXPECT_EQ(Rows(), (std::vector<std::string>{"First", "Second"}));
  ASSERT_NE(Channel_FindById(Element_GetChannels(constrained_), 1030), nullptr);
  EXPECT_TRUE(ConstraintChannelIsFree(Channel_FindById(Element_GetChannels(constrained_), 1030)) == false)
      << "the position channels are driven";
  SelectRows({0, 1});
  EXPECT_FALSE(D().ViewMngr().FindViewById(DFWDialogConstraint::kRemove)->IsDisabled());
  Click(DFWDialogConstraint::kRemove);
  EXPECT_EQ(Element_GetLinkedObject(constrained_), nullptr) << "the node went with its last target";
  EXPECT_TRUE(Rows().empty());
  auto* popup = FWFindControl<Popup>(&D(), DFWDialogConstraint::kConstraints);
  ASSERT_NE(popup->GetMenu(), nullptr);
  ASSERT_EQ(popup->GetMenu()->CountItems(), 1);
  EXPECT_EQ(std::string(popup->GetMenu()->GetItem(0)->text.CString()), "No constraints");
  EXPECT_TRUE(ConstraintChannelIsFree(Channel_FindById(Element_GetChannels(constrained_), 1030)));
  Undo_PerformStep();
  EXPECT_EQ(Targets(constrained_, kPosition), (std::vector<Element*>{first_, second_}));
}

TEST_F(ConstraintDialogTest, TheWeightFieldStoresTheSelectedTargetsWeightAndNoNegative) {
  EXPECT_TRUE(D().ViewMngr().FindViewById(DFWDialogConstraint::kWeight)->IsVisible() == false);
  SelectRows({1});
  EXPECT_TRUE(D().ViewMngr().FindViewById(DFWDialogConstraint::kWeight)->IsVisible());
  FWSetEditTextString(&D(), DFWDialogConstraint::kWeight, FWStr<255>("-2"), nullptr);
  D().HandleControl(D().ViewMngr().FindViewById(DFWDialogConstraint::kWeight));
  EXPECT_EQ(Weight(1), 0.0);
  EXPECT_EQ(Weight(0), 1.0);
  FWSetEditTextString(&D(), DFWDialogConstraint::kWeight, FWStr<255>("0.25"), nullptr);
  D().HandleControl(D().ViewMngr().FindViewById(DFWDialogConstraint::kWeight));
  EXPECT_EQ(Weight(1), 0.25);
  Undo_PerformStep();
  EXPECT_EQ(Weight(1), 0.0);
}

TEST_F(ConstraintDialogTest, ADoubleClickedRowOpensItsTargetsEditorAndTheDialogStays) {
  SelectRows({0});
  SelectRows({0});  // the second click of a double click
  ASSERT_EQ(editors_.opened, std::vector<Element*>{first_});
  DeliverNotices();
  EXPECT_EQ(D().ShownElement(), constrained_);
  EXPECT_EQ(Rows(), (std::vector<std::string>{"First", "Second"}));
}

// A target removed elsewhere (the scene's removal, a menu) leaves no row.
TEST_F(ConstraintDialogTest, ATargetRemovedElsewhereLeavesTheRowsOfTheOthers) {
  ConstraintNode* head = static_cast<ConstraintNode*>(Element_GetLinkedObject(constrained_));
  ASSERT_TRUE(ConstraintRemoveTarget(constrained_, head, first_));
  Element_PostChange(16, nullptr, 0x7ffff0ff);
  DeliverNotices();
  EXPECT_EQ(Rows(), (std::vector<std::string>{"Second"}));
  SelectRows({0});
  EXPECT_EQ(Weight(0), 1.0);
}

// The scene deletes a shown target and sends the dialog no notice: a click
// on the stale rows neither removes nor weights the target after it, and the
// rows are made again.
TEST_F(ConstraintDialogTest, ATargetDeletedWhileShownLeavesItsRow) {
  ConstraintSceneOwners owners;  // the program's: the removal reaches the constraints
  SceneOwners::Install(&owners);
  Element* third = NewElement("Third");
  ConstraintDropTargets(third, {constrained_});
  DeliverNotices();
  ASSERT_EQ(Rows(), (std::vector<std::string>{"First", "Second", "Third"}));
  SelectRows({0});
  ASSERT_TRUE(Element_RemoveFromScene(first_, false));
  DeliverNotices();
  FWSetEditTextString(&D(), DFWDialogConstraint::kWeight, FWStr<255>("0.75"), nullptr);
  D().HandleControl(D().ViewMngr().FindViewById(DFWDialogConstraint::kWeight));
  EXPECT_EQ(Weight(0), 1.0) << "the stale row 0 named First, not Second";
  EXPECT_EQ(Rows(), (std::vector<std::string>{"Second", "Third"}));
  SelectRows({0});
  ASSERT_TRUE(Element_RemoveFromScene(second_, false));
  DeliverNotices();
  Click(DFWDialogConstraint::kRemove);
  EXPECT_EQ(Targets(constrained_, kPosition), std::vector<Element*>{third}) << "the stale row named Second";
  EXPECT_EQ(Rows(), (std::vector<std::string>{"Third"}));
  SelectRows({0});
  FWSetEditTextString(&D(), DFWDialogConstraint::kWeight, FWStr<255>("0.5"), nullptr);
  D().HandleControl(D().ViewMngr().FindViewById(DFWDialogConstraint::kWeight));
  EXPECT_EQ(Weight(0), 0.5);
  Undo_PerformStep();
  EXPECT_EQ(Weight(0), 1.0);
  SceneOwners::Install(nullptr);
}

// Text that holds no finite number (a lone sign, an empty field) leaves the
// weight; a huge one is a weight.
TEST_F(ConstraintDialogTest, TheWeightFieldRefusesWhatIsNoFiniteNumber) {
  SelectRows({0});
  const struct Case {
    const char* text;
    double weight;
  } cases[] = {{"nan", 1.0}, {"inf", 1.0}, {"-inf", 1.0}, {"1e999", 1.0}, {"abc", 1.0}, {"-", 1.0}, {"", 1.0},
               {"@*2", 2.0},  {"1e300", 1e300}};
  for (const Case& c : cases) {
    FWSetEditTextString(&D(), DFWDialogConstraint::kWeight, FWStr<255>(c.text), nullptr);
    D().HandleControl(D().ViewMngr().FindViewById(DFWDialogConstraint::kWeight));
    EXPECT_EQ(Weight(0), c.weight) << c.text;
  }
}

TEST_F(ConstraintDialogTest, DeletingTheShownElementClosesTheDialog) {
  ASSERT_TRUE(D().IsVisible());
  ASSERT_TRUE(Element_RemoveFromScene(constrained_, false));
  EXPECT_EQ(D().ShownElement(), nullptr);
  EXPECT_FALSE(D().IsVisible());
  DeliverNotices();  // nothing reaches the element that is gone
}

}  // namespace
