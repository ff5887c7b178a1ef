// Entry points that keep rows in step with keys, curve types, columns and
// names, and the grid's hit tests.
#include "animator/channels/channel_values.h"
#include "animator/channels/curves/project_time.h"
#include "animator/layout/layout_rows.h"
#include "animator/layout/layout_sheet_cells.h"
#include "animator/layout/tests/layout_test_support.h"
#include "animator/scene/element_removal.h"

namespace layout_test {
namespace {

// Checks what the layout's entry points do to its rows, cells and panes after the scene changes.
// The fixture opens the window, adds one camera and opens its row, so row 1 is the camera and
// channelRow is the row of its position channel. A test typically changes a channel or a name,
// calls the entry point that has to notice, and reads the result from the shared grid. Row numbers
// count from 1 and hold only until rows above them open or close.
class LayoutEntryTest : public LayoutTest {
 protected:
  void SetUp() override {
    LayoutTest::SetUp();
    OpenWindow();
    camera = Add(kKindCamera);
    position = ChannelOf(camera, 1010);
    Element_DeriveTransformModes(camera);
    Layout_AddElement(camera);
    ASSERT_TRUE(LayoutModel_OpenRows(Model(), 1));
    channelRow = LayoutModel_FindChannelRow(Model(), camera, 1010, 1);
    ASSERT_GT(channelRow, 0);
  }
  // Counts heads in either key-parameter state. A row without a head adds 0, because the null test
  // ends the && before the state is read.
  std::int32_t KeyRows() {
    std::int32_t n = 0;
    for (std::int32_t r = 1; r <= Layout_RowCount(); ++r)
      n += Head(r) && (Head(r)->state == kRowKeyParameterA || Head(r)->state == kRowKeyParameterB);
    return n;
  }
  Element* camera = nullptr;
  Channel* position = nullptr;
  std::int32_t channelRow = 0;
};

TEST_F(LayoutEntryTest, OpenRowsGainAndLoseTheirKeyParameterRows) {
  ASSERT_TRUE(LayoutModel_OpenRows(Model(), channelRow));
  EXPECT_EQ(KeyRows(), 0);
  const std::int32_t before = Layout_RowCount();
  const double v[3] = {1, 2, 3};
  ASSERT_TRUE(Channel_InsertKey(position, 0.5, ValueTypeThree, v));
  // The key-parameter rows depend on there being more than one main key, so the insert is first
  // shown to have passed that limit.
  ASSERT_GT(Channel_MainKeyCount(position), 1);
  Layout_CheckOpenRows();
  EXPECT_EQ(KeyRows(), 2);
  EXPECT_EQ(Layout_RowCount(), before + 2);
  EXPECT_EQ(Head(channelRow + 2)->state, kRowKeyParameterA) << "right after the interpolation heading";
  EXPECT_THAT(PaneRowCounts(), ::testing::Each(std::size_t(before + 2)));
  Channel_DeleteKeys(position, KeyAll, 0);
  ASSERT_LE(Channel_MainKeyCount(position), 1);
  Layout_CheckOpenRows();
  EXPECT_EQ(KeyRows(), 0);
  EXPECT_EQ(Layout_RowCount(), before);
}

TEST_F(LayoutEntryTest, ACurveTypeChangeClosesAndDimsTheInterpolationHeading) {
  // Set before the rows open: with 2 the heading can be opened onto three rows, with 1 it cannot.
  Channel_SetInterpolation(position, 2);
  ASSERT_TRUE(LayoutModel_OpenRows(Model(), channelRow));
  const std::int32_t heading = channelRow + 1;
  ASSERT_EQ(Head(heading)->state, kRowInterpolationHead);
  ASSERT_TRUE(LayoutModel_OpenRows(Model(), heading));
  const std::int32_t open = Layout_RowCount();
  Channel_SetInterpolation(position, 1);
  Layout_UpdateRowRange(camera, 1010, 2, 1, -1);
  EXPECT_EQ(Layout_RowCount(), open - 3) << "the three interpolation rows closed";
  EXPECT_EQ(LayoutRow_FindCell(Row(2, heading), kCellTriangle)->state, 0);
  // The channel's interpolation is not set again here; 1 and 5 are passed as numbers, and the
  // triangle goes from 0, nothing to open, to 1, closed but able to open.
  Layout_UpdateRowRange(camera, 1010, 1, 5, -1);
  EXPECT_EQ(LayoutRow_FindCell(Row(2, heading), kCellTriangle)->state, 1);
}

TEST_F(LayoutEntryTest, KeyAndFrameCountsGiveTheSheetsTheirColumns) {
  LayoutGrid& grid = Model()->grid;
  LayoutPane& sheetB = grid.panes[LayoutGrid_PaneIndexOf(&grid, kPaneSheetB)];
  // One count has to agree in three places: the frame marks of sheet B's value cells, those of its
  // first header cell, and the model's own count.
  auto expectColumns = [&](std::int32_t keys) {
    for (auto& row : sheetB.rows)
      for (const LayoutCell& cell : row->cells)
        if (cell.Type() == kCellSheetValues) {
          EXPECT_EQ(FrameMarks_Count(sheetB.frameMarks, &cell), keys);
        }
    EXPECT_EQ(FrameMarks_Count(sheetB.frameMarks, &sheetB.header.front()->cells.front()), keys);
    EXPECT_EQ(Model()->keyColumnCount, keys) << "new rows take it too";
  };
  // Keys and no frame keys: a column per key.
  for (int n = 1; n <= 7; ++n) {
    const double v[3] = {double(n * 10), 0, 0};
    ASSERT_TRUE(Channel_AppendKey(position, n / 10.0, ValueTypeThree, v));
  }
  Layout_KeyCountChanged();
  expectColumns(7);
  SheetValue seventh;
  ASSERT_TRUE(Sheet_KeyValue(position, 2, kRowComponent, 7, &seventh));
  EXPECT_EQ(seventh.value, 70);
  const double v[3] = {80, 0, 0};
  ASSERT_TRUE(Channel_AppendKey(position, 0.8, ValueTypeThree, v));
  // Empties the queue, so that a message 27 found afterwards comes from the next call.
  scene_test::DrainChanges();
  Layout_KeyCountChanged();
  expectColumns(8);
  bool posted = false;
  for (const ChangeMessage& m : scene_test::DrainChanges()) posted |= m.code == 27 && m.object == ChangeNumber(3);
  EXPECT_TRUE(posted);
  // Frame keys are no key columns.
  Channel_DeleteKeys(position, KeyAll, 0);
  for (int n = 1; n <= 3; ++n) ASSERT_TRUE(Channel_AppendKey(position, n / 10.0, ValueTypeThree, v));
  Element* sampled = Add(kKindCamera);
  Channel* x = ChannelOf(sampled, 1030);
  for (std::int32_t f = 1; f <= 101; ++f) {
    const double value = f;
    Channel_PutFrameValue(x, f, ValueTypeDouble, &value);
  }
  Layout_KeyCountChanged();
  expectColumns(3);
}

TEST_F(LayoutEntryTest, RowHitsAnswerASoundGroupsFirstRow) {
  for (int i = 0; i < 3; ++i) Layout_AddElement(Add(kKindLight));
  LayoutGrid& grid = Model()->grid;
  const std::int32_t rows = Layout_RowCount();
  grid.panes[3].rect = FWRect(200, 40, 500, 400);
  // The second and third rows stand for the first, as a sound group does.
  Row(3, 2)->value = -1;
  Row(3, 3)->value = -2;
  LayoutRow* hit = nullptr;
  // Points are given as vertical, then horizontal. The pane's top is 40 and rows follow 17 pixels
  // apart, so 42, 59, 76 and 93 fall in rows 1 to 4; the values -1 and -2 lead rows 2 and 3 back
  // to row 1.
  EXPECT_EQ(LayoutGrid_RowAt(Model(), FWPoint(40 + 2, 300), 3, &hit), 1);
  EXPECT_EQ(LayoutGrid_RowAt(Model(), FWPoint(40 + 17 + 2, 300), 3, &hit), 1);
  EXPECT_EQ(hit, Row(3, 1));
  EXPECT_EQ(LayoutGrid_RowAt(Model(), FWPoint(40 + 34 + 2, 300), 3, &hit), 1);
  EXPECT_EQ(LayoutGrid_RowAt(Model(), FWPoint(40 + 51 + 2, 300), 3, &hit), rows >= 4 ? 4 : 0);
  EXPECT_EQ(LayoutGrid_RowAt(Model(), FWPoint(20, 300), 3, &hit), 0) << "above the pane";
  // Panes are hit only while shown, 2 pixels in from their sides.
  grid.frame = FWRect(0, 20, 500, 400);
  EXPECT_EQ(LayoutGrid_PaneAt(Model(), FWPoint(100, 300)), 3);
  EXPECT_EQ(LayoutGrid_PaneAt(Model(), FWPoint(100, 201)), 0);
  grid.panes[3].shown = 0;
  EXPECT_EQ(LayoutGrid_PaneAt(Model(), FWPoint(100, 300)), 0);
}

TEST_F(LayoutEntryTest, FittingNamesFollowsARename) {
  const std::int32_t row = LayoutModel_FindChannelRow(Model(), camera, 0, 1);
  LayoutCell* name = LayoutRow_FindCell(Row(2, row), kCellElementName);
  // Copied now, since the fit changes this same cell in place and name keeps pointing at it.
  const std::int32_t before = name->rect.Width();
  FWStr<63> longer("A much longer camera name than before");
  Element_SetName(camera, longer);
  Layout_FitNames(camera);
  EXPECT_EQ(name->rect.Width(), Layout_MeasureElementName(camera) + 3);
  EXPECT_GT(name->rect.Width(), before);
}

}  // namespace
}  // namespace layout_test

namespace layout_test {
namespace {

TEST_F(LayoutEntryTest, OpenAllOpensWholeSubtreesAndClosesThemAgain) {
  // Interpolation 2 and a second key give the position both kinds of extra rows, so the sum below
  // is 1 + 1 + 1 + 3 + 2 + 3 = 11.
  Channel_SetInterpolation(position, 2);
  const double v[3] = {1, 2, 3};
  ASSERT_TRUE(Channel_InsertKey(position, 0.5, ValueTypeThree, v));
  Layout_OpenAll(7);
  // Element, position, heading, three interpolation rows, two key-parameter
  // rows and three components.
  EXPECT_EQ(Layout_RowCount(), 11);
  for (std::int32_t r = 1; r <= Layout_RowCount(); ++r) {
    LayoutCell* triangle = LayoutRow_FindCell(Row(2, r), kCellTriangle);
    if (triangle) {
      EXPECT_NE(triangle->state, 1) << "row " << r << " left closed";
    }
  }
  Layout_OpenAll(10);
  EXPECT_EQ(Layout_RowCount(), 1);
  EXPECT_THAT(PaneRowCounts(), ::testing::Each(std::size_t(1)));
}

TEST_F(LayoutEntryTest, TheThirdColumnShowsThePaneOfItsMode) {
  struct Case {
    std::int16_t mode;
    std::int32_t paneId;
  };
  LayoutGrid& grid = Model()->grid;
  LayoutPane_SetAnchor(&grid.panes[LayoutGrid_PaneIndexOf(&grid, kPaneSheetA)], 1, 1, 3);
  // The order of the cases matters: sheet A is shown first with its anchor on column 3, and sheet
  // C directly after it, which the last check relies on.
  for (const Case& c : {Case{2, kPaneSheetA}, Case{3, kPaneSheetC}, Case{4, kPaneSheetB}, Case{1, kPaneTimeBar}}) {
    SCOPED_TRACE(c.mode);
    View().thirdColumnMode = c.mode;
    Layout_SetViewMode();
    EXPECT_EQ(grid.panes[3].id, c.paneId);
    // The header cell packs the mode in the high half above a fixed 524: mode 2 gives 131072 + 524
    // = 131596.
    EXPECT_EQ(LayoutGrid_FindHeaderCell(&grid, 2, kCellNameHeader)->value, c.mode * 65536 + 524);
    std::vector<std::int32_t> ids;
    for (std::int32_t slot = 1; slot <= kLayoutPaneCount; ++slot) ids.push_back(grid.panes[slot].id);
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (std::vector<std::int32_t>{1, 2, 3, 4, 5, 6})) << "every pane still once";
  }
  // Sheet C took sheet A's selection when it was shown after it.
  EXPECT_EQ(grid.panes[LayoutGrid_PaneIndexOf(&grid, kPaneSheetC)].selection.anchorColumn, 3);
}

}  // namespace
}  // namespace layout_test

namespace layout_test {
namespace {

TEST_F(LayoutEntryTest, FrameRangeAndPackedPanes) {
  LayoutGrid& grid = Model()->grid;
  std::int32_t first = 0, last = 0;
  Layout_GetFrameRange(&first, &last);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(last, Time_FrameCount()) << "nothing selected: the scene's frames";
  // Anchor 9 and end 4 run backwards, yet the range comes back in rising order, 4 to 9.
  LayoutPane_SetAnchor(&grid.panes[3], 1, 1, 9);
  LayoutGrid_SetSelection(&grid.panes[3], 1, 1, 4);
  Layout_GetFrameRange(&first, &last);
  EXPECT_EQ(first, 4);
  EXPECT_EQ(last, 9);
  // Anchor and end on the same column make a selection of one frame, which is treated as a start
  // and reaches on to the last frame.
  LayoutGrid_SetSelection(&grid.panes[3], 1, 1, 9);
  Layout_GetFrameRange(&first, &last);
  EXPECT_EQ(last, Time_FrameCount()) << "one frame reaches the last";
  // The gaps close from the left with one pixel between panes and the widths kept: pane 1 ends at
  // 40, pane 2 goes to 41 and ends at 41 + 133 = 174, pane 3 starts at 175.
  grid.panes[1].rect = FWRect(0, 20, 40, 300);
  grid.panes[2].rect = FWRect(60, 20, 193, 300);
  grid.panes[3].rect = FWRect(300, 20, 500, 300);
  Layout_PackPanes();
  EXPECT_EQ(grid.panes[2].rect.left, 41);
  EXPECT_EQ(grid.panes[2].rect.Width(), 133);
  EXPECT_EQ(grid.panes[3].rect.left, 175);
  EXPECT_EQ(grid.panes[3].rect.Width(), 200);
}

}  // namespace
}  // namespace layout_test
