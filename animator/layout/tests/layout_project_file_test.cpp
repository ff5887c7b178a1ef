// A whole project opened through the project reader with the layout window
// open: the grid is built from the read scene once the change queue is
// worked off.
#include <gtest/gtest.h>

#include "animator/files/project_element_chunks.h"
#include "animator/files/project_forms.h"
#include "animator/files/project_reader.h"
#include "animator/files/project_references.h"
#include "animator/files/project_state.h"
#include "animator/files/project_writer.h"
#include "animator/files/tests/element_record_fixture.h"
#include "animator/files/tests/project_test_support.h"
#include "animator/layout/layout_draw_cells.h"
#include "animator/layout/layout_images.h"
#include "animator/layout/layout_project.h"
#include "animator/layout/layout_rows.h"
#include "animator/layout/tests/layout_test_support.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/hierarchy.h"
#include "animator/scene/selection.h"

namespace layout_test {
namespace {

using Atlas::Strm_MemoryStream;

class LayoutProjectFileTest : public element_records_test::ElementRecordTest {
 protected:
  void SetUp() override {
    ElementRecordTest::SetUp();
    ElementList_DeleteAll();
    ProjectForms_Reset();
    ProjectResolvers_Reset();
    Project_State() = ProjectState();
    ProjectElementChunks_Register();
    Layout_RegisterProjectForm();
    Layout_InstallServices(true);
    Layout_ModuleState() = LayoutModuleState{};
  }
  void TearDown() override {
    if (window_.state.model) Layout_FreeModel();
    LayoutWindowState::Install(nullptr);
    Layout_InstallServices(false);
    ProjectForms_Reset();
    ProjectResolvers_Reset();
    ElementRecordTest::TearDown();
  }
  // The fixture: camera, light, material, model file, groups A > B > C.
  void BuildFixture(Strm_MemoryStream& file) {
    Element* camera = Add(kKindCamera);
    Element_SetName(camera, FWStr<63>("Camera"));
    AddChannel(camera, 1010);
    Element_SetName(Add(kKindLight), FWStr<63>("Light"));
    Element_SetName(Add(kKindMaterial), FWStr<63>("Glaze"));
    auto* modelFile = Make<ModelFileElement>(kKindModelFile);
    const Atlas::FS_Locator path("/models/cup.fact");
    ModelFile_SetFileSpec(modelFile, &path);
    Element_SetName(modelFile, FWStr<63>("cup.fact"));
    Element* groups[3];
    for (int i = 0; i < 3; ++i) {
      groups[i] = Add(kKindGroup);
      Element_SetName(groups[i], FWStr<63>(i == 0 ? "A" : i == 1 ? "B" : "C"));
    }
    Atlas::ObjectNodeSetParent(groups[1], groups[0]);
    Atlas::ObjectNodeSetParent(groups[2], groups[1]);
    Element_RenumberHierarchy();
    ASSERT_TRUE(WriteProject(file, FWStr<15>("Fixture.prj"), FWStr<15>("")));
    ElementList_DeleteAll();
    scene_test::DrainChanges();
  }
  // Opens the file as the open command does: read, resolve, then the idle
  // handler works the queue off.
  void Open(Strm_MemoryStream& file) {
    window_.state = LayoutViewState{};
    window_.state.model = LayoutModel_New();
    ASSERT_NE(window_.state.model, nullptr);
    LayoutWindowState::Install(&window_.state);
    file.SetPosition(0);
    ASSERT_EQ(ReadProjectStream(file, FWStr<15>("Fixture.prj"), false, nullptr), kProjectReadComplete);
    ResolveProjectReferences();
    // The open sequence numbers the hierarchy after resolving.
    ASSERT_FALSE(Element_RenumberHierarchy());
    WorkOffLayoutChanges();
  }
  LayoutModel* Model() { return window_.state.model; }
  static Element* Named(std::int32_t kind, const char* name) {
    for (Element* e = Element_FirstOfKind(kind); e; e = Element_NextOfKind(e))
      if (std::string(Element_NameString(e).CString()) == name) return e;
    return nullptr;
  }
  std::int32_t RowOf(Element* e) { return LayoutModel_FindChannelRow(Model(), e, 0, 1); }
  std::vector<std::int32_t> Icons(Element* e) {
    std::vector<std::int32_t> ids;
    for (std::int32_t slot : {1, 2})
      for (const LayoutCell& cell : LayoutGrid_Row(&Model()->grid, slot, RowOf(e))->cells)
        if (cell.Type() == kCellIcon) ids.push_back(LayoutIcon_IdFor(cell));
    return ids;
  }
  std::int32_t Indent(Element* e) {
    return LayoutRow_FindCell(LayoutGrid_Row(&Model()->grid, 2, RowOf(e)), kCellIndent)->rect.Width();
  }
  project_test::FeedbackScope ui_;
  LayoutWindowDouble window_;
};

TEST_F(LayoutProjectFileTest, AProjectWithoutGridDataOpensIntoRowsInHierarchyOrder) {
  Strm_MemoryStream file;
  BuildFixture(file);
  // No window was open at the save: the file holds no grid.
  for (const project_test::TopChunk& c : project_test::TopChunks(file)) EXPECT_NE(c.formType, "prol");
  Open(file);

  EXPECT_EQ(Layout_GetViewFlag(), 0);
  Element* a = Named(kKindGroup, "A");
  Element* b = Named(kKindGroup, "B");
  Element* c = Named(kKindGroup, "C");
  Element* camera = Element_FirstOfKind(kKindCamera);
  Element* model = Element_FirstOfKind(kKindModelFile);
  ASSERT_TRUE(a && b && c && camera && model);
  ASSERT_EQ(Atlas::ObjectNodeParent(c), b);

  // Order mode 2: the light-weight elements first, then the full ones in
  // hierarchy order.
  std::vector<Element*> rows;
  for (std::int32_t r = 1; r <= Model()->grid.rowCount; ++r)
    if (LayoutGrid_Row(&Model()->grid, 2, r)->depth == 0)
      if (LayoutCell* head = LayoutModel_RowHead(Model(), r)) rows.push_back(head->object);
  ASSERT_EQ(rows.size(), 7u);
  bool full = false;
  for (Element* e : rows) {
    if (Element_IsFull(e)) full = true;
    else EXPECT_FALSE(full) << "a light-weight element after a full one";
  }
  const auto at = [&](Element* e) { return std::find(rows.begin(), rows.end(), e) - rows.begin(); };
  EXPECT_LT(at(a), at(b));
  EXPECT_LT(at(b), at(c));
  EXPECT_EQ(Indent(a), 0);
  EXPECT_EQ(Indent(b), 16);
  EXPECT_EQ(Indent(c), 32);

  for (std::int32_t slot = 1; slot <= kLayoutPaneCount; ++slot)
    EXPECT_EQ(std::int32_t(Model()->grid.panes[slot].rows.size()), Model()->grid.rowCount) << slot;

  EXPECT_THAT(Icons(camera), ::testing::ElementsAre(152, 151, 154, 501));
  EXPECT_THAT(Icons(model), ::testing::ElementsAre(154, 581));
}

// The grid the window held at the save comes back with the project, and the
// second save of the reopened project gives the same bytes.
TEST_F(LayoutProjectFileTest, AGridSavedWithTheProjectIsRestoredFromIt) {
  Strm_MemoryStream fixture;
  BuildFixture(fixture);
  Open(fixture);
  Element* camera = Element_FirstOfKind(kKindCamera);
  const std::int32_t rows = Model()->grid.rowCount;
  ASSERT_TRUE(LayoutModel_OpenRows(Model(), RowOf(camera)));
  ASSERT_GT(Model()->grid.rowCount, rows);
  const std::int32_t opened = Model()->grid.rowCount;

  Strm_MemoryStream saved;
  ASSERT_TRUE(WriteProject(saved, FWStr<15>("Fixture.prj"), FWStr<15>("")));
  Layout_FreeModel();
  ElementList_DeleteAll();
  scene_test::DrainChanges();
  Open(saved);
  EXPECT_EQ(Layout_GetViewFlag(), 1);
  EXPECT_EQ(Model()->grid.rowCount, opened);
  Strm_MemoryStream again;
  ASSERT_TRUE(WriteProject(again, FWStr<15>("Fixture.prj"), FWStr<15>("")));
  EXPECT_EQ(std::vector<std::uint8_t>(again.Data(), again.Data() + again.Size()),
            std::vector<std::uint8_t>(saved.Data(), saved.Data() + saved.Size()));
}

// A merge through the reader keeps the open grid, opened rows included, and
// the merged elements gain rows.
TEST_F(LayoutProjectFileTest, AMergeThroughTheReaderKeepsTheOpenRows) {
  Strm_MemoryStream fixture;
  BuildFixture(fixture);
  Strm_MemoryStream other;
  other.Write(fixture.Data(), fixture.Size());
  Open(fixture);
  Element* camera = Element_FirstOfKind(kKindCamera);
  ASSERT_TRUE(LayoutModel_OpenRows(Model(), RowOf(camera)));
  const std::int32_t opened = Model()->grid.rowCount;
  other.SetPosition(0);
  ASSERT_EQ(ReadProjectStream(other, FWStr<15>("Other.prj"), true, nullptr), kProjectReadComplete);
  ResolveProjectReferences();
  ASSERT_FALSE(Element_RenumberHierarchy());
  WorkOffLayoutChanges();
  // The fixture's seven elements once more.
  EXPECT_EQ(Model()->grid.rowCount, opened + 7);
  EXPECT_GT(LayoutModel_SubtreeEnd(Model(), RowOf(camera)), RowOf(camera));
}

}  // namespace
}  // namespace layout_test
