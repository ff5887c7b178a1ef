// The camera dialog's map lists over a double of the materials' lists: which
// list shows which map and how, the buttons, the projection and target
// popups, the lit list and the maps pasted into it.
#include "animator/elements/camera_dialog.h"
#include "animator/elements/tests/camera_dialog_test_support.h"
#include "animator/scene/selection_set.h"
#include "framework/controls/control_access.h"
#include "framework/controls/list_box_item.h"
#include "framework/controls/outline_view.h"
#include "framework/controls/popup.h"
#include "framework/draw_context.h"
#include "framework/op_menu.h"
#include "framework/view_manager.h"
#include "framework/window_system.h"

namespace {

using camera_test::CameraDialogTest;
using camera_test::MapListDouble;
using camera_test::ActingList;
using Call = MapListDouble::Call;

struct Row {
  std::string text;
  std::int32_t id;
  bool checked, marked, icon;
  bool operator==(const Row&) const = default;
};

std::vector<Row> Rows(std::int32_t list) {
  std::vector<Row> out;
  ActingList* box = MapListDouble::List(list);
  if (!box) return out;
  for (ListNode<ListBoxItem>* n = box->Items().Head(); n; n = n->next)
    out.push_back({n->item->GetText().CString(), n->item->GetId(), n->item->IsChecked(), n->item->IsMarked(),
                   n->item->GetIcon() != nullptr});
  return out;
}

bool Dimmed(std::int32_t id) { return CameraDialog()->ViewMngr().FindViewById(id)->IsDisabled(); }

class CameraMapListsTest : public CameraDialogTest {
 protected:
  CameraElement* WithMaps() {
    CameraElement* c = NewCamera();
    background_ = AddMap(c, 21, "/tmp/plates/plate.png");
    shader_ = AddMap(c, 12, "/tmp/plates/stamp.png");
    foreground_ = AddMap(c, 22, "/tmp/plates/front.png");
    projected_ = AddMap(c, 9, "/tmp/plates/wall.png");
    projected_->options = 1;                 // switched off
    projected_->mapFlags = 1u << 23;          // list 1100's second mark
    foreground_->mapFlags = 1u << 15;         // the background lists' second mark
    OpenCameraDialogFor(c);
    Drain();
    return c;
  }
  MapRecord *background_ = nullptr, *shader_ = nullptr, *foreground_ = nullptr, *projected_ = nullptr;
};

TEST_F(CameraMapListsTest, TheListsAreInstalledInTheirPlaceholdersWithTheirButtons) {
  ASSERT_EQ(mapLists_.installed.size(), 3u);
  const std::vector<std::vector<std::int32_t>> want = {
      {1100, 100, 97, 101, 98}, {1068, 68, 65, 69, 66}, {1062, 62, 59, 63, 60}};
  for (std::size_t i = 0; i < want.size(); ++i) {
    const MapListSetup& s = mapLists_.installed[i];
    EXPECT_EQ((std::vector<std::int32_t>{s.list, s.placeholder, s.newButton, s.replaceButton, s.deleteButton}),
              want[i]);
  }
  EXPECT_EQ(*mapLists_.shown, nullptr);
  CameraElement* c = Shown();
  EXPECT_EQ(*mapLists_.shown, c);  // the lists read the shown camera when they act
}

TEST_F(CameraMapListsTest, EachMapIsListedOnceByItsTypeWithItsMarks) {
  WithMaps();
  EXPECT_EQ(Rows(1062), (std::vector<Row>{{"plate.png", background_->id, true, false, true}}));
  EXPECT_EQ(Rows(1068), (std::vector<Row>{{"front.png", foreground_->id, true, true, true}}));
  EXPECT_EQ(Rows(1100), (std::vector<Row>{{"stamp.png", shader_->id, true, false, true},
                                          {"wall.png", projected_->id, false, true, true}}));
  // Without a selected row Delete, Replace and the projection popup are dimmed.
  for (std::int32_t id : {60, 63, 66, 69, 98, 101, 102}) EXPECT_TRUE(Dimmed(id)) << id;
  ActingList* others = MapListDouble::List(1100);
  others->SelectItem(1);
  others->Act(kOutlineSelectionChanged);
  EXPECT_FALSE(Dimmed(98));
  EXPECT_FALSE(Dimmed(102));
  EXPECT_EQ(FWGetPopupValue(CameraDialog(), 102), 8);  // mode 1, type 9
  EXPECT_TRUE(Dimmed(60));
}

TEST_F(CameraMapListsTest, ListActionsAndButtonsReachTheSharedListsOperations) {
  WithMaps();
  ActingList* plates = MapListDouble::List(1062);
  plates->Act(kOutlineChecksChanged);
  plates->Act(kOutlineMarksChanged);
  plates->Act(kOutlineRowsMoved);
  EXPECT_EQ(mapLists_.applied, (std::vector<Call>{{1, 1062}, {2, 1062}, {5, 1062}}));
  plates->SelectItem(0);
  plates->Act(kOutlineActivated);
  EXPECT_EQ(mapLists_.opened, (std::vector<Atlas::ObjectNode*>{background_}));
  Click(59);
  Click(97);
  EXPECT_EQ(mapLists_.made, (std::vector<std::vector<std::int32_t>>{{2, 21, 1}, {1, 9, 6}}));
  Click(66);
  EXPECT_EQ(mapLists_.deleted, (std::vector<std::int32_t>{1068}));
}

TEST_F(CameraMapListsTest, TheProjectionPopupChangesTheSelectedMapsOfTheLastList) {
  CameraElement* c = WithMaps();
  Choose(102, 5);  // nothing selected: nothing changes
  EXPECT_EQ(projected_->mapType, 9);
  ActingList* others = MapListDouble::List(1100);
  others->SelectItem(1);
  Choose(102, 5);
  EXPECT_EQ(projected_->role, 2);
  EXPECT_EQ(projected_->mapType, 11);
  EXPECT_EQ(shader_->mapType, 12);
  for (Atlas::ObjectNode* m = Element_GetTextureMaps(c); m; m = Atlas::ObjectNodeNext(m))
    EXPECT_EQ(static_cast<MapRecord*>(m)->listMarks & 4u, 0u);
  // The background forms never take a projection, even when marked.
  background_->listMarks |= 4u;
  Choose(102, 0);
  EXPECT_EQ(background_->mapType, 21);
  EXPECT_EQ(projected_->mapType, 1);
}

TEST_F(CameraMapListsTest, TheTargetPopupListsTheSelectionSets) {
  SelectionSet* first = SelectionSet_Create(nullptr);
  SelectionSet_AddToList(nullptr, first);
  SelectionSet* second = SelectionSet_Create(nullptr);
  SelectionSet_AddToList(first, second);
  CameraElement* c = NewCamera();
  CameraChooseMapTarget(c, 3);
  OpenCameraDialogFor(c);
  Drain();
  auto* popup = FWFindControl<Popup>(CameraDialog(), 103);
  ASSERT_NE(popup, nullptr);
  ASSERT_NE(popup->GetMenu(), nullptr);
  EXPECT_EQ(popup->GetMenu()->CountItems(), 4);
  EXPECT_EQ(FWGetPopupValue(CameraDialog(), 103), 3);
  Choose(103, 1);
  EXPECT_EQ(c->mapTargetMode, 1);
  EXPECT_EQ(c->mapTarget, nullptr);
  SelectionSet_FreeAll();
}

TEST_F(CameraMapListsTest, PastedMapsGoToTheLitListOrNowhere) {
  WithMaps();
  UpdateCameraDialogField(nullptr, nullptr, -1);  // no list is lit
  EXPECT_TRUE(mapLists_.added.empty());
  CameraDialogRevealMapList(22);
  EXPECT_EQ(CameraDialogFocusedMapList(), 2);
  bool holds = false;
  EXPECT_EQ(CameraDialogFocusedMapListState(&holds), 2);
  EXPECT_TRUE(holds);
  UpdateCameraDialogField(nullptr, nullptr, -1);
  UpdateCameraDialogField(nullptr, nullptr, 1100);
  EXPECT_EQ(mapLists_.added, (std::vector<std::vector<std::int32_t>>{{22, 2, 0}, {9, 0, 6}}));
  // Maps dropped on a list come in as that list's, through the dialog's
  // one drop target.
  ASSERT_NE(mapLists_.drop, nullptr);
  mapLists_.drop->AddMaps(nullptr, nullptr, 1062);
  EXPECT_EQ(mapLists_.added.back(), (std::vector<std::int32_t>{21, 2, 0}));
  EXPECT_EQ(mapLists_.drop->ShownElement(), CameraDialogElement());
  CameraDialogCopyFocusedMaps();
  EXPECT_EQ(mapLists_.copied, (std::vector<std::int32_t>{1068}));
  // A type no list shows reveals nothing; focus elsewhere puts the frame out.
  CameraDialogRevealMapList(5);
  EXPECT_EQ(CameraDialogFocusedMapList(), 2);
  CameraDialog()->FocusChanged(CameraDialog()->ViewMngr().FindViewById(34));
  EXPECT_EQ(CameraDialogFocusedMapList(), 0);
  CameraDialogCopyFocusedMaps();
  EXPECT_EQ(mapLists_.copied.size(), 1u);
}

// The window's pixel on the left edge of the frame view inset by `inset`
// units, halfway down.
std::uint32_t LeftEdgePixel(std::int32_t frameId, int inset) {
  DFWDialogCamera* d = CameraDialog();
  FWView* view = d->ViewMngr().FindViewById(frameId);
  FWDrawContext c(d);
  view->FocusDrawing();
  FWRect r = view->GetFrame();
  r.Inflate(-inset);
  const FWPixelRect p = c.DeviceRect(r);
  view->UnfocusDrawing();
  const FWSurface s = FWGetWindowSystem().GetSurface(d->GetNativeWindow());
  if (p.left < 0 || p.left >= s.width || s.height <= 0) return 0x01020304;  // off the surface: never black
  return reinterpret_cast<const std::uint32_t*>(s.pixels + (p.top + p.bottom) / 2 * s.rowBytes)[p.left] & 0xFFFFFF;
}

// Whether the frame's three rings are black and the unit inside them is not.
bool FrameLit(std::int32_t frameId) {
  for (int inset = 0; inset < 3; ++inset)
    if (LeftEdgePixel(frameId, inset) != 0) return false;
  return LeftEdgePixel(frameId, 3) != 0;
}
bool FrameDark(std::int32_t frameId) {
  for (int inset = 0; inset < 4; ++inset)
    if (LeftEdgePixel(frameId, inset) == 0) return false;
  return true;
}

void Repaint() {
  DFWDialogCamera* d = CameraDialog();
  const FWSurface s = FWGetWindowSystem().GetSurface(d->GetNativeWindow());
  for (int y = 0; y < s.height; ++y)
    for (int x = 0; x < s.width; ++x) reinterpret_cast<std::uint32_t*>(s.pixels + y * s.rowBytes)[x] = 0xFFFF0000;
  FWDrawContext c(d);
  d->Draw(nullptr, &c);
}

TEST_F(CameraMapListsTest, TheLitListsFrameIsDrawnInBlackAndFollowsTheFocus) {
  WithMaps();
  ASSERT_TRUE(CameraDialog()->IsVisible());
  ASSERT_NE(CameraDialog()->GetNativeWindow(), 0u);
  Repaint();
  for (std::int32_t frame : {61, 67, 99}) EXPECT_TRUE(FrameDark(frame)) << frame << ": nothing is lit at first";

  // Lighting a list draws its frame at once; the others stay dark.
  CameraDialogRevealMapList(22);
  EXPECT_TRUE(FrameLit(67));
  EXPECT_TRUE(FrameDark(61));
  EXPECT_TRUE(FrameDark(99));
  // A full repaint draws it again through the window.
  Repaint();
  EXPECT_TRUE(FrameLit(67));
  EXPECT_TRUE(FrameDark(61));

  // The focus moving to another list moves the frame; to a field puts it out.
  CameraDialogRevealMapList(9);
  EXPECT_TRUE(FrameDark(67));
  EXPECT_TRUE(FrameLit(99));
  CameraDialog()->FocusChanged(CameraDialog()->ViewMngr().FindViewById(34));
  EXPECT_TRUE(FrameDark(99));
  Repaint();
  for (std::int32_t frame : {61, 67, 99}) EXPECT_TRUE(FrameDark(frame)) << frame;
}

}  // namespace
