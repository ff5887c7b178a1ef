// The icon, text and rule cells of the icon and name columns, drawn
// headless into an image.
#include "animator/channels/channel_values.h"
#include <algorithm>
#include <functional>

#include "animator/channels/curves/project_time.h"
#include "animator/layout/layout_draw_buttons.h"
#include "animator/layout/layout_draw_cells.h"
#include "animator/layout/layout_images.h"
#include "animator/layout/layout_rows.h"
#include "animator/layout/tests/layout_test_support.h"
#include "animator/scene/hierarchy.h"
#include "animator/scene/labels.h"
#include "base/files/resource_file.h"
#include "framework/draw/disk_image.h"
#include "framework/draw/fw_color.h"
#include "framework/draw/image_buffer.h"
#include "framework/draw_context.h"
#include "framework/tests/golden_image.h"

namespace layout_test {
namespace {

// Each picture starts filled with this colour, so a pixel that still reads white was left
// untouched by the drawing under test.
constexpr FWColor kWhite = FWColor::RGB(255, 255, 255);
constexpr FWColor kCyan = FWColor::RGB(0, 255, 255);
// Value 2 in a channel's flags. Setting it turns the icon of a sub-code 5 cell for that channel
// from 154 into 155, while the next constant is a separate bit, value 4, that colours names.
constexpr std::uint32_t kChannelFlagBit1 = 1u << 1;
constexpr std::uint32_t kChannelHighlight = 1u << 2;

// Each test builds a cell by hand or takes one from the model's rows, passes it to a LayoutIcon or
// LayoutDraw function, and then checks the returned id or the pixels left in an in-memory image.
// The scene starts with one camera, whose channel 1010 serves as the channel under test.
// Resources, image and module state are set up anew for each test and given back in TearDown.
class LayoutDrawCellsTest : public LayoutTest {
 protected:
  void SetUp() override {
    LayoutTest::SetUp();
    // The program's resources are opened before the label tables are loaded, and a failure of
    // either stops the setup before a test can draw with them.
    resources_ = scene_test::OpenProgramResources();
    ASSERT_NE(resources_, 0);
    ASSERT_TRUE(Label_LoadTables());
    camera = Add(kKindCamera);
    position = ChannelOf(camera, 1010);
    // The image is 120 by 40 so that a margin stays around the fixture's rectangle, where painting
    // outside the cell would show.
    image = std::make_unique<ImageBuffer>(FWRect(0, 0, 120, 40));
    image->Allocate();
    image->Fill(kWhite);
  }
  void TearDown() override {
    image.reset();
    CloseResourceFile(resources_);
    // The module state outlives a fixture, so it goes back to its defaults here. Otherwise
    // whatever one test left in it would reach the next.
    Layout_ModuleState() = LayoutModuleState{};
    LayoutTest::TearDown();
  }
  // The kind comes from the element, or is 0 when there is none, so a cell without an element can
  // be built too. The 12 by 12 rectangle is only a filler: tests that draw such a cell pass the
  // real rectangle to the drawing call.
  static LayoutCell Cell(std::int32_t type, std::int32_t subCode, Element* e, std::int32_t value,
                         std::int32_t state = 0) {
    LayoutCell cell;
    LayoutCell_Set(cell, type, subCode, e, e ? e->kind : 0, value, state, FWRect(0, 0, 12, 12));
    return cell;
  }
  static std::int32_t Icon(std::int32_t subCode, Element* e, std::int32_t value) {
    return LayoutIcon_IdFor(Cell(kCellIcon, subCode, e, value));
  }
  // Contexts keep colours without their alpha.
  static bool SameRGB(const FWColor& a, const FWColor& b) {
    return a.red == b.red && a.green == b.green && a.blue == b.blue;
  }
  // The row is picked first and the column second, with no range check here, so x and y must lie
  // inside the current image.
  FWColor At(int x, int y) { return FWColor::FromWord(image->Row32(y)[x]); }
  // Pixels of the colour inside the rectangle.
  int Count(const FWRect& r, const FWColor& color) {
    // Right and bottom are exclusive: the fixture's rectangle (10, 5, 90, 25) covers 80 by 20, or
    // 1600 pixels.
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) n += At(x, y) == color;
    return n;
  }
  FWDrawContext& Context() { return *image->GetDrawContext(); }

  int resources_ = 0;
  Element* camera = nullptr;
  Channel* position = nullptr;
  std::unique_ptr<ImageBuffer> image;
  // The last pixel inside is (89, 24) and the first one diagonally outside is (90, 25). The tests
  // probe both to see where an erase stops.
  const FWRect rect = FWRect(10, 5, 90, 25);
};

TEST_F(LayoutDrawCellsTest, IconIdsFollowTheElementAndItsChannel) {
  Element* model = Add(kKindModelFile);
  Element* sound = Add(kKindSound);
  Element* light = Add(kKindLight);
  Element* child = Add(kKindGroup);
  // One row of the table: `set` changes the scene after the common reset, then the cell made of
  // `subCode`, `e` and `value` must give `id`.
  struct Case {
    const char* what;
    std::function<void()> set;
    std::int32_t subCode;
    Element* e;
    std::int32_t value;
    std::int32_t id;
  };
  // For sub-code 5 the value decides whose flag counts: 4 reads the element's, while 1010 and 1013
  // read the position channel's. The row with the element's flag set and the channel's clear
  // therefore still expects 154.
  const Case cases[] = {
      {"shown", [] {}, 1, camera, 2, 152},
      {"hidden", [&] { Element_SetVisible(camera, false); }, 1, camera, 2, 153},
      {"unlocked", [] {}, 2, camera, 3, 151},
      {"locked", [&] { Element_SetLocked(camera, true); }, 2, camera, 3, 150},
      {"element flag clear", [] {}, 5, camera, 4, 154},
      {"element flag set", [&] { Element_SetFlagBit2(camera, true); }, 5, camera, 4, 155},
      {"channel flag clear, element's set", [&] { Element_SetFlagBit2(camera, true); }, 5, camera, 1010, 154},
      {"channel flag set", [&] { position->flags |= kChannelFlagBit1; }, 5, camera, 1010, 155},
      {"component row reads its channel", [&] { position->flags |= kChannelFlagBit1; }, 5, camera, 1013, 155},
      {"one key is no keys", [] {}, 4, camera, 1010, 157},
      {"keys",
       [&] {
         // Right after the reset the same cell gives 157, as the row before expects. Inserting
         // this key at 0.5 is what moves the answer to 156.
         const double v[3] = {1, 2, 3};
         ASSERT_TRUE(Channel_InsertKey(position, 0.5, ValueTypeThree, v));
       },
       4, camera, 1010, 156},
      {"missing channel", [] {}, 4, camera, 9990, 0},
      {"camera", [] {}, 3, camera, 1, 501},
      {"selected camera", [&] { Element_SetSelected(camera, true); }, 3, camera, 1, 503},
      {"folded without children",
       [&] { Element_SetHierarchyFlags(camera, Element_GetHierarchyFlags(camera) | (1u << kHierMarkBranch)); }, 3,
       camera, 1, 501},
      {"selected, folded children",
       [&] {
         // The fold mark counts only when there is something to fold: without this child the
         // marked camera stays at 501, and with it the selected camera goes from 503 to 504. The
         // hierarchy is renumbered after the parent changes, as in the reset below.
         Atlas::ObjectNodeSetParent(child, camera);
         Element_RenumberHierarchy();
         Element_SetSelected(camera, true);
         Element_SetHierarchyFlags(camera, Element_GetHierarchyFlags(camera) | (1u << kHierMarkBranch));
       },
       3, camera, 1, 504},
      {"light", [] {}, 3, light, 1, 511},
      {"model file", [] {}, 3, model, 1, 581},
      {"selected model file", [&] { Element_SetSelected(model, true); }, 3, model, 1, 583},
      {"sound", [] {}, 3, sound, 1, 541},
      {"no element", [] {}, 1, nullptr, 2, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The rows share one camera, model and channel, so each starts from the same state. Without
    // the reset the selection from the row that expects 503 would carry over into the next one,
    // which expects a plain 501.
    Element_SetVisible(camera, true);
    Element_SetLocked(camera, false);
    Element_SetFlagBit2(camera, false);
    Element_SetSelected(camera, false);
    Element_SetSelected(model, false);
    Element_SetHierarchyFlags(camera, Element_GetHierarchyFlags(camera) & ~(1u << kHierMarkBranch));
    Atlas::ObjectNodeSetParent(child, nullptr);
    Element_RenumberHierarchy();
    position->flags &= ~kChannelFlagBit1;
    Channel_DeleteKeys(position, KeyAll, 0);
    c.set();
    EXPECT_EQ(Icon(c.subCode, c.e, c.value), c.id);
  }
}

// The icon cells the rows carry: a camera shows visibility, lock, flag and
// kind; a model file only its flag besides its kind.
TEST_F(LayoutDrawCellsTest, ElementRowsShowTheirIcons) {
  Element* model = Add(kKindModelFile);
  // The elements are added before the window opens and the rows are rebuilt, because the rows are
  // made from the scene as it then stands.
  OpenWindow();
  Layout_RebuildAll();
  // Collects the ids in slot order and then in cell order, so the expected lists also pin the
  // order of the icons: for the camera shown (152), unlocked (151), flag clear (154) and its kind
  // (501).
  auto icons = [&](Element* e) {
    std::vector<std::int32_t> ids;
    const std::int32_t row = LayoutModel_FindChannelRow(Model(), e, 0, 1);
    for (std::int32_t slot : {1, 2})
      for (const LayoutCell& cell : Row(slot, row)->cells)
        if (cell.Type() == kCellIcon) ids.push_back(LayoutIcon_IdFor(cell));
    return ids;
  };
  EXPECT_THAT(icons(camera), ::testing::ElementsAre(152, 151, 154, 501));
  EXPECT_THAT(icons(model), ::testing::ElementsAre(154, 581));
}

// The icon cells of two element rows, drawn where the rows put them: a
// camera (shown, unlocked, flag set, selected with its children folded away)
// and a model file.
TEST_F(LayoutDrawCellsTest, ElementRowIconsMatchTheirPicture) {
  Element* model = Add(kKindModelFile);
  Element* child = Add(kKindGroup);
  // Parent, fold mark and selection together make the camera's kind icon 504, so the picture
  // covers the combined case and not the plain 501.
  Atlas::ObjectNodeSetParent(child, camera);
  Element_RenumberHierarchy();
  Element_SetHierarchyFlags(camera, Element_GetHierarchyFlags(camera) | (1u << kHierMarkBranch));
  Element_SetSelected(camera, true);
  Element_SetFlagBit2(camera, true);
  OpenWindow();
  Layout_RebuildAll();
  // The fixture's image is replaced by one of 90 by 40, the size the golden comparison is given.
  // The context is fetched after that, because it belongs to the image and the old one is gone.
  image = std::make_unique<ImageBuffer>(FWRect(0, 0, 90, 40));
  image->Allocate();
  image->Fill(kWhite);
  FWDrawContext& context = Context();
  context.SetBackColor(FWColor::RGB(204, 204, 204));
  // Rows stand 18 pixels apart, so the camera's icons start from y 2 and the model's from y 20,
  // both within the 40 rows of the image.
  std::int32_t top = 2;
  for (Element* e : {camera, model}) {
    const std::int32_t row = LayoutModel_FindChannelRow(Model(), e, 0, 1);
    // A row number of 0 or less ends the test here, before Row() is asked for it.
    ASSERT_GT(row, 0);
    std::int32_t left = 0;
    for (std::int32_t slot : {1, 2}) {
      for (const LayoutCell& cell : Row(slot, row)->cells)
        if (cell.Type() == kCellIcon) {
          // The cell's rectangle is relative to its row and pane. A copy is shifted, so the
          // model's own cell stays as it was.
          FWRect r = cell.rect;
          r.Offset(left, top);
          LayoutDraw_IconCell(context, cell, r);
        }
      // Slot 1 is drawn from x 0 and slot 2 from x 45, which keeps the two groups of icons apart
      // in the picture.
      left = 45;
    }
    top += 18;
  }
  EXPECT_TRUE(MatchesGolden("layout_element_row_icons", image->GetPixels(), 90, 40, image->GetRowBytes()));
}

TEST_F(LayoutDrawCellsTest, ElementNamesShowTheSelectionAndLabelAndRestoreTheContext) {
  Element_SetName(camera, FWStr<255>("Camera"));
  Element_SetLabel(camera, 3);
  // Both states are needed, since the selection changes the background as well as the shade of the
  // label's colour.
  for (bool selected : {false, true}) {
    SCOPED_TRACE(selected);
    image->Fill(kWhite);
    Element_SetSelected(camera, selected);
    FWDrawContext& context = Context();
    // These two colours differ from the backgrounds the cell paints, so a colour that the name
    // cell fails to put back shows up in the checks at the end.
    context.SetForeColor(FWColor::RGB(10, 20, 30));
    context.SetBackColor(FWColor::RGB(40, 50, 60));
    // A copy taken before the drawing. The context's font may change during the call and has to be
    // back to this style and size afterwards.
    const FWFontSpec font = context.GetFont();
    LayoutDraw_NameCell(context, Cell(kCellElementName, 1, camera, 1), rect);
    const FWColor back = selected ? FWColor::RGB(0, 0, 0) : FWColor::RGB(204, 204, 204);
    const FWColor text = FWColor::FromWord(Label_GetColor(3, selected));
    // If text and background were the same colour, the count below would be met by the erased
    // background alone and prove nothing about the name.
    ASSERT_NE(text, back);
    EXPECT_EQ(At(rect.right - 1, rect.bottom - 1), back) << "the rectangle is erased";
    EXPECT_EQ(At(rect.right, rect.bottom), kWhite) << "and nothing outside it";
    EXPECT_GT(Count(rect, text), 0) << "the name is drawn in the label's colour";
    EXPECT_TRUE(SameRGB(context.GetForeColor(), FWColor::RGB(10, 20, 30)));
    EXPECT_TRUE(SameRGB(context.GetBackColor(), FWColor::RGB(40, 50, 60)));
    EXPECT_EQ(context.GetFont().style, font.style);
    EXPECT_EQ(context.GetFont().size, font.size);
  }
}

// Channel names are highlighted in cyan while the channel's flag bit 2 is
// set; name-list cells only in the channel's own row (state 1).
TEST_F(LayoutDrawCellsTest, ChannelNamesAreHighlightedByTheChannelsFlag) {
  // One row of the table: the cell to draw, whether the channel's highlight flag is set for it,
  // and whether the background must come out cyan.
  struct Case {
    const char* what;
    LayoutCell cell;
    bool flag;
    bool cyan;
  };
  // The state matters for name-list cells only: state 1 is highlighted and state 0 is not,
  // although the flag is set for both. The element-name cells keep the default state 0 and still
  // turn cyan with the flag.
  const Case cases[] = {
      {"list name, own row", Cell(kCellChannelName, 36, camera, 1010, 1), true, true},
      {"list name, own row, flag clear", Cell(kCellChannelName, 36, camera, 1010, 1), false, false},
      {"list name, sub-row", Cell(kCellChannelName, 36, camera, 1012, 0), true, false},
      {"own name", Cell(kCellElementName, 2, camera, 1010), true, true},
      {"own name, flag clear", Cell(kCellElementName, 2, camera, 1010), false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    image->Fill(kWhite);
    // Only the highlight bit is changed. It is set or cleared explicitly for each row, so the
    // order of the table does not matter.
    position->flags = c.flag ? position->flags | kChannelHighlight : position->flags & ~kChannelHighlight;
    // The two cell types have separate drawing functions, and both must follow the same flag.
    if (c.cell.Type() == kCellChannelName)
      LayoutDraw_StringCell(Context(), c.cell, rect);
    else
      LayoutDraw_NameCell(Context(), c.cell, rect);
    // The bottom right corner stands for the background. For the other rows it is enough that this
    // pixel is not cyan; their exact colour is not checked here.
    EXPECT_EQ(At(rect.right - 1, rect.bottom - 1) == kCyan, c.cyan);
  }
  image->Fill(kWhite);
  // The flag is on for the existing channel, so a fallback from 9990 to it would paint cyan. All
  // 4800 pixels must stay white instead.
  position->flags |= kChannelHighlight;
  LayoutDraw_NameCell(Context(), Cell(kCellElementName, 2, camera, 9990), rect);
  EXPECT_EQ(Count(FWRect(0, 0, 120, 40), kWhite), 120 * 40) << "a missing channel draws nothing";
}

TEST_F(LayoutDrawCellsTest, RuleCellsDrawTheirTopAndBottomLines) {
  // The rule is expected in the context's foreground colour, so that is set to a known black
  // first.
  Context().SetForeColor(FWColor::RGB(0, 0, 0));
  LayoutDraw_RuleCell(Context(), rect);
  const FWColor black = FWColor::RGB(0, 0, 0);
  // One column, x 15, is read over the full height of the image: black is allowed at y 5 and y 24
  // and nowhere else, which also rules out a filled or doubled line.
  for (int y = 0; y < 40; ++y) {
    SCOPED_TRACE(y);
    const bool line = y == rect.top || y == rect.bottom - 1;
    EXPECT_EQ(At(rect.left + 5, y) == black, line);
  }
}

}  // namespace
}  // namespace layout_test

namespace layout_test {
namespace {

// The triangle cell by its state, against the pictures drawn directly.
TEST_F(LayoutDrawCellsTest, TrianglesFollowTheCellState) {
  // The test holds its own use of both pictures for its whole length. That use is part of each
  // user count below, and it keeps the pictures available for reference after the layout has let
  // go of them.
  DiskImage* closed = DiskImage::Acquire(711, Atlas::MakeFourCC("argb"));
  DiskImage* open = DiskImage::Acquire(710, Atlas::MakeFourCC("argb"));
  ASSERT_TRUE(closed && open);
  const int w = closed->Width(), h = closed->Height();
  // The cell is 6 wider and 4 taller than the picture. Centring splits that into 3 and 2, which
  // gives 10 + 3 = 13 and 5 + 2 = 7.
  const FWRect cellRect(10, 5, 10 + w + 6, 5 + h + 4);  // the picture lands at (13, 7)
  // Paints the expected result without the layout code. A null source gives the plain white image,
  // used for states that must draw nothing.
  auto picture = [&](const DiskImage* source) {
    ImageBuffer reference(FWRect(0, 0, 120, 40));
    reference.Allocate();
    reference.Fill(kWhite);
    if (source) reference.GetDrawContext()->DrawImage(source, FWRect(13, 7, 13 + w, 7 + h));
    std::vector<std::uint32_t> pixels;
    for (int y = 0; y < 40; ++y) pixels.insert(pixels.end(), reference.Row32(y), reference.Row32(y) + 120);
    return pixels;
  };
  // Returns the same 120 by 40 pixels in the same order as `picture`, so the two vectors can be
  // compared directly.
  auto drawn = [&](std::int32_t state) {
    image->Fill(kWhite);
    LayoutDraw_TriangleCell(Context(), Cell(kCellTriangle, 0, camera, 0, state), cellRect);
    std::vector<std::uint32_t> pixels;
    for (int y = 0; y < 40; ++y) pixels.insert(pixels.end(), image->Row32(y), image->Row32(y) + 120);
    return pixels;
  };
  const auto blank = picture(nullptr);
  // The test's own hold on the pictures is not enough: the cell stays blank until the layout has
  // loaded its images.
  EXPECT_EQ(drawn(1), blank) << "nothing before the images are loaded";
  // Two loads stand for two open views. The count then is 2 and not 3: one use by the test and a
  // single one shared by the views.
  LayoutImages_Load();
  LayoutImages_Load();
  EXPECT_EQ(DiskImage::UserCount(711, Atlas::MakeFourCC("argb")), 2u) << "loaded once for every view";
  // State 1 shows the closed picture, 2 the open one and 4 nothing, while 0 and 3 both give the
  // dimmed closed picture.
  EXPECT_EQ(drawn(1), picture(closed));
  EXPECT_EQ(drawn(2), picture(open));
  EXPECT_EQ(drawn(4), blank);
  const auto dimmed = drawn(3);
  EXPECT_EQ(drawn(0), dimmed);
  EXPECT_NE(dimmed, picture(closed));
  EXPECT_NE(dimmed, blank);
  // Dimmed: every pixel the closed picture covers is halfway to the grey;
  // the uncovered ones stay as they were.
  const auto full = picture(closed);
  // Halfway means the average with 204: a red of 0 becomes 102 and one of 100 becomes 152. The
  // tolerance of 2 leaves room for rounding in the blend.
  for (std::size_t i = 0; i < full.size(); ++i) {
    const FWColor c = FWColor::FromWord(full[i]), d = FWColor::FromWord(dimmed[i]);
    if (full[i] == blank[i]) {
      EXPECT_EQ(dimmed[i], blank[i]);
    } else {
      EXPECT_NEAR(d.red, (c.red + 204) / 2, 2) << i;
      EXPECT_NEAR(d.blue, (c.blue + 204) / 2, 2) << i;
    }
  }
  // Loads and releases are counted in pairs. The first release leaves the shared use in place, and
  // the second gives it up, so that only the test's own remains.
  LayoutImages_Release();
  EXPECT_EQ(DiskImage::UserCount(711, Atlas::MakeFourCC("argb")), 2u) << "one view is still open";
  LayoutImages_Release();
  EXPECT_EQ(DiskImage::UserCount(711, Atlas::MakeFourCC("argb")), 1u);
  EXPECT_EQ(drawn(1), blank);
  LayoutImages_Release();  // one more than loaded: nothing happens
  DiskImage::Release(open);
  DiskImage::Release(closed);
}

}  // namespace
}  // namespace layout_test

namespace layout_test {
namespace {

// Header buttons: the box, the arrow only for type 10, and the text (the
// frame rate, or a menu item's title) recorded where it is drawn.
TEST_F(LayoutDrawCellsTest, HeaderButtonsDrawTheirBoxArrowAndText) {
  const FWRect box(4, 4, 84, 22);
  std::vector<FWPixelRect> texts;
  // The recorder writes into this local vector, so it has to be taken off again before the test
  // returns.
  FWDrawContext::SetTextBoxRecorder(&texts);
  struct Case {
    const char* what;
    std::int32_t value;
    std::uint8_t fields;
    bool arrow;
    bool text;
  };
  // A menu title packs two numbers into its value, the item above the low 16 bits and the menu in
  // them: item 3 of menu 523 is 3 x 65536 + 523 = 197131. Item 40 lies past the end, so its button
  // has an arrow but no text.
  const Case cases[] = {
      {"frame rate", 233, 0, false, true},
      {"frame rate with fields", 233, 1, false, true},
      {"menu item title, arrow", (3 << 16) | 523, 0, true, true},
      {"item past the menu's end", (40 << 16) | 523, 0, true, false},
  };
  // Holds the right edge of the text for each case in table order, so entries 0 and 1 are the
  // frame rate without and with fields.
  std::vector<int> widths;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    image->Fill(kWhite);
    texts.clear();
    // The text of a frame rate button is made from the global project time at drawing time, so
    // rate and fields must be set before the cell is drawn.
    gProjectTime.framesPerSecond = 30;
    gProjectTime.fields = c.fields;
    LayoutDraw_ButtonCell(Context(), Cell(c.arrow ? kCellNameHeader : kCellIconHeader, 0, nullptr, c.value), box,
                          c.arrow);
    EXPECT_TRUE(SameRGB(At(box.left, box.top), kWhite)) << "corner pixels are left out";
    EXPECT_TRUE(SameRGB(At(box.left + 1, box.top), FWColor::RGB(0, 0, 0)));
    EXPECT_TRUE(SameRGB(At(box.right - 1, box.top + 5), FWColor::RGB(0, 0, 0)));
    EXPECT_EQ(!texts.empty(), c.text);  // embossed: drawn twice, offset
    // Stays 0 when no text was recorded, as for the item past the menu's end.
    int textRight = 0;
    for (const FWPixelRect& t : texts) textRight = std::max(textRight, int(t.right));
    widths.push_back(textRight);
    // The arrow stands in the right part of the box, above its middle row.
    int dark = 0;
    // The window covers x 68 to 79 and y 6 to 19, inside the black outline, so the box's own lines
    // are not counted as an arrow.
    for (int y = box.top + 2; y < box.bottom - 2; ++y)
      for (int x = box.right - 16; x < box.right - 4; ++x) dark += At(x, y).red < 100;
    if (c.arrow) {
      EXPECT_GT(dark, 0);
    }
    if (!c.arrow && !c.text) {
      EXPECT_EQ(dark, 0);
    }
  }
  FWDrawContext::SetTextBoxRecorder(nullptr);
  EXPECT_GT(widths[1], widths[0]) << "the fields word follows the halved rate";
  // The project time is a global and is put back to its defaults, so the 30 frames per second do
  // not leak into other tests.
  gProjectTime = ProjectTime{};
}

}  // namespace
}  // namespace layout_test
