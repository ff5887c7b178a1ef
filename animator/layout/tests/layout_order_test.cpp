// Row order, name indents, display modes and the hide and show commands.
#include "animator/layout/layout_hide.h"
#include "animator/layout/layout_order.h"
#include "animator/layout/layout_rows.h"
#include "animator/layout/tests/layout_test_support.h"
#include "animator/scene/hierarchy.h"
#include "animator/scene/selection.h"

namespace layout_test {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// Checks which rows the layout grid shows, in what order and how they look, after changes to the
// scene, the view's modes or the hidden state. The fixture opens a window, and most tests then
// build one scene of eight elements. A test sets a mode or runs a command, lets the grid catch up
// through a direct redraw or by working off the change queue, and reads rows and cells back.
// Expected orders come from Layout_FillOrder, so those checks compare the grid with the order
// function and not with a fixed list.
class LayoutOrderTest : public LayoutTest {
 protected:
  void SetUp() override {
    LayoutTest::SetUp();
    OpenWindow();
  }
  // Camera, light, material, model file, sound and groups A > B > C.
  void BuildScene() {
    camera = Add(kKindCamera);
    light = Add(kKindLight);
    material = Add(kKindMaterial);
    model = Add(kKindModelFile);
    sound = Add(kKindSound);
    a = Add(kKindGroup);
    b = Add(kKindGroup);
    c = Add(kKindGroup);
    Atlas::ObjectNodeSetParent(b, a);
    Atlas::ObjectNodeSetParent(c, b);
    Element_RenumberHierarchy();
    HierarchyOrder_Invalidate();
  }
  // The top index is that of the last entry, not a count, so the loop includes it.
  std::vector<Element*> Expected(std::int16_t mode) {
    ElementStack stack;
    EXPECT_TRUE(Layout_FillOrder(mode, stack));
    std::vector<Element*> out;
    for (std::int32_t i = 0; i <= IntStack_TopIndex(stack); ++i) out.push_back(IntStack_At(stack, i));
    return out;
  }
  // The element must have a row: the search gives 0 for none, and the cell found is used without a
  // check.
  std::int32_t Indent(Element* e) {
    const std::int32_t row = LayoutModel_FindChannelRow(Model(), e, 0, 1);
    return LayoutRow_FindCell(Row(2, row), kCellIndent)->rect.Width();
  }
  LayoutCell* TimeBar(Element* e) {
    return LayoutGrid_Cell(&Model()->grid, 3, LayoutModel_FindChannelRow(Model(), e, 0, 1), 1);
  }
  // Null until BuildScene; tests that skip it add just the elements they need.
  Element *camera = nullptr, *light = nullptr, *material = nullptr, *model = nullptr, *sound = nullptr;
  Element *a = nullptr, *b = nullptr, *c = nullptr;
};

TEST_F(LayoutOrderTest, HierarchyOrderPutsLightWeightElementsFirstAndIndentsByLevel) {
  BuildScene();
  // Drops the changes posted while the scene was built, so the queue holds only what comes after.
  Drain();
  Layout_RebuildAll();
  Element_PostChange(25, nullptr, 0x4fffff0);
  WorkOffChanges();
  const std::vector<Element*> rows = ElementRows();
  EXPECT_THAT(rows, ElementsAreArray(Expected(2)));
  ASSERT_EQ(rows.size(), 8u);
  for (std::size_t i = 0; i < 3; ++i) EXPECT_FALSE(Element_IsFull(rows[i])) << i;
  // Each level adds 16: A is at level 0, B at 1 with 16, C at 2 with 32. The camera has no parent
  // and stays at 0.
  EXPECT_THAT((std::vector<std::int32_t>{Indent(a), Indent(b), Indent(c), Indent(camera)}), ElementsAre(0, 16, 32, 0));
  // The triangle moved with the indent.
  const std::int32_t row = LayoutModel_FindChannelRow(Model(), c, 0, 1);
  EXPECT_EQ(LayoutRow_FindCell(Row(2, row), kCellTriangle)->rect.left,
            LayoutRow_FindCell(Row(2, row), kCellIndent)->rect.left + 32);
  // Every pane must have one row for each of the eight elements, or rows would no longer line up
  // across the panes.
  EXPECT_THAT(PaneRowCounts(), ::testing::Each(std::size_t(8)));
}

TEST_F(LayoutOrderTest, EveryOrderModeFollowsItsSequence) {
  BuildScene();
  Element_SetLabel(camera, 9);
  Element_SetLabel(light, 0);
  Element_SetLabel(a, 3);
  Layout_RebuildAll();
  for (std::int16_t mode = 1; mode <= 9; ++mode) {
    SCOPED_TRACE(mode);
    View().orderMode = mode;
    Layout_RedrawAll();
    Layout_RefreshAll();
    EXPECT_THAT(ElementRows(), ElementsAreArray(Expected(mode)));
    // Only mode 2 indents. Mode 3 runs right after it on the same rows, so C's 32 must be taken
    // back to 0.
    if (mode != 2) {
      EXPECT_EQ(Indent(c), 0);
    }
  }
  // Label 0 after the other labels but before label 9.
  View().orderMode = 4;
  Layout_RedrawAll();
  const std::vector<Element*> rows = ElementRows();
  EXPECT_EQ(rows.back(), camera);
  // Accepts the light or any other element with label 0, as the light need not be the only one.
  EXPECT_EQ(rows[rows.size() - 2]->kind == kKindLight || Element_GetLabel(rows[rows.size() - 2]) == 0, true);
}

TEST_F(LayoutOrderTest, ANullReorderKeepsTheSelections) {
  camera = Add(kKindCamera);
  light = Add(kKindLight);
  a = Add(kKindGroup);
  Element_SetLabel(a, 1);
  Layout_RebuildAll();
  // Settles the rows in their order first, so that the next redraw has nothing to move.
  Layout_RedrawAll();
  LayoutPane* sheet = &Model()->grid.panes[LayoutGrid_PaneIndexOf(&Model()->grid, kPaneSheetA)];
  LayoutPane_SetAnchor(sheet, 1, 1, 2);
  LayoutGrid_SetSelection(sheet, 2, 1, 3);
  LayoutPane_MarkRange(sheet, 0, 1, 2, 2, 3, true);
  Model()->edit.row = 2;
  Layout_RedrawAll();
  EXPECT_EQ(sheet->selection.anchorRow, 1);
  EXPECT_EQ(sheet->selection.endColumn, 3);
  EXPECT_TRUE(FrameMarks_Test(sheet->frameMarks, LayoutGrid_Cell(&Model()->grid, 4, 2, 1), 3));
  EXPECT_EQ(Model()->edit.row, 2);
  // A reorder that moves rows clears them.
  View().orderMode = 4;
  // Saved to prove below that mode 4 really moved rows; without that, the cleared selection would
  // show nothing about reordering.
  const std::vector<Element*> before = ElementRows();
  Layout_RedrawAll();
  ASSERT_NE(ElementRows(), before);
  // Rows count from 1, so anchor row 0 means no selection; the edit row uses -1 for none.
  EXPECT_EQ(sheet->selection.anchorRow, 0);
  EXPECT_EQ(Model()->edit.row, -1);
}

TEST_F(LayoutOrderTest, ASoundRowsTimeBarValueByDisplayMode) {
  sound = Add(kKindSound);
  Layout_AddElement(sound);
  for (std::int16_t mode = 1; mode <= 8; ++mode) {
    SCOPED_TRACE(mode);
    // -1 is a value the modes do not write, so it tells a bar set to 0 from one left alone. Modes
    // 1, 3, 6 and 8 write 0; the others must keep the -1.
    TimeBar(sound)->value = -1;
    View().displayMode = mode;
    Layout_ApplyDisplayMode();
    const bool zeroed = mode == 1 || mode == 3 || mode == 6 || mode == 8;
    EXPECT_EQ(TimeBar(sound)->value, zeroed ? 0 : -1);
  }
}

TEST_F(LayoutOrderTest, DisplayModesSetWhatElementRowsShowAndWhetherTheyOpen) {
  BuildScene();
  Layout_RebuildAll();
  struct Case {
    std::int16_t mode;
    Element** element;
    std::int32_t triangle;  // after the mode, from closed
    // The sub-code expected afterwards, or -1 for unchanged. 0 cannot serve for that, as it is
    // itself an expected code.
    std::int32_t timeBarCode;
  };
  // For example, mode 6 takes the camera's triangle from 1 to 0 and its sub-code from 77 to 0,
  // while mode 7 leaves both at 1 and 77.
  const Case cases[] = {
      {1, &camera, 1, 3}, {1, &material, 1, 3},
      {6, &material, 1, -1},  // keeps what it showed
      {6, &camera, 0, 0},     {7, &camera, 1, -1},  // no folder 1000: unchanged
      {7, &material, 0, 0},   {8, &material, 0, 3}, {8, &camera, 1, 3},
      {9, &camera, 0, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(::testing::Message() << "mode " << k.mode << " kind " << (*k.element)->kind);
    const std::int32_t row = LayoutModel_FindChannelRow(Model(), *k.element, 0, 1);
    LayoutCell* triangle = LayoutRow_FindCell(Row(2, row), kCellTriangle);
    // Triangle and code are set afresh for each case, because the cases share one grid and would
    // otherwise start from what the last mode left.
    triangle->state = 1;
    TimeBar(*k.element)->code = RowCode_Make(kCellTimeBar, 77);
    View().displayMode = k.mode;
    Layout_ApplyDisplayMode();
    EXPECT_EQ(triangle->state, k.triangle);
    EXPECT_EQ(TimeBar(*k.element)->SubCode(), k.timeBarCode < 0 ? 77 : k.timeBarCode);
  }
}

TEST_F(LayoutOrderTest, HiddenElementsLoseTheirRows) {
  BuildScene();
  Layout_RebuildAll();
  // The selection list and the element's own selected flag are separate, and both are set here.
  Selection_Add(camera);
  Element_SetSelected(camera, true);
  WorkOffChanges();
  Layout_HideElements(true);
  WorkOffChanges();
  // 0 is the search's answer for no row.
  EXPECT_EQ(LayoutModel_FindChannelRow(Model(), camera, 0, 1), 0);
  // Hiding a group's children takes its descendants' rows.
  Selection_Clear();
  Selection_Add(a);
  // Works on the selection list, which holds only A: A keeps its row, while its child B and
  // grandchild C lose theirs.
  Selection_ToggleOptionBit15();
  WorkOffChanges();
  EXPECT_GT(LayoutModel_FindChannelRow(Model(), a, 0, 1), 0);
  EXPECT_EQ(LayoutModel_FindChannelRow(Model(), b, 0, 1), 0);
  EXPECT_EQ(LayoutModel_FindChannelRow(Model(), c, 0, 1), 0);
  // B and C were hidden through A's flag and the camera by the hide command, so both are undone:
  // the flag by a second toggle, the camera by showing with either argument.
  Selection_ToggleOptionBit15();
  Layout_ShowElements(true);
  Layout_ShowElements(false);
  WorkOffChanges();
  EXPECT_EQ(ElementRows().size(), 8u) << "everything is back";
  Selection_Clear();
}

TEST_F(LayoutOrderTest, HideAndShowCommandsPostOnlyOnChange) {
  BuildScene();
  // Only the elements' flags are set, not the selection list. With false the command hides what is
  // not selected, so with all eight flagged it has nothing to do and posts nothing.
  for (Element* e : {camera, light, material, model, sound, a, b, c}) Element_SetSelected(e, true);
  // Empties the queue so that the codes checked next come from the command alone.
  Drain();
  Layout_HideElements(false);
  EXPECT_THAT(Codes(Drain()), ElementsAre()) << "every element is selected";
  Layout_HideKind(kKindGroup);
  // Hiding three groups posts one set of four changes, not one set for each group.
  EXPECT_THAT(Codes(Drain()), ElementsAre(19, 25, 26, 39));
  EXPECT_TRUE(Element_InMarkedBranch(a));
  // The result tells whether the state changed, so hiding A a second time gives false.
  EXPECT_FALSE(Element_SetLayoutShown(a, false)) << "already hidden";
  Layout_ShowKind(kKindGroup);
  EXPECT_FALSE(Element_InMarkedBranch(a));
  Element* world = Add(kKindWorld);
  EXPECT_FALSE(Element_SetLayoutShown(world, false)) << "worlds are never hidden";
  // A selection of light-weight elements only has no children flag.
  Selection_Clear();
  Selection_Add(material);
  Drain();
  Selection_ToggleOptionBit15();
  EXPECT_TRUE(Drain().empty());
  // Twice restores the flag of every selected full element.
  Selection_Add(a);
  // The flags are compared as a whole, so a toggle that disturbed another bit would be noticed
  // too.
  const std::uint32_t before = Element_GetHierarchyFlags(a);
  Selection_ToggleOptionBit15();
  Selection_ToggleOptionBit15();
  EXPECT_EQ(Element_GetHierarchyFlags(a), before);
  Selection_Clear();
}

}  // namespace
}  // namespace layout_test
