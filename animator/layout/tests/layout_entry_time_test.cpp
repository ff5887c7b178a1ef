// The entry points that follow the current time and the time range, model
// file rows, and the grid's point queries.
#include "animator/channels/channel_values.h"
#include "animator/channels/curves/project_time.h"
#include "animator/layout/layout_rows.h"
#include "animator/layout/tests/layout_test_support.h"
#include "base/string_lists.h"
#include "framework/draw/font_spec.h"
#include "framework/draw/fonts.h"

namespace layout_test {
namespace {

// Sends change notices and direct calls to the layout and checks how its panes follow the current
// time, the project's range and new or renamed elements, and which cell or column lies under a
// point. The fixture adds the camera before the window opens, builds the rows, then gives the
// panes hand-set rectangles so that the expected pixels are fixed. Times come from the global
// gProjectTime, which tests write before a notice and TearDown resets for the next test.
class LayoutEntryTimeTest : public LayoutTest {
 protected:
  void SetUp() override {
    LayoutTest::SetUp();
    camera = Add(kKindCamera);
    OpenWindow();
    Layout_RebuildAll();
    LayoutGrid& grid = Model()->grid;
    for (std::int32_t slot = 1; slot <= kLayoutPaneCount; ++slot) grid.panes[slot].rect = FWRect(0, 18, 100, 300);
    grid.panes[3].rect = FWRect(200, 18, 500, 300);  // 3 s at 100 px/s
  }
  void TearDown() override {
    gProjectTime = ProjectTime{};
    LayoutTest::TearDown();
  }
  // Taken by slot, not by pane: it is the time bar only while that pane is in the third column.
  LayoutScrollState& Bar() { return Model()->grid.panes[3].scroller; }
  Element* camera = nullptr;
};

TEST_F(LayoutEntryTimeTest, ScrollingToTheCurrentTimeBringsItIntoView) {
  struct Case {
    double first, current, want;
  };
  // The bar shows 3 seconds from first. 1.0 and 2.99 lie inside 0 to 3 and leave it alone; 3.5
  // lies past the end and 1.0 lies before 2, so the bar then starts at the current time.
  const Case cases[] = {{0, 1.0, 0}, {0, 3.5, 3.5}, {2, 1.0, 1.0}, {0, 2.99, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.current);
    Bar().first = c.first;
    gProjectTime.currentTime = c.current;
    gProjectTime.currentFrame = 5;
    Layout_ChangeNotice(23, nullptr);
    EXPECT_DOUBLE_EQ(Bar().first, c.want);
    EXPECT_EQ(Model()->grid.panes[4].scroller.value, 4) << "sheet A at the current frame";
  }
}

TEST_F(LayoutEntryTimeTest, TheSelectionFollowsTheCurrentFrameInFrameModes) {
  LayoutModel_SwapPanes(Model(), 3, 4);  // sheet A in the third column
  LayoutSelection& s = Model()->grid.panes[3].selection;
  struct Case {
    std::int16_t mode;
    std::int32_t anchor, end;
  };
  // Mode 2 leaves the columns at 2 and 3. Modes 3 and 4 move the anchor to frame 10 and the end
  // with it, keeping the span of one: 3 becomes 11.
  const Case cases[] = {{2, 2, 3}, {3, 10, 11}, {4, 10, 11}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    // s refers into the grid, so this resets the pane's selection for each case.
    s = LayoutSelection{1, 1, 2, 1, 1, 3, 1, 1, 2};
    gProjectTime.timeMode = c.mode;
    gProjectTime.currentFrame = 10;
    Layout_ChangeNotice(24, nullptr);
    EXPECT_EQ(s.anchorColumn, c.anchor);
    EXPECT_EQ(s.endColumn, c.end);
  }
}

TEST_F(LayoutEntryTimeTest, TheTimeBarsRangeSpansTheProjectAndEveryKey) {
  gProjectTime.startTime = 0;
  gProjectTime.endTime = 10;
  Layout_ChangeNotice(32, nullptr);
  EXPECT_DOUBLE_EQ(Bar().timeStart, 0);
  EXPECT_DOUBLE_EQ(Bar().timeEnd, 10);
  Channel* position = ChannelOf(camera, 1010);
  const double v[3] = {1, 2, 3};
  // Keys on both sides of 0 to 10 push out both ends, to -1 and 20.
  ASSERT_TRUE(Channel_InsertKey(position, -1, ValueTypeThree, v));
  ASSERT_TRUE(Channel_InsertKey(position, 20, ValueTypeThree, v));
  // Cleared so that the check below sees the notice turn it on.
  Bar().shown = false;
  Layout_ChangeNotice(32, nullptr);
  EXPECT_DOUBLE_EQ(Bar().timeStart, -1);
  EXPECT_DOUBLE_EQ(Bar().timeEnd, 20);
  EXPECT_TRUE(Bar().shown) << "the time bar is a shown pane";
}

TEST_F(LayoutEntryTimeTest, AModelFilesGroupsGetTheirRowsInOneBatch) {
  Element* model = Add(kKindModelFile);
  std::vector<Element*> groups;
  for (std::int32_t index : {1, 2}) {
    Element* g = Add(kKindGroup);
    Element_AssignLinkValues(g, &model, nullptr, &index, nullptr);
    groups.push_back(g);
  }
  const std::int32_t before = Layout_RowCount();
  Layout_AddModelRows(model);
  EXPECT_EQ(Layout_RowCount(), before + 2);
  EXPECT_THAT(PaneRowCounts(), ::testing::Each(std::size_t(Layout_RowCount())));
  for (Element* g : groups) EXPECT_GT(LayoutModel_FindChannelRow(Model(), g, 0, 1), 0);
  Layout_AddModelRows(camera);  // no groups: nothing
  EXPECT_EQ(Layout_RowCount(), before + 2);
}

TEST_F(LayoutEntryTimeTest, CellAndColumnQueriesByPoint) {
  LayoutRowPtr row = LayoutRow_Create(2, 0, 0, FWRect(0, 0, 300, 18), 0);
  LayoutCell_Set(row->cells[0], kCellSpacer, 0, nullptr, 0, 0, 0, FWRect(0, 0, 50, 18));
  LayoutCell_Set(row->cells[1], kCellIcon, 1, nullptr, 0, 0, 0, FWRect(40, 0, 60, 18));
  // The row's own offset is 100 down and 10 across. Point (105, 20) is then (5, 10), in the first
  // cell alone; 55 across is 45, where the cells from 0 to 50 and 40 to 60 overlap; 130 down is
  // 30, below their height of 18.
  row->words[0] = 100, row->words[1] = 10;
  LayoutCell* hit = nullptr;
  EXPECT_EQ(LayoutRow_CellAt(row.get(), FWPoint(105, 20), &hit), 1);
  EXPECT_EQ(hit, &row->cells[0]);
  EXPECT_EQ(LayoutRow_CellAt(row.get(), FWPoint(105, 55), &hit), 2) << "the later cell wins";
  EXPECT_EQ(LayoutRow_CellAt(row.get(), FWPoint(130, 55), &hit), 0);
  EXPECT_EQ(hit, nullptr);

  // Sheet A, scrolled to column 3 (first shown column 3), 62 px columns.
  LayoutPane& sheet = Model()->grid.panes[4];
  sheet.rect = FWRect(100, 18, 400, 300);
  sheet.scroller.value = 3;
  sheet.sheetColumnWidth = 62;
  LayoutRow* placed = LayoutGrid_Row(&Model()->grid, 4, 1);
  placed->words[0] = 18;
  struct Case {
    std::int16_t x;
    std::int32_t left;
  };
  // Columns start at 100, 162, 224 and 286, so 161 still belongs to the first and 300 to the one
  // at 286. 99 lies left of the pane and must round down to the column at 38, not towards zero.
  const Case cases[] = {{100, 100}, {161, 100}, {162, 162}, {300, 286}, {99, 38}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    FWRect r;
    ASSERT_TRUE(ValueSheet_ColumnRect(Model(), 4, 1, 1, FWPoint(20, c.x), &r));
    EXPECT_EQ(r.left, c.left);
    EXPECT_EQ(r.Width(), 62);
    EXPECT_EQ(r.top, 18);
  }
  ImageBuffer image(FWRect(0, 0, 10, 10));
  image.Allocate();
  FWPoint popup;
  ASSERT_TRUE(ValueSheet_PopupPoint(Model(), *image.GetDrawContext(), 4, 1, 1, FWPoint(20, 170), &popup));
  EXPECT_EQ(popup, FWPoint(18 + 5, 162 + 4)) << "inside the column's corner";
  FWRect r;
  EXPECT_FALSE(ValueSheet_ColumnRect(Model(), 1, 1, 1, FWPoint(20, 10), &r)) << "not a sheet";
  EXPECT_FALSE(ValueSheet_ColumnRect(Model(), 4, 99, 1, FWPoint(20, 10), &r)) << "no such row";
}

TEST_F(LayoutEntryTimeTest, ARenamedChannelsRowFitsItsName) {
  Channel* position = ChannelOf(camera, 1010);
  position->nameIndex = -1;  // a name of its own, not the list's
  Element_DeriveTransformModes(camera);
  Layout_RebuildAll();
  const std::int32_t cameraRow = LayoutModel_FindChannelRow(Model(), camera, 0, 1);
  ASSERT_TRUE(LayoutModel_OpenRows(Model(), cameraRow));
  const std::int32_t row = LayoutModel_FindChannelRow(Model(), camera, 1010, 1);
  ASSERT_GT(row, 0);
  LayoutRow* names = Row(2, row);
  LayoutCell* name = LayoutRow_FindCell(names, kCellElementName);
  ASSERT_NE(name, nullptr);
  // Cell numbers count from 1, hence the + 1 on the distance from the first cell.
  const std::int32_t n = std::int32_t(name - names->cells.data()) + 1;
  // A wrong width and cleared flags, so that both the fit and the dirty mark must come from the
  // redraw call.
  LayoutRow_SetCellWidth(names, n, 1);
  names->flags = 0;
  position->nameIndex = 36;
  Layout_RedrawElement(position);
  FWStr<255> text;
  ChannelNameTable().Get(36, text);
  EXPECT_EQ(name->rect.Width(), FWGetTextWidth(Layout_Font(false), text.Data(), std::int32_t(text.Length())) + 2);
  EXPECT_TRUE(names->flags & kRowDirty) << "the row is marked for drawing";
}

TEST_F(LayoutEntryTimeTest, EntryPointsWithoutAWindowDoNothing) {
  CloseWindow();
  Layout_ScrollToCurrent();
  Layout_FollowCurrentTime();
  Layout_UpdateTimeRange();
  Layout_AddModelRows(camera);
  Layout_RedrawElement(ChannelOf(camera, 1010));
  EXPECT_EQ(Layout_GetEditor(), nullptr);
  EXPECT_EQ(Layout_RowCount(), 0);
}

}  // namespace
}  // namespace layout_test
