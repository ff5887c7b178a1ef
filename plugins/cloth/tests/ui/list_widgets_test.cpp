// The object list headless: what it draws (read back from the dialog's
// pixels), how it scrolls, and what a click selects or reports.
#include <vector>

#include "plugins/cloth/mesh_list.h"
#include "plugins/cloth/tests/ui/cloth_ui_host.h"
#include "plugins/kit/ui/bindings.h"
#include "plugins/kit/ui/window.h"

namespace cloth_ui_test {
namespace {

// Runs object lists against a fake host and checks them from outside. Each test builds a list on
// control 3 over the tag's objects and, where it matters, draws it and clicks at points worked out
// from listBounds. Results are read in three places: pixels of the dialog surface, the selection
// held by the tag's objects, and the reports collected by a recording window. The coordinate
// helpers repeat the list's own layout, so a change to its inset, icon cell or row height moves
// the sample points too.
constexpr std::uint32_t kWhite = 0xFFFFFF, kBlack = 0x000000;
constexpr std::uint32_t kNoneIcon = 0x808080, kClothIcon = 0x2050C0, kRigidIcon = 0xE08020;
constexpr std::uint32_t kDisabledArrow = 0xA0A0A0, kTrack = 0xE0E0E0;

// A window that records what its items report.
class RecordingWindow : public CTWU_Window {
 public:
  RecordingWindow() : CTWU_Window(4000, nullptr) {}
  void ItemHit(std::int16_t id) override { hits.push_back(id); }
  // Code and parameter are kept as passed, so a test can tell which row was meant: an icon click
  // on the second row arrives as code 0x1009 with parameter 1. A click that selects a row lands in
  // hits instead.
  std::int32_t ButtonHit(std::int16_t id, std::int32_t code, std::int32_t parameter) override {
    buttons.push_back({id, code, parameter});
    return 1;
  }
  struct Button {
    std::int32_t id, code, parameter;
  };
  std::vector<std::int16_t> hits;
  std::vector<Button> buttons;
};

class ListTest : public ClothUiTest {
 protected:
  // The control has to exist with its bounds before a test body runs, because the lists look it up
  // by id 3 and lay themselves out inside it.
  ListTest() { host.Of(host.Add(3, kControlUserView)).bounds = listBounds; }

  // The content rectangle's corner: the bounds inset by 4.
  std::int32_t ContentLeft() const { return listBounds.left + 4; }
  std::int32_t ContentTop() const { return listBounds.top + 4; }
  // The font of the test host: ascent 9, descent 3, leading 2, and 4.
  static constexpr std::int32_t kRow = 18;
  // Takes a slot on screen, not a row number: once the list is scrolled to 4, slot 0 shows row 4.
  // With the default bounds slot 0 starts at 44 and slot 1 at 62.
  std::int32_t RowTop(int slot) const { return ContentTop() + slot * kRow; }
  // The middle column of the 16-pixel icon, which starts 4 pixels into the content: 20 + 4 + 8 =
  // 32. The name follows the icon after another 4 pixels, at 44.
  std::int32_t IconH() const { return ContentLeft() + 4 + 8; }
  std::int32_t NameLeft() const { return ContentLeft() + 4 + 16 + 4; }
  std::uint32_t Pixel(std::int32_t h, std::int32_t v) const { return host.dialogSurface.At(h, v); }

  RecordingWindow window;
};

TEST_F(ListTest, AnEmptyListDrawsItsFrameAndADisabledScrollerAndIgnoresClicks) {
  CMeshList list(TW_FindControlByID(host.Dialog(), 3), &tag->Meshes);
  list.Draw();
  EXPECT_EQ(Pixel(listBounds.left, listBounds.top + 50), kBlack) << "the outer frame";
  EXPECT_EQ(Pixel(listBounds.left + 2, listBounds.top + 50), 0x7A7A7A) << "the grey 122 edge";
  EXPECT_EQ(Pixel(listBounds.left + 3, listBounds.top + 50), 0x212121) << "the grey 33 frame";
  const TW_Rect& strip = list.VScroller().Bounds();
  EXPECT_EQ(strip.right, listBounds.right - 3);
  // The strip lies inside the 3-pixel frame and is 16 wide: with a right bound of 236 it runs from
  // 217 to 233.
  EXPECT_EQ(strip.left, listBounds.right - 19);
  EXPECT_EQ(Pixel(strip.left + 5, strip.top + 5), kDisabledArrow) << "the disabled arrow";
  EXPECT_EQ(Pixel(strip.left + 5, (strip.top + strip.bottom) / 2), kTrack) << "no thumb on the track";
  // This point is inside the content, where row 0 would be, so it is the missing row and not the
  // frame that makes the click do nothing.
  ClickList(ContentLeft() + 40, ContentTop() + 5);
  EXPECT_TRUE(window.hits.empty());
  EXPECT_TRUE(window.buttons.empty());
}

TEST_F(ListTest, ARowHeightOfZeroIsTheFontsLineHeightAndFour) {
  for (const auto& [ascent, height] : std::vector<std::pair<int, int>>{{9, 18}, {20, 29}}) {
    // The ascent changes before the list is built, since the height is worked out from the font:
    // 20 + 3 + 2 + 4 = 29. A height other than zero is taken as given, whatever the font.
    host.ascent = ascent;
    CTWU_CustomList list(0, TW_FindControlByID(host.Dialog(), 3), &tag->Meshes);
    EXPECT_EQ(list.RowHeight(), height) << "ascent " << ascent;
    CTWU_CustomList fixed(25, TW_FindControlByID(host.Dialog(), 3), &tag->Meshes);
    EXPECT_EQ(fixed.RowHeight(), 25);
  }
}

TEST_F(ListTest, MoreRowsThanFitScrollToTheLastRows) {
  // 152 content pixels hold 8 rows of 18: the top limit of 12 rows is 4.
  AddRows({"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l"});
  tag->Objects.At(4).Role = kRoleRigid;
  CMeshList list(TW_FindControlByID(host.Dialog(), 3), &tag->Meshes);
  list.Draw();
  EXPECT_EQ(list.VScroller().Minimum(), 0);
  EXPECT_EQ(list.VScroller().Maximum(), 4);
  EXPECT_EQ(Pixel(IconH(), RowTop(4) + 9), kRigidIcon);
  EXPECT_EQ(Pixel(IconH(), RowTop(0) + 9), kNoneIcon);
  // The thumb dragged to the bottom of the strip.
  const TW_Rect thumb = list.VScroller().Part(2);
  const std::int32_t h = (thumb.left + thumb.right) / 2;
  // The drag is scripted before the click because the mouse is polled while the click is handled:
  // pressed on the thumb, held at the list's bottom, then released there.
  host.mouse = {{true, h, thumb.top + 2}, {true, h, listBounds.bottom}, {false, h, listBounds.bottom}};
  ClickList(h, thumb.top + 2);
  EXPECT_EQ(list.VScroller().Value(), 4);
  EXPECT_EQ(Pixel(IconH(), RowTop(0) + 9), kRigidIcon) << "row 4 shows first";
  // Rows stop at the content's bottom: the eighth slot is row 11, nothing below it.
  EXPECT_EQ(Pixel(IconH(), RowTop(7) + 9), kNoneIcon);
  // Eight rows end at 44 + 8 * 18 = 188 while the content goes on to 196. Those 8 pixels must stay
  // blank instead of showing part of a ninth row.
  EXPECT_EQ(Pixel(IconH(), RowTop(8) + 2), kWhite);
}

TEST_F(ListTest, AClickBelowTheLastRowOrOnTheFrameSelectsNothing) {
  AddRows({"Drape", "Ball"});
  CMeshList list(TW_FindControlByID(host.Dialog(), 3), &tag->Meshes);
  list.Draw();
  // Two rows end at 80 and this click is at 85, still inside the content. The next one is level
  // with row 0 but at column 17, left of the content's edge at 20.
  ClickList(NameLeft() + 10, RowTop(2) + 5);
  ClickList(listBounds.left + 1, RowTop(0) + 5);
  EXPECT_EQ(tag->Meshes.CountSelected(), 0);
  EXPECT_TRUE(window.hits.empty());
  EXPECT_TRUE(window.buttons.empty());
}

TEST_F(ListTest, ClickingAnotherRowsNameSelectsOnlyItAndRaisesOneItemHit) {
  AddRows({"Drape", "Ball", "Floor"});
  // Starting with a different row selected shows that the click also clears the old selection.
  tag->Objects.At(0).SetSelected(true);
  CMeshList list(TW_FindControlByID(host.Dialog(), 3), &tag->Meshes);
  list.Draw();
  ClickList(NameLeft() + 10, RowTop(1) + 5);
  EXPECT_FALSE(tag->Objects.At(0).IsSelected());
  EXPECT_TRUE(tag->Objects.At(1).IsSelected());
  EXPECT_FALSE(tag->Objects.At(2).IsSelected());
  EXPECT_EQ(window.hits, std::vector<std::int16_t>{3});
  // The selected row's name again: nothing.
  ClickList(NameLeft() + 10, RowTop(1) + 5);
  EXPECT_EQ(window.hits.size(), 1u);
  EXPECT_EQ(tag->Meshes.CountSelected(), 1);
}

TEST_F(ListTest, TheIconReportsTheRoleCellAndNeverChangesTheSelection) {
  AddRows({"Drape", "Ball"});
  tag->Objects.At(0).SetSelected(true);
  CMeshList list(TW_FindControlByID(host.Dialog(), 3), &tag->Meshes);
  list.Draw();
  ClickList(IconH(), RowTop(1) + 9);
  EXPECT_TRUE(tag->Objects.At(0).IsSelected());
  EXPECT_FALSE(tag->Objects.At(1).IsSelected());
  EXPECT_TRUE(window.hits.empty());
  ASSERT_EQ(window.buttons.size(), 1u);
  EXPECT_EQ(window.buttons[0].id, 3);
  EXPECT_EQ(window.buttons[0].code, 0x1009);
  EXPECT_EQ(window.buttons[0].parameter, 1);
  // The hit record: the clicked row and its icon cell.
  const CustomListHit& hit = list.LastHit();
  EXPECT_EQ(hit.item, &tag->Objects.At(1));
  EXPECT_EQ(hit.row.top, RowTop(1));
  EXPECT_EQ(hit.part.left, ContentLeft() + 4);
  EXPECT_EQ(hit.part.right, ContentLeft() + 20);
  EXPECT_EQ(hit.part.top, RowTop(1) + 1) << "a 16-pixel icon centred in an 18-pixel row";
}

TEST_F(ListTest, ASelectedNameIsWhiteOnBlackAsWideAsTheTextAndFour) {
  AddRows({"Drape", "Ball"});
  tag->Objects.At(0).SetSelected(true);
  tag->Objects.At(1).Role = kRoleCloth;
  CMeshList list(TW_FindControlByID(host.Dialog(), 3), &tag->Meshes);
  list.Draw();
  // "  Drape": 7 characters of 6 pixels, and 4.
  const std::int32_t v = RowTop(0) + 8;
  // The box covers columns 44 to 89, which is 42 + 4 = 46 pixels, so offset 45 is its last black
  // column and 46 the first white one.
  EXPECT_EQ(Pixel(NameLeft(), v), kBlack);
  EXPECT_EQ(Pixel(NameLeft() + 45, v), kBlack);
  EXPECT_EQ(Pixel(NameLeft() + 46, v), kWhite);
  EXPECT_EQ(Pixel(NameLeft(), RowTop(0) + 1), kWhite) << "the name box starts 2 below the row";
  // Another row's name has no background; its icon is its role's.
  EXPECT_EQ(Pixel(NameLeft(), RowTop(1) + 8), kWhite);
  EXPECT_EQ(Pixel(IconH(), RowTop(1) + 9), kClothIcon);
  // The colours are given back.
  EXPECT_EQ(GetForeColor16(), RGB16{});
}

}  // namespace
}  // namespace cloth_ui_test
