// The whole grid drawn headless: row placement, headers and frames, grey
// rows, the update rectangle, the in-place editor, and the time-bar pane.
#include <cmath>

#include "animator/channels/channel_values.h"
#include "animator/channels/curves/project_time.h"
#include "animator/layout/layout_draw_grid.h"
#include "animator/layout/layout_images.h"
#include "animator/layout/layout_rows.h"
#include "animator/layout/layout_time_bar.h"
#include "animator/layout/tests/layout_test_support.h"
#include "animator/scene/labels.h"
#include "base/files/resource_file.h"
#include "base/fourcc.h"
#include "framework/draw/disk_image.h"
#include "framework/draw/fw_color.h"
#include "framework/draw/image_buffer.h"
#include "framework/draw_context.h"
#include "framework/tests/golden_image.h"
#include "framework/view.h"

namespace layout_test {
namespace {

constexpr FWColor kWhite = FWColor::RGB(255, 255, 255);
constexpr FWColor kBlack = FWColor::RGB(0, 0, 0);

// Stands in for the in-place editor: it counts its draws and deliberately leaves a different clip
// behind, so a test can see whether the caller restores its own.
class EditorDouble : public FWView {
 public:
  void Draw(FWDrawContext* context) override {
    ++draws;
    // Larger than the clip the editor test sets, (0, 0, 300, 300), so a clip that is not restored
    // differs from the expected one.
    const FWRect everywhere(0, 0, 550, 300);
    context->SetClipRect(&everywhere);  // the grid must get its clip back
  }
  int draws = 0;
};

// Tests add elements and keys, set the project time, call OpenGrid to build and place the rows,
// then draw and read pixels back through At and Darkest. The drawing writes each row's position
// into its `words`, so the tests read positions from there after a draw. The layout's images are
// loaded in SetUp and released in TearDown, which keeps their use count balanced.
class GridDrawTest : public LayoutPictureTest {
 protected:
  void SetUp() override {
    LayoutPictureTest::SetUp();
    gProjectTime.endTime = Time_FrameToTime(90);
    camera = Add(kKindCamera);
    position = ChannelOf(camera, 1010);
    ChannelOf(camera, 1100)->nameIndex = 37;
    position->nameIndex = 36;  // names the table holds
    Element_DeriveTransformModes(camera);
    MakeImage(550, 300);
    LayoutImages_Load();
  }
  void TearDown() override {
    LayoutImages_Release();
    LayoutPictureTest::TearDown();
  }
  // Adds a key to the position channel at the frame's time and, on request, marks it selected
  // through bit 4 (value 16) of its key flags.
  void Key(std::int32_t frame, bool selected) {
    const double v[3] = {1, 2, 3};
    ASSERT_TRUE(Channel_InsertKey(position, Time_FrameToTime(frame), ValueTypeThree, v));
    // Keys are numbered from 1, and the new one may land anywhere among them, so it is found by
    // its time. The small tolerance absorbs rounding in the stored value.
    for (std::int32_t n = 1; n <= Channel_MainKeyCount(position); ++n)
      if (std::abs(Channel_KeyTime(position, n) - Time_FrameToTime(frame)) < 1e-9 && selected)
        Channel_SetKeyFlags(position, n, Channel_KeyFlags(position, n) | (1u << 4));
  }
  // The window's layout: the grid fills the image; icons, names and the
  // time bar side by side below the header strip.
  void OpenGrid() {
    OpenWindow();
    Layout_RebuildAll();
    PlaceGrid(FWRect(1, 0, 548, 298));
    // Sets 100 pixels per unit of time. It comes after the rebuild, and a test that rebuilds again
    // sets it again, because its expected x positions depend on it.
    Model()->grid.panes[3].scroller.scale = 100;
  }
  FWColor At(int x, int y) { return FWColor::FromWord(image->Row32(y)[x]); }
  // The darkest red value inside the rectangle.
  int Darkest(const FWRect& r) {
    // A result of 255 is read as "nothing drawn here", and an empty rectangle gives it too. Only
    // red is compared, which is enough for the black and grey that the tests look for.
    int darkest = 255;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) darkest = std::min<int>(darkest, At(x, y).red);
    return darkest;
  }
  // Tests toggle the camera's row before asking for one of its channels, so that the channel has a
  // row of its own to find.
  std::int32_t RowOf(std::int32_t id) { return LayoutModel_FindChannelRow(Model(), camera, id, 1); }

  Element* camera = nullptr;
  Channel* position = nullptr;
};

// The acceptance picture: keys at frames 1, 10 (selected) and 30, the
// current time at 10, a time selection over 5-8, a marker and a render range.
TEST_F(GridDrawTest, TheTimeBarGridMatchesItsPictureAndPlacesEveryMark) {
  Add(kKindLight);
  Add(kKindModelFile);
  Element_SetName(camera, FWStr<255>("Camera"));
  Key(1, false);
  Key(10, true);
  Key(30, false);
  gProjectTime.currentTime = Time_FrameToTime(10);
  gProjectTime.rangeMode = 2;
  gProjectTime.rangeFirst = 3;
  gProjectTime.rangeLast = 25;
  // A reference to the shared module state, so the selection, the marker and the display mode set
  // through it are what the drawing reads.
  LayoutModuleState& module = Layout_ModuleState();
  module.selectionFirst = Time_FrameToTime(5);
  module.selectionLast = Time_FrameToTime(8);
  module.markersShown = true;
  module.markers.push_back({Time_FrameToTime(20), "m", 0});
  module.timeDisplayMode = 2;
  OpenGrid();
  const std::int32_t cameraRow = LayoutModel_FindChannelRow(Model(), camera, 0, 1);
  ASSERT_GT(cameraRow, 0);
  ASSERT_TRUE(LayoutModel_ToggleRow(Model(), cameraRow, 2));
  // A rectangle over the whole image, not a null one: the header strip is drawn only when an
  // update rectangle is given.
  const FWRect all(0, 0, 550, 300);
  LayoutDraw_All(Model(), Context(), &all);
  EXPECT_TRUE(MatchesGolden("layout_grid_time_bar", image->GetPixels(), 550, 300, image->GetRowBytes()));

  // Each mark stands at floor((t - first time) x 100 + cell left), on the
  // row where the drawing placed the position channel.
  const std::int32_t row = RowOf(1010);
  ASSERT_GT(row, 0);
  // The first word is the row's top and the second its left edge, both filled in by the drawing
  // above. Cell rectangles are relative to that point.
  const LayoutRow& placed = *Row(3, row);
  const LayoutCell* bar = LayoutRow_FindCell(Row(3, row), kCellTimeBar);
  ASSERT_NE(bar, nullptr);
  const int left = placed.words[1] + bar->rect.left;
  // Marks are centred on the time-bar cell's height, so their middle colour is looked for on this
  // line.
  const int centre = placed.words[0] + bar->rect.top + bar->rect.Height() / 2;
  EXPECT_EQ(left, Model()->grid.panes[3].rect.left);
  struct Case {
    std::int32_t frame;
    FWColor centre;
  };
  // A different middle colour tells the marks apart: the plain keys share one grey, and the key
  // that is both selected and at the current time has its own.
  const Case cases[] = {
      {1, FWColor::RGB(120, 120, 120)},   // 600
      {10, FWColor::RGB(220, 40, 220)},   // 606: selected, at the current time
      {30, FWColor::RGB(120, 120, 120)},  // 600
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.frame);
    // With the cell's left edge at 100, a key at time 0.25 would stand at floor(0.25 x 100 + 100)
    // = 125. The exact comparison below leaves no room for being a pixel off where the colours
    // differ.
    const int x = int(std::floor((Time_FrameToTime(c.frame) - 0) * 100 + left));
    EXPECT_TRUE(At(x, centre).IsNear(c.centre, 0)) << std::hex << At(x, centre).Word();
  }
  // Rows share their border lines: the next row starts on this row's last line.
  EXPECT_EQ(Row(3, row + 1)->words[0], placed.words[0] + placed.rect.bottom - 1);
  EXPECT_EQ(Row(1, row)->words[0], placed.words[0]) << "every pane places row n alike";
}

// A key a little off the current time, within the tolerance, is still at it.
TEST_F(GridDrawTest, AKeyWithinTheToleranceOfTheCurrentTimeIsMarkedAsAtIt) {
  // One row of the table: how far the current time is moved off the key, whether the key is
  // selected, and the colour expected in the middle of its mark.
  struct Case {
    double offset;
    bool selected;
    FWColor centre;
  };
  // The offsets lie on both sides of the tolerance: 1/120 is about 0.008 and still counts as being
  // at the key, 1/40 is 0.025 and does not.
  const Case cases[] = {
      {1.0 / 120, false, FWColor::RGB(0, 0, 0)},  // 601's middle: set below
      {1.0 / 120, true, FWColor::RGB(220, 40, 220)},
      {1.0 / 40, true, FWColor::RGB(230, 40, 40)},  // 605: outside the tolerance
  };
  OpenGrid();
  // 601's middle colour, from the picture itself.
  ImageBuffer probe(FWRect(0, 0, 20, 20));
  probe.Allocate();
  probe.Fill(kWhite);
  // Draws the mark alone on white with its centre at (10, 10), so that the pixel read next is the
  // mark's middle.
  TimeBar_DrawKeyMark(*probe.GetDrawContext(), 10, 10, 2);
  const FWColor mark601 = FWColor::FromWord(probe.Row32(10)[10]);
  // A white middle would make the first case pass even if the grid drew no mark at all.
  ASSERT_FALSE(mark601.IsNear(kWhite, 0));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.offset);
    Channel_DeleteKeys(position, KeyAll, 0);
    Key(10, c.selected);
    Key(40, false);
    // The current time is moved and not the key, so the mark stays at the same x in each case.
    gProjectTime.currentTime = Time_FrameToTime(10) + c.offset;
    // The rows are rebuilt for the new keys, after which the scale and the opened camera row have
    // to be set up again before drawing.
    Layout_RebuildAll();
    Model()->grid.panes[3].scroller.scale = 100;
    const std::int32_t cameraRow = LayoutModel_FindChannelRow(Model(), camera, 0, 1);
    ASSERT_TRUE(LayoutModel_ToggleRow(Model(), cameraRow, 2));
    image->Fill(kWhite);
    LayoutDraw_All(Model(), Context(), nullptr);
    const LayoutRow& placed = *Row(3, RowOf(1010));
    // Uses the time bar's own conversion with the same first time, 0, and the same scale, 100,
    // that the pane was given.
    const int x = TimeBar_X(TimeBarView{0, 100}, Time_FrameToTime(10), Model()->grid.panes[3].rect.left);
    const int y = placed.words[0] + placed.rect.bottom / 2;
    // The unselected case takes the colour read from the probe; the black in its table row is only
    // a filler.
    const FWColor want = c.selected ? c.centre : mark601;
    EXPECT_TRUE(At(x, y).IsNear(want, 0)) << std::hex << At(x, y).Word();
  }
}

TEST_F(GridDrawTest, GreyRowsDrawGreyAndTheRowAfterIsBlackAgain) {
  OpenGrid();
  const std::int32_t cameraRow = LayoutModel_FindChannelRow(Model(), camera, 0, 1);
  ASSERT_TRUE(LayoutModel_ToggleRow(Model(), cameraRow, 2));
  const std::int32_t row = RowOf(1010);
  // The flag is put on the row in slot 2 alone, since that is the pane drawn here. It must be set
  // after the rows are built, because it belongs to the row.
  Row(2, row)->flags |= kRowGrey;
  LayoutDraw_NamePane(Model(), Context(), true);
  // The name cell's text, where the drawing placed it.
  auto band = [&](std::int32_t r) {
    const LayoutRow& placed = *Row(2, r);
    // An element's or channel's own name and a name-list cell are different types, so either is
    // accepted. If neither exists the check fails and the empty box reads as 255.
    const LayoutCell* name = LayoutRow_FindCell(Row(2, r), kCellElementName);
    if (!name) name = LayoutRow_FindCell(Row(2, r), kCellChannelName);
    EXPECT_NE(name, nullptr);
    FWRect box = name ? name->rect : FWRect();
    box.Offset(placed.words[1], placed.words[0]);
    return box;
  };
  // The two limits together mean grey text: nothing darker than 120, yet something darker than
  // 200. The black found in the next row shows that the grey does not carry over.
  EXPECT_GE(Darkest(band(row)), 120) << "the grey row's names are grey";
  EXPECT_LT(Darkest(band(row)), 200) << "and drawn";
  EXPECT_EQ(Darkest(band(row + 1)), 0) << "the next row's are black";
  EXPECT_TRUE(At(Model()->grid.panes[2].rect.left - 1, Model()->grid.panes[2].rect.top + 40).IsNear(kBlack, 0))
      << "the pane is framed one pixel left of its body";
}

TEST_F(GridDrawTest, ATopRowInsideASoundGroupPlacesTheGroupsFirstRowAbove) {
  SoundLayoutDouble sounds;
  sounds.layout = 1;
  // The double is a local object, so it is taken out again at the end of the test, before it goes
  // out of scope.
  SoundElements::Install(&sounds);
  Element* sound = Add(kKindSound);
  OpenGrid();
  const std::int32_t soundRow = LayoutModel_FindChannelRow(Model(), sound, 0, 1);
  ASSERT_TRUE(LayoutModel_ToggleRow(Model(), soundRow, 2));
  // The group's first row holds the tall sound cell, and the rows after it carry the flag checked
  // next.
  const std::int32_t first = soundRow + 1;  // the group's first row
  ASSERT_TRUE(Row(3, first + 1)->flags & kRowSoundRest);
  const std::int32_t h = Model()->grid.rowHeight;
  const std::int16_t top = Model()->grid.panes[3].rect.top;
  for (std::int32_t stepped : {1, 2}) {
    SCOPED_TRACE(stepped);
    // The top row is placed one and two rows into the group. The time-bar pane must then begin
    // drawing further up, at the group's first row, or the upper part of the tall cell would be
    // lost.
    Model()->grid.topRow = first + stepped;
    LayoutDraw_All(Model(), Context(), nullptr);
    // Rows overlap by one border line, so each step up is h - 1: with a height of 18 and two
    // steps, the first row lands 34 pixels above the pane's top.
    EXPECT_EQ(Row(3, first)->words[0], top - stepped * (h - 1)) << "the tall cell is drawn whole";
    EXPECT_EQ(Row(3, first + stepped)->words[0], top);
    EXPECT_EQ(Row(1, first + stepped)->words[0], top) << "the icon pane starts at the top row";
    EXPECT_LT(Row(1, 1)->words[0], 0) << "rows above the top row sit above the pane";
  }
  ASSERT_TRUE(LayoutGrid_Cell(&Model()->grid, 3, first, 1)->strip) << "the sound cell keeps its strip's cache";
  EXPECT_EQ(LayoutGrid_Cell(&Model()->grid, 3, first, 1)->strip->channelValue, -1);
  // The tall cell reaches the update rectangle below its own row.
  const LayoutRow& tall = *Row(3, first);
  // A two-pixel rectangle around the row's top, the running position the visibility check starts
  // from. The update rectangle begins 2h lower, past the row's own height, so only the tall cell
  // can reach it.
  FWRect running(0, tall.words[0] - 1, 10, tall.words[0] + 1);
  const FWRect below(200, tall.words[0] + 2 * h, 300, tall.words[0] + 2 * h + 4);
  EXPECT_TRUE(LayoutRow_IsVisible(tall, below, running));
  SoundElements::Install(nullptr);
}

TEST_F(GridDrawTest, RowVisibilityByTheUpdateRectangle) {
  // The first argument is the number of cells: one row is plain, one gets a tall cell, and one is
  // flagged as a sound row but has no cell to measure.
  LayoutRowPtr plain = LayoutRow_Create(1, 0, 0, FWRect(0, 0, 100, 18), 0);
  LayoutRowPtr tall = LayoutRow_Create(1, kRowSoundFirst, 0, FWRect(0, 0, 100, 18), 0);
  LayoutRowPtr empty = LayoutRow_Create(0, kRowSoundFirst, 0, FWRect(0, 0, 100, 18), 0);
  // The cell is 52 high in a row of 18. With the row placed at y 10 it reaches down to 62, so an
  // update at 40 meets it and one at 70 does not.
  LayoutCell_Set(tall->cells[0], kCellTimeBar, 5, nullptr, 0, 0, 0, FWRect(0, 0, 100, 52));
  tall->words[0] = 10;
  struct Case {
    const char* what;
    const LayoutRow* row;
    FWRect update;
    bool visible;
  };
  const Case cases[] = {
      {"empty update", plain.get(), FWRect(), true},
      {"meets the row", plain.get(), FWRect(0, 20, 10, 22), true},
      {"below the row", plain.get(), FWRect(0, 40, 10, 42), false},
      {"tall cell below its row", tall.get(), FWRect(0, 40, 10, 42), true},
      {"below the tall cell", tall.get(), FWRect(0, 70, 10, 72), false},
      {"no cells", empty.get(), FWRect(0, 20, 10, 22), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The call moves this rectangle on to the row: the new top is 11 - 1 = 10 and the bottom 10 +
    // 18 = 28. It happens for invisible rows as well, since the position of the next row depends
    // on it.
    FWRect running(0, 9, 100, 11);
    EXPECT_EQ(LayoutRow_IsVisible(*c.row, c.update, running), c.visible);
    EXPECT_EQ(running.top, 10);
    EXPECT_EQ(running.bottom, 28) << "the running rectangle moves over the row";
  }
}

// Drawing keeps to the update rectangle and the panes' shown flags, and the
// header is drawn only for a given rectangle.
TEST_F(GridDrawTest, OnlyWhatMeetsTheUpdateRectangleIsDrawn) {
  OpenGrid();
  LayoutGrid& grid = Model()->grid;
  const FWRect& names = grid.panes[2].rect;
  // The header above the name pane, between the frame's top and the pane's first line. The checks
  // shrink it by two more pixels to keep clear of the frame lines.
  const FWRect strip(names.left + 1, grid.frame.top + 1, names.right, names.top);
  LayoutDraw_All(Model(), Context(), nullptr);
  EXPECT_EQ(Darkest(FWRect(strip.left + 2, strip.top + 2, strip.right - 2, strip.bottom - 2)), 255)
      << "no header without an update rectangle";
  // The image is cleared between the steps because the checks look for white, and what an earlier
  // draw left would be taken for new drawing.
  image->Fill(kWhite);
  // Ends one pixel before the icon pane's right edge, so that the update does not touch the name
  // pane beside it.
  const FWRect iconsOnly(grid.panes[1].rect.left, 0, grid.panes[1].rect.right - 1, 300);
  LayoutDraw_All(Model(), Context(), &iconsOnly);
  EXPECT_LT(Darkest(FWRect(grid.panes[1].rect.left + 1, 1, grid.panes[1].rect.right, 40)), 255);
  EXPECT_EQ(Darkest(FWRect(names.left + 5, names.top + 2, names.right - 5, names.bottom - 2)), 255)
      << "the name pane is not drawn";
  image->Fill(kWhite);
  // Hiding the pane stops its contents but not its frame, which is why the line left of the body
  // must still be black.
  grid.panes[2].shown = 0;
  const FWRect all(0, 0, 550, 300);
  LayoutDraw_All(Model(), Context(), &all);
  EXPECT_EQ(Darkest(FWRect(names.left + 2, names.top + 2, names.right - 2, names.bottom - 2)), 255)
      << "a pane not shown gets its frames only";
  EXPECT_TRUE(At(names.left - 1, names.top + 30).IsNear(kBlack, 0));
  image->Fill(kWhite);
  // Slots 7 and 0 both lie outside the panes, one above and one below the range, and must be
  // ignored without drawing.
  LayoutDraw_PaneRows(Model(), Context(), 7, nullptr);
  LayoutDraw_PaneRows(Model(), Context(), 0, nullptr);
  EXPECT_EQ(Darkest(all), 255) << "slots outside the model draw nothing";
}

TEST_F(GridDrawTest, TheEditorIsDrawnWhileEditingAndItsCellIsSkipped) {
  OpenGrid();
  EditorDouble editor;
  editor.SetFrame(FWRect(60, 40, 120, 56));
  // The model keeps a plain pointer to this local editor, so it is cleared again at the end of the
  // test.
  Model()->editor = &editor;
  const FWRect clip(0, 0, 300, 300);
  FWDrawContext& context = Context();
  context.SetClipRect(&clip);
  LayoutDraw_EditText(Model(), context, nullptr);
  EXPECT_EQ(editor.draws, 0) << "not while idle";
  Model()->edit.active = true;
  // The editor's frame is (60, 40, 120, 56): the first rectangle misses it and the second lies
  // inside.
  const FWRect away(300, 200, 310, 210), over(100, 50, 110, 52);
  LayoutDraw_EditText(Model(), context, &away);
  EXPECT_EQ(editor.draws, 0);
  LayoutDraw_EditText(Model(), context, &over);
  // A null rectangle places no limit on the update, so this call counts as the second draw.
  LayoutDraw_EditText(Model(), context, nullptr);
  EXPECT_EQ(editor.draws, 2);
  EXPECT_EQ(context.GetClipRect(), clip);

  // Editing a cell of sheet mode leaves that cell undrawn.
  const std::int32_t row = LayoutModel_FindChannelRow(Model(), camera, 0, 1);
  const LayoutRow& names = *Row(2, row);
  // Cells are numbered from 1 and stored from index 0. A 0 left after the loop means that the row
  // has no name cell.
  std::int32_t nameCell = 0;
  for (std::int32_t n = 1; n <= names.CellCount(); ++n)
    if (names.cells[std::size_t(n - 1)].Type() == kCellElementName) nameCell = n;
  ASSERT_GT(nameCell, 0);
  Element_SetName(camera, FWStr<255>("Camera"));
  // Draws the name pane afresh and tells whether anything dark stands inside the name cell. The
  // clip from the first half is lifted beforehand, and the cell's border pixels are left out of
  // the search.
  auto nameDrawn = [&] {
    image->Fill(kWhite);
    Context().SetClipRect(nullptr);
    LayoutDraw_NamePane(Model(), Context(), false);
    FWRect r = names.cells[std::size_t(nameCell - 1)].rect;
    r.Offset(names.words[1], names.words[0]);
    return Darkest(FWRect(r.left + 1, r.top + 1, r.right - 1, r.bottom - 1)) < 255;
  };
  EXPECT_TRUE(nameDrawn());
  // Points the edit at the very row and cell that the previous check saw drawn, so the same
  // drawing must now leave the name out.
  Model()->edit = LayoutEditState{2, 0, 2, row, nameCell, 0, true, true, false, false, 0};
  EXPECT_FALSE(nameDrawn());
  // The cell gives way only once the editor stands in its place. Until then the name is still
  // drawn, so the cell does not look empty.
  Model()->edit.placed = false;
  EXPECT_TRUE(nameDrawn()) << "an editor not yet placed hides nothing";
  Model()->editor = nullptr;
}

TEST_F(GridDrawTest, TheMarksOfTheTimeBarAndSheetsAreInTheResources) {
  for (std::int32_t id = 600; id <= 608; ++id) {
    SCOPED_TRACE(id);
    DiskImage* icon = DiskImage::Acquire(id, Atlas::MakeFourCC("cicn"));
    ASSERT_NE(icon, nullptr);
    if (id == 604) {
      // The width follows from the target rectangle: from 4 left of the centre to 9 right of it is
      // 13 pixels, so a centre at 20 fills 16 up to 29. Another width would not fit the picture
      // one to one.
      EXPECT_EQ(icon->Width(), 13) << "it fills (cx - 4, cy - 4, cx + 9, cy + 4)";
    }
    DiskImage::Release(icon);
  }
}

}  // namespace
}  // namespace layout_test

namespace layout_test {
namespace {

TEST_F(GridDrawTest, DrawingAPaneRedrawsOnlyItsMarkedRowsAndClearsTheMarks) {
  Element* light = Add(kKindLight);
  OpenGrid();
  const FWRect all(0, 0, 550, 300);
  // A complete draw comes first, so that the rows have been placed and drawn once before a partial
  // redraw is tried.
  LayoutDraw_All(Model(), Context(), &all);
  // Set by hand so that the check further down can see the pane drawing clear it.
  Model()->edit.typed = true;
  const std::int32_t cameraRow = LayoutModel_FindChannelRow(Model(), camera, 0, 1);
  const std::int32_t lightRow = LayoutModel_FindChannelRow(Model(), light, 0, 1);
  // The marks are taken off in the three panes, which leaves the light's row as the only one
  // marked by the call that follows.
  for (std::int32_t slot = 1; slot <= 3; ++slot)
    for (auto& row : Model()->grid.panes[slot].rows) row->flags &= ~kRowDirty;
  LayoutModel_MarkRows(Model(), 2, lightRow, lightRow);
  image->Fill(kWhite);
  Layout_DrawPane(Model(), Context(), 0);
  const LayoutPane& names = Model()->grid.panes[2];
  // Leaves out the first and last line of the row, because neighbouring rows share their border
  // lines and a redrawn neighbour would show there.
  auto band = [&](std::int32_t r) {
    const LayoutRow& placed = *Row(2, r);
    return FWRect(names.rect.left + 1, placed.words[0] + 1, names.rect.right, placed.words[0] + placed.rect.bottom - 1);
  };
  EXPECT_LT(Darkest(band(lightRow)), 255) << "the marked row is drawn";
  EXPECT_EQ(Darkest(band(cameraRow)), 255) << "the others are left alone";
  // A point inside the pane but outside the redrawn row stays white, while the frame just left of
  // the pane is black: frames are drawn whether or not a row is marked.
  EXPECT_TRUE(At(names.rect.left + 5, names.rect.top + 60).IsNear(kWhite, 0));
  EXPECT_TRUE(At(names.rect.left - 1, names.rect.top + 60).IsNear(kBlack, 0)) << "the frames are drawn";
  EXPECT_FALSE(Row(2, lightRow)->flags & kRowDirty);
  EXPECT_FALSE(Model()->edit.typed);
  image->Fill(kWhite);
  // The first draw cleared the mark, so the same row stays white when its pane is drawn again.
  Layout_DrawPane(Model(), Context(), 2);
  EXPECT_EQ(Darkest(band(lightRow)), 255) << "nothing is marked any more";
}

}  // namespace
}  // namespace layout_test

namespace layout_test {
namespace {

TEST_F(GridDrawTest, TextStyleSwitchesChangeOneBitEach) {
  FWDrawContext& context = Context();
  // The style starts with bit 1 set, so a switch that overwrites the style and not just its own
  // bit would be noticed.
  context.SetFont(FWFontSpec{-1, 10, 1});
  struct Case {
    void (*set)(FWDrawContext&, bool);
    std::int16_t bit;
  };
  // Each function is paired with its bit: underline, for example, takes the style from 1 to 5 and
  // back to 1, with family and size unchanged.
  const Case cases[] = {{LayoutText_SetUnderline, 4}, {LayoutText_SetOutline, 8}, {LayoutText_SetShadow, 16}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bit);
    c.set(context, true);
    EXPECT_EQ(context.GetFont().style, 1 | c.bit);
    c.set(context, false);
    EXPECT_EQ(context.GetFont().style, 1);
    EXPECT_EQ(context.GetFont().family, -1);
    EXPECT_EQ(context.GetFont().size, 10);
  }
}

}  // namespace
}  // namespace layout_test
