// The deformation dialog on a real group: opened through the editor slot,
// its lists filled from the context, the new-region button with its
// proposed name, check marks, selections, the live values of a drag and the
// deform-while-dragging box.
#include "animator/deformers/dialog/deform_dialog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "animator/deformers/deform_dialog_services.h"
#include "animator/deformers/deform_gizmo_services.h"
#include "animator/deformers/deformer_contexts.h"
#include "animator/deformers/deformer_list_services.h"
#include "animator/deformers/deformer_table.h"
#include "animator/deformers/region_editing.h"
#include "animator/dialogs/ask_for_name_services.h"
#include "animator/files/deformer_element_chunks.h"
#include "animator/files/tests/element_record_fixture.h"
#include "animator/scene/deformer_context_services.h"
#include "animator/scene/deformers_services.h"
#include "animator/channels/curves/project_time.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_removal.h"
#include "animator/scene/scene_owner_services.h"
#include "animator/scene/undo_ring.h"
#include "animator/channels/channel.h"
#include "animator/channels/channel_values.h"
#include "animator/deformers/dialog/deform_clipboard.h"
#include "animator/files/channel_folder_forms.h"
#include "framework/application.h"
#include "framework/event.h"
#include "framework/program_clipboard.h"
#include "renderer/DeformMgr/source/DeformLattices.h"
#include "framework/controls/check_box.h"
#include "framework/controls/control_access.h"
#include "framework/controls/edit_text.h"
#include "framework/controls/list_box.h"
#include "framework/controls/list_box_item.h"
#include "framework/controls/popup.h"
#include "framework/headless/headless_window_system.h"
#include "framework/view_manager.h"
#include "framework/window_system.h"
#include "base/math/matrix.h"

namespace {

// The list's own notice, as a click on it sends.
class ActingList : public ListBox {
 public:
  void Act(std::int32_t kind) { Notify(kind, nullptr); }
};

class NameAnswer : public AskForNameServices {
 public:
  bool AskForName(std::string& name, std::int32_t maximum) override {
    proposed.push_back(name);
    limit = maximum;
    if (!answer.empty()) name = answer;
    return accept;
  }
  std::vector<std::string> proposed;
  std::string answer;
  std::int32_t limit = 0;
  bool accept = true;
};

class DeformDialogTest : public element_records_test::ElementRecordTest {
 protected:
  void SetUp() override {
    auto system = std::make_unique<FWHeadlessWindowSystem>(FWHeadlessScreen(800, 600));
    ws = system.get();
    FWSetWindowSystem(std::move(system));
    ElementRecordTest::SetUp();
    Deformers_Install();
    RegisterBuiltInDeformers();
    DeformerElementChunks_Register();
    app_ = new FWApp;
    AskForNameDialogs::Install(&names_);
    DeformDialog_Install();
    ASSERT_TRUE(DeformDialogInit());
    ASSERT_NE(DeformDialogWindow(), nullptr);
    group_ = Add(kKindGroup);
    Element_SetDeformerData(group_, NewDeformerContext(group_));
  }
  void TearDown() override {
    DeformDialogShutdown();
    DeformationEditor::Install(nullptr);
    DeformDialog::Install(nullptr);
    DeformGizmos::Install(nullptr);
    AskForNameDialogs::Install(nullptr);
    ElementRecordTest::TearDown();
    DeformerContexts::Install(nullptr);
    FWFlushDeferredDeletes();
    if (FWHasApp()) FWDeleteApp();
    FWSetWindowSystem(nullptr);
  }
  DFWDialogDeform* D() { return DeformDialogWindow(); }
  DeformerContext* Context() { return Element_GetDeformerData(group_); }
  DeformRegion* Region(int n) {
    DeformRegion* r = Context()->firstRegion;
    while (r && n-- > 0) r = r->next;
    return r;
  }
  void AddRegions(int count) {
    DeformRegion* after = nullptr;
    for (int i = 0; i < count; ++i)
      after = DeformRegionCreate(Context(), after, "R" + std::to_string(i + 1), {double(i), 0, 0}, {0, 0, 0},
                                 {-1, -1, -1}, {1, 1, 1}, false);
  }
  void Open() {
    ASSERT_TRUE(OpenInEditorSlot<DeformationEditorTag>(group_));
    Drain();
  }
  void Click(std::int32_t id) { D()->DoControl(D()->ViewMngr().FindViewById(id)); }
  ActingList* List(std::int32_t id) { return static_cast<ActingList*>(FWFindControl<ListBox>(D(), id)); }
  std::vector<std::string> Rows(std::int32_t id) {
    std::vector<std::string> out;
    for (ListNode<ListBoxItem>* n = List(id)->Items().Head(); n; n = n->next) out.push_back(n->item->GetText().CString());
    return out;
  }
  double Field(std::int32_t id) { return FWGetEditTextFloat(D(), id); }
  std::vector<std::int32_t> Codes() { return SceneTest::Codes(Drain()); }

  FWApp* app_ = nullptr;
  FWHeadlessWindowSystem* ws = nullptr;
  NameAnswer names_;
  Element* group_ = nullptr;
};

TEST_F(DeformDialogTest, OpeningShowsTheRegionsAndTheFirstRegionsDeformers) {
  AddRegions(2);
  DeformerNodeAdd(Context(), Region(0), nullptr, 2, false);  // a Twist after the Bend
  Open();
  EXPECT_TRUE(D()->IsVisible());
  EXPECT_TRUE(DeformDialogIsActive());
  EXPECT_EQ(Rows(5), (std::vector<std::string>{"R1", "R2"}));
  EXPECT_EQ(Rows(10), (std::vector<std::string>{"Bend", "Twist"}));
  EXPECT_EQ(DeformDialogGetRegion(), Region(0));
  EXPECT_EQ(DeformDialogGetInstance(), Region(0)->firstDeformer);
  EXPECT_EQ(FWGetPopupValue(D(), 12), 4);
  // The views find the current region's element through their slot.
  EXPECT_EQ(DeformDialog::Get()->DeformDialog_CurrentElement(), group_);
  // An element that is no group or effector does not open it.
  EXPECT_FALSE(OpenInEditorSlot<DeformationEditorTag>(Add(kKindCamera)));
}

TEST_F(DeformDialogTest, TheNewRegionButtonProposesTheNextNumberAndMakesABendCurrent) {
  AddRegions(3);
  Open();
  DeformDialogSelect(Region(1), Region(1)->firstDeformer);
  Click(6);
  ASSERT_EQ(names_.proposed, (std::vector<std::string>{"Region 4"}));
  EXPECT_EQ(names_.limit, 31);
  DeformRegion* made = Region(3);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->record.name, "Region 4");
  EXPECT_EQ(made->record.settings.position, Region(1)->record.settings.position);
  EXPECT_EQ(DeformDialogGetRegion(), made);
  EXPECT_EQ(DeformDialogGetInstance(), made->firstDeformer);
  EXPECT_EQ(Rows(5).size(), 4u);
  EXPECT_EQ(Rows(10), (std::vector<std::string>{"Bend"}));
  EXPECT_FLOAT_EQ(Field(24), 1);

  // Cancelled: nothing made.
  names_.accept = false;
  Click(6);
  EXPECT_EQ(Context()->regionCount, 4);
}

// The deform-while-dragging box is what the scene's deformers answer to the
// drags (the IK write-back asks them at each step).
TEST_F(DeformDialogTest, TheDragBoxTellsTheSceneWhetherToDeformWhileDragging) {
  Open();
  ASSERT_NE(Deformers::Get(), nullptr);
  EXPECT_TRUE(Deformers::Get()->DeformsWhileDragging());
  FWSetCheckBoxValue(D(), 47, false, nullptr);
  Click(47);
  EXPECT_FALSE(Deformers::Get()->DeformsWhileDragging());
  FWSetCheckBoxValue(D(), 47, true, nullptr);
  Click(47);
  EXPECT_TRUE(Deformers::Get()->DeformsWhileDragging());
}

TEST_F(DeformDialogTest, UncheckingARegionSwitchesItOffAndKeepsTheCurrentOne) {
  AddRegions(2);
  Open();
  ListBoxItem* second = List(5)->GetItem(1);
  ASSERT_NE(second, nullptr);
  second->SetChecked(false);
  List(5)->Act(kOutlineChecksChanged);
  EXPECT_TRUE(DeformRegionIsOff(Region(1)));
  EXPECT_FALSE(DeformRegionIsOff(Region(0)));
  EXPECT_EQ(DeformDialogGetRegion(), Region(0));
}

TEST_F(DeformDialogTest, SelectingAnInstanceInASwitchedOffRegionTellsTheViewsNothing) {
  AddRegions(1);
  DeformerNodeAdd(Context(), Region(0), nullptr, 2, false);
  Open();
  Region(0)->record.settings.flags |= kRegionOff;
  List(10)->ClearSelection();
  List(10)->SelectItem(1);
  List(10)->Act(kOutlineSelectionChanged);
  EXPECT_EQ(DeformDialogGetInstance(), Region(0)->firstDeformer->next);
  EXPECT_EQ(Codes(), std::vector<std::int32_t>{});
  // With the region on the views hear 9 and 1.
  Region(0)->record.settings.flags &= ~kRegionOff;
  List(10)->ClearSelection();
  List(10)->SelectItem(0);
  List(10)->Act(kOutlineSelectionChanged);
  EXPECT_EQ(Codes(), (std::vector<std::int32_t>{9, 1}));
}

TEST_F(DeformDialogTest, ADraggedValueShowsInItsFieldsOnly) {
  AddRegions(1);
  Open();
  const double moved[3] = {7, 8, 9};
  DeformDialogShowValue(999, moved);
  EXPECT_FLOAT_EQ(Field(24), 0);
  DeformDialogShowValue(1001, moved);
  EXPECT_FLOAT_EQ(Field(24), 7);
  EXPECT_FLOAT_EQ(Field(26), 9);
  DeformDialogShowValue(1000, moved);
  EXPECT_FLOAT_EQ(Field(14), 7);
  EXPECT_EQ(Region(0)->record.settings.position, (DeformPoint{0, 0, 0}));  // shown, not stored
}

TEST_F(DeformDialogTest, TypedNumbersEditTheRegionAndTextLeavesItAlone) {
  AddRegions(1);
  Open();
  FWSetEditTextString(D(), 25, FWStr<63>("2.5"), nullptr);
  D()->HandleControl(D()->ViewMngr().FindViewById(25));
  EXPECT_DOUBLE_EQ(Region(0)->record.settings.position[1], 2.5);
  FWSetEditTextString(D(), 39, FWStr<63>("nan"), nullptr);
  D()->HandleControl(D()->ViewMngr().FindViewById(39));
  EXPECT_DOUBLE_EQ(Region(0)->record.settings.box.maximum[0], 1);
}

TEST_F(DeformDialogTest, ClosingHidesAndTheSceneClosesItForItsElement) {
  AddRegions(1);
  Open();
  EXPECT_FALSE(D()->CanClose());
  EXPECT_FALSE(D()->IsVisible());
  Open();
  EXPECT_TRUE(SceneViewer_CloseIfShowing(kViewerDeformationDialog, group_));
  EXPECT_FALSE(IsDeformDialogElement(group_));
  EXPECT_EQ(DeformDialogGetContext(), nullptr);
  // Hidden, it still holds its element: the element's removal must make it
  // let go, or the next opening would read a freed element.
  Open();
  EXPECT_FALSE(D()->CanClose());
  EXPECT_TRUE(SceneViewer_CloseIfShowing(kViewerDeformationDialog, group_));
  EXPECT_FALSE(IsDeformDialogElement(group_));
  EXPECT_FALSE(SceneViewer_CloseIfShowing(kViewerDeformationDialog, Add(kKindGroup)));
}

// An Undo of a whole-record step gives the group a new context: a dialog
// open on it, or hidden and opened again, must not keep the old one's
// regions and deformers.
TEST_F(DeformDialogTest, AContextReplacedByUndoIsTakenAfreshOpenOrHidden) {
  AddRegions(2);
  for (bool hidden : {false, true}) {
    SCOPED_TRACE(hidden ? "hidden" : "open");
    Open();
    DeformDialogSelect(Region(1), Region(1)->firstDeformer);
    if (hidden) EXPECT_FALSE(D()->CanClose());
    DeformerNodeSetAxis(Context(), Region(1), Region(1)->firstDeformer, 0);
    const DeformerContext* before = Context();
    Undo_PerformStep();
    Drain();
    ASSERT_NE(Context(), before) << "the step's records replace the context";
    Open();
    // A number typed for the freed region is not stored anywhere; the
    // dialog shows the new context and takes the next one.
    FWSetEditTextString(D(), 25, FWStr<63>("2.5"), nullptr);
    D()->HandleControl(D()->ViewMngr().FindViewById(25));
    FWSetEditTextString(D(), 25, FWStr<63>("3.5"), nullptr);
    D()->HandleControl(D()->ViewMngr().FindViewById(25));
    const DeformRegion* current = DeformDialogGetRegion();
    ASSERT_TRUE(current == Region(0) || current == Region(1));
    EXPECT_DOUBLE_EQ(current->record.settings.position[1], 3.5);
    EXPECT_EQ(DeformDialogGetInstance(), current->firstDeformer);
    EXPECT_EQ(Rows(5), (std::vector<std::string>{"R1", "R2"}));
  }
}

// The views' manipulators drag the current region: each drag that changed
// it is one undo step giving back its start; a press released where it
// began changes nothing and records nothing.
TEST_F(DeformDialogTest, TheManipulatorsMoveTurnAndScaleTheCurrentRegionOneStepEach) {
  using ::testing::_;
  ON_CALL(views_, ScreenToWorld(_, _, _, _))
      .WillByDefault([](TWWindowView*, const FWPoint& p, const double* through, double* out) {
        out[0] = p.h, out[1] = p.v, out[2] = through ? through[2] : 0;  // a view along z
      });
  struct Row {
    const char* what;
    std::int16_t kind;
    FWPoint to;
    DeformPoint position, rotation, minimum, maximum;
  };
  const DeformPoint at{1, 0, 0}, none{0, 0, 0}, low{-1, -1, -1}, high{1, 1, 1};
  const Row rows[] = {
      // Points are (v, h).
      {"move in the view plane", 100, FWPoint(5, 20), {21, 5, 0}, none, low, high},
      {"move along y", 102, FWPoint(5, 20), {1, 5, 0}, none, low, high},
      {"turn on the y ring", 29, FWPoint(5, 20), at, {0, 20, 0}, low, high},
      {"turn on the inner sphere", 27, FWPoint(5, 20), at, {5, 20, 0}, low, high},
      {"scale all", 32, FWPoint(5, 20), at, none, {-1.5, -1.5, -1.5}, {1.5, 1.5, 1.5}},
      {"scale z, leftwards", 35, FWPoint(0, -20), at, none, {-1, -1, -1 / 1.5}, {1, 1, 1 / 1.5}},
  };
  AddRegions(2);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Open();
    DeformDialogSelect(Region(1), Region(1)->firstDeformer);
    DeformGizmoServices* gizmos = DeformGizmos::Get();
    ASSERT_NE(gizmos, nullptr);
    DeformerContext* c = gizmos->DeformGizmo_CurrentContext();
    ASSERT_EQ(c, Context());
    Atlas::Matrix4 frame;
    EXPECT_EQ(gizmos->Deformer_HitGizmo(c, nullptr, nullptr, FWPoint(0, 0), &frame), 0);
    EXPECT_DOUBLE_EQ(frame.m[3][0], 1) << "the handle sits at the region's origin";
    ws->ScriptPointer({{{0, 0}, true}, {{10, 0}, true}, {{row.to.h, row.to.v}, true},
                       {{row.to.h, row.to.v}, true}, {{row.to.h, row.to.v}, false}});
    const std::int32_t depth = Undo_Depth();
    const DependencyList list;
    const bool dragged = row.kind >= 100   ? gizmos->DeformGizmo_MoveDrag(nullptr, FWPoint(0, 0), c, nullptr, list, row.kind)
                         : row.kind >= 32 ? gizmos->DeformGizmo_ScaleDrag(nullptr, FWPoint(0, 0), c, nullptr, list, row.kind)
                                          : gizmos->DeformGizmo_RotateDrag(nullptr, FWPoint(0, 0), c, nullptr, list, row.kind);
    ws->EndPointerScript();
    EXPECT_TRUE(dragged);
    const DeformRegionSettings& s = Region(1)->record.settings;
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(s.position[i], row.position[i], 1e-9) << i;
      EXPECT_NEAR(s.rotation[i], row.rotation[i], 1e-9) << i;
      EXPECT_NEAR(s.box.minimum[i], row.minimum[i], 1e-6) << i;
      EXPECT_NEAR(s.box.maximum[i], row.maximum[i], 1e-6) << i;
    }
    EXPECT_EQ(Undo_Depth(), depth + 1);
    // As the program undoes: the step replayed, the channels evaluated at
    // the current time again and loaded by the deformers.
    Undo_PerformStep();
    Element_SetChannelTimingAll(gProjectTime.timeMode);
    DeformersLoadChannels(Context());
    Drain();
    const DeformRegionSettings& back = Region(1)->record.settings;
    EXPECT_EQ(back.position, at);
    EXPECT_EQ(back.rotation, none);
    EXPECT_EQ(back.box.minimum, low);
    EXPECT_EQ(back.box.maximum, high);
  }
  // Pressed and released without motion.
  Open();
  DeformDialogSelect(Region(1), Region(1)->firstDeformer);
  ws->ScriptPointer({{{0, 0}, true}, {{0, 0}, false}});
  const std::int32_t depth = Undo_Depth();
  EXPECT_TRUE(DeformGizmos::Get()->DeformGizmo_MoveDrag(nullptr, FWPoint(0, 0), Context(), nullptr, {}, 100));
  ws->EndPointerScript();
  EXPECT_EQ(Region(1)->record.settings.position, at);
  EXPECT_EQ(Undo_Depth(), depth);
  // Closed, the dialog offers no region to drag.
  DeformDialogClose();
  EXPECT_EQ(DeformGizmos::Get()->DeformGizmo_CurrentContext(), nullptr);
}

// ---------------------------------------------------------------------------
// Copy and paste of regions and deformers through the program's clipboard.

class DeformClipboardTest : public DeformDialogTest {
 protected:
  void SetUp() override {
    DeformDialogTest::SetUp();
    ClearClipboard();
    other_ = Add(kKindGroup);
    Element_SetDeformerData(other_, NewDeformerContext(other_));
  }
  void TearDown() override {
    ClearClipboard();
    DeformDialogTest::TearDown();
  }
  // The dialog shown for the element, the list with the focus.
  void Show(Element* element, std::int32_t list) {
    ASSERT_TRUE(OpenInEditorSlot<DeformationEditorTag>(element));
    Drain();
    D()->ViewMngr().SetFocusView(List(list));
  }
  static std::vector<std::int32_t> Ids(Element* element) {
    std::vector<std::int32_t> out;
    for (Channel* c = Element_GetChannels(element); c; c = Channel_Next(c)) out.push_back(c->id);
    return out;
  }
  static Channel* Find(Element* element, std::int32_t id) { return Channel_FindById(Element_GetChannels(element), id); }
  // Every channel id a record names is a channel of the element, in the
  // record's own folder.
  static void ExpectOwnChannels(Element* element, const DeformRegion* r) {
    for (std::int32_t id : r->channels) {
      if (!id) continue;
      Channel* c = Find(element, id);
      ASSERT_NE(c, nullptr) << id;
      EXPECT_EQ(c->parent->id, r->record.settings.id);
    }
    for (const DeformerNode* n = r->firstDeformer; n; n = n->next) {
      ASSERT_NE(Find(element, n->record.settings.id), nullptr);
      EXPECT_EQ(Find(element, n->record.settings.id)->parent->id, r->record.settings.id);
      for (std::int32_t id : n->record.channels) {
        if (!id) continue;
        EXPECT_EQ(Find(element, id)->parent->id, n->record.settings.id) << id;
      }
    }
  }
  Element* other_ = nullptr;
};

TEST_F(DeformClipboardTest, ARegionCopiesWithItsDeformersAndPastesIntoAnotherGroupWithChannelsOfItsOwn) {
  AddRegions(2);
  DeformerNode* bend = Region(1)->firstDeformer;
  DeformerNodeSetAmount(Context(), bend, 40);
  DeformerNode* bezier = DeformerNodeAdd(Context(), Region(1), bend, 10, false);
  ASSERT_NE(bezier, nullptr);
  Show(group_, 5);
  Atlas::FourCC type = 0;
  FWDynamicString text;
  ASSERT_TRUE(DeformDialogCanCopy(&type, &text));
  EXPECT_EQ(type, Atlas::MakeFourCC("TWDR"));
  EXPECT_EQ(std::string(text.CString()), "Copy Regions");
  List(5)->ClearSelection();
  List(5)->SelectItem(1);
  ASSERT_TRUE(DeformDialogCopy(type));
  ASSERT_TRUE(ClipboardHasType(type));

  // The other group already has a region whose channels take ids.
  DeformRegionCreate(Element_GetDeformerData(other_), nullptr, "R2", {}, {}, {-1, -1, -1}, {1, 1, 1}, false);
  const std::vector<std::int32_t> before = Ids(other_);
  Show(other_, 5);
  ASSERT_TRUE(DeformDialogCanPaste(type, &text));
  EXPECT_EQ(std::string(text.CString()), "Paste Regions");
  const std::int32_t depth = Undo_Depth();
  ASSERT_TRUE(DeformDialogPaste(type));
  EXPECT_EQ(Undo_Depth(), depth + 1);
  DeformerContext* c = Element_GetDeformerData(other_);
  ASSERT_EQ(c->regionCount, 2);
  DeformRegion* pasted = c->firstRegion->next;
  EXPECT_EQ(pasted->record.name, "R2 copy") << "R2 was listed";
  EXPECT_EQ(Rows(5), (std::vector<std::string>{"R2", "R2 copy"}));
  ASSERT_EQ(pasted->deformerCount, 2);
  EXPECT_EQ(pasted->firstDeformer->record.settings.kind, 4);
  EXPECT_EQ(pasted->firstDeformer->next->record.settings.kind, 10);
  ExpectOwnChannels(other_, pasted);
  // The Bezier II's point channels live in its work block: they follow too.
  const auto* work = reinterpret_cast<const Bezier2Work*>(pasted->firstDeformer->next->record.work.get());
  for (int j = 0; j < 18; ++j) {
    Channel* point = Find(other_, work->channels[j]);
    ASSERT_NE(point, nullptr) << j;
    EXPECT_EQ(point->parent->id, pasted->firstDeformer->next->record.settings.id);
  }
  // The amount came with its channel; the source group is untouched.
  double amount = 0, source = 0;
  Element_SetChannelTimingAll(gProjectTime.timeMode);
  ASSERT_TRUE(Channel_GetScalar(Find(group_, bend->record.channels[0]), &source));
  ASSERT_TRUE(Channel_GetScalar(Find(other_, pasted->firstDeformer->record.channels[0]), &amount));
  EXPECT_EQ(source, 40);
  EXPECT_EQ(amount, 40);
  // New ids: each channel the next free multiple of 10 above those in use,
  // with its old last digit; none taken twice.
  std::vector<std::int32_t> after = Ids(other_);
  std::vector<std::int32_t> fresh;
  for (std::int32_t id : after)
    if (std::find(before.begin(), before.end(), id) == before.end() && id != pasted->record.settings.id)
      fresh.push_back(id);
  std::int32_t highestBefore = 0;
  for (std::int32_t id : before)
    if (id > kDeformationFolderId) highestBefore = std::max(highestBefore, id / 10 * 10);
  std::vector<std::int32_t> decades;
  for (std::int32_t id : fresh) {
    EXPECT_GT(id / 10 * 10, highestBefore - 10) << id;
    decades.push_back(id / 10 * 10);
  }
  std::sort(decades.begin(), decades.end());
  EXPECT_EQ(std::adjacent_find(decades.begin(), decades.end()), decades.end()) << "one channel per multiple of 10";

  // Pasting again gives other ids again, and one Undo takes the paste back.
  ASSERT_TRUE(DeformDialogPaste(type));
  ASSERT_EQ(c->regionCount, 3);
  EXPECT_EQ(c->firstRegion->next->next->record.name, "R2 copy 2");
  const std::vector<std::int32_t> twice = Ids(other_);
  for (std::int32_t id : twice) EXPECT_EQ(std::count(twice.begin(), twice.end(), id), 1) << id;
  Undo_PerformStep();
  Drain();
  EXPECT_EQ(Element_GetDeformerData(other_)->regionCount, 2);
  EXPECT_EQ(Ids(other_), after);
}

TEST_F(DeformClipboardTest, DeformersPasteAtTheEndOfTheCurrentRegionAndTheirIdFieldsFollow) {
  AddRegions(1);
  DeformerNode* twist = DeformerNodeAdd(Context(), Region(0), nullptr, 2, false);
  Show(group_, 10);
  List(10)->ClearSelection();
  List(10)->SelectItem(1);
  Atlas::FourCC type = 0;
  ASSERT_TRUE(DeformDialogCanCopy(&type, nullptr));
  EXPECT_EQ(type, Atlas::MakeFourCC("TWDM"));
  ASSERT_TRUE(DeformDialogCopy(type));
  // Into the same region: after the Twist.
  ASSERT_TRUE(DeformDialogCanPaste(type, nullptr));
  EXPECT_FALSE(DeformDialogCanPaste(Atlas::MakeFourCC("TWDR"), nullptr)) << "the regions' list has no focus";
  ASSERT_TRUE(DeformDialogPaste(type));
  ASSERT_EQ(Region(0)->deformerCount, 3);
  DeformerNode* copy = twist->next;
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->record.settings.kind, 2);
  EXPECT_NE(copy->record.settings.id, twist->record.settings.id);
  EXPECT_NE(copy->record.channels[0], twist->record.channels[0]);
  EXPECT_EQ(copy->record.channels[0] % 10, twist->record.channels[0] % 10);
  EXPECT_EQ(copy->record.channels[1], 0) << "a 0 field stays 0";
  EXPECT_EQ(Rows(10), (std::vector<std::string>{"Bend", "Twist", "Twist"}));
  ExpectOwnChannels(group_, Region(0));
  // Without a current region nothing is offered.
  Show(other_, 10);
  EXPECT_FALSE(DeformDialogCanPaste(type, nullptr));
}

TEST_F(DeformClipboardTest, PastedRegionNamesAreTestedAgainstTheListedOnes) {
  const std::vector<std::string> listed{"Box", "Box copy"};
  const std::string n26(26, 'a'), n27(27, 'b');
  const struct {
    std::string name;
    std::vector<std::string> listed;
    std::string expected;
  } cases[] = {
      {"Box", listed, "Box copy 2"},
      {"Other", listed, "Other copy"},
      {n26, {}, n26 + " copy"},
      {n26, {n26 + " copy"}, n26},  // " copy 2" would pass 31
      {n27, {}, n27},
  };
  for (const auto& c : cases) EXPECT_EQ(DeformRegionCopyName(c.name, c.listed), c.expected) << c.name;

  // Two regions named alike pasted together both take the first free name.
  AddRegions(2);
  Region(1)->record.name = "R1";
  Show(group_, 5);
  List(5)->SelectItem(0);
  List(5)->SelectItem(1);
  ASSERT_TRUE(DeformDialogCopy(Atlas::MakeFourCC("TWDR")));
  ASSERT_TRUE(DeformDialogPaste(Atlas::MakeFourCC("TWDR")));
  EXPECT_EQ(Rows(5), (std::vector<std::string>{"R1", "R1", "R1 copy", "R1 copy"}));
}

TEST_F(DeformClipboardTest, ACopyThatCannotBeWrittenWholeLeavesTheClipboardAsItWas) {
  AddRegions(2);
  Show(group_, 5);
  List(5)->SelectItem(0);
  List(5)->SelectItem(1);
  PutClipboardData(Atlas::MakeFourCC("TWDR"), "keep", 4);
  // The second region's folder is gone: its channels cannot be written.
  Channel_DeleteGroup(group_, Region(1)->record.settings.id);
  Channel_ResetRefCounts(Element_GetChannels(group_));
  EXPECT_FALSE(DeformDialogCopy(Atlas::MakeFourCC("TWDR")));
  const ClipboardSnapshot data = ClipboardData(Atlas::MakeFourCC("TWDR"));
  ASSERT_EQ(data.length, 4u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(data.bytes.get()), 4), "keep");
}

// A paste that fails part way, or a damaged payload, takes back everything
// it added: regions, deformers, folders and channel ids.
TEST_F(DeformClipboardTest, AFailedPasteLeavesTheContextAndTheChannelsAsTheyWere) {
  AddRegions(1);
  DeformerNodeAdd(Context(), Region(0), nullptr, 3, false);
  Show(group_, 5);
  List(5)->SelectItem(0);
  ASSERT_TRUE(DeformDialogCopy(Atlas::MakeFourCC("TWDR")));
  const ClipboardSnapshot good = ClipboardData(Atlas::MakeFourCC("TWDR"));
  const std::vector<std::uint8_t> bytes(good.bytes.get(), good.bytes.get() + good.length);
  // The third 'Ich2' made empty: its FORM's size covers its type alone.
  std::vector<std::size_t> at;
  for (std::size_t i = 8; i + 4 <= bytes.size(); ++i)
    if (std::memcmp(&bytes[i], "Ich2", 4) == 0) at.push_back(i);
  ASSERT_GE(at.size(), 3u);
  std::vector<std::uint8_t> emptyThird = bytes;
  emptyThird[at[2] - 4] = emptyThird[at[2] - 3] = emptyThird[at[2] - 2] = 0;
  emptyThird[at[2] - 1] = 4;
  // The bytes the channel took stay behind it, read as chunks of no use.
  const std::vector<std::uint8_t> cut(bytes.begin(), bytes.end() - 7);
  std::vector<std::uint8_t> overstated = bytes;
  overstated[4] = 0x7F;  // the first FORM claims more than the payload holds

  const std::vector<std::int32_t> ids = Ids(group_);
  const std::int32_t regions = Context()->regionCount;
  for (const auto& [what, payload] : {std::pair<const char*, const std::vector<std::uint8_t>*>{"third Ich2 empty", &emptyThird},
                                      {"cut", &cut},
                                      {"overstated", &overstated}}) {
    SCOPED_TRACE(what);
    PutClipboardData(Atlas::MakeFourCC("TWDR"), payload->data(), std::uint32_t(payload->size()));
    EXPECT_FALSE(DeformDialogPaste(Atlas::MakeFourCC("TWDR")));
    EXPECT_EQ(Context()->regionCount, regions);
    EXPECT_EQ(Ids(group_), ids);
    EXPECT_EQ(Rows(5), (std::vector<std::string>{"R1"}));
    EXPECT_FALSE(Undo_IsAvailable()) << "the failed step cannot be undone";
  }
  // The good payload still pastes, under the ids the failures did not keep.
  PutClipboardData(Atlas::MakeFourCC("TWDR"), bytes.data(), std::uint32_t(bytes.size()));
  ASSERT_TRUE(DeformDialogPaste(Atlas::MakeFourCC("TWDR")));
  ExpectOwnChannels(group_, Region(1));
  EXPECT_EQ(Region(1)->deformerCount, 2);
}

TEST_F(DeformClipboardTest, FoldedToItsFrameTheDialogOffersNoCopyOrPaste) {
  AddRegions(1);
  Show(group_, 5);
  List(5)->SelectItem(0);
  ASSERT_TRUE(DeformDialogCopy(Atlas::MakeFourCC("TWDR")));
  // The headless screen keeps a window's size: the fold shows in what the
  // dialog offers.
  ASSERT_TRUE(D()->PlacementChanged());
  EXPECT_TRUE(D()->Collapsed());
  EXPECT_FALSE(DeformDialogCanCopy(nullptr, nullptr));
  EXPECT_FALSE(DeformDialogCanPaste(Atlas::MakeFourCC("TWDR"), nullptr));
  FWEvent key;
  EXPECT_TRUE(D()->DoWindowKey(&key)) << "keys are swallowed";
  ASSERT_TRUE(D()->PlacementChanged());
  EXPECT_FALSE(D()->Collapsed());
  EXPECT_TRUE(DeformDialogCanCopy(nullptr, nullptr));
  EXPECT_TRUE(DeformDialogCanPaste(Atlas::MakeFourCC("TWDR"), nullptr));
}

// Into a group with no deformation yet: the paste makes its deformation
// folder, and its Undo takes the folder away with the region.
TEST_F(DeformClipboardTest, APasteIntoAnUndeformedGroupIsUndoneWhole) {
  AddRegions(1);
  Show(group_, 5);
  List(5)->SelectItem(0);
  ASSERT_TRUE(DeformDialogCopy(Atlas::MakeFourCC("TWDR")));
  const std::vector<std::int32_t> plain = Ids(other_);
  ASSERT_EQ(Find(other_, kDeformationFolderId), nullptr);
  Show(other_, 5);
  ASSERT_TRUE(DeformDialogPaste(Atlas::MakeFourCC("TWDR")));
  ASSERT_EQ(Element_GetDeformerData(other_)->regionCount, 1);
  EXPECT_EQ(Element_GetDeformerData(other_)->firstRegion->record.name, "R1 copy");
  ExpectOwnChannels(other_, Element_GetDeformerData(other_)->firstRegion);
  Undo_PerformStep();
  Drain();
  EXPECT_EQ(Element_GetDeformerData(other_)->regionCount, 0);
  EXPECT_EQ(Ids(other_), plain);
}

// Pasted channels are renumbered one by one in list order: each takes the
// next multiple of 10 no channel of the deformation folder uses, plus its
// own last digit; a field is rewritten once, so an id handed out is never
// taken for a later channel's old id.
TEST(ChannelIdAllocatorTest, FreshIdsSkipTheUsedOnesAndEachFieldMovesOnce) {
  ChannelIdAllocator ids;
  ids.used = {30000, 30010, 30020, 30040, 30040};
  ids.last = 30000;
  EXPECT_EQ(ChannelIdAllocatorNext(&ids), 30030);
  EXPECT_EQ(ChannelIdAllocatorNext(&ids), 30050);
  EXPECT_EQ(ChannelIdAllocatorNext(&ids), 30060);

  std::int32_t a = 30012, b = 30013, none = 0, c = 30032;
  const ChannelIdSlots slots{&a, &b, &none, &c};
  std::vector<bool> done(slots.size(), false);
  // 30012 becomes 30032, then the channel whose old id was 30032 moves on.
  RemapChannelIdSlots(slots, done, 30012, 30032);
  RemapChannelIdSlots(slots, done, 30013, 30043);
  RemapChannelIdSlots(slots, done, 30032, 30052);
  EXPECT_EQ(a, 30032);
  EXPECT_EQ(b, 30043);
  EXPECT_EQ(none, 0);
  EXPECT_EQ(c, 30052);
}

}  // namespace
