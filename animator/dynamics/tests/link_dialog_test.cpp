// The link dialog on the headless screen, opened as the editor door opens
// it: what it shows for each kind, each edit one undo step, the joint type
// with the lock-mask editor, limits from the pose, the physics fields' range
// alert, the copy to others, and the gizmo's drag mapping.
#include "animator/dynamics/link_dialog.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "animator/channels/channel.h"
#include "animator/channels/element_channels.h"
#include "animator/deformers/apply_to_others_services.h"
#include "animator/dialogs/apply_to_others_popup.h"
#include "animator/dialogs/tests/small_dialog_fixture.h"
#include "animator/display/drawing/region.h"
#include "animator/display/evaluation/element_evaluation.h"
#include "animator/display/preview/dialog_preview.h"
#include "animator/display/preview/dialog_preview_interaction.h"
#include "animator/dynamics/link_gizmo.h"
#include "animator/dynamics/sessions/rigid_body_properties.h"
#include "animator/dynamics/simulation/simulation_joints.h"
#include "animator/dynamics/tests/dynamics_test_fixture.h"
#include "animator/files/project_reader.h"
#include "animator/files/project_references.h"
#include "animator/files/project_state.h"
#include "animator/files/project_writer.h"
#include "animator/files/tests/project_test_support.h"
#include "animator/scene/element_find.h"
#include "animator/scene/selection.h"
#include "animator/shell/element_tools_menu.h"
#include "animator/palettes/modifier_key_services.h"
#include "animator/rigging/rigging_editors.h"
#include "animator/scene/change_queue.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/group_element.h"
#include "animator/scene/hierarchy_link.h"
#include "animator/scene/transform_access.h"
#include "animator/scene/undo_ring.h"
#include "animator/shell/dialog_helpers.h"
#include "animator/shell/dialog_notices.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/element_removal.h"
#include "base/object_list.h"
#include "framework/alerts.h"
#include "framework/controls/check_box.h"
#include "framework/controls/control_access.h"
#include "framework/controls/edit_text.h"
#include "framework/controls/group.h"
#include "framework/controls/popup.h"
#include "framework/view_manager.h"

namespace {

using D = DFWDialogLink;
// Drives the link dialog on a headless screen and compares what its controls show with the records
// of the element it edits. Open sends an element through the editor door and delivers the waiting
// change notices; Type, Check, Choose and Click then work a control by its item number, and Joint
// and Link read the result back from the scene. Questions from menus and alerts are answered by
// AnswerMenu or by keys sent in, so the answer has to be set before the click that asks.
// Undo_Depth counts the steps that an edit adds.
constexpr std::int16_t kVector = 9;

// Stands in for the keyboard's modifier state: a test sets held around the click it wants
// modified, and clears it again afterwards.
class Keys : public ModifierKeyServices {
 public:
  std::uint32_t GetModifierKeyState() override { return held; }
  std::uint32_t held = 0;
};

// The menu the next click pops up answers this command.
std::int32_t gMenuAnswer = 0;
std::int32_t gMenuShown = 0;
// Notes which menu was asked for and answers without showing it. An answer of 0 means that nothing
// was chosen.
std::int32_t AnswerMenu(std::int32_t menuId, FWPoint, FWMenuPopupPrep*) {
  gMenuShown = menuId;
  return gMenuAnswer;
}

class LinkDialogTest : public dynamics_test::DynamicsTest {
 protected:
  // The screen has to run before the dialog can be created, and the dialog has to exist before it
  // is installed as the link editor.
  void SetUp() override {
    DynamicsTest::SetUp();
    ws = screen_.Start();
    ModifierKeys::Install(&keys);
    ApplyToOthersPopup_Install();
    previous_ = SetPreviewMenuShower(&AnswerMenu);
    ASSERT_TRUE(LinkDialogCreate());
    ASSERT_NE(LinkDialog(), nullptr);
    LinkDialog_Install();
  }
  // Takes things down in turn: the editor door first, so that nothing opens the dialog any more,
  // then the dialog, and the screen after the elements are gone.
  void TearDown() override {
    LinkEditor::Install(nullptr);
    LinkDialogDestroy();
    SetPreviewMenuShower(previous_);
    ApplyToOthersPopup_Remove();
    ModifierKeys::Install(nullptr);
    ElementList_DeleteAll();
    screen_.Stop();
    DynamicsTest::TearDown();
  }
  static D& Dialog() { return *LinkDialog(); }
  void Open(Element* e) {
    ASSERT_TRUE(OpenInEditorSlot<LinkEditorTag>(e));
    // No event loop runs here, so the notices that opening puts in the queue are handed out by
    // hand. Without that the dialog might not yet show the element.
    ChangeMessage m;
    while (ChangeQueue_TakeNext(&m)) DialogNotice_Dispatch(m.code, m.object);
    ASSERT_EQ(LinkDialogElement(), e);
  }
  // Sets the text and then reports the control as edited, since setting the text alone does not
  // make the dialog take the value.
  static void Type(std::int32_t item, const char* text) {
    FWSetEditTextString(&Dialog(), item, FWStr<255>(text), nullptr);
    Dialog().HandleControl(Dialog().ViewMngr().FindViewById(item));
  }
  static void Click(std::int32_t item) { Dialog().DoControl(Dialog().ViewMngr().FindViewById(item)); }
  // The box gets its new value before the click is handled, because the dialog's handler reads the
  // state that the control already has.
  static void Check(std::int32_t item, bool on) {
    FWSetCheckBoxValue(&Dialog(), item, on, nullptr);
    Click(item);
  }
  static void Choose(std::int32_t item, std::int32_t entry) {
    FWSetPopupValue(&Dialog(), item, entry, nullptr);
    Click(item);
  }
  static void ContextClick(std::int32_t item) {
    Dialog().DoControlContextClick(Dialog().ViewMngr().FindViewById(item));
  }
  static bool Active(std::int32_t item) { return !Dialog().ViewMngr().FindViewById(item)->IsDisabled(); }
  static bool Shown(std::int32_t item) { return Dialog_IsControlShown(&Dialog(), item); }
  // atof gives 0 for an empty or unreadable field, so a comparison with 0 cannot tell the two
  // apart.
  static double Number(std::int32_t item) {
    FWDynamicString s;
    FWGetEditTextString(&Dialog(), item, s);
    return std::atof(s.CString());
  }
  void Press(std::uint16_t vk) {
    // With the focus taken off the controls, the key is not swallowed by the field edited last.
    ws->SetFocus(0);
    ws->InjectKeyDown(vk);
    ws->InjectKeyUp(vk);
  }
  // A group or effector with rigid-body properties of its own.
  RigidBodyProperties* GiveBody(Element* e) {
    bodies_.push_back(std::make_unique<RigidBodyProperties>());
    RigidBodyProperties* p = bodies_.back().get();
    if (Atlas::ObjectNodeKind(e) == kKindGroup) Group_Record(e)->rigidBody = p;
    else static_cast<EffectorElement*>(e)->rigidBody = p;
    return p;
  }
  static JointConstraint Joint(Element* e) {
    JointConstraint j;
    Element_GetPivotRecord(e, &j);
    return j;
  }
  static HierarchyLink Link(Element* e) {
    HierarchyLink l;
    Element_GetBaseFrame(e, &l);
    return l;
  }
  // Goes through every element instead of a list of those given a body, so it also catches
  // elements that Undo brought back.
  void ForgetBodies() {
    for (Element* e = Element_FirstFull(); e; e = Element_NextFull(e)) {
      if (Atlas::ObjectNodeKind(e) == kKindGroup) Group_Record(e)->rigidBody = nullptr;
      else if (Atlas::ObjectNodeKind(e) == kKindEffector) static_cast<EffectorElement*>(e)->rigidBody = nullptr;
    }
  }

  FWHeadlessWindowSystem* ws = nullptr;
  Keys keys;
  std::vector<std::unique_ptr<RigidBodyProperties>> bodies_;

 private:
  HeadlessDialogScreen screen_;
  PreviewMenuShower previous_ = nullptr;
};

TEST_F(LinkDialogTest, ACameraHasNoJointOrderOrPhysicsAndAnEffectorShowsItsOwn) {
  Element* camera = Make<CameraElement>(kKindCamera);
  Open(camera);
  EXPECT_FALSE(Active(D::kRotationOrder));
  EXPECT_FALSE(Active(D::kJointType));
  EXPECT_EQ(FWGetPopupValue(&Dialog(), D::kJointType), 0);
  EXPECT_FALSE(Shown(D::kPhysicsGroup));
  EXPECT_EQ(Dialog().Gizmo() != nullptr, true) << "a camera's link point has a unit box";

  Element* e = TransformedEffector();
  GiveBody(e)->kind = kRigidBodyKinematic;
  JointConstraint j = Joint(e);
  j.jointType = 2;
  Element_SetPivotRecord(e, j);
  Open(e);
  EXPECT_TRUE(Active(D::kRotationOrder));
  // The popup counts from 0 and the rotation orders from 1, hence the - 1.
  EXPECT_EQ(FWGetPopupValue(&Dialog(), D::kRotationOrder), Atlas::kRotateZXY - 1);
  // Entry 0 of the joint popup is the lock mask, so type 2 shows as entry 3. The picture follows
  // the entry: 400 + 3 = 403.
  EXPECT_EQ(FWGetPopupValue(&Dialog(), D::kJointType), 3);
  EXPECT_EQ(FWFindControl<PictureBox>(&Dialog(), D::kJointPicture)->GetPictureId(), 403);
  EXPECT_TRUE(Shown(D::kPhysicsGroup));
  EXPECT_TRUE(Active(D::kRebuildShape)) << "kinematic";
  // These fields make sense for a body that the simulation moves, so they are off for a kinematic
  // one. Choosing dynamic below turns both groups round.
  for (std::int32_t item : {D::kDensity, D::kStartAsleep, D::kDamping}) EXPECT_FALSE(Active(item)) << item;
  Choose(D::kBodyKind, kRigidBodyDynamic);
  EXPECT_FALSE(Active(D::kRebuildShape));
  for (std::int32_t item : {D::kDensity, D::kStartAsleep, D::kDamping}) EXPECT_TRUE(Active(item)) << item;
  const FWString& title = Dialog().GetTitle();
  FWDynamicString name;
  Element_GetName(e, name);
  EXPECT_EQ(std::string(title.CString()), "Link: " + std::string(name.CString()));
  ForgetBodies();
}

// Each control's edit is one undo step that gives the value back.
TEST_F(LinkDialogTest, EachEditIsOneUndoStep) {
  Element* e = TransformedEffector();
  RigidBodyProperties* body = GiveBody(e);
  body->kind = kRigidBodyDynamic;
  Open(e);
  // edit works a control and read fetches the value from the scene record, not from the dialog, so
  // a control that changes its own display alone would fail.
  struct Case {
    const char* what;
    std::function<void()> edit;
    std::function<double()> read;
  };
  const Case cases[] = {
      {"link rotation y", [] { Type(18, "30"); }, [&] { return Link(e).lrot[1]; }},
      {"pivot offset z", [] { Type(23, "2.5"); }, [&] { return Link(e).poff[2]; }},
      {"rotation minimum x", [] { Type(41, "-20"); }, [&] { return Joint(e).rmin[0]; }},
      {"position maximum z", [] { Type(83, "4"); }, [&] { return Joint(e).pmax[2]; }},
      {"stiffness y", [] { Type(64, "0.25"); }, [&] { return Joint(e).stif[1]; }},
      {"rotation order", [] { Choose(3, 0); }, [&] { return double(Element_GetRotationMode(e)); }},
      {"flag box 27", [] { Check(27, false); }, [&] { return double(Element_GetHierarchyFlags(e)); }},
      {"joint flag 47", [] { Check(47, true); }, [&] { return double(Joint(e).jointFlags); }},
      {"joint type", [] { Choose(5, 6); }, [&] { return double(Joint(e).jointType); }},
      {"link rotation preset", [] { Choose(11, 1); }, [&] { return Link(e).lrot[1]; }},
      {"density", [] { Type(92, "3"); }, [&] { return body->density; }},
      {"friction", [] { Type(91, "2"); }, [&] { return body->friction; }},
      {"restitution", [] { Type(97, "0.5"); }, [&] { return double(body->restitution); }},
      {"body kind", [] { Choose(90, 2); }, [&] { return double(body->kind); }},
      {"start asleep", [] { Check(96, true); }, [&] { return double(body->startAsleep); }},
      {"exclusion", [] { Choose(93, 4); }, [&] { return double(RigidBodyPropertiesExclusionCode(body)); }},
  };
  // None, the parent, a separator, then the fixture's three sets.
  ASSERT_EQ(FWFindControl<Popup>(&Dialog(), D::kExclusion)->GetItemCount(), 6);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const double before = c.read();
    const std::int32_t depth = Undo_Depth();
    c.edit();
    // The edit has to change something; otherwise the check after Undo would pass without proving
    // anything.
    EXPECT_NE(c.read(), before);
    EXPECT_EQ(Undo_Depth(), depth + 1);
    Undo_PerformStep();
    EXPECT_EQ(c.read(), before);
    // Undo changes the records behind the dialog's back. The refresh makes the controls show the
    // restored values before the next case edits one of them.
    LinkDialogRefresh();
  }
  ForgetBodies();
}

// The mode is recorded with the flag word: Undo gives back mode 1 and its
// page, not only the keys of a later edit.
TEST_F(LinkDialogTest, UndoOfTheLinkModeGivesBackTheModeAndItsPage) {
  Element* e = TransformedEffector();
  Atlas::ObjectNodeSetLinkMode(e, 1);
  Open(e);
  auto* pages = FWFindControl<Group>(&Dialog(), D::kModePages);
  EXPECT_EQ(pages->GetCurrentBranch(), 0);
  // Modes count from 1 and popup entries from 0, so entry 1 sets mode 2 and turns to page 1.
  Choose(D::kLinkMode, 1);
  EXPECT_EQ(Atlas::ObjectNodeLinkMode(e), 2);
  EXPECT_EQ(pages->GetCurrentBranch(), 1);
  Undo_PerformStep();
  // The page and the popup are checked after a refresh, because they are derived from the
  // element's mode and not recorded by Undo themselves.
  LinkDialogRefresh();
  EXPECT_EQ(Atlas::ObjectNodeLinkMode(e), 1);
  EXPECT_EQ(FWGetPopupValue(&Dialog(), D::kLinkMode), 0);
  EXPECT_EQ(pages->GetCurrentBranch(), 0);
}

TEST_F(LinkDialogTest, TheJointTypePopupSetsTypesAndTheMaskEditorsCancelKeepsTheType) {
  Element* g = Make<GroupElement>(kKindGroup);
  Open(g);
  Choose(D::kJointType, 4);
  // Entry 4 is type 3, as entry 0 is kept for the lock mask.
  EXPECT_EQ(Joint(g).jointType, 3);
  EXPECT_EQ(FWFindControl<PictureBox>(&Dialog(), D::kJointPicture)->GetPictureId(), 404);

  const std::int32_t depth = Undo_Depth();
  // Escape is sent before the choice, because entry 0 opens the mask editor at once and it takes
  // the waiting key as its answer.
  Press(FWKey::kEscape);
  Choose(D::kJointType, 0);
  EXPECT_EQ(Joint(g).jointType, 3);
  EXPECT_EQ(FWGetPopupValue(&Dialog(), D::kJointType), 4) << "the popup goes back";
  // A cancelled editor must not leave an empty step, which would make the user's next Undo seem to
  // do nothing.
  EXPECT_EQ(Undo_Depth(), depth);

  Press(FWKey::kReturn);
  Choose(D::kJointType, 0);
  // The mask starts out as the one that matches the present type, so OK without a change keeps the
  // same axes locked. kJointMaskBit marks the number as a mask and not a type, and the popup then
  // shows entry 0.
  EXPECT_EQ(Joint(g).jointType, JointTypeToLockMask(3) | kJointMaskBit) << "OK takes the type's mask";
  EXPECT_EQ(FWGetPopupValue(&Dialog(), D::kJointType), 0);
  EXPECT_EQ(FWFindControl<PictureBox>(&Dialog(), D::kJointPicture)->GetPictureId(), 400);
}

TEST_F(LinkDialogTest, ALimitFromThePoseOrdersThePairAndTheRestAnglesCentreBetweenTheLimits) {
  Element* e = TransformedEffector();
  const double at[3] = {50, 1, 2};
  Element_SetPosition(e, at, 7, 0);
  double now[3];
  Element_GetPosition(e, nullptr, now);
  ASSERT_EQ(now[0], 50);
  JointConstraint j = Joint(e);
  // The maximum of 30 lies below the pose's x of 50, so taking the pose as the minimum forces a
  // swap. The y angles of 10 and 70 serve the rest angle further down.
  j.pmax[0] = 30;
  j.rmin[1] = 10;
  j.rmax[1] = 70;
  Element_SetPivotRecord(e, j);
  Open(e);
  gMenuAnswer = 1;
  const std::int32_t depth = Undo_Depth();
  Click(77);  // position minimum x from the pose
  EXPECT_EQ(gMenuShown, 260);
  j = Joint(e);
  // The pose gives a minimum of 50 against a maximum of 30, so the pair is stored as 30 and 50,
  // and both fields have to show it, not just the one clicked.
  EXPECT_DOUBLE_EQ(j.pmin[0], 30);
  EXPECT_DOUBLE_EQ(j.pmax[0], 50);
  EXPECT_EQ(Number(74), 30);
  EXPECT_EQ(Number(81), 50);
  EXPECT_EQ(Undo_Depth(), depth + 1);

  gMenuAnswer = 2;
  Click(60);  // rest angle y
  EXPECT_EQ(gMenuShown, 261);
  // The middle of 10 and 70 is (10 + 70) / 2 = 40.
  EXPECT_DOUBLE_EQ(Joint(e).rcnt[1], 40) << "entry 2 centres between the limits";
  EXPECT_EQ(Number(57), 40);
  gMenuAnswer = 0;
  Click(61);
  EXPECT_EQ(Undo_Depth(), depth + 2) << "no choice, no step";
  // One Undo takes back the rest angle. Had the dismissed menu added a step, this Undo would have
  // used it up and the angle would still be 40.
  Undo_PerformStep();
  EXPECT_DOUBLE_EQ(Joint(e).rcnt[1], 0);
}

TEST_F(LinkDialogTest, AnOutOfRangeFrictionBringsItsAlertWithTheSuggestion) {
  Element* e = TransformedEffector();
  RigidBodyProperties* body = GiveBody(e);
  body->friction = 2;
  Open(e);
  DialogClicker clicker;
  std::string message;
  // The alert can be looked at only while it is open, so its message is copied out here and
  // checked after it has closed.
  const auto look = [&](FWWindow* alert) {
    if (auto* a = dynamic_cast<FWStandardAlert*>(alert)) message = a->GetMessage().CString();
  };
  // Registered before the typing, because the alert comes up inside Type, which does not return
  // until something has answered it.
  clicker.LookNext(look, [&] { Press(FWKey::kReturn); });
  Type(D::kFriction, "12");
  EXPECT_NE(message.find("Friction"), std::string::npos) << message;
  EXPECT_NE(message.find("10"), std::string::npos) << message;
  EXPECT_EQ(body->friction, 2) << "Return keeps the value shown";

  // The suggestion button offers 0.5.
  std::string suggested;
  clicker.LookNext(
      [&](FWWindow* alert) {
        // The suggestion button fills the alert's own field; nothing reaches the body until the
        // alert is accepted, and here Escape refuses it.
        alert->DoControl(alert->ViewMngr().FindViewById(8));
        FWDynamicString text;
        FWGetEditTextString(alert, 10, text);
        suggested = text.CString();
      },
      [&] { Press(FWKey::kEscape); });
  Type(D::kFriction, "12");
  EXPECT_EQ(std::atof(suggested.c_str()), 0.5) << suggested;
  EXPECT_EQ(body->friction, 2) << "a refused correction keeps the value";
  // Measured after the refused entries, so the one step counted is that of the valid value 7.
  const std::int32_t depth = Undo_Depth();
  Type(D::kFriction, "7");
  EXPECT_EQ(body->friction, 7);
  EXPECT_EQ(Undo_Depth(), depth + 1);
  ForgetBodies();
}

TEST_F(LinkDialogTest, ANewLinkOffsetMovesThePivotAndShiftsEveryPositionKey) {
  Element* e = TransformedEffector();
  Element_SetRotationMode(e, Atlas::kRotateZXY);
  Channel* position = Channel_FindById(Element_GetChannels(e), 1010);
  const double a[3] = {1, 2, 3}, b[3] = {-4, 5, 0.5};
  ASSERT_TRUE(Channel_InsertKey(position, Time_FrameToTime(0), kVector, a));
  ASSERT_TRUE(Channel_InsertKey(position, Time_FrameToTime(10), kVector, b));
  Open(e);
  const std::int32_t depth = Undo_Depth();
  // Each coordinate typed is an edit of its own: it shifts the keys by its own difference and adds
  // one undo step. The second must build on the first and not apply 0.5 again.
  Type(13, "0.5");
  Type(14, "-1.5");
  EXPECT_EQ(Undo_Depth(), depth + 2);
  const HierarchyLink link = Link(e);
  EXPECT_EQ(link.poff[0], -0.5);
  EXPECT_EQ(link.poff[1], 1.5);
  EXPECT_EQ(Number(21), -0.5) << "the new pivot offset shows";
  const double d[3] = {0.5, -1.5, 0};
  // z was not typed, so its shift is 0 and both keys have to keep their third value.
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(ValueAt(e, 1010, 0, i), a[i] + d[i], 1e-9) << i;
    EXPECT_NEAR(ValueAt(e, 1010, 10, i), b[i] + d[i], 1e-9) << i;
  }
}

TEST_F(LinkDialogTest, AnAltContextClickCopiesTheBodyKindToEveryElementWithPropertiesInOneStep) {
  Element* shown = TransformedEffector();
  Element* group = Make<GroupElement>(kKindGroup);
  Element* other = Make<EffectorElement>(kKindEffector);
  Element* camera = Make<CameraElement>(kKindCamera);
  GiveBody(shown)->kind = kRigidBodyKinematic;
  RigidBodyProperties* g = GiveBody(group);
  RigidBodyProperties* o = GiveBody(other);
  Open(shown);
  const std::int32_t depth = Undo_Depth();
  // The modifier is held just for this click, so that later clicks are plain ones again.
  keys.held = 1;  // Alt
  ContextClick(D::kBodyKind);
  keys.held = 0;
  EXPECT_EQ(g->kind, kRigidBodyKinematic);
  EXPECT_EQ(o->kind, kRigidBodyKinematic);
  // The camera has no rigid-body properties, and the copy must pass it by instead of giving it
  // some.
  EXPECT_EQ(RigidBodyPropertiesOf(camera), nullptr);
  EXPECT_EQ(Undo_Depth(), depth + 1);
  Undo_PerformStep();
  // One Undo has to restore both elements, since the whole copy is a single step.
  EXPECT_EQ(g->kind, kRigidBodyStatic);
  EXPECT_EQ(o->kind, kRigidBodyStatic);
  ForgetBodies();
}

TEST_F(LinkDialogTest, ALinkOffsetPresetPlacesThePointOnTheGroupsBox) {
  Element* g = Make<GroupElement>(kKindGroup);
  RegionBox box;
  Group_GetBoundsRecord(g, &box);
  Open(g);
  Choose(D::kOffsetPreset, 2);
  double m[3];
  RegionGetCenter(box, m);
  const HierarchyLink link = Link(g);
  EXPECT_DOUBLE_EQ(link.loff[0], m[0]);
  EXPECT_DOUBLE_EQ(link.loff[1], m[1]);
  // Corner 0 lies on one z side of the box, and the opposite side is as far beyond the centre:
  // with a corner at -1 and the centre at 1 it would be 2 x 1 + 1 = 3.
  EXPECT_DOUBLE_EQ(link.loff[2], 2 * m[2] - box.corners[0][2]);
  // The comparison is made in float because the field shows the offset with that precision.
  EXPECT_EQ(Number(15), float(link.loff[2]));
}

// A move along one axis of the handle leaves the other two coordinates of
// the link point exactly where they were, in every view; the point drag
// follows the mouse.
TEST_F(LinkDialogTest, AnAxisDragOfTheLinkPointStaysOnTheAxisLine) {
  Element* g = Make<GroupElement>(kKindGroup);
  Open(g);
  DialogDrawView* view = Dialog().Preview();
  ASSERT_NE(view, nullptr);
  const double start[3] = {0.25, -1.5, 2};
  for (std::int32_t kind = 1; kind <= 7; ++kind) {
    view->viewKind = kind;
    ViewRecord* record = view->GetViewRecord();
    // Maps the view kinds 1 to 7 to the record's kinds; entry 0 is a filler, as the loop starts at
    // 1. The record is set up by hand so that the mapping does not depend on the dialog having
    // drawn the view.
    static constexpr std::int32_t kRecordKinds[8] = {0, 1, 4, 5, 2, 3, 6, 3};
    record->Init();
    record->SetKind(kRecordKinds[kind]);
    record->SetRects(view->frame, view->frame, 0);
    record->SetOriginAndScale(0, 0, 40);
    view->angles[0] = 20, view->angles[1] = 35;
    // Parts 2 to 4 are the handles for x, y and z, so part - 2 is the axis that may move. Part 1
    // drags the point freely.
    for (std::int32_t part = 2; part <= 4; ++part) {
      SCOPED_TRACE(testing::Message() << "view " << kind << " part " << part);
      double out[3];
      LinkDragOffset(view, part, FWPoint(60, 60), FWPoint(37, 95), start, out);
      for (int i = 0; i < 3; ++i)
        if (i != part - 2) EXPECT_NEAR(out[i], start[i], 1e-6);
    }
    double free[3];
    LinkDragOffset(view, 1, FWPoint(60, 60), FWPoint(37, 95), start, free);
    // In a flat view one coordinate cannot change, so it is enough that at least one of the three
    // has moved.
    EXPECT_TRUE(free[0] != start[0] || free[1] != start[1] || free[2] != start[2]);
    // The point drag: the side views add the movement to the start (their
    // mirrored axis turned back), the others put the point under the mouse.
    double followed[3], moved[3];
    LinkDragPoint(view, FWPoint(60, 60), FWPoint(37, 95), start, followed);
    LinkDragOffset(view, 1, FWPoint(60, 60), FWPoint(37, 95), start, moved);
    double under[3] = {0, 0, 0};
    PreviewWindowToWorld(view, FWPoint(37, 95), under);
    for (int i = 0; i < 3; ++i) {
      SCOPED_TRACE(testing::Message() << "view " << kind << " axis " << i);
      if (kind == 2 || kind == 6) {
        EXPECT_NEAR(followed[i], moved[i], 1e-6);
      } else if (kind == 4) {
        // In this view the mirrored axis is turned back, so the two results may differ in sign,
        // and the lengths of the movement are compared.
        EXPECT_NEAR(std::abs(followed[i] - start[i]), std::abs(moved[i] - start[i]), 1e-6);
      } else if (kind != 7) {
        EXPECT_NEAR(followed[i], under[i], 0.05);
      }
    }
  }
}

}  // namespace

namespace {

// As a user goes: the element tools menu opens the dialog on the selected
// group, two edits, Undo of the second, then the project saved and opened
// again shows the first edit and not the second.
TEST_F(LinkDialogTest, FromTheMenuThroughUndoToTheSavedAndReopenedProject) {
  project_test::StartProjectFiles();
  Project_State().open = true;
  Element* g = Make<GroupElement>(kKindGroup);
  // The name is what finds the group again after loading, as the old pointer is gone by then.
  Element_SetName(g, FWStr<63>("Arm"));
  Selection_Add(g);
  ElementToolsMenu_Command(kMenuElementTools, 8);
  ASSERT_EQ(LinkDialogElement(), g);
  EXPECT_TRUE(Dialog().IsVisible());
  Type(D::kLinkRotationX + 1, "45");
  Choose(D::kJointType, 4);
  EXPECT_EQ(Joint(g).jointType, 3);
  // Takes back the joint type and leaves the rotation of 45, so the saved project should hold one
  // of the two edits.
  Undo_PerformStep();
  EXPECT_EQ(Joint(g).jointType, 0);

  Atlas::Strm_MemoryStream saved;
  ASSERT_TRUE(WriteProject(saved, FWStr<15>("Arm.prj"), FWStr<15>("")));
  // The dialog and the selection let go of the group before it is deleted, so that neither is left
  // pointing to it.
  LinkDialogClose();
  Selection_Clear();
  ElementList_DeleteAll();
  // Writing leaves the stream at its end, so reading has to start again from the beginning.
  saved.SetPosition(0);
  ASSERT_EQ(ReadProjectStream(saved, FWStr<15>("Arm.prj"), false, nullptr), kProjectReadComplete);
  ResolveProjectReferences();
  Element* back = Element_FindNamed(nullptr, FWStr<63>("Arm"));
  ASSERT_NE(back, nullptr);
  Selection_Add(back);
  ElementToolsMenu_Command(kMenuElementTools, 8);
  ASSERT_EQ(LinkDialogElement(), back);
  EXPECT_EQ(Number(D::kLinkRotationX + 1), 45);
  // Entry 1 is joint type 0, the type from before the undone choice.
  EXPECT_EQ(FWGetPopupValue(&Dialog(), D::kJointType), 1);
  Selection_Clear();
  project_test::StopProjectFiles();
}

}  // namespace

namespace {

// A typed minimum above its maximum would leave the simulation's axis free:
// the pair is put in order, as a limit from the pose is, in one undo step.
TEST_F(LinkDialogTest, ATypedMinimumAboveItsMaximumSwapsThePair) {
  // lo and hi return references into the record, so one set of checks serves both the angles and
  // the positions.
  auto lo = [](JointConstraint& j, bool rotation, int a) -> double& { return rotation ? j.rmin[a] : j.pmin[a]; };
  auto hi = [](JointConstraint& j, bool rotation, int a) -> double& { return rotation ? j.rmax[a] : j.pmax[a]; };
  const struct {
    const char* name;
    std::int32_t item;
    const char* text;
    bool rotation;
    int axis;
    double wantLo, wantHi;
  } cases[] = {
      {"rotation minimum x 50 under maximum 30", D::kRotationMinX, "50", true, 0, 30, 50},
      {"rotation maximum y -40 over minimum -10", D::kRotationMaxX + 1, "-40", true, 1, -40, -10},
      {"position minimum z 2 under maximum 1", D::kPositionMinX + 2, "2", false, 2, 1, 2},
      {"position maximum x -3 over minimum -1", D::kPositionMaxX, "-3", false, 0, -3, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Element* e = TransformedEffector();
    JointConstraint j = Joint(e);
    // The values are chosen so that a swap also strands the rest angle: with limits of 30 and 50
    // an angle of 5 is too low, and with -40 and -10 an angle of 15 is too high. Each has to be
    // brought inside.
    j.rmin[0] = 0, j.rmax[0] = 30, j.rcnt[0] = 5;
    j.rmin[1] = -10, j.rmax[1] = 20, j.rcnt[1] = 15;
    j.pmin[2] = 0, j.pmax[2] = 1;
    j.pmin[0] = -1, j.pmax[0] = 4;
    Element_SetPivotRecord(e, j);
    Open(e);
    const std::int32_t depth = Undo_Depth();
    Type(c.item, c.text);
    j = Joint(e);
    EXPECT_DOUBLE_EQ(lo(j, c.rotation, c.axis), c.wantLo);
    EXPECT_DOUBLE_EQ(hi(j, c.rotation, c.axis), c.wantHi);
    const std::int32_t first = c.rotation ? D::kRotationMinX : D::kPositionMinX;
    const std::int32_t second = c.rotation ? D::kRotationMaxX : D::kPositionMaxX;
    EXPECT_EQ(Number(first + c.axis), c.wantLo) << "the fields show the pair in order";
    EXPECT_EQ(Number(second + c.axis), c.wantHi);
    if (c.rotation) {
      EXPECT_GE(j.rcnt[c.axis], c.wantLo) << "the rest angle stays inside the limits";
      EXPECT_LE(j.rcnt[c.axis], c.wantHi);
    }
    // The limits count in the simulation only when they are switched on, so the box is checked
    // before they are read. This is the second of the two undo steps.
    Check(c.rotation ? D::kRotationLimitsOn : D::kPositionLimitsOn, true);
    const JointLimits limits = JointSimulationLimits(e);
    const float* lower = c.rotation ? limits.angularLower : limits.linearLower;
    const float* upper = c.rotation ? limits.angularUpper : limits.linearUpper;
    // In Bullet a lower limit above the upper one leaves the axis free, and equal limits lock it,
    // so the test asks for strictly less.
    EXPECT_LT(lower[c.axis], upper[c.axis]) << "the simulation's axis is limited, not free";
    EXPECT_EQ(Undo_Depth(), depth + 2) << "the edit and the check box, a step each";
    Undo_PerformStep();
    Undo_PerformStep();
    j = Joint(e);
    // The swap and the moved rest angle belong to the same step as the typed value, so they must
    // go back together with it.
    EXPECT_DOUBLE_EQ(j.rmax[0], 30) << "undo gives the pair back as it was";
    EXPECT_DOUBLE_EQ(j.rcnt[1], 15);
    EXPECT_DOUBLE_EQ(j.pmax[2], 1);
    // The next pass makes a new element, so the dialog is closed first.
    LinkDialogClose();
  }
}

// What the fields hold is what the simulation's joint takes.
TEST_F(LinkDialogTest, TypedJointLimitsReachTheSimulationsJointUnchanged) {
  Element* e = TransformedEffector();
  Open(e);
  Type(D::kRotationMinX, "-30");
  Type(D::kRotationMaxX, "45");
  Type(D::kPositionMinX + 2, "-0.25");
  Type(D::kPositionMaxX + 2, "1.5");
  Check(D::kRotationLimitsOn, true);
  Check(D::kPositionLimitsOn, true);
  const JointLimits limits = JointSimulationLimits(e);
  EXPECT_EQ(limits.angularLower[0], -30);
  EXPECT_EQ(limits.angularUpper[0], 45);
  // -0.25 and 1.5 are exact in binary, so the float limits can be compared for equality.
  EXPECT_EQ(limits.linearLower[2], -0.25);
  EXPECT_EQ(limits.linearUpper[2], 1.5);
}

// The element goes while its dialog shows it: the dialog lets it go, and the
// element that Undo brings back carries its body, edited and undone at will.
TEST_F(LinkDialogTest, AnElementDeletedUnderItsOpenDialogIsLetGoAndComesBackWithItsBody) {
  Element* e = TransformedEffector();
  RigidBodyProperties* body = GiveBody(e);
  body->kind = kRigidBodyDynamic;
  body->density = 4;
  Open(e);
  // The removal is recorded as a step of its own, which is what lets the Undo further down bring
  // the element back.
  Undo_BeginStep();
  ASSERT_TRUE(Element_RemoveFromScene(e, true));
  Undo_EndStep();
  EXPECT_EQ(LinkDialogElement(), nullptr);
  const std::int32_t depth = Undo_Depth();
  Type(D::kDensity, "5");
  EXPECT_EQ(Undo_Depth(), depth) << "nothing shown, nothing edited";
  Undo_PerformStep();
  // The element is looked up again because Undo need not give it back at its old address; e and
  // body are not used from here on.
  Element* back = Element_FirstOfKind(kKindEffector);
  ASSERT_NE(back, nullptr);
  RigidBodyProperties* p = RigidBodyPropertiesOf(back);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->kind, kRigidBodyDynamic);
  EXPECT_EQ(p->density, 4);
  Open(back);
  // Eight values from 10 to 17 make eight steps, so the record is edited and restored over and
  // over. Eight Undos must end at the original 4.
  for (int i = 0; i < 8; ++i) Type(D::kDensity, std::to_string(10 + i).c_str());
  EXPECT_EQ(RigidBodyPropertiesOf(back)->density, 17);
  for (int i = 0; i < 8; ++i) Undo_PerformStep();
  EXPECT_EQ(RigidBodyPropertiesOf(back)->density, 4);
  // The fixture's plain effectors leave their records to the test.
  delete std::exchange(static_cast<EffectorElement*>(back)->rigidBody, nullptr);
  ForgetBodies();
}

}  // namespace
