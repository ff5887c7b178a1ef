// The IK handle in the started program: New IK Handle from the Skin and IK
// menu on a selected chain of effectors, its dialog from the Element menu's
// editors item, a solver chosen there and undone, and the project saved and
// opened again with the handle's chain and solver.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "animator/elements/effector_tools.h"
#include "animator/files/project_state.h"
#include "animator/program/tests/started_program.h"
#include "animator/rigging/commands/ik_handle_dialog.h"
#include "animator/rigging/ik_handle_element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/hierarchy.h"
#include "animator/scene/selection.h"
#include "animator/scene/undo_ring.h"
#include "animator/shell/element_menu.h"
#include "animator/shell/rigging_menus.h"
#include "base/object_list.h"
#include "framework/controls/list_box.h"
#include "framework/controls/popup.h"
#include "framework/view_manager.h"
#include "animator/channels/view_projection_services.h"
#include "animator/display/drawing/view_record.h"
#include "animator/scene/element_access.h"
#include "animator/views/tw_window_view.h"
#include "framework/headless/headless_window_system.h"

namespace {

// The menu dispatchers take bare item numbers, and these are written out here, so renumbering
// either menu means changing them too.
constexpr std::int16_t kItemNewIKHandle = 14;
constexpr std::int16_t kItemOpenEditors = 22;

// Helpers for the test below, which runs as one chain: each stage works on the handle or selection
// that the stage before it left, so the stages can't be reordered.
class IKHandleDialogRoad : public started_program::StartedProgram {
 protected:
  // Returns a copy in a std::string, which stays usable after the scene that held the element is
  // closed.
  static std::string NameOf(Element* e) {
    FWDynamicString name;
    Element_GetName(e, name);
    return name.CString();
  }
  // Tries kinds 1 to 3 in order and returns the first view found, or null, which the caller has to
  // check.
  static TWWindowView* AWorldView() {
    for (std::int32_t kind = 1; kind <= 3; ++kind)
      if (TWWindowView* view = FindTWWindowViewByKind(kind)) return view;
    return nullptr;
  }
  // A click at the window point of the element's world position in the view.
  static void ClickOn(TWWindowView* view, Element* e) {
    ViewRecord record;
    view->GetView(0, &record);
    Atlas::Matrix4 world;
    Element_GetWorldMatrix(e, &world);
    // Row 3 of the matrix holds the translation, so these three values are the element's world
    // position.
    const double at[3] = {world.m[3][0], world.m[3][1], world.m[3][2]};
    double h = 0, v = 0;
    // A failed assertion here leaves only this helper, not the test; the caller notices through
    // its own check of the selection.
    ASSERT_TRUE(ViewProjection::Get()->View_ProjectPoint(&record, at, &h, &v));
    auto& ws = static_cast<FWHeadlessWindowSystem&>(FWGetWindowSystem());
    FWPoint p;
    p.Set(int(h), int(v));
    view->LocalToGlobal(p);
    // The scripted pointer already has its button up, so code that follows the pointer during the
    // press reads a release at the same point: a click, not a drag.
    const FWPointerState up{ws.MapPoint(ws.MainWindow(), 0, FWPixelPoint{p.h, p.v}), false};
    ws.ScriptPointer({up});
    FWEvent press(kMouseDownEvent, view, 0);
    // LocalToGlobal changed p in place, so the event's view coordinates are set again from h and
    // v.
    press.where.Set(int(h), int(v));
    view->DoMouseDown(&press);
    ws.EndPointerScript();
  }
  // Counts by walking the linked list; a chain of root, middle and tip gives 3.
  static std::int32_t Rows(DFWDialogIKHandle* d) {
    std::int32_t n = 0;
    for (ListNode<ListBoxItem>* r = d->Chain()->Items().Head(); r; r = r->next) ++n;
    return n;
  }
};

TEST_F(IKHandleDialogRoad, ANewHandleFromTheMenuIsEditedUndoneAndKeptByTheProject) {
  ASSERT_TRUE(Start()->Started());
  const std::string project = NewProjectNamed("ik.prj");
  ASSERT_TRUE(Project_State().open);
  Element* root = EffectorCreateFor(nullptr);
  Element* middle = EffectorCreateFor(nullptr);
  Element* tip = EffectorCreateFor(nullptr);
  ASSERT_TRUE(root && middle && tip);
  Atlas::ObjectNodeSetParent(middle, root);
  Atlas::ObjectNodeSetParent(tip, middle);
  Element_RenumberHierarchy();
  const std::string rootName = NameOf(root), tipName = NameOf(tip);
  Selection_Clear();
  // The tip is selected before the root and the middle not at all, yet the handle must still run
  // from root to tip through all three.
  Selection_Add(tip);
  Selection_Add(root);

  SkinIKMenu_Command(kMenuSkinIK, kItemNewIKHandle);
  // Turns each alert into a failure, so its text is in the log if no handle was made.
  for (const auto& a : feedback_.alerts) ADD_FAILURE() << a.second;
  Element* handle = Element_FirstOfKind(kKindIKHandle);
  ASSERT_NE(handle, nullptr) << "the menu made a handle";
  EXPECT_EQ(IKHandleGetEndEffector(handle), tip);
  EXPECT_EQ(IKHandleGetChainRoot(handle), root);
  ASSERT_EQ(Selection_Count(), 1);
  EXPECT_EQ(Selection_Head()->element, handle);

  // The views draw and pick the handle: a click on it selects it (the
  // effectors under it and the camera's aim line through it are hidden for
  // the click).
  ASSERT_NE(handle->primitive, nullptr);
  TWWindowView* view = AWorldView();
  ASSERT_NE(view, nullptr);
  // Remembers just the elements hidden here, so that those hidden beforehand stay hidden when the
  // rest are shown again.
  std::vector<Element*> hidden;
  for (Element* e = Element_ListHead(); e; e = Element_Next(e))
    if (e != handle && Element_IsVisible(e)) hidden.push_back(e), Element_SetVisible(e, false);
  // The menu command left the handle selected; without clearing, the checks below would pass even
  // if the click picked nothing.
  Selection_Clear();
  ClickOn(view, handle);
  ASSERT_EQ(Selection_Count(), 1) << "the click picked something";
  EXPECT_EQ(Selection_Head()->element, handle) << "picked kind " << Selection_Head()->element->kind;
  for (Element* e : hidden) Element_SetVisible(e, true);

  ElementMenu_Command(kMenuElement, kItemOpenEditors);
  DFWDialogIKHandle* dialog = IKHandleDialog();
  ASSERT_NE(dialog, nullptr);
  ASSERT_TRUE(dialog->IsVisible());
  ASSERT_EQ(dialog->ShownElement(), handle);
  EXPECT_EQ(Rows(dialog), 3);

  FWSetPopupValue(dialog, DFWDialogIKHandle::kSolver, 2, nullptr);
  // Setting the popup's value is followed by DoControl, which hands the dialog the choice as a
  // control event.
  dialog->DoControl(dialog->ViewMngr().FindViewById(DFWDialogIKHandle::kSolver));
  EXPECT_EQ(IKHandleGetSolverKind(handle), 2);
  // One step takes the solver from 2 back to 0, the value the handle had before the choice.
  Undo_PerformStep();
  EXPECT_EQ(IKHandleGetSolverKind(handle), 0);
  // Solver 1 differs from the initial 0, so finding 1 after reopening shows that it was stored and
  // not merely defaulted.
  FWSetPopupValue(dialog, DFWDialogIKHandle::kSolver, 1, nullptr);
  dialog->DoControl(dialog->ViewMngr().FindViewById(DFWDialogIKHandle::kSolver));
  ASSERT_EQ(IKHandleGetSolverKind(handle), 1);

  ASSERT_TRUE(SaveCloseReopen(project, [&] { EXPECT_FALSE(dialog->IsVisible()); }));
  Element* reopened = Element_FirstOfKind(kKindIKHandle);
  ASSERT_NE(reopened, nullptr);
  EXPECT_EQ(IKHandleGetSolverKind(reopened), 1);
  ASSERT_NE(IKHandleGetEndEffector(reopened), nullptr);
  ASSERT_NE(IKHandleGetChainRoot(reopened), nullptr);
  // The reopened scene has its own elements, so the chain's ends are compared by the names saved
  // earlier, not by pointer.
  EXPECT_EQ(NameOf(IKHandleGetEndEffector(reopened)), tipName);
  EXPECT_EQ(NameOf(IKHandleGetChainRoot(reopened)), rootName);
  Menu(5);
}

}  // namespace
