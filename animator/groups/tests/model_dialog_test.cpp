// The model dialog over a scene of a model file with its groups and other
// elements: the list, the preview's contents, the keys, and what a press
// in the preview does by view kind, tool and keys.
#include "animator/groups/model_dialog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "animator/display/mesh/display_mesh.h"
#include "animator/display/preview/dialog_preview.h"
#include "animator/display/vertex/vertex_list.h"
#include "animator/groups/group_editors.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/group_element.h"
#include "animator/scene/model_file_element.h"
#include "animator/scene/tests/scene_test_support.h"
#include "base/files/resource_file.h"
#include "framework/application.h"
#include "framework/controls/list_box.h"
#include "framework/controls/list_box_item.h"
#include "framework/controls/static_text.h"
#include "framework/event.h"
#include "framework/headless/headless_window_system.h"
#include "framework/view_manager.h"
#include "framework/window_system.h"

namespace {

TEST(ModelPreviewGestures, APressDoesWhatTheViewKindToolAndKeysChoose) {
  using G = PreviewGesture;
  struct Case {
    std::int32_t view, tool;
    std::uint32_t keys;
    G gesture;
  };
  // Keys are sums of bits: 20 is 16 + 4 and 24 is 16 + 8, both a zoom drag, and adding 2 makes
  // them 22 and 26, an orbit drag in view 7. Tool 3 does nothing for 0, 1 or 16, yet 20, 26 and
  // 128 still act with it.
  const Case cases[] = {
      {7, 0, 1, G::kRectangleZoom},   {7, 110, 1, G::kRectangleZoom}, {7, 150, 1, G::kPanDrag},
      {7, 3, 1, G::kNothing},         {7, 0, 16, G::kPanDrag},        {7, 3, 16, G::kNothing},
      {7, 3, 20, G::kZoomDrag},       {2, 0, 24, G::kZoomDrag},       {7, 0, 22, G::kOrbitDrag},
      {7, 150, 64, G::kOrbitDrag},    {7, 3, 26, G::kOrbitDrag},      {7, 3, 128, G::kFitView},
      {7, 0, 8, G::kNothing},         {7, 110, 8, G::kZoomAtPoint},   {7, 150, 8, G::kPanDrag},
      {7, 3, 8, G::kRectangleZoom},   {7, 0, 0, G::kNothing},         {7, 110, 2, G::kZoomAtPoint},
      {7, 150, 0, G::kPanDrag},       {7, 3, 0, G::kNothing},
      // The orbit row exists only for the orbit view: the bits fall to the last row.
      {3, 0, 22, G::kNothing},        {3, 110, 64, G::kZoomAtPoint},  {1, 150, 26, G::kPanDrag},
      // No 3-D picture: nothing at all.
      {9, 110, 0, G::kNothing},       {0, 150, 16, G::kNothing},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ModelPreviewGesture(c.view, c.tool, c.keys), c.gesture)
        << "view " << c.view << " tool " << c.tool << " keys " << c.keys;
}

// Runs the dialog without a real screen over a scene that already holds one model file. The meshes
// belong to meshes_, while the groups hold plain pointers to them.
class ModelDialogTest : public scene_test::SceneTest {
 protected:
  void SetUp() override {
    // The window system is in place before the base fixture starts and goes only after it has
    // ended, so all scene work happens within its life.
    FWSetWindowSystem(std::make_unique<FWHeadlessWindowSystem>(FWHeadlessScreen(800, 600)));
    SceneTest::SetUp();
    Element_SetKindRoutines(kKindGroup, &Group_KindRoutines());
    Element_SetKindRoutines(kKindModelFile, &modelFiles_);
    resources_ = scene_test::OpenProgramResources();
    ASSERT_NE(resources_, 0);
    app_ = new FWApp;
    // A failed assertion here ends the set-up and skips the test body, but TearDown still runs,
    // which is why that checks the application and the resources before releasing them.
    ASSERT_TRUE(ModelDialogStartup());
    ASSERT_NE(ModelDialog(), nullptr);
    model_ = Add(kKindModelFile);
  }
  void TearDown() override {
    ModelDialogShutdown();
    // The pointers are cleared before the elements are deleted because meshes_ still owns the
    // meshes and frees them with the fixture.
    for (Element* g = Element_FirstOfKind(kKindGroup); g; g = Element_NextOfKind(g)) Group_Record(g)->mesh = nullptr;
    ElementList_DeleteAll();
    // Pending deletes are carried out while the application still exists.
    FWFlushDeferredDeletes();
    if (FWHasApp()) FWDeleteApp();
    if (resources_) CloseResourceFile(resources_);
    SceneTest::TearDown();
    FWSetWindowSystem(nullptr);
  }
  // An element of the kind that follows the model file; a group gets a
  // mesh of four points.
  Element* Belonging(std::int32_t kind, const char* name) {
    Element* e = Add(kind);
    Element_AssignLinkValues(e, &model_, nullptr, nullptr, nullptr);
    FWDynamicString text(name);
    Element_SetName(e, text);
    // A light has no group record, so it skips this part and gets neither mesh nor source name.
    if (GroupElement* g = Group_Record(e)) {
      meshes_.push_back(std::make_unique<GroupDisplayMesh>());
      meshes_.back()->vertices = std::make_unique<CVertexListVec<Fxyz>>(4);
      g->mesh = meshes_.back().get();
      // The source name carries its length in the first byte and has no terminator: 4, then the
      // four letters, which the list shows as "Arm (body)".
      g->source.name[0] = 4;
      std::memcpy(g->source.name + 1, "body", 4);
    }
    return e;
  }
  ListBox* List() { return dynamic_cast<ListBox*>(ModelDialog()->ViewMngr().FindViewById(1005)); }
  std::vector<std::string> Rows() {
    std::vector<std::string> rows;
    // The loop ends at the first index without an item, and the texts are copied so that they
    // outlast a refresh of the list.
    for (std::int32_t i = 0; ListBoxItem* item = List()->GetItem(i); ++i) rows.push_back(item->GetText().CString());
    return rows;
  }
  std::int32_t Previewed() { return ModelDialog()->Preview()->ListCount(); }

  ModelFileKindRoutines modelFiles_;
  int resources_ = 0;
  FWApp* app_ = nullptr;
  Element* model_ = nullptr;
  std::vector<std::unique_ptr<GroupDisplayMesh>> meshes_;
};

TEST_F(ModelDialogTest, TheListShowsTheModelsElementsAndThePreviewItsGroups) {
  Belonging(kKindGroup, "Arm");
  Belonging(kKindLight, "Lamp");
  Belonging(kKindGroup, "Leg");
  Add(kKindGroup);  // follows no model file
  OpenModelDialogFor(model_);
  EXPECT_TRUE(ModelDialog()->IsVisible());
  EXPECT_TRUE(IsModelDialogElement(model_));
  // Sorting makes the comparison independent of the list's order; the group that follows no model
  // file must be missing from it.
  std::vector<std::string> rows = Rows();
  std::sort(rows.begin(), rows.end());
  EXPECT_EQ(rows, (std::vector<std::string>{"Arm (body)", "Lamp", "Leg (body)"}));
  EXPECT_EQ(Previewed(), 2);
  // Closing hides the window, forgets the element and empties the preview, but the dialog object
  // stays and can be asked afterwards.
  CloseModelDialog();
  EXPECT_FALSE(ModelDialog()->IsVisible());
  EXPECT_EQ(ModelDialogElement(), nullptr);
  EXPECT_EQ(Previewed(), 0);
}

TEST_F(ModelDialogTest, AModelWithoutGroupsListsItsOtherElementsOverAnEmptyPreview) {
  Belonging(kKindLight, "Lamp");
  OpenModelDialogFor(model_);
  EXPECT_EQ(Rows(), std::vector<std::string>{"Lamp"});
  EXPECT_EQ(Previewed(), 0);
}

TEST_F(ModelDialogTest, ARefreshOfAnUnchangedListKeepsThePreviewAndAChangedOneFillsItAgain) {
  Element* arm = Belonging(kKindGroup, "Arm");
  OpenModelDialogFor(model_);
  ASSERT_EQ(Previewed(), 1);
  // The record's address stands for the preview's contents: the same pointer after a refresh means
  // it was not filled again.
  PreviewListRecord* before = ModelDialog()->Preview()->ListRecord(1);
  ModelDialogRefreshAll();
  EXPECT_EQ(ModelDialog()->Preview()->ListRecord(1), before) << "the same records";
  Belonging(kKindGroup, "Leg");
  // The request comes before the refresh, and the selection is checked only after it.
  ModelDialogRevealLater(arm);
  ModelDialogRefreshAll();
  EXPECT_EQ(Previewed(), 2);
  ListBoxItem* selected = List()->GetSelectedItem();
  ASSERT_NE(selected, nullptr) << "the element to reveal is selected";
  // A row carries the node id of its element, which ties the selection back to the group.
  EXPECT_EQ(selected->GetId(), Atlas::ObjectNodeID(arm));
  EXPECT_TRUE(IsGroupOfModelDialog(arm));
}

TEST_F(ModelDialogTest, TheFitKeysWorkWithoutControlOnly) {
  Belonging(kKindGroup, "Arm");
  OpenModelDialogFor(model_);
  // One event serves all three presses; only its message and modifiers change between them.
  FWEvent key(kKeyDownEvent, ModelDialog(), 0);
  key.message = '=';
  EXPECT_TRUE(ModelDialog()->DoWindowKey(&key));
  key.modifiers = kControlModifier;
  EXPECT_FALSE(ModelDialog()->DoWindowKey(&key)) << "Control and = is not the fit key";
  key.modifiers = 0;
  key.message = 'x';
  EXPECT_FALSE(ModelDialog()->DoWindowKey(&key));
}

TEST_F(ModelDialogTest, TheEditorSlotOpensModelFilesOnly) {
  // The slot is shared state, so the test fills it here and empties it at the end.
  ModelDialog_Install();
  Element* light = Belonging(kKindLight, "Lamp");
  // The light follows the model file and is still refused: the element's own kind decides, not its
  // link.
  EXPECT_FALSE(OpenInEditorSlot<ModelEditorTag>(light));
  EXPECT_TRUE(OpenInEditorSlot<ModelEditorTag>(model_));
  EXPECT_TRUE(ModelDialog()->IsVisible());
  ModelEditor::Install(nullptr);
}

}  // namespace
