// The value sheets drawn headless: the three sheets of a group with keys at
// frames 1, 11 and 21, header numbers, key columns, key styles, and the
// highlight repaint of a changing selection.
#include <cmath>
#include <vector>

#include "animator/channels/channel_values.h"
#include "animator/channels/curves/curve_block.h"
#include "animator/channels/curves/project_time.h"
#include "animator/channels/element_channels.h"
#include "animator/layout/layout_draw_grid.h"
#include "animator/layout/layout_images.h"
#include "animator/layout/layout_rows.h"
#include "animator/layout/layout_sheet_cells.h"
#include "animator/layout/tests/layout_test_support.h"
#include "animator/scene/labels.h"
#include "base/files/resource_file.h"
#include "base/number_format.h"
#include "framework/draw/fw_color.h"
#include "framework/draw/image_buffer.h"
#include "framework/draw_context.h"
#include "framework/tests/golden_image.h"

namespace layout_test {
namespace {

constexpr FWColor kWhite = FWColor::RGB(255, 255, 255);

class SheetTest : public LayoutPictureTest {
 protected:
  void SetUp() override {
    LayoutPictureTest::SetUp();
    gProjectTime.endTime = Time_FrameToTime(30);
    gProjectTime.frameCount = 30;
    group = Add(kKindGroup);
    position = ChannelOf(group, 1010);
    position->nameIndex = 36;
    for (std::int32_t f : {1, 11, 21}) Key(position, f, f);
    MakeImage(550, 200);
    LayoutImages_Load();
    SetNumberFormat(2, 0);
  }
  void TearDown() override {
    SetNumberFormat(4, 0);
    LayoutImages_Release();
    LayoutPictureTest::TearDown();
  }
  static void Key(Channel* channel, std::int32_t frame, double x) {
    const double v[3] = {x, 2 * x, 3 * x};
    ASSERT_TRUE(Channel_InsertKey(channel, Time_FrameToTime(frame), ValueTypeThree, v));
  }
  // The window with the sheet of the mode (2 A, 3 C, 4 B) in the third
  // column, the group's and its position's rows open.
  void OpenSheet(std::int16_t mode) {
    OpenSheetWindow(mode, FWRect(1, 0, 548, 198));
    const std::int32_t groupRow = LayoutModel_FindChannelRow(Model(), group, 0, 1);
    ASSERT_GT(groupRow, 0);
    ASSERT_TRUE(LayoutModel_ToggleRow(Model(), groupRow, 2));
    const std::int32_t positionRow = RowOf(1010);
    ASSERT_GT(positionRow, 0);
    ASSERT_TRUE(LayoutModel_ToggleRow(Model(), positionRow, 2));
    KeyColumns(Element_MaxKeyCount(group));
  }
  // Sheet B's columns as a key count change gives them (the scene's count
  // of samples reads frame tables only, so keys alone leave it at 0).
  void KeyColumns(std::int32_t count) {
    LayoutGrid& grid = Model()->grid;
    LayoutPane& pane = grid.panes[LayoutGrid_PaneIndexOf(&grid, kPaneSheetB)];
    auto resize = [&](LayoutRow& row) {
      for (LayoutCell& cell : row.cells) {
        if (cell.Type() != kCellSheetValues) continue;
        FrameMarks_Free(pane.frameMarks, cell.state);
        LayoutCell_AttachFrameMarks(pane.frameMarks, cell, count);
      }
    };
    for (auto& row : pane.rows) resize(*row);
    for (auto& row : pane.header) resize(*row);
  }
  std::int32_t RowOf(std::int32_t id) { return LayoutModel_FindChannelRow(Model(), group, id, 1); }
  void DrawAll() {
    const FWRect all(0, 0, 550, 200);
    LayoutDraw_All(Model(), Context(), &all);
  }
  FWColor At(int x, int y) { return FWColor::FromWord(image->Row32(y)[x]); }
  // Dark pixels inside a rectangle: drawn text or marks.
  int Ink(const FWRect& r) {
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) n += At(x, y).red < 100;
    return n;
  }
  // Column n (1-based) of the row's value cell, from the placed row.
  FWRect ColumnRect(std::int32_t row, std::int32_t n) {
    const LayoutRow& placed = *Row(3, row);
    const LayoutCell& cell = placed.cells[0];
    const std::int32_t w = Model()->grid.panes[3].sheetColumnWidth;
    const int x = placed.words[1] + cell.rect.left + (n - 1) * w;
    return FWRect(x, placed.words[0] + cell.rect.top, x + w + 1, placed.words[0] + cell.rect.bottom);
  }

  Element* group = nullptr;
  Channel* position = nullptr;
};

TEST_F(SheetTest, TheThreeSheetsMatchTheirPictures) {
  struct Case {
    std::int16_t mode;
    const char* golden;
  };
  for (const Case& c : {Case{2, "layout_sheet_a"}, Case{4, "layout_sheet_b"}, Case{3, "layout_sheet_c"}}) {
    SCOPED_TRACE(c.golden);
    image->Fill(kWhite);
    OpenSheet(c.mode);
    DrawAll();
    // The third column with its header and frame: the other panes are not the sheets'.
    const int left = Model()->grid.panes[3].rect.left - 1;
    const std::uint8_t* pixels = image->GetPixels() + std::ptrdiff_t(left) * 4;
    EXPECT_TRUE(MatchesGolden(c.golden, pixels, 550 - left, 200, image->GetRowBytes()));
    CloseWindow();
  }
}

// Sheet B: the position's three keys fill columns 1-3; the columns after
// them are framed but empty.
TEST_F(SheetTest, SheetBShowsContentOnlyUpToTheKeyCount) {
  Element* other = Add(kKindGroup);
  for (std::int32_t f : {2, 4, 6, 8, 10}) Key(ChannelOf(other, 1010), f, f);
  OpenSheet(4);
  KeyColumns(5);
  DrawAll();
  const std::int32_t row = RowOf(1010);
  for (std::int32_t n = 1; n <= 5; ++n) {
    SCOPED_TRACE(n);
    const FWRect r = ColumnRect(row, n);
    const FWRect inside(r.left + 2, r.top + 2, r.right - 2, r.bottom - 2);
    if (n <= 3) {
      EXPECT_GT(Ink(inside), 0) << "a key mark";
    } else {
      EXPECT_EQ(Ink(inside), 0);
      EXPECT_LT(At(r.left, r.top + 5).red, 100) << "framed";
    }
  }
}

// Sheet A's header with field rendering and a first frame number of 1
// reads 1a, 1b, 2a, 2b, 3a; sheet B numbers its keys from 1.
TEST_F(SheetTest, TheHeaderNumbersFollowTheFieldsAndTheFirstFrameNumber) {
  struct Case {
    std::uint8_t fields;
    std::int32_t offset;
    bool keys;
    const char* texts[5];
  };
  const Case cases[] = {
      {1, 0, false, {"1a", "1b", "2a", "2b", "3a"}},
      {0, 0, false, {"1", "2", "3", "4", "5"}},
      {0, 9, false, {"10", "11", "12", "13", "14"}},
      {1, 9, true, {"1", "2", "3", "4", "5"}},
  };
  for (const Case& c : cases) {
    gProjectTime.fields = c.fields;
    gProjectTime.frameNumberOffset = c.offset;
    for (int n = 0; n < 5; ++n) {
      unsigned char text[256];
      Sheet_HeaderText(text, n, c.keys);
      EXPECT_EQ(std::string(reinterpret_cast<const char*>(text + 1), text[0]), c.texts[n])
          << "fields " << int(c.fields) << " offset " << c.offset << " column " << n;
    }
  }
}

// A key at frame 1 of X shows bold when its flag bit 0 is set and
// underlined when clear; a frame between keys is plain.  The bold and
// underlined texts differ in ink from the plain one.
TEST_F(SheetTest, AKeyedFrameIsBoldWhenMarkedAndUnderlinedOtherwise) {
  OpenSheet(2);
  const std::int32_t x = RowOf(1012);
  ASSERT_GT(x, 0);
  CurveBlock* curve = Channel_GetCurve(position, 2);
  ASSERT_NE(curve, nullptr);
  auto inkOf = [&](std::int32_t frame, bool marked) {
    Curve_SetKeyFlags(curve, 1, marked ? 1u : 0u);
    image->Fill(kWhite);
    DrawAll();
    const FWRect r = ColumnRect(x, frame);
    return Ink(FWRect(r.left + 3, r.top + 3, r.right - 5, r.bottom - 3));
  };
  const int underlined = inkOf(1, false);
  const int bold = inkOf(1, true);
  // The same text plain, drawn in the context's own font, for comparison.
  const FWRect r = ColumnRect(x, 1);
  SheetValue plainValue{1, true, 0};
  unsigned char text[256];
  Sheet_FormatValue(text, plainValue);
  ImageBuffer probe(FWRect(0, 0, 550, 200));
  probe.Allocate();
  probe.Fill(kWhite);
  probe.GetDrawContext()->DrawStringInBox(FWRect(r.left + 3, r.top + 3, r.right - 5, r.bottom - 3),
                                          std::string_view(reinterpret_cast<const char*>(text + 1), text[0]));
  int plain = 0;
  for (int yy = r.top + 3; yy < r.bottom - 3; ++yy)
    for (int xx = r.left + 3; xx < r.right - 5; ++xx) plain += FWColor::FromWord(probe.Row32(yy)[xx]).red < 100;
  EXPECT_GT(plain, 0);
  EXPECT_GT(underlined, plain) << "the underline adds ink";
  EXPECT_GT(bold, plain) << "bold adds ink";
  EXPECT_NE(underlined, bold);
  SheetValue v;
  ASSERT_TRUE(Sheet_FrameValue(position, 2, kRowComponent, 11, false, &v));
  EXPECT_DOUBLE_EQ(v.value, 11);
  ASSERT_TRUE(Sheet_FrameValue(position, 3, kRowComponent, 11, false, &v));
  EXPECT_DOUBLE_EQ(v.value, 22) << "Y";
  ASSERT_TRUE(Sheet_KeyValue(position, 4, kRowComponent, 3, &v));
  EXPECT_DOUBLE_EQ(v.value, 63) << "Z of key 3";
  ASSERT_TRUE(Sheet_KeyValue(position, 0, 5, 2, &v));
  EXPECT_NEAR(v.value, Time_FrameToTime(11), 1e-9) << "key 2's time";
  EXPECT_FALSE(v.number);
}

// A row without its frame-table row draws nothing at all.
TEST_F(SheetTest, ACellWithoutFrameMarksDrawsNothing) {
  LayoutCell cell;
  LayoutCell_Set(cell, kCellSheetValues, 0x202, group, group->kind, 1010, 0, FWRect(0, 0, 16383, 18));
  FrameMarkPool* pool = FrameMarks_Create();
  LayoutDraw_Params().columnWidth = 62;
  LayoutDraw_Params().first = 0;
  LayoutDraw_ValueCell(Context(), cell, pool, FWRect(0, 0, 400, 18), FWRect(0, 0, 400, 18), 1012);
  EXPECT_EQ(Ink(FWRect(0, 0, 400, 18)), 0);
  FrameMarks_Destroy(pool);
}

// Selection highlights: a block grows and shrinks about its anchor, and
// after every incremental repaint exactly the columns of the new block are
// highlighted (a probe pixel inside each column's highlight band).
TEST_F(SheetTest, ARepaintedSelectionChangeHighlightsExactlyTheNewBlock) {
  OpenSheet(2);
  LayoutDraw_ThirdPane(Model(), Context(), true);  // erased in the window's background
  LayoutPane& pane = Model()->grid.panes[3];
  const std::int32_t first = RowOf(1012);
  ASSERT_GT(first, 0);
  const std::int32_t anchorRow = first + 1, anchorColumn = 3;
  LayoutPane_SetAnchor(&pane, anchorRow, 1, anchorColumn);
  auto highlighted = [&](std::int32_t row, std::int32_t n) {
    const FWRect r = ColumnRect(row, n);
    return At(r.left + 1, r.top + 1).red < 100;  // inside the 1-pixel inset, left of any text
  };
  ASSERT_FALSE(highlighted(anchorRow, anchorColumn));
  Sheet_RepaintRange(Model(), Context(), 0, 3, anchorRow, anchorRow, anchorColumn, anchorColumn, 2);
  ASSERT_TRUE(highlighted(anchorRow, anchorColumn));
  struct Step {
    std::int32_t row, column;
  };
  // Right and down, across to above and left of the anchor, mixed, back.
  const Step steps[] = {{anchorRow, 5}, {anchorRow + 1, 5}, {anchorRow + 1, 6}, {anchorRow - 1, 1},
                        {anchorRow + 1, 2}, {anchorRow, 4},     {anchorRow, 3}};
  std::int32_t row = anchorRow, column = anchorColumn;
  for (const Step& s : steps) {
    Sheet_RepaintSelectionChange(Model(), Context(), 0, 3, row, column, s.row, s.column, 2);
    row = s.row, column = s.column;
    for (std::int32_t r = anchorRow - 1; r <= anchorRow + 1; ++r)
      for (std::int32_t n = 1; n <= 6; ++n) {
        const bool inside = r >= std::min(anchorRow, row) && r <= std::max(anchorRow, row) &&
                            n >= std::min(anchorColumn, column) && n <= std::max(anchorColumn, column);
        EXPECT_EQ(highlighted(r, n), inside) << "to " << s.row - anchorRow << "," << s.column << ": row "
                                             << r - anchorRow << " column " << n;
      }
  }
}

}  // namespace
}  // namespace layout_test
