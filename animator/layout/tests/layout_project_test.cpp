// The grid in the project file: round trips, damaged copies and merges.
#include <cstring>

#include "animator/channels/channel_values.h"
#include "animator/channels/curves/project_time.h"
#include "animator/files/project_forms.h"
#include "animator/layout/layout_draw_grid.h"
#include "animator/layout/layout_entry.h"
#include "animator/layout/layout_project.h"
#include "animator/layout/layout_resize.h"
#include "animator/layout/layout_rows.h"
#include "animator/layout/tests/layout_test_support.h"
#include "base/byte_order.h"
#include "base/files/strm_memory_stream.h"
#include "framework/draw/image_buffer.h"

namespace layout_test {
namespace {

using Bytes = std::vector<std::uint8_t>;

class LayoutProjectTest : public LayoutTest {
 protected:
  void SetUp() override {
    LayoutTest::SetUp();
    OpenWindow();
    camera = Add(kKindCamera);
    for (std::int32_t id : {1010, 1100, 1230}) ChannelOf(camera, id);
    Element_DeriveTransformModes(camera);
    for (int i = 0; i < 3; ++i) groups.push_back(Add(kKindGroup));
    Layout_RebuildAll();
    Drain();
  }
  Bytes Write() {
    Atlas::Strm_MemoryStream s;
    Layout_WriteGridForm(s);
    Bytes bytes(s.GetSize());
    s.SetPosition(0);
    if (!bytes.empty()) s.Read(bytes.data(), std::uint32_t(bytes.size()));
    return bytes;
  }
  // Reads a written FORM back into the window, as the project reader does.
  void Read(Bytes bytes, bool merge = false) {
    ASSERT_GE(bytes.size(), 12u);
    const std::uint32_t declared = Atlas::LoadBE32(bytes.data() + 4) - 4;
    Atlas::Strm_MemoryStream s(bytes.data(), std::uint32_t(bytes.size()));
    s.SetPosition(12);
    ProjectReadContext context;
    context.merge = merge;
    Layout_ReadGridForm(s, declared, context);
    Layout_AfterProjectRead();
  }
  // Draws the grid laid out in a view of the size with every pane shown, the
  // sheets among them, so a damaged size reaches every cell's drawing.
  void DrawEveryPane(int width, int height) {
    Model()->grid.visiblePaneCount = kLayoutPaneCount;
    for (std::int32_t slot = 1; slot <= kLayoutPaneCount; ++slot) Model()->grid.panes[slot].shown = 1;
    Layout_Resize(Model(), FWRect(0, 0, width, height));
    ImageBuffer image(FWRect(0, 0, width, height));
    image.Allocate();
    ASSERT_NE(image.GetDrawContext(), nullptr);
    LayoutDraw_All(Model(), *image.GetDrawContext(), nullptr);
  }
  // A fresh, empty grid, as a window that has just opened has.
  void EmptyGrid() {
    LayoutModel_Free(View().model);
    View().model = LayoutModel_New();
  }
  std::size_t Find(const Bytes& bytes, const char* id, std::size_t from = 0) {
    for (std::size_t i = from; i + 4 <= bytes.size(); ++i)
      if (std::memcmp(bytes.data() + i, id, 4) == 0) return i;
    ADD_FAILURE() << "no " << id;
    return 0;
  }
  std::vector<std::int32_t> HeadValues() {
    std::vector<std::int32_t> v;
    for (std::int32_t r = 1; r <= Layout_RowCount(); ++r) v.push_back(Head(r) ? Head(r)->value : -1);
    return v;
  }
  Element* camera = nullptr;
  std::vector<Element*> groups;
};

TEST_F(LayoutProjectTest, OpenRowsAndASelectionSurviveASaveAndReopen) {
  const std::int32_t row = LayoutModel_FindChannelRow(Model(), camera, 0, 1);
  ASSERT_TRUE(LayoutModel_OpenRows(Model(), row));
  LayoutPane* sheet = &Model()->grid.panes[LayoutGrid_PaneIndexOf(&Model()->grid, kPaneSheetA)];
  LayoutPane_SetAnchor(sheet, 1, 1, 2);
  LayoutGrid_SetSelection(sheet, 2, 1, 4);
  LayoutPane_MarkRange(sheet, 0, 1, 2, 2, 4, true);
  const std::int32_t rows = Layout_RowCount();
  const std::vector<std::int32_t> heads = HeadValues();
  const Bytes first = Write();
  EmptyGrid();
  Read(first);
  EXPECT_EQ(Layout_GetViewFlag(), 1);
  EXPECT_EQ(Layout_RowCount(), rows);
  EXPECT_THAT(PaneRowCounts(), ::testing::Each(std::size_t(rows)));
  EXPECT_EQ(HeadValues(), heads);
  EXPECT_EQ(Head(row)->object, camera) << "objects resolved";
  EXPECT_EQ(LayoutRow_FindCell(Row(2, row), kCellTriangle)->state, 2) << "still open";
  sheet = &Model()->grid.panes[LayoutGrid_PaneIndexOf(&Model()->grid, kPaneSheetA)];
  EXPECT_EQ(sheet->selection.endColumn, 4);
  LayoutCell* cell = LayoutGrid_Cell(&Model()->grid, LayoutGrid_PaneIndexOf(&Model()->grid, kPaneSheetA), 2, 1);
  EXPECT_TRUE(FrameMarks_Test(sheet->frameMarks, cell, 3));
  EXPECT_FALSE(FrameMarks_Test(sheet->frameMarks, cell, 5));
  EXPECT_EQ(Write(), first) << "saving twice gives the same bytes";
}

TEST_F(LayoutProjectTest, DamagedCopiesOpenWithTheGridRebuiltOrLackingOnlyTheBadRow) {
  const Bytes good = Write();
  const std::int32_t rows = Layout_RowCount();
  auto setWord = [](Bytes& b, std::size_t at, std::uint32_t v) { Atlas::StoreBE32(b.data() + at, v); };
  struct Case {
    const char* name;
    std::function<void(Bytes&)> damage;
    std::int32_t rowsAfter;
    std::uint8_t flag;
  };
  const Case cases[] = {
      {"cut inside a pane", [&](Bytes& b) { b.resize(Find(b, "line", Find(b, "panl") + 4) + 20); }, rows, 0},
      {"row count beyond the chunk",
       [&](Bytes& b) {
         setWord(b, Find(b, "hder", Find(b, "panl")) + 8, 1000000);
       },
       rows, 0},
      {"pane id 7", [&](Bytes& b) { setWord(b, Find(b, "hder", Find(b, "panl")) + 16, 7); }, rows, 0},
      {"version 6", [&](Bytes& b) { setWord(b, Find(b, "vrsn") + 8, 6); }, rows, 0},
      {"a bit set far larger than the frame count",
       [&](Bytes& b) {
         // Sheet A's pool: record count, largest, then handle and count of the first set.
         const std::size_t panel = Find(b, "panl", Find(b, "panl", Find(b, "panl", Find(b, "panl") + 4) + 4) + 4);
         const std::size_t bits = Find(b, "bits", panel);
         setWord(b, bits + 12, 0x7FFFFFF0);
         setWord(b, bits + 20, 0x7FFFFFF0);  // its words are not in the chunk
       },
       rows, 0},
      {"a cell naming group 9 of 3",
       [&](Bytes& b) {
         // The name pane's rows: the row head of the last group's row.
         const std::size_t panel = Find(b, "panl", Find(b, "panl") + 4);
         const std::size_t line = Find(b, "line", panel);
         std::size_t at = line + 8;
         for (std::int32_t r = 1; r < rows; ++r) at += 32 + 28 * Atlas::LoadBE32(b.data() + at);
         setWord(b, at + 32 + 4, 9);
       },
       rows - 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes bytes = good;
    c.damage(bytes);
    EmptyGrid();
    Read(bytes);
    EXPECT_EQ(Layout_GetViewFlag(), c.flag);
    EXPECT_EQ(Layout_RowCount(), c.rowsAfter);
    EXPECT_THAT(PaneRowCounts(), ::testing::Each(std::size_t(c.rowsAfter)));
    for (std::int32_t r = 1; r <= Layout_RowCount(); ++r) ASSERT_NE(Head(r)->object, nullptr);
  }
}

// Column widths from a damaged file: a width the cell-size dialog would
// refuse leaves the pane its own, so drawing and hitting the sheets stay in
// range.
TEST_F(LayoutProjectTest, ColumnWidthsOutsideTheGridsLimitsAreNotTaken) {
  const std::int32_t own = Model()->grid.panes[1].sheetColumnWidth;
  for (std::uint32_t width : {0x7FFFFFFFu, 1001u, 0x80000000u, 40u}) {
    SCOPED_TRACE(width);
    Bytes bytes = Write();
    std::size_t at = 0;
    for (std::int32_t pane = 1; pane <= kLayoutPaneCount; ++pane) {
      at = Find(bytes, "panl", at + 4);
      Atlas::StoreBE32(bytes.data() + Find(bytes, "hder", at) + 12, width);
    }
    EmptyGrid();
    Read(bytes);
    ASSERT_EQ(Layout_GetViewFlag(), 1);
    for (std::int32_t slot = 1; slot <= kLayoutPaneCount; ++slot)
      EXPECT_EQ(Model()->grid.panes[slot].sheetColumnWidth, width == 40u ? 40 : own) << slot;
    DrawEveryPane(900, 400);
  }
}

// Every size the cell-size dialog lets the grid take survives a save and
// reopen; larger ones from a damaged file leave the grid its own.
TEST_F(LayoutProjectTest, RowHeightsTheGridTakesSurviveASaveAndReopen) {
  const std::int32_t own = Model()->grid.rowHeight;
  for (auto [height, kept] : {std::pair{500, 500}, {kLayoutMaxCellSize, kLayoutMaxCellSize}, {30, 30},
                              {kLayoutMaxCellSize + 1, -1}, {0, -1}, {-4, -1}}) {
    SCOPED_TRACE(height);
    Model()->grid.rowHeight = own;
    Layout_SetMetrics(std::max(height, 1), Model()->grid.panes[1].sheetColumnWidth);
    Bytes bytes = Write();
    Atlas::StoreBE32(bytes.data() + Find(bytes, "hder") + 16, std::uint32_t(height));
    EmptyGrid();
    Read(bytes);
    ASSERT_EQ(Layout_GetViewFlag(), 1);
    EXPECT_EQ(Model()->grid.rowHeight, kept < 0 ? own : kept);
    DrawEveryPane(900, 1200);
  }
}

TEST_F(LayoutProjectTest, BitSetsWiderThanTheProjectsFramesAreCut) {
  // Sets as wide as 300 frames, read back into a project of 10: kept whole,
  // each would widen every set of its pool.
  ASSERT_GT(Time_FrameCount(), 10);
  const Bytes bytes = Write();
  const double end = gProjectTime.endTime;
  gProjectTime.endTime = gProjectTime.startTime + 9 / gProjectTime.framesPerSecond;
  ASSERT_EQ(Time_FrameCount(), 10);
  EmptyGrid();
  Read(bytes);
  gProjectTime.endTime = end;
  EXPECT_EQ(Layout_GetViewFlag(), 1);
  const std::int32_t slot = LayoutGrid_PaneIndexOf(&Model()->grid, kPaneSheetA);
  LayoutPane& sheet = Model()->grid.panes[slot];
  EXPECT_EQ(FrameMarks_Count(sheet.frameMarks, LayoutGrid_Cell(&Model()->grid, slot, 1, 1)), 10);
  EXPECT_LE(sheet.frameMarks->recordSize, 16) << "no record grew past the kept columns";
}

TEST_F(LayoutProjectTest, KeyColumnsPastTheProjectsFramesKeepTheirSelection) {
  // Five frames, eight keys: sheet B's sets are eight columns wide.
  const double end = gProjectTime.endTime;
  gProjectTime.endTime = gProjectTime.startTime + 4 / gProjectTime.framesPerSecond;
  ASSERT_EQ(Time_FrameCount(), 5);
  Channel* position = ChannelOf(camera, 1010);
  for (int n = 1; n <= 8; ++n) {
    const double v[3] = {double(n), 0, 0};
    ASSERT_TRUE(Channel_AppendKey(position, n / 100.0, ValueTypeThree, v));
  }
  Layout_KeyCountChanged();
  const std::int32_t slot = LayoutGrid_PaneIndexOf(&Model()->grid, kPaneSheetB);
  LayoutPane* sheet = &Model()->grid.panes[slot];
  ASSERT_EQ(FrameMarks_Count(sheet->frameMarks, LayoutGrid_Cell(&Model()->grid, slot, 1, 1)), 8);
  LayoutPane_SetAnchor(sheet, 1, 1, 5);
  LayoutGrid_SetSelection(sheet, 1, 1, 7);
  LayoutPane_MarkRange(sheet, 0, 1, 1, 5, 7, true);
  const Bytes bytes = Write();
  EmptyGrid();
  Read(bytes);
  sheet = &Model()->grid.panes[LayoutGrid_PaneIndexOf(&Model()->grid, kPaneSheetB)];
  const LayoutCell* cell = LayoutGrid_Cell(&Model()->grid, LayoutGrid_PaneIndexOf(&Model()->grid, kPaneSheetB), 1, 1);
  std::vector<bool> marked;
  for (std::int32_t c = 1; c <= 8; ++c) marked.push_back(FrameMarks_Test(sheet->frameMarks, cell, c));
  EXPECT_EQ(marked, (std::vector<bool>{false, false, false, false, true, true, true, false}));
  EXPECT_EQ(sheet->selection.endColumn, 7);
  gProjectTime.endTime = end;
}

TEST_F(LayoutProjectTest, AMergeKeepsTheOpenGrid) {
  const Bytes bytes = Write();
  LayoutModel* before = Model();
  const std::int32_t row = LayoutModel_FindChannelRow(Model(), camera, 0, 1);
  ASSERT_TRUE(LayoutModel_OpenRows(Model(), row));
  const std::int32_t rows = Layout_RowCount();
  View().flag = 1;
  Read(bytes, true);
  EXPECT_EQ(Model(), before);
  EXPECT_EQ(Layout_RowCount(), rows);
}

// The refresh after an open: a grid read whole stays as read and loses its
// mark; one saved without rows gets the rows of the elements it lacks.
TEST_F(LayoutProjectTest, TheRefreshKeepsAReadGridAndGivesElementsItLacksTheirRows) {
  const std::int32_t rows = Layout_RowCount();
  ASSERT_EQ(rows, 4);
  Read(Write());
  ASSERT_EQ(View().flag, 1);
  EXPECT_TRUE(Layout_KeepReadGrid());
  EXPECT_EQ(View().flag, 0);
  EXPECT_TRUE(Drain().empty()) << "a whole grid is not reordered";
  EXPECT_EQ(Layout_RowCount(), rows);
  EXPECT_FALSE(Layout_KeepReadGrid()) << "the mark holds for one refresh";

  for (std::int32_t r = Layout_RowCount(); r >= 1; --r) LayoutModel_DeleteRow(Model(), r);
  Read(Write());
  ASSERT_EQ(Layout_RowCount(), 0);
  EXPECT_TRUE(Layout_KeepReadGrid());
  WorkOffChanges();
  EXPECT_EQ(Layout_RowCount(), rows);
  for (Element* e : {camera, groups[0], groups[1], groups[2]}) {
    std::int32_t first = -1, last = -1;
    Layout_FindElementRows(Model(), e, &first, &last);
    EXPECT_GT(first, 0);
  }
}

TEST_F(LayoutProjectTest, NoWindowWritesNothingAndTheFormIsRegistered) {
  Layout_RegisterProjectForm();
  EXPECT_NE(ProjectForms_Writer(Atlas::MakeFourCC("prol")), nullptr);
  EXPECT_NE(ProjectForms_Reader(Atlas::MakeFourCC("prol")), nullptr);
  ProjectForms_Unregister(Atlas::MakeFourCC("prol"));
  CloseWindow();
  EXPECT_TRUE(Write().empty());
}

}  // namespace
}  // namespace layout_test

namespace layout_test {
namespace {

// Grids written by older versions come back with their name pane repaired
// and measured again; a current one is left as it was read.
TEST_F(LayoutProjectTest, OlderLayoutDataIsUpgradedAfterReading) {
  Element_SetName(camera, FWStr<255>("A camera with a long name"));
  const std::int32_t cameraRow = LayoutModel_FindChannelRow(Model(), camera, 0, 1);
  ASSERT_TRUE(LayoutModel_OpenRows(Model(), cameraRow));
  const std::int32_t row = LayoutModel_FindChannelRow(Model(), camera, 1010, 1);
  ASSERT_GT(row, 0);
  LayoutRow* names = Row(2, row);
  LayoutCell* list = LayoutRow_FindCell(names, kCellChannelName);
  LayoutCell* element = LayoutRow_FindCell(Row(2, cameraRow), kCellElementName);
  ASSERT_TRUE(list && element);
  const std::int32_t listName = list->SubCode();
  const std::int32_t measured = Layout_MeasureElementName(camera) + 3;
  ASSERT_GT(measured, 20);
  struct Case {
    std::int32_t version;
    std::int32_t sub, state;      // as read
    std::int32_t wantSub, wantState;
    bool remeasured;
  };
  const Case cases[] = {
      {0, 50, 7, 50, 0, true},          // a stale state cleared
      {0, 120, 7, 120, 7, true},        // past the list's names: kept
      {200, 50, 0, 50, 0, true},        // state 0: the old sub-code
      {200, 50, 1, listName, 1, true},  // state 1: the channel's name
      {200, 50, 4, 0, 4, true},
      {201, 50, 1, 50, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    SCOPED_TRACE(c.state);
    list->code = RowCode_Make(kCellChannelName, c.sub);
    list->state = c.state;
    LayoutRow_SetCellWidth(Row(2, cameraRow), std::int32_t(element - Row(2, cameraRow)->cells.data()) + 1, 5);
    View().version = c.version;
    View().flag = 1;
    Layout_AfterProjectRead();
    EXPECT_EQ(list->SubCode(), c.wantSub);
    EXPECT_EQ(list->state, c.wantState);
    EXPECT_EQ(element->rect.Width(), c.remeasured ? measured : 5);
    EXPECT_EQ(View().version, 201);
  }
}

}  // namespace
}  // namespace layout_test

namespace layout_test {
namespace {

// A sound cell claiming to be 30,000 pixels high would have every draw of
// its strip make off-screen images that high.
TEST_F(LayoutProjectTest, CellHeightsFromTheFileAreBoundedByTheGridsRows) {
  SoundLayoutDouble sounds;
  SoundElements::Install(&sounds);
  Element* sound = Add(kKindSound);
  Layout_AddElement(sound);
  const std::int32_t row = LayoutModel_FindChannelRow(Model(), sound, 0, 1);
  ASSERT_TRUE(LayoutModel_OpenRows(Model(), row));
  LayoutCell* tall = LayoutGrid_Cell(&Model()->grid, 3, row + 1, 1);
  ASSERT_EQ(tall->SubCode(), 5);
  const std::int32_t h = Model()->grid.rowHeight;
  const std::int32_t legitimate = tall->rect.Height();
  ASSERT_EQ(legitimate, 3 * h - 2);
  const Bytes good = Write();
  tall->rect.bottom = 30000;
  Row(3, row + 1)->rect.bottom = 20000;
  const Bytes hostile = Write();
  EmptyGrid();
  Read(hostile);
  ASSERT_EQ(View().flag, 1) << "the grid is kept";
  const std::int32_t read = LayoutModel_FindChannelRow(Model(), sound, 0, 1);
  EXPECT_LE(LayoutGrid_Cell(&Model()->grid, 3, read + 1, 1)->rect.Height(), 3 * h);
  EXPECT_LE(Row(3, read + 1)->rect.Height(), h);
  EmptyGrid();
  Read(good);
  EXPECT_EQ(LayoutGrid_Cell(&Model()->grid, 3, read + 1, 1)->rect.Height(), legitimate) << "real heights stay";
  SoundElements::Install(nullptr);
}

}  // namespace
}  // namespace layout_test
