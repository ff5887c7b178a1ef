// The constraint menu's commands on a scene of effectors: which selected
// elements wait for the target, what the picked target does to each, the
// one alert or the error list of the refusals, and the menu states.
#include "animator/scene/deformation_records.h"
#include "animator/rigging/commands/constraint_commands.h"

#include <algorithm>

#include <gtest/gtest.h>

#include <cmath>

#include "base/math/matrix.h"

#include "animator/scene/constraint_driver.h"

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
#include "framework/controls/tab_control.h"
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
#include "animator/rigging/geometry_normal_constraints.h"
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

// Kind numbers as ConstraintKindTypeCode and ConstraintKindSubCode take them. 5 has no name here;
// the table of boxes further down writes 4 for the orient engine and 5 for the scale engine.
constexpr std::int32_t kAutoLook = 0, kAutoBank = 1, kAim = 2, kPosition = 3, kRotate = 4, kNormal = 6, kGeometry = 7;

// Reads the rows of the error list once it is up, then closes it.
class ErrorListReader : public FWIdleTimer {
 public:
  // Runs from the idle loop while the command under test is blocked in its modal list. Until the
  // topmost modal window has a list box as item 4, the reader starts itself again, so a question
  // that comes up first does not stop it.
  void Fire() override {
    FWWindow* top = FWGetModalStack().topmost;
    auto* list = top ? FWFindControl<ListBox>(top, 4) : nullptr;
    if (!list) {  // not up yet, or a question before it
      FWIdleTimer::StartOnce(this, 0);
      return;
    }
    for (ListNode<ListBoxItem>* n = list->Items().Head(); n; n = n->next) rows.push_back(n->item->GetText().CString());
    ++shown;
    // Pressing item 1 ends the modal loop; without it the command would never return to the test.
    top->DoControl(top->ViewMngr().FindViewById(1));
  }
  std::vector<std::string> rows;
  int shown = 0;
};

// Gives each test a headless window system, the program's resources, the registered constraint
// kinds, recorded alerts and a small undo ring. The members below build elements, answer questions
// ahead of time and read the constraints back.
class ConstraintCommandsTest : public scene_test::SceneTest {
 protected:
  void SetUp() override {
    auto system = std::make_unique<FWHeadlessWindowSystem>(FWHeadlessScreen(1280, 800));
    // Taken before ownership moves to the framework, because Answer needs the headless type to
    // inject keys.
    ws_ = system.get();
    FWSetWindowSystem(std::move(system));
    SceneTest::SetUp();
    resources_ = scene_test::OpenProgramResources();
    ASSERT_NE(resources_, 0);
    app_ = new FWApp;
    // Cleared before registering, so kinds left by an earlier test do not stay beside the new
    // ones.
    ConstraintInventoryClear();
    ConstraintKinds_Register();
    Rigging::Install(&ConstraintRiggingServices());
    ConstraintInventory::Install(&ConstraintRegistryServices());
    UserFeedback::Install(&feedback_);
    Files_InstallUndoTransfers();
    Undo_InstallStore();
    temp_.Make();
    // Holds only eight steps; the panel tests replace it with a larger one.
    Undo_CreateRing(8);
    gProjectTime.currentTime = 0.0;
  }
  void TearDown() override {
    // A test's skin is a local variable and is gone by now, so the elements must let go of it
    // before they are deleted.
    for (Element* e = Element_ListHead(); e; e = Element_Next(e)) Element_SetSkin(e, nullptr);
    Selection_Clear();
    ElementList_DeleteAll();
    ConstraintListReset();
    ConstraintInventoryClear();
    ConstraintInventory::Install(nullptr);
    Undo_DestroyRing();
    temp_.Remove();
    UserFeedback::Install(nullptr);
    // Deferred deletes are flushed while the application still exists.
    FWFlushDeferredDeletes();
    if (FWHasApp()) FWDeleteApp();
    if (resources_) CloseResourceFile(resources_);
    SceneTest::TearDown();
  }
  Element* NewElement(const char* name) {
    Element* e = Add(kKindEffector);
    // The position mode is in the low four bits and the rotation mode in the next four: 3 << 4 | 2
    // is 50.
    e->transformModes = 3u << 4 | 2u;  // rotation mode 3, position mode 2 (three channels)
    AddFolder(e, kConstraintTransformFolder);
    // The constraints drive and lock channels, so a bare element gets its transform channels here,
    // all at 0.
    for (std::int32_t id : {1030, 1040, 1050, 1120, 1130, 1140}) WithValue(AddChannel(e, id), 0.0);
    Element_SetName(e, FWDynamicString(name));
    return e;
  }
  // The elements are added in the given order, which is also the order the tests expect of the
  // pending list.
  static void Select(std::initializer_list<Element*> elements) {
    Selection_Clear();
    for (Element* e : elements) Selection_Add(e);
  }
  // The answer to the question the next command asks.
  void Answer(bool yes) {
    // Call this before the command: the question runs its own modal loop, so the key has to be
    // waiting already. Return stands for yes and Escape for no.
    ws_->SetFocus(0);
    ws_->InjectKeyDown(yes ? FWKey::kReturn : FWKey::kEscape);
    ws_->InjectKeyUp(yes ? FWKey::kReturn : FWKey::kEscape);
  }
  // Empty both when the element has no constraint of this kind and when the constraint has no
  // target, so tests that care about a leftover node look at Element_GetLinkedObject as well.
  static std::vector<Element*> Targets(Element* e, std::int32_t kind) {
    std::vector<Element*> out;
    ConstraintNode* head = static_cast<ConstraintNode*>(Element_GetLinkedObject(e));
    if (ConstraintNode* n = ConstraintListFindKind(head, ConstraintKindTypeCode(kind), ConstraintKindSubCode(kind)))
      for (const ConstraintTarget& t : n->targets) out.push_back(t.element);
    return out;
  }
  // Reads the text from the program's own string list, so a test names an item number and not the
  // wording.
  std::string Alert(std::int16_t item) {
    FWDynamicString text;
    GetIndStringToFWString(text, 25102, item);
    return text.CString();
  }

  // Not owned: the framework holds the window system.
  FWHeadlessWindowSystem* ws_ = nullptr;
  FWApp* app_ = nullptr;
  int resources_ = 0;
  project_test::RecordingFeedback feedback_;
  scene_test::OwnTempFolder temp_;
};

TEST_F(ConstraintCommandsTest, NothingSelectedMakesNothingPending) {
  // Starts with a leftover entry to show that the list is emptied even when the command fails, and
  // that an empty selection brings no alert.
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
  SkinData skin;
  Element_SetSkin(skinned, &skin);
  Select({a, skinned, c});
  ErrorListReader list;
  // The reader and the key press are both set up first, since the next call does not return until
  // its question and its list are closed.
  FWIdleTimer::StartOnce(&list, 0);
  Answer(true);  // the kind locks channels: asked once
  std::vector<Element*> pending;
  ASSERT_TRUE(ConstraintPreparePending(kPosition, pending));
  // The skinned element drops out while the others stay in selection order; one refusal does not
  // cancel the command.
  EXPECT_EQ(pending, (std::vector<Element*>{a, c}));
  EXPECT_EQ(list.shown, 1);
  EXPECT_EQ(list.rows, (std::vector<std::string>{"\"Skinned\" has skin, which the constraint would pull apart."}));

  ConstraintSetCurrentKind(kPosition);
  // False tells the caller that picking continues, so more targets can follow.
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
  // The element is offered as its own target. The node that would hold the target must not remain
  // after the refusal, which the check of the linked object confirms.
  ConstraintDropTargets(e, {e});
  ASSERT_EQ(feedback_.alerts.size(), 1u) << "the element itself";
  EXPECT_EQ(feedback_.alerts[0].second, Alert(154));
  EXPECT_EQ(Element_GetLinkedObject(e), nullptr) << "no node left behind";

  ConstraintDropTargets(target, {e});
  // The first of these two drops succeeds in silence and the second is refused, so the alert count
  // rises by one only.
  ConstraintDropTargets(target, {e});
  ASSERT_EQ(feedback_.alerts.size(), 2u) << "the same target twice";
  EXPECT_EQ(feedback_.alerts[1].second, Alert(155));
  EXPECT_EQ(Targets(e, kAim), std::vector<Element*>{target});

  // Rotate drives the rotation Aim drives already.
  Select({e});
  std::vector<Element*> pending;
  // Refused because of the channels Aim holds, before any lock question: no answer is waiting
  // here.
  EXPECT_FALSE(ConstraintPreparePending(kRotate, pending));
  ASSERT_EQ(feedback_.alerts.size(), 3u);
  EXPECT_EQ(feedback_.alerts[2].second, Alert(151));
}

TEST_F(ConstraintCommandsTest, DecliningTheLockQuestionCancelsTheWholeCommand) {
  Element* a = NewElement("A");
  Element* b = NewElement("B");
  Select({a, b});
  // One no covers both selected elements. The list held an element before the call and is empty
  // afterwards, and declining is not reported as an error.
  Answer(false);
  std::vector<Element*> pending{a};
  EXPECT_FALSE(ConstraintPreparePending(kPosition, pending));
  EXPECT_TRUE(pending.empty());
  EXPECT_TRUE(feedback_.alerts.empty());
}

// The kinds as the shell's menus see them, and a pick with the tool.
TEST_F(ConstraintCommandsTest, TheMenusKindsPrepareThePendingElementsThatThePickedTargetReaches) {
  // Installs the services the menus use, so this test goes through them instead of calling the
  // command functions directly. They are taken out again at the end, for the tests that follow.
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
  // With nothing selected the call returns before any question, so no answer is queued for it.
  EXPECT_FALSE(kinds->ConstraintKind_AddSelectedTargets(kAim)) << "nothing selected";
  Select({e});
  Answer(true);
  ASSERT_TRUE(kinds->ConstraintKind_AddSelectedTargets(kAim));
  kinds->ConstraintKind_SetCurrent(kAim);
  // The pick names only the target; the waiting elements and the kind were kept from the calls
  // before it.
  ConstraintTargetPicked(target);
  EXPECT_EQ(Targets(e, kAim), std::vector<Element*>{target});
  // The reset also forgets the waiting elements, not just the constraints.
  ConstraintListReset();
  EXPECT_TRUE(ConstraintPendingElements().empty());
  ConstraintKinds::Install(nullptr);
  ConstraintLists::Install(nullptr);
}

// An element deleted (and freed) while it waits for its target is not
// reached by the pick.
TEST_F(ConstraintCommandsTest, APendingElementDeletedBeforeThePickIsLeftOut) {
  ConstraintCommands_Install();
  // Lives on this test's stack, so it has to be uninstalled before the test returns.
  ConstraintSceneOwners owners;  // the program's: the removal reaches the constraints
  SceneOwners::Install(&owners);
  Element* a = NewElement("A");
  Element* b = NewElement("B");
  Element* target = NewElement("Target");
  Select({a, b});
  Answer(true);
  ASSERT_TRUE(ConstraintKinds::Get()->ConstraintKind_AddSelectedTargets(kPosition));
  ConstraintSetCurrentKind(kPosition);
  // The selection is emptied before the removal; the pending list alone still refers to the
  // element.
  Selection_Clear();
  ASSERT_TRUE(Element_RemoveFromScene(b, false));
  ConstraintTargetPicked(target);
  // The pick reaches the element that is left and brings no alert for the one that is gone.
  EXPECT_EQ(Targets(a, kPosition), std::vector<Element*>{target});
  EXPECT_TRUE(feedback_.alerts.empty());
  // The target deleted in turn: the pick of another reaches the one left.
  ASSERT_TRUE(Element_RemoveFromScene(target, false));
  EXPECT_TRUE(Targets(a, kPosition).empty());
  Element* other = NewElement("Other");
  // The waiting list survives a pick: the same element takes a second target without the command
  // being run again.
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
  // The target comes first and the constrained elements second. A follows B and B follows C, so C
  // following A would close the loop; that third drop is the one refused, and it leaves no node on
  // C.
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
  // Leaves two undo steps behind, one for each target. Some tests below undo the second drop, so
  // the order First, Second matters. The dialog is created after the base set-up because it needs
  // the application and its resources.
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
    // The dialog goes before the base class deletes the elements and the application.
    ConstraintDialogDestroy();
    ConstraintCommandsTest::TearDown();
  }
  static DFWDialogConstraint& D() { return *ConstraintDialog(); }
  // No event loop runs in these tests, so queued changes reach the dialog only when this is
  // called. A check made before the call sees the dialog as it was.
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
  // Sets the row states and then clicks the list, because changing the rows alone does not tell
  // the dialog. Two calls in a row count as a double click.
  static void SelectRows(std::initializer_list<int> rows) {
    int i = 0;
    for (ListNode<ListBoxItem>* n = D().Targets()->Items().Head(); n; n = n->next, ++i)
      n->item->SetSelected(std::find(rows.begin(), rows.end(), i) != rows.end());
    Click(DFWDialogConstraint::kTargets);
  }
  static void Click(std::int32_t id) { D().DoControl(D().ViewMngr().FindViewById(id)); }
  // Looks the weight up by the target's place in the node, not by element, so the index shifts
  // when an earlier target goes. The -1 shows only if the channel cannot be read.
  double Weight(std::int32_t i) {
    ConstraintNode* head = static_cast<ConstraintNode*>(Element_GetLinkedObject(constrained_));
    ConstraintNode* n = ConstraintListFindKind(head, ConstraintKindTypeCode(kPosition), ConstraintKindSubCode(kPosition));
    double w = -1;
    Channel_GetScalar(Channel_FindById(Element_GetChannels(constrained_), ConstraintTargetWeightChannel(n, i)), &w);
    return w;
  }

  struct Editors : ElementEditorServices {
    // Stands in for the editor door: it notes which element was asked for and opens no window.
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
  // Found anew at each use. Undoing a step gives the node a different engine, so a pointer kept
  // from before would refer to the old one.
  auto engine = [this] {
    ConstraintNode* head = static_cast<ConstraintNode*>(Element_GetLinkedObject(constrained_));
    ConstraintNode* n = ConstraintListFindKind(head, ConstraintKindTypeCode(kPosition), ConstraintKindSubCode(kPosition));
    return n ? dynamic_cast<ConstraintEnginePoint*>(n->engine) : nullptr;
  };
  ASSERT_NE(engine(), nullptr);
  // Factor, offsets X, Y, Z, then the three boxes, from item 100 on.
  EXPECT_EQ(engine()->fieldIds[0], DFWDialogConstraint::kFirstOption);
  // The item ids are copied as plain numbers, since they are still needed after the engine they
  // came from is gone.
  const std::int32_t factor = engine()->fieldIds[0], offsetX = engine()->fieldIds[1], modifyX = engine()->boxIds[0];
  ASSERT_NE(D().ViewMngr().FindViewById(modifyX), nullptr);
  EXPECT_TRUE(FWGetCheckBoxValue(&D(), modifyX)) << "checked while its bit is clear";
  EXPECT_GT(D().GetClientRect().bottom, D().ViewMngr().FindViewById(modifyX)->GetFrame().top) << "the dialog fits";

  // Sets the text and hands the field to HandleControl, as the end of typing does.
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
  // Unchecking the box sets its bit: these bits switch a component off.
  EXPECT_EQ(engine()->options & 1u, 1u);
  // Factor, offset and box make three steps; the rejected text in between adds none.
  EXPECT_EQ(Undo_Depth(), depth + 3);

  // Undone in reverse order: first the box, then the offset and the factor back to 0 and 1.
  Undo_PerformStep();
  EXPECT_EQ(engine()->options & 1u, 0u);
  Undo_PerformStep();
  Undo_PerformStep();
  EXPECT_FLOAT_EQ(engine()->factor, 1.0f);
  EXPECT_FLOAT_EQ(engine()->offset[0], 0.0f);
  // The dialog has to rebuild its panel for the restored engine before the next edit, or the field
  // would belong to the old one.
  DeliverNotices();
  type(engine()->fieldIds[0], "4");
  EXPECT_FLOAT_EQ(engine()->factor, 4.0f) << "the panel of the engine the undo brought back";

  SelectRows({0, 1});
  Click(DFWDialogConstraint::kRemove);
  EXPECT_EQ(D().ViewMngr().FindViewById(modifyX), nullptr) << "the panel goes with the constraint";
}

TEST_F(ConstraintDialogTest, AKindsBoxesFollowTheirBitsAndUndo) {
  // Each row tells how to find a box on the current engine and how to read what it controls. For
  // an option bit the box is on while the bit is clear; the local scale box follows its flag
  // directly.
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
    // A fresh element for each row, so no row sees the constraint of the one before.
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
    // If this click stored a step, the single undo below would only take that one back, and the
    // setting would still differ from its first value.
    Click(box);  // the same state again: nothing to store
    Undo_PerformStep();
    EXPECT_EQ(c.on(engine()), before);
  }
}

// Checks the removal from every side: the node, the rows, the popup and the channel locks all go
// together, and one undo brings both targets back in their order.
TEST_F(ConstraintDialogTest, RemovingEveryTargetTakesTheConstraintAndItsLocksAway) {
  EXPECT_EQ(Rows(), (std::vector<std::string>{"First", "Second"}));
  ASSERT_NE(Channel_FindById(Element_GetChannels(constrained_), 1030), nullptr);
  EXPECT_TRUE(ConstraintChannelIsFree(Channel_FindById(Element_GetChannels(constrained_), 1030)) == false)
      << "the position channels are driven";
  SelectRows({0, 1});
  // The button becomes usable once a row is selected.
  EXPECT_FALSE(D().ViewMngr().FindViewById(DFWDialogConstraint::kRemove)->IsDisabled());
  Click(DFWDialogConstraint::kRemove);
  EXPECT_EQ(Element_GetLinkedObject(constrained_), nullptr) << "the node went with its last target";
  EXPECT_TRUE(Rows().empty());
  auto* popup = FWFindControl<Popup>(&D(), DFWDialogConstraint::kConstraints);
  ASSERT_NE(popup->GetMenu(), nullptr);
  // With no constraint left, the popup keeps a single entry that says so.
  ASSERT_EQ(popup->GetMenu()->CountItems(), 1);
  EXPECT_EQ(std::string(popup->GetMenu()->GetItem(0)->text.CString()), "No constraints");
  EXPECT_TRUE(ConstraintChannelIsFree(Channel_FindById(Element_GetChannels(constrained_), 1030)));
  Undo_PerformStep();
  EXPECT_EQ(Targets(constrained_, kPosition), (std::vector<Element*>{first_, second_}));
}

TEST_F(ConstraintDialogTest, TheWeightFieldStoresTheSelectedTargetsWeightAndNoNegative) {
  // The field appears only when a target is selected.
  EXPECT_TRUE(D().ViewMngr().FindViewById(DFWDialogConstraint::kWeight)->IsVisible() == false);
  SelectRows({1});
  EXPECT_TRUE(D().ViewMngr().FindViewById(DFWDialogConstraint::kWeight)->IsVisible());
  FWSetEditTextString(&D(), DFWDialogConstraint::kWeight, FWStr<255>("-2"), nullptr);
  D().HandleControl(D().ViewMngr().FindViewById(DFWDialogConstraint::kWeight));
  // A negative weight is stored as 0, and the other target keeps its 1.
  EXPECT_EQ(Weight(1), 0.0);
  EXPECT_EQ(Weight(0), 1.0);
  FWSetEditTextString(&D(), DFWDialogConstraint::kWeight, FWStr<255>("0.25"), nullptr);
  D().HandleControl(D().ViewMngr().FindViewById(DFWDialogConstraint::kWeight));
  EXPECT_EQ(Weight(1), 0.25);
  Undo_PerformStep();
  // Back to 0 and not to 1: the two typed weights are two steps.
  EXPECT_EQ(Weight(1), 0.0);
}

TEST_F(ConstraintDialogTest, ADoubleClickedRowOpensItsTargetsEditorAndTheDialogStays) {
  SelectRows({0});
  SelectRows({0});  // the second click of a double click
  ASSERT_EQ(editors_.opened, std::vector<Element*>{first_});
  // The stub editor has posted a change naming the target. The dialog must go on showing the
  // constrained element and not turn to the one in the notice.
  DeliverNotices();
  EXPECT_EQ(D().ShownElement(), constrained_);
  EXPECT_EQ(Rows(), (std::vector<std::string>{"First", "Second"}));
}

// A target removed elsewhere (the scene's removal, a menu) leaves no row.
TEST_F(ConstraintDialogTest, ATargetRemovedElsewhereLeavesTheRowsOfTheOthers) {
  ConstraintNode* head = static_cast<ConstraintNode*>(Element_GetLinkedObject(constrained_));
  // Goes straight to the node, past the dialog, so the rows are out of date until the notice is
  // delivered.
  ASSERT_TRUE(ConstraintRemoveTarget(constrained_, head, first_));
  Element_PostChange(16, nullptr, 0x7ffff0ff);
  DeliverNotices();
  EXPECT_EQ(Rows(), (std::vector<std::string>{"Second"}));
  SelectRows({0});
  // Row 0 now stands for Second, whose weight has moved from index 1 to index 0.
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
  // First is selected and then deleted. After that, index 0 in the node means Second, while row 0
  // in the list still means First.
  SelectRows({0});
  ASSERT_TRUE(Element_RemoveFromScene(first_, false));
  DeliverNotices();
  FWSetEditTextString(&D(), DFWDialogConstraint::kWeight, FWStr<255>("0.75"), nullptr);
  D().HandleControl(D().ViewMngr().FindViewById(DFWDialogConstraint::kWeight));
  // Storing by row number would have put 0.75 on Second. The edit is dropped instead, and the rows
  // are built again from the node.
  EXPECT_EQ(Weight(0), 1.0) << "the stale row 0 named First, not Second";
  EXPECT_EQ(Rows(), (std::vector<std::string>{"Second", "Third"}));
  SelectRows({0});
  ASSERT_TRUE(Element_RemoveFromScene(second_, false));
  DeliverNotices();
  // The same trap for the Remove button: Third has moved to index 0 and must survive.
  Click(DFWDialogConstraint::kRemove);
  EXPECT_EQ(Targets(constrained_, kPosition), std::vector<Element*>{third}) << "the stale row named Second";
  EXPECT_EQ(Rows(), (std::vector<std::string>{"Third"}));
  SelectRows({0});
  FWSetEditTextString(&D(), DFWDialogConstraint::kWeight, FWStr<255>("0.5"), nullptr);
  // With fresh rows the field works again, and its edit can be undone.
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
  // The rows run one after another on the same target without undo, so the refused texts come
  // first and each finds the weight still at 1. 1e999 is beyond a double's range and counts as not
  // finite. In a formula @ stands for the present value, so @*2 gives 1 * 2 = 2.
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

// Weights as large as a field takes, on both targets, and two elements that
// constrain each other: the evaluation ends, and the position stays finite.
TEST_F(ConstraintDialogTest, HugeWeightsAndACycleLeaveThePositionFinite) {
  // The targets get different positions, so a weighted mean has something to mix.
  WithValue(ChannelOf(first_, 1030), 2);
  WithValue(ChannelOf(second_, 1030), 4);
  for (int row : {0, 1}) {
    SelectRows({row});
    // Two weights of 1.5e308 add up to more than a double can hold (about 1.8e308), so a plain sum
    // of the weights would be infinite and the mean no number.
    FWSetEditTextString(&D(), DFWDialogConstraint::kWeight, FWStr<255>("1.5e308"), nullptr);
    D().HandleControl(D().ViewMngr().FindViewById(DFWDialogConstraint::kWeight));
    ASSERT_EQ(Weight(row), 1.5e308);
  }
  ConstraintDropTargets(constrained_, {first_});  // First follows the constrained element in turn
  DeliverNotices();
  for (Element* e : {constrained_, first_}) {
    Constraints_EvaluateFor(e);
    Atlas::Matrix4 m;
    Element_GetWorldMatrix(e, &m);
    // The translation row is what an infinite or undefined mean would spoil.
    for (int k = 0; k < 3; ++k) EXPECT_TRUE(std::isfinite(m.m[3][k])) << k;
  }
  D().RefreshAll();
  EXPECT_EQ(Rows(), (std::vector<std::string>{"First", "Second"}));
}

// The second target's drop undone and made again, over and over, while the
// dialog shows the element: the rows follow the node each time, and a
// weight typed reaches its row's own target.
TEST_F(ConstraintDialogTest, ADropUndoneAndMadeAgainKeepsTheRowsOnTheNode) {
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    // Takes back the latest drop: Second's from the set-up in the first round, the one made inside
    // the loop in later rounds.
    Undo_PerformStep();
    DeliverNotices();
    EXPECT_EQ(Rows(), (std::vector<std::string>{"First"}));
    ConstraintDropTargets(second_, {constrained_});
    DeliverNotices();
    ASSERT_EQ(Rows(), (std::vector<std::string>{"First", "Second"}));
    SelectRows({1});
    FWSetEditTextString(&D(), DFWDialogConstraint::kWeight, FWStr<255>("0.25"), nullptr);
    D().HandleControl(D().ViewMngr().FindViewById(DFWDialogConstraint::kWeight));
    EXPECT_EQ(Weight(1), 0.25);
    EXPECT_EQ(Weight(0), 1.0);
    // Removes the weight step, so the undo at the top of the next round reaches the drop again.
    Undo_PerformStep();  // the weight
  }
}

// A second kind's node chosen in the popup, then undone while its panel
// shows, and made again: the dialog follows the node list each time, and no
// click on what the panel showed reaches a node.
TEST_F(ConstraintDialogTest, AKindUndoneWhileItsPanelShowsLeavesNoStalePanel) {
  // Choosing takes two actions: the popup's value is set, then the popup is clicked so the dialog
  // reads it.
  auto choose = [](std::int32_t entry) {
    FWSetPopupValue(&D(), DFWDialogConstraint::kConstraints, entry, nullptr);
    Click(DFWDialogConstraint::kConstraints);
  };
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    ConstraintSetCurrentKind(kAim);
    ConstraintDropTargets(second_, {constrained_});
    DeliverNotices();
    ASSERT_EQ(Targets(constrained_, kAim), std::vector<Element*>{second_});
    // The order of the two nodes in the popup is not assumed: both entries are tried until the
    // rows show Second alone, which only the Aim has.
    for (std::int32_t entry : {0, 1})
      if (choose(entry), Rows() == std::vector<std::string>{"Second"}) break;
    ASSERT_EQ(Rows(), (std::vector<std::string>{"Second"})) << "the Aim's node chosen";
    // Takes the Aim's node away while its panel is on screen; the dialog has to fall back to the
    // node that remains.
    Undo_PerformStep();
    DeliverNotices();
    EXPECT_EQ(Rows(), (std::vector<std::string>{"First", "Second"})) << "the one node left";
    // Works every control that still has an item id in the panel's range, both as a click and as
    // an edit. None of that may bring the Aim back or change the targets of the position
    // constraint.
    for (std::int32_t id = DFWDialogConstraint::kFirstOption; id < DFWDialogConstraint::kFirstOption + 12; ++id)
      if (FWView* v = D().ViewMngr().FindViewById(id)) {
        D().DoControl(v);
        D().HandleControl(v);
      }
    EXPECT_TRUE(Targets(constrained_, kAim).empty());
    EXPECT_EQ(Targets(constrained_, kPosition), (std::vector<Element*>{first_, second_}));
  }
}

// The kinds' panels past the four of the transform kinds: one element each,
// constrained by the kind, its dialog shown.
class ConstraintPanelTest : public ConstraintDialogTest {
 public:  // the table's edits reach the engines through the fixture
  void SetUp() override {
    ConstraintDialogTest::SetUp();
    Undo_DestroyRing();
    // Each of the twenty rows in the table below leaves two steps, its drop and its repeated edit,
    // about 40 in all. Replacing the ring also discards the two steps of the base set-up.
    Undo_CreateRing(64);  // room for every step the table counts
  }
  // Makes an element with the given constraint, shows it in the dialog and returns its engine. The
  // element and kind are kept in shown_ and kind_, which Current reads, so later look-ups go to
  // the latest call.
  template <class Engine>
  Engine* Constrain(std::int32_t kind, const char* name) {
    Element* e = NewElement(name);
    Element* target = first_;
    if (kind == kGeometry || kind == kNormal) {  // a parent to probe with, a model to land on
      Atlas::ObjectNodeSetParent(e, second_);
      target = Add(kKindGroup);
    }
    ConstraintSetCurrentKind(kind);
    ConstraintDropTargets(target, {e});
    shown_ = e;
    kind_ = kind;
    ConstraintDialogShow(e);
    DeliverNotices();
    return Current<Engine>();
  }
  // Searches the node list at every call, because an undo replaces the engine. Null when the
  // constraint is gone or its engine is of another type.
  template <class Engine>
  Engine* Current() {
    ConstraintNode* head = static_cast<ConstraintNode*>(Element_GetLinkedObject(shown_));
    ConstraintNode* n = ConstraintListFindKind(head, ConstraintKindTypeCode(kind_), ConstraintKindSubCode(kind_));
    return n ? dynamic_cast<Engine*>(n->engine) : nullptr;
  }
  static void Type(std::int32_t id, const char* text) {
    FWSetEditTextString(&D(), id, FWStr<255>(text), nullptr);
    D().HandleControl(D().ViewMngr().FindViewById(id));
  }
  static void Check(std::int32_t id, bool on) {
    FWSetCheckBoxValue(&D(), id, on, nullptr);
    Click(id);
  }
  static double Shown(std::int32_t id) {
    auto* field = FWFindControl<EditText>(&D(), id);
    // A missing field reads as -999, which no check expects, so it fails the comparison instead of
    // crashing.
    return field ? field->GetFloat() : -999;
  }
  Element* shown_ = nullptr;
  std::int32_t kind_ = 0;
};

// Each edit a step of its own, undone whole; the undo gives the node another
// engine, whose panel the dialog builds again.
TEST_F(ConstraintPanelTest, EveryKindsSettingIsEditedAndUndoneStepByStep) {
  // One setting of one kind: how to edit it in the panel, how to read it back, and the values
  // expected before and after.
  struct Edit {
    const char* what;
    std::int32_t kind;
    // Makes the edit on the shown panel of the current engine.
    std::function<void(ConstraintPanelTest&)> edit;
    // The setting the edit changes, read from the current engine.
    std::function<double(ConstraintPanelTest&)> read;
    double before, after;
  };
  // These look the engine up when called, so the same row works on the first engine and on the one
  // an undo puts in its place.
  const auto aim = [](ConstraintPanelTest& t) { return t.Current<ConstraintEngineAim>(); };
  const auto bank = [](ConstraintPanelTest& t) { return t.Current<ConstraintEngineAutoBank>(); };
  const auto look = [](ConstraintPanelTest& t) { return t.Current<ConstraintEngineAutoLook>(); };
  const auto geometry = [](ConstraintPanelTest& t) { return t.Current<ConstraintEngineGeometry>(); };
  const auto normal = [](ConstraintPanelTest& t) { return t.Current<ConstraintEngineNormal>(); };
  // The aim's fields come in threes, aim axis, local up and global up, so index 7 is the global
  // up's Y. Unchecking box n sets bit n: box 6 gives 64, box 4 gives 16 and box 9 gives 512. The
  // enable boxes work the other way, with checked stored as 1.
  const Edit edits[] = {
      {"aim axis Z", kAim, [&](auto& t) { Type(aim(t)->fieldIds[2], "-1"); }, [&](auto& t) { return aim(t)->settings.aimAxis.z; }, 0, -1},
      {"aim local up X", kAim, [&](auto& t) { Type(aim(t)->fieldIds[3], "0.5"); }, [&](auto& t) { return aim(t)->settings.localUp.x; }, 0, 0.5},
      {"aim global up Y", kAim, [&](auto& t) { Type(aim(t)->fieldIds[7], "-2"); }, [&](auto& t) { return aim(t)->settings.globalUp.y; }, 1, -2},
      {"aim roll box", kAim, [&](auto& t) { Check(aim(t)->boxIds[6], false); }, [&](auto& t) { return double(aim(t)->options); }, 0, 64},
      {"bank enable", kAutoBank, [&](auto& t) { Check(bank(t)->enabledId, false); }, [&](auto& t) { return double(bank(t)->enabled); }, 1, 0},
      {"bank auto roll", kAutoBank, [&](auto& t) { Check(bank(t)->rollId, false); }, [&](auto& t) { return double(bank(t)->rollWord); }, 0, 1},
      {"bank gravity Y", kAutoBank, [&](auto& t) { Type(bank(t)->fieldIds[1], "-9.8"); }, [&](auto& t) { return bank(t)->gravity.y; }, 1, -9.8},
      {"bank max roll, no sign rule", kAutoBank, [&](auto& t) { Type(bank(t)->fieldIds[3], "-30"); }, [&](auto& t) { return bank(t)->maxRoll; }, 90, -30},
      {"bank anticipate", kAutoBank, [&](auto& t) { Type(bank(t)->fieldIds[4], "1.5"); }, [&](auto& t) { return bank(t)->anticipate; }, 0.3, 1.5},
      {"bank backtrack, negative is 0", kAutoBank, [&](auto& t) { Type(bank(t)->fieldIds[5], "-4"); }, [&](auto& t) { return bank(t)->backtrack; }, 0.3, 0},
      {"bank reference Y box", kAutoBank, [&](auto& t) { Check(bank(t)->boxIds[4], false); }, [&](auto& t) { return double(bank(t)->options); }, 0, 16},
      {"look enable", kAutoLook, [&](auto& t) { Check(look(t)->enabledId, false); }, [&](auto& t) { return double(look(t)->enabled); }, 1, 0},
      {"look rotation X box", kAutoLook, [&](auto& t) { Check(look(t)->boxIds[0], false); }, [&](auto& t) { return double(look(t)->options); }, 0, 1},
      {"geometry surface normal", kGeometry, [&](auto& t) { Check(geometry(t)->normalBoxId, true); }, [&](auto& t) { return double(geometry(t)->useSurfaceNormal); }, 0, 1},
      {"geometry roll box", kGeometry, [&](auto& t) { Check(geometry(t)->boxIds[9], false); }, [&](auto& t) { return double(geometry(t)->options); }, 0, 512},
      {"geometry aim axis X", kGeometry, [&](auto& t) { Type(geometry(t)->fieldIds[0], "1"); }, [&](auto& t) { return geometry(t)->settings.aimAxis.x; }, 0, 1},
      {"geometry search", kGeometry, [&](auto& t) { FWSetPopupValue(&D(), geometry(t)->searchId, 1, nullptr); Click(geometry(t)->searchId); }, [&](auto& t) { return double(geometry(t)->searchMode); }, 0, 1},
      {"normal roll box", kNormal, [&](auto& t) { Check(normal(t)->boxIds[6], false); }, [&](auto& t) { return double(normal(t)->options); }, 0, 64},
      {"normal search", kNormal, [&](auto& t) { FWSetPopupValue(&D(), normal(t)->searchId, 1, nullptr); Click(normal(t)->searchId); }, [&](auto& t) { return double(normal(t)->searchMode); }, 0, 1},
      {"normal global up Z", kNormal, [&](auto& t) { Type(normal(t)->fieldIds[8], "3"); }, [&](auto& t) { return normal(t)->settings.globalUp.z; }, 0, 3},
  };
  for (const Edit& e : edits) {
    SCOPED_TRACE(e.what);
    kind_ = e.kind;
    // The engine type is a template argument, so the kind number has to be turned into a type by
    // hand.
    switch (e.kind) {
      case kAim: Constrain<ConstraintEngineAim>(e.kind, e.what); break;
      case kAutoBank: Constrain<ConstraintEngineAutoBank>(e.kind, e.what); break;
      case kAutoLook: Constrain<ConstraintEngineAutoLook>(e.kind, e.what); break;
      case kGeometry: Constrain<ConstraintEngineGeometry>(e.kind, e.what); break;
      default: Constrain<ConstraintEngineNormal>(e.kind, e.what); break;
    }
    ASSERT_NE(Element_GetLinkedObject(shown_), nullptr);
    ASSERT_DOUBLE_EQ(e.read(*this), e.before);
    // Read after the constraint is made, so its own step is not counted.
    const std::int32_t depth = Undo_Depth();
    e.edit(*this);
    EXPECT_NEAR(e.read(*this), e.after, 1e-6);
    EXPECT_EQ(Undo_Depth(), depth + 1) << "one step";
    // The repeat is compared with the value as stored: a typed -4 for the backtrack becomes 0
    // again, equals what is there, and adds no step.
    e.edit(*this);  // the same again: nothing to store
    EXPECT_EQ(Undo_Depth(), depth + 1);
    Undo_PerformStep();
    // Needed before the edit is repeated: the ids and the panel must belong to the restored
    // engine.
    DeliverNotices();
    EXPECT_NEAR(e.read(*this), e.before, 1e-6);
    e.edit(*this);
    EXPECT_NEAR(e.read(*this), e.after, 1e-6) << "the panel of the engine the undo brought back";
  }
}

TEST_F(ConstraintPanelTest, TheAimsVectorsLieOnThreeTabPagesBesideItsBoxes) {
  ConstraintEngineAim* aim = Constrain<ConstraintEngineAim>(kAim, "Aimed");
  ASSERT_NE(aim, nullptr);
  auto* tabs = FWFindControl<TabControl>(&D(), DFWDialogConstraint::kFirstOption);
  ASSERT_NE(tabs, nullptr) << "the tab control is the panel's first control";
  ASSERT_EQ(tabs->GetTabCount(), 3);
  EXPECT_STREQ(tabs->GetLabel(1).CString(), "Local");
  EXPECT_EQ(tabs->GetCurrentBranch(), 0);
  for (int i = 0; i < 9; ++i) {
    SCOPED_TRACE(i);
    FWView* field = D().ViewMngr().FindViewById(aim->fieldIds[i]);
    ASSERT_NE(field, nullptr);
    // Three fields to a page: field 4 is on page 1, the local up axis. Only page 0 is visible at
    // first, so fields 3 to 8 exist but are not shown.
    EXPECT_EQ(field->GetParent(), tabs->GetBranch(i / 3)) << "on its vector's page";
    EXPECT_EQ(field->IsShown(), i < 3) << "the first page is shown";
  }
  EXPECT_EQ(Shown(aim->fieldIds[4]), 1.0) << "the local up axis' Y";
  // The boxes follow the nine fields; a set bit shows its box unchecked.
  EXPECT_GT(aim->boxIds[0], aim->fieldIds[8]);
  // 0x5 has bits 0 and 2 set, so boxes 0 and 2 show unchecked and box 1 checked. The engine is
  // changed directly here, without a notice, so the refresh has to be asked for.
  aim->options = 0x5;
  D().RefreshAll();
  EXPECT_FALSE(FWGetCheckBoxValue(&D(), aim->boxIds[0]));
  EXPECT_TRUE(FWGetCheckBoxValue(&D(), aim->boxIds[1]));
  EXPECT_FALSE(FWGetCheckBoxValue(&D(), aim->boxIds[2]));
  aim->settings.globalUp = {0, 0, 7};
  D().RefreshAll();
  EXPECT_EQ(Shown(aim->fieldIds[8]), 7.0);
  FWSetEditTextString(&D(), aim->fieldIds[1], FWStr<255>("x"), nullptr);
  D().HandleControl(D().ViewMngr().FindViewById(aim->fieldIds[1]));
  EXPECT_EQ(aim->settings.aimAxis.y, 1.0) << "no number, no change";
}

// The geometry kind's aim settings sit below its component groups; the
// search popup is stored with its undo, but is no box: no notices.
TEST_F(ConstraintPanelTest, TheGeometryPanelStacksTheAimSettingsBelowItsBoxes) {
  ConstraintEngineGeometry* geometry = Constrain<ConstraintEngineGeometry>(kGeometry, "Landed");
  ASSERT_NE(geometry, nullptr);
  // The panel numbers its controls in sequence: the group comes right after the search popup, and
  // the tab control right after the last box.
  FWView* group = D().ViewMngr().FindViewById(geometry->searchId + 1);  // "Modify Component"
  FWView* tabs = D().ViewMngr().FindViewById(geometry->boxIds[9] + 1);
  ASSERT_TRUE(group && dynamic_cast<TabControl*>(tabs));
  EXPECT_EQ(tabs->GetFrame().top, group->GetFrame().bottom + 2) << "2 below the lowest control";
  EXPECT_EQ(tabs->GetFrame().Width(), 284);
  EXPECT_GE(D().GetClientRect().Height(), tabs->GetFrame().bottom) << "the dialog grew to the panel";
  EXPECT_EQ(FWGetPopupValue(&D(), geometry->searchId), 0);

  // Empties the queue first, so the notices looked at below come from the popup alone.
  Drain();
  FWSetPopupValue(&D(), geometry->searchId, 1, nullptr);
  Click(geometry->searchId);
  EXPECT_EQ(Current<ConstraintEngineGeometry>()->searchMode, 1);
  for (const ChangeMessage& m : Drain()) EXPECT_NE(m.code, 7) << "no option notices for the popup";
  // The counterpart to the popup: the same check on a box has to find code 7, which shows that its
  // absence above means something.
  Check(geometry->boxIds[0], false);
  const std::vector<std::int32_t> codes = Codes(Drain());
  EXPECT_NE(std::find(codes.begin(), codes.end(), 7), codes.end()) << "a box posts them";
}

// Two constraints of one element: choosing the other in popup 3 takes the
// first one's controls away and builds the other's.
TEST_F(ConstraintPanelTest, ChoosingAnotherConstraintBuildsItsPanelInPlaceOfTheShownOne) {
  ConstraintSetCurrentKind(kAim);
  ConstraintDropTargets(second_, {constrained_});
  DeliverNotices();
  auto* popup = FWFindControl<Popup>(&D(), DFWDialogConstraint::kConstraints);
  ASSERT_EQ(popup->GetMenu()->CountItems(), 2);
  ConstraintNode* head = static_cast<ConstraintNode*>(Element_GetLinkedObject(constrained_));
  // The popup lists the nodes in list order, so whether the first node's engine is an Aim tells
  // which entry is which.
  const std::int32_t aimAt = dynamic_cast<ConstraintEngineAim*>(head->engine) ? 0 : 1;
  // The point's entry is chosen first, so that the later choice of the Aim is a real change of
  // panel.
  FWSetPopupValue(&D(), DFWDialogConstraint::kConstraints, 1 - aimAt, nullptr);
  Click(DFWDialogConstraint::kConstraints);
  ASSERT_NE(FWFindControl<EditText>(&D(), DFWDialogConstraint::kFirstOption), nullptr) << "the point's factor";
  FWSetPopupValue(&D(), DFWDialogConstraint::kConstraints, aimAt, nullptr);
  Click(DFWDialogConstraint::kConstraints);
  // Both panels start at the same item id, so the type of the control there tells whose panel is
  // up: an edit field for the point, a tab control for the Aim.
  EXPECT_EQ(FWFindControl<EditText>(&D(), DFWDialogConstraint::kFirstOption), nullptr);
  EXPECT_NE(FWFindControl<TabControl>(&D(), DFWDialogConstraint::kFirstOption), nullptr) << "the aim's tabs";
  std::int32_t panelViews = 0;
  // Walks only the dialog's direct children. The nine vector fields sit on the tab pages and are
  // not counted, which leaves 4 + 7 = 11.
  for (FWView* v = D().ViewMngr().GetViewTree()->FirstChild(); v; v = v->NextPeer())
    panelViews += v->GetItemId() >= DFWDialogConstraint::kFirstOption && v->GetItemId() < DFWDialogConstraint::kTargets;
  EXPECT_EQ(panelViews, 4 + 7) << "tabs, three groups and seven boxes: nothing of the point's left";
}

TEST_F(ConstraintDialogTest, DeletingTheShownElementClosesTheDialog) {
  ASSERT_TRUE(D().IsVisible());
  ASSERT_TRUE(Element_RemoveFromScene(constrained_, false));
  // Checked before any notice is delivered: the removal itself has to make the dialog let go of
  // the element, because a queued notice would come too late for a freed one.
  EXPECT_EQ(D().ShownElement(), nullptr);
  EXPECT_FALSE(D().IsVisible());
  DeliverNotices();  // nothing reaches the element that is gone
}

}  // namespace
