// Element and channel rows, opening and closing, the staged batch and the
// entry points without a window.
#include <new>

#include "animator/channels/channel_values.h"
#include "animator/channels/curves/project_time.h"
#include "animator/layout/layout_batch.h"
#include "animator/scene/sound_element_services.h"
#include "animator/layout/layout_order.h"
#include "animator/layout/layout_rows.h"
#include "animator/layout/tests/layout_test_support.h"
#include "base/files/resource_file.h"

namespace layout_test {
namespace {

using ::testing::ElementsAre;

// Checks how the layout grid gains and loses rows when elements are added, rows are opened or
// closed, batches are staged and removals are deferred. The tests build scene elements and
// channels, hand them to the grid, then read back row heads, cells and the row counts of the six
// panes, which have to stay equal. The fixture opens a window first, because the grid hangs on it.
// Panes, rows and cells are numbered from 1, and a newly added element lands in row 1. Tests that
// install a row allocator or a sound double take it out again at the end.
class LayoutRowsTest : public LayoutTest {
 protected:
  void SetUp() override {
    LayoutTest::SetUp();
    OpenWindow();
  }
  static Channel* Make(Element* e, std::int32_t id, std::int16_t kind, Channel* parent = nullptr) {
    return MakeChannel(e, id, kind, parent);
  }
  // The row kinds (row-head states) of rows first..last.
  std::vector<std::int32_t> Kinds(std::int32_t first, std::int32_t last) {
    std::vector<std::int32_t> kinds;
    // A row without a head gives -1, so a missing head shows up as a mismatch in the compared list
    // instead of a null access.
    for (std::int32_t r = first; r <= last; ++r) kinds.push_back(Head(r) ? Head(r)->state : -1);
    return kinds;
  }
  // An element with grouped position, rotation and scale channels.
  Element* Animated(std::int32_t kind) {
    Element* e = Add(kind);
    for (std::int32_t id : {1010, 1100, 1230}) ChannelOf(e, id);
    // The modes are derived from the channels, so this has to follow the loop that creates them.
    Element_DeriveTransformModes(e);
    return e;
  }
  // Finds the element's own row by searching for channel id 0 from row 1, and returns where it was
  // before the opening. Rows opened beneath it do not move it, so callers can go on using the
  // number. The check is an EXPECT because gtest's ASSERT macros cannot be used in a function that
  // returns a value.
  std::int32_t OpenElement(Element* e) {
    const std::int32_t row = LayoutModel_FindChannelRow(Model(), e, 0, 1);
    EXPECT_TRUE(LayoutModel_OpenRows(Model(), row));
    return row;
  }
};

TEST_F(LayoutRowsTest, WithoutWindowEveryEntryPointDoesNothing) {
  CloseWindow();
  Element* camera = Add(kKindCamera);
  // Empties the queue after the element is made, so the last check sees just what the layout calls
  // post.
  Drain();
  Layout_AddElement(camera);
  Layout_RebuildAll();
  Layout_RemoveObjectRows(camera);
  Layout_UpdateElementChannel(camera, 1010);
  Layout_OpenAll(1);
  Layout_RedrawAll();
  Layout_ApplyDisplayMode();
  Layout_SetViewMode();
  EXPECT_EQ(Layout_RowCount(), 0);
  EXPECT_EQ(Layout_TimeDisplayMode(), 0);
  EXPECT_EQ(Layout_GetViewFlag(), 0);
  EXPECT_TRUE(Drain().empty()) << "nothing is posted without a window";
}

TEST_F(LayoutRowsTest, AddingElementsBuildsOneRowInEveryPaneBeforeTheFirst) {
  Element* camera = Add(kKindCamera);
  Element* light = Add(kKindLight);
  Drain();
  Layout_AddElement(camera);
  EXPECT_EQ(Layout_RowCount(), 1);
  EXPECT_THAT(PaneRowCounts(), ElementsAre(1, 1, 1, 1, 1, 1));
  EXPECT_EQ(LayoutRow_FindCell(Row(2, 1), kCellTriangle)->state, 1) << "an element row starts closed";
  // ElementsAre compares order as well as content, so posting the same codes in another sequence
  // fails here. The queue was drained just before the call, which keeps codes from creating the
  // two elements out of the list.
  EXPECT_THAT(Codes(Drain()), ElementsAre(19, 25, 20, 26, 26, 26));
  Layout_AddElement(light);
  EXPECT_EQ(Head(1)->object, light) << "built above the first row";
  EXPECT_EQ(Head(2)->object, camera);
}

// Each case adds its element above those of earlier cases, so row 1 is the one under test
// throughout and the grid need not be cleared. The sound case is the odd one: its time bar has
// sub-code 4 and value -1, and its sheets hold a range cell where the others hold values.
TEST_F(LayoutRowsTest, ElementRowsByKind) {
  struct Case {
    std::int32_t kind;
    std::int32_t icons;
    std::int32_t timeBarCode, timeBarValue;
    std::int32_t sheetAType;
  };
  const Case cases[] = {
      {kKindCamera, 3, 3, 0, kCellSheetValues},
      {kKindMaterial, 1, 3, 0, kCellSheetValues},
      {kKindSound, 2, 4, -1, kCellSoundRange},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    Element* e = Add(c.kind);
    Layout_AddElement(e);
    EXPECT_EQ(Row(1, 1)->CellCount(), c.icons);
    LayoutCell* bar = LayoutGrid_Cell(&Model()->grid, 3, 1, 1);
    EXPECT_EQ(bar->Type(), kCellTimeBar);
    EXPECT_EQ(bar->SubCode(), c.timeBarCode);
    EXPECT_EQ(bar->value, c.timeBarValue);
    EXPECT_EQ(LayoutGrid_Cell(&Model()->grid, 4, 1, 1)->Type(), c.sheetAType);
    EXPECT_EQ(LayoutGrid_Cell(&Model()->grid, 6, 1, 1)->Type(), c.sheetAType);
    EXPECT_EQ(LayoutGrid_Cell(&Model()->grid, 4, 1, 2)->Type(), kCellNoEditSlot);
    EXPECT_EQ(Head(1)->state, kRowElement);
  }
}

TEST_F(LayoutRowsTest, ChannelRowsByValueKind) {
  struct Case {
    std::int16_t valueKind;
    std::int32_t headState, triangle;
    // Expected sub-codes for panes 4, 5 and 6 in turn. Within a case they rise by 0x200 from sheet
    // to sheet, as in 0x103, 0x303, 0x503.
    std::int32_t sheet[3];
    std::int32_t sheetCells;  // 2 with an edit slot
    std::int32_t secondIcon;  // cell type after the spacer
  };
  const Case cases[] = {
      {ChannelFolder, 2, 6, {0x102, 0x302, 0x502}, 1, kCellSpacer},
      {ChannelScalar, 2, 2, {0x202, 0x402, 0x602}, 2, kCellIcon},
      {ChannelThree, 3, 1, {0x103, 0x303, 0x503}, 1, kCellIcon},
      {ChannelColour, 1, 3, {0x101, 0x301, 0x501}, 1, kCellSpacer},
  };
  Element* group = Add(kKindGroup);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.valueKind);
    // The id is derived from the value kind, so the four channels put on the one group do not
    // share an id.
    Channel* channel = Make(group, 50000 + 10 * c.valueKind, c.valueKind);
    LayoutRowBatch batch;
    // The batch is opened at row 1, so each case's row is placed above the previous ones. The grid
    // is read only after Commit, since the row is merely staged until then.
    ASSERT_TRUE(batch.Begin(Model(), 1, 1));
    LayoutModel_AddChannelRow(batch, channel, 1, 1);
    batch.Commit();
    EXPECT_EQ(Head(1)->state, c.headState);
    EXPECT_EQ(Head(1)->value, channel->id);
    EXPECT_EQ(LayoutRow_FindCell(Row(2, 1), kCellTriangle)->SubCode(), c.triangle);
    EXPECT_EQ(LayoutGrid_Cell(&Model()->grid, 1, 1, 2)->Type(), c.secondIcon);
    for (int s = 0; s < 3; ++s) {
      EXPECT_EQ(LayoutGrid_Cell(&Model()->grid, 4 + s, 1, 1)->SubCode(), c.sheet[s]);
      EXPECT_EQ(Row(4 + s, 1)->CellCount(), c.sheetCells);
    }
    EXPECT_EQ(Row(2, 1)->depth, 1);
  }
  // Four cases left one row each, and all six panes must have received them.
  EXPECT_THAT(PaneRowCounts(), ElementsAre(4, 4, 4, 4, 4, 4));
}

TEST_F(LayoutRowsTest, KeyedThreeComponentChannelOpensIntoItsParts) {
  Element* camera = Animated(kKindCamera);
  Channel* position = ChannelOf(camera, 1010);
  // The curve type and the key are set before the element enters the grid, because the rows opened
  // below depend on both.
  Channel_SetInterpolation(position, 2);
  const double v[3] = {1, 2, 3};
  ASSERT_TRUE(Channel_InsertKey(position, 0.5, ValueTypeThree, v));
  ASSERT_GT(Channel_MainKeyCount(position), 0);
  Layout_AddElement(camera);
  OpenElement(camera);
  const std::int32_t row = LayoutModel_FindChannelRow(Model(), camera, 1010, 1);
  ASSERT_GT(row, 0);
  const std::int32_t before = Layout_RowCount();
  ASSERT_TRUE(LayoutModel_OpenRows(Model(), row));
  // Six new rows: the interpolation heading, two key parameter rows and three components. The
  // component ids start two above the channel's, so 1010 gives 1012 at row + 4 and 1014 at row +
  // 6.
  EXPECT_EQ(Layout_RowCount(), before + 6);
  EXPECT_THAT(Kinds(row + 1, row + 6), ElementsAre(kRowInterpolationHead, kRowKeyParameterA, kRowKeyParameterB,
                                                   kRowComponent, kRowComponent, kRowComponent));
  EXPECT_EQ(Head(row + 4)->value, 1012);
  EXPECT_EQ(Head(row + 6)->value, 1014);
  // The heading opens the three interpolation rows of curve type 2.
  ASSERT_TRUE(LayoutModel_OpenRows(Model(), row + 1));
  EXPECT_THAT(Kinds(row + 2, row + 4), ElementsAre(kRowInterpolationA, kRowInterpolationB, kRowInterpolationC));
  EXPECT_EQ(Head(row + 2)->value, 1012) << "a three-component channel's first component";
  EXPECT_EQ(Row(6, row + 2)->flags & kRowGrey, kRowGrey) << "sheet C's sub-rows are grey";
  EXPECT_EQ(Row(6, row + 5)->flags & kRowGrey, kRowGrey);
  // The three rows opened under the heading pushed the rest down. The key parameters are now at
  // row + 5 and row + 6, and the first component moved from row + 4 to row + 7.
  EXPECT_EQ(Row(6, row + 7)->flags & kRowGrey, 0u) << "but not its component rows";
  // Closing the channel's row takes exactly its subtree.
  ASSERT_TRUE(LayoutModel_CloseRows(Model(), row));
  // Nine rows go at once: the six opened from the channel and the three opened from its heading,
  // although the heading was never closed itself.
  EXPECT_EQ(Layout_RowCount(), before);
  EXPECT_THAT(PaneRowCounts(), ::testing::Each(std::size_t(before)));
}

TEST_F(LayoutRowsTest, OpeningThenClosingAnElementKeepsTheRowCount) {
  Element* camera = Animated(kKindCamera);
  Element* light = Animated(kKindLight);
  Layout_AddElement(camera);
  Layout_AddElement(light);
  const std::int32_t row = LayoutModel_FindChannelRow(Model(), light, 0, 1);
  OpenElement(light);
  EXPECT_GT(Layout_RowCount(), 2);
  EXPECT_EQ(LayoutRow_FindCell(Row(2, row), kCellTriangle)->state, 2);
  // The light's row is open at this point, so the toggle closes it. The camera, added first and
  // therefore below, must move back up to row 2.
  EXPECT_TRUE(LayoutModel_ToggleRow(Model(), row, 0));
  EXPECT_EQ(Layout_RowCount(), 2);
  EXPECT_EQ(Head(2)->object, camera);
}

TEST_F(LayoutRowsTest, ColourChannelOfAGroupGetsItsAlphaRowName) {
  struct Case {
    std::int32_t id;
    bool alpha;
    std::int32_t rows, lastName;
  };
  // With alpha the channel yields four rows, without it three. The last row is the one whose name
  // depends on the channel id.
  const Case cases[] = {{2050, true, 4, 106}, {2070, true, 4, 105}, {2060, true, 4, 36}, {2080, false, 3, 39}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    Element* group = Add(kKindGroup);
    // The group may already have a channel with this id, so one is made only when the lookup finds
    // none. The value kind is then asserted, since an existing channel could be of another kind.
    Channel* colour = Channel_FindById(Element_GetChannels(group), c.id);
    if (!colour) colour = Make(group, c.id, ChannelColour);
    ASSERT_EQ(colour->valueKind, ChannelColour);
    Channel_SetAlpha(colour, c.alpha);
    {
      LayoutRowBatch batch;
      ASSERT_TRUE(batch.Begin(Model(), 1, 1));
      LayoutModel_AddChannelWithParts(batch, colour, 2, 1);
      EXPECT_EQ(batch.Commit(), c.rows);
    }
    EXPECT_EQ(Head(c.rows)->SubCode(), c.lastName);
    // The view still points at the freed model until the next line replaces it, so nothing may use
    // the grid between the two. The new model gives the next case an empty grid.
    LayoutModel_Free(Model());
    View().model = LayoutModel_New();
  }
}

TEST_F(LayoutRowsTest, AFailedRowLeavesTheGridUnchanged) {
  Element* camera = Animated(kKindCamera);
  Element* light = Add(kKindLight);
  Layout_AddElement(camera);
  const auto counts = PaneRowCounts();
  // Sheet A cannot get its row: the other five panes must not get theirs.
  LayoutBatch_SetRowAllocator([](std::int32_t paneId, std::int32_t cells) -> LayoutRowPtr {
    // A null row for one pane is how the hook simulates running out of memory. The batch answers
    // with std::bad_alloc, and the rows already made for other panes must not reach the grid.
    if (paneId == kPaneSheetA) return nullptr;
    return LayoutRow_Create(cells, kRowDirty, 0, FWRect(), 0);
  });
  EXPECT_THROW(Layout_AddElement(light), std::bad_alloc);
  EXPECT_EQ(PaneRowCounts(), counts);
  EXPECT_EQ(Layout_RowCount(), 1);
  EXPECT_EQ(Head(1)->object, camera);
  // An opening that fails leaves the row closed.
  EXPECT_THROW(LayoutModel_OpenRows(Model(), 1), std::bad_alloc);
  // State 1 is closed, 2 is open. The triangle must not change before the rows are in place, or
  // the row would look open with nothing beneath it.
  EXPECT_EQ(LayoutRow_FindCell(Row(2, 1), kCellTriangle)->state, 1);
  EXPECT_EQ(PaneRowCounts(), counts);
  // Passing null brings back the normal allocator. The same element can then be added, which shows
  // that the failed attempts left nothing behind to block it.
  LayoutBatch_SetRowAllocator(nullptr);
  Layout_AddElement(light);
  EXPECT_THAT(PaneRowCounts(), ::testing::Each(std::size_t(2)));
}

TEST_F(LayoutRowsTest, RemovingRowsOfAnElementAndDeferring) {
  Element* camera = Animated(kKindCamera);
  Element* light = Add(kKindLight);
  Layout_AddElement(camera);
  Layout_AddElement(light);
  OpenElement(camera);
  Layout_BeginDeferredRemoval();
  Layout_RemoveObjectRows(camera);
  EXPECT_GT(Layout_RowCount(), 2) << "only noted while deferring";
  // A null object ends the deferral: the rows noted for the camera are removed now, and the
  // deferral record is gone afterwards.
  Layout_RemoveObjectRows(nullptr);
  EXPECT_EQ(Layout_RowCount(), 1);
  EXPECT_EQ(Head(1)->object, light);
  EXPECT_EQ(Model()->deferral, nullptr);
  // Outside a deferral the rows go at once, so the count is already 0 on return.
  Layout::Get()->LayoutWindow_ForgetElement(light);
  EXPECT_EQ(Layout_RowCount(), 0);
}

TEST_F(LayoutRowsTest, AChannelInAShownFolderUpdatesTheFolder) {
  Element* group = Add(kKindGroup);
  Channel* folder = Make(group, 30000, ChannelFolder);
  Make(group, 30010, ChannelScalar, folder);
  Layout_AddElement(group);
  OpenElement(group);
  const std::int32_t folderRow = LayoutModel_FindChannelRow(Model(), group, 30000, 1);
  ASSERT_GT(folderRow, 0);
  ASSERT_TRUE(LayoutModel_OpenRows(Model(), folderRow));
  EXPECT_GT(LayoutModel_FindChannelRow(Model(), group, 30010, 1), 0);
  Channel* added = Make(group, 30020, ChannelScalar, folder);
  ASSERT_NE(added, nullptr);
  // The call names the new child, not its folder. The grid has to go from channel 30020 to its
  // parent 30000, the row that is on show.
  Layout_UpdateElementChannel(group, 30020);
  // The folder was rebuilt, open, and now shows the new channel too.
  const std::int32_t now = LayoutModel_FindChannelRow(Model(), group, 30000, 1);
  // The row is looked up again because the rebuild may have moved it. The search returns 0 when it
  // finds nothing, which the check from now + 1 uses to prove there is no second copy of the
  // folder.
  ASSERT_GT(now, 0);
  EXPECT_EQ(LayoutRow_FindCell(Row(2, now), kCellTriangle)->state, 2);
  EXPECT_GT(LayoutModel_FindChannelRow(Model(), group, 30020, 1), now);
  EXPECT_EQ(LayoutModel_FindChannelRow(Model(), group, 30000, now + 1), 0) << "the old folder rows are gone";
  EXPECT_THAT(PaneRowCounts(), ::testing::Each(std::size_t(Layout_RowCount())));
}

}  // namespace
}  // namespace layout_test

namespace layout_test {
namespace {

TEST(LayoutSettingsResource, TheProgramResourceHoldsTheLayoutSettings) {
  const int file = scene_test::OpenProgramResources();
  ASSERT_NE(file, 0);
  LayoutSettings settings;
  ASSERT_TRUE(Layout_ReadSettings(Atlas::MakeFourCC("ALYT"), 128, settings));
  EXPECT_EQ(settings.words[8], 18);
  // Drops the settings held so far, so the two lookups that follow do not rest on an earlier read.
  Layout_ForgetSettings();
  EXPECT_EQ(Layout_GetSettingsValue(3), 18);
  EXPECT_EQ(Layout_GetSettingsValue(4), 62);
  // There is no resource with id 129, and the read reports that by returning false.
  EXPECT_FALSE(Layout_ReadSettings(Atlas::MakeFourCC("ALYT"), 129, settings));
  // The channel names the rows show come from the same file.
  ChannelNameTable_Build();
  FWStr<255> text;
  NameIds_GetText(text, 83);
  EXPECT_FALSE(text.IsEmpty());
  CloseResourceFile(file);
  Layout_ForgetSettings();
  // Built once more with the file closed, so that later tests do not go on using names taken from
  // it.
  ChannelNameTable_Build();
}

}  // namespace
}  // namespace layout_test

namespace layout_test {
namespace {

TEST_F(LayoutRowsTest, SoundLayoutsGiveOneRowGroupPerChannel) {
  SoundLayoutDouble sounds;
  // The grid asks the installed services for a sound's layout, so changing sounds.layout before an
  // opening decides which rows appear.
  SoundElements::Install(&sounds);
  Element* sound = Add(kKindSound);
  Layout_AddElement(sound);
  struct Case {
    std::int32_t layout;
    std::vector<std::int32_t> names;
  };
  const Case cases[] = {{1, {93}}, {2, {94, 95}}, {3, {94, 95, 96}}, {4, {94, 95, 97, 98}}, {5, {94, 95, 97, 98, 99}},
                        {6, {}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.layout);
    sounds.layout = c.layout;
    // The result is not checked because layout 6 has no names and so no rows to open.
    LayoutModel_OpenRows(Model(), 1);
    ASSERT_EQ(Layout_RowCount(), 1 + 3 * std::int32_t(c.names.size()));
    EXPECT_THAT(PaneRowCounts(), ::testing::Each(std::size_t(Layout_RowCount())));
    for (std::size_t g = 0; g < c.names.size(); ++g) {
      // Groups are three rows each and start below the element's row. Layout 5 has five names, so
      // its groups begin at rows 2, 5, 8, 11 and 14 and the grid has 16 rows.
      const std::int32_t first = 2 + 3 * std::int32_t(g);
      EXPECT_EQ(Head(first)->SubCode(), c.names[g]);
      LayoutCell* bar = LayoutGrid_Cell(&Model()->grid, 3, first, 1);
      EXPECT_EQ(bar->SubCode(), 5);
      // The bar is a cell of the group's first row but reaches down over the other two, so its
      // height comes from the grid's row height and not from its own row.
      EXPECT_EQ(bar->rect.Height(), 3 * Model()->grid.rowHeight - 2) << "three rows tall";
      EXPECT_EQ(Row(3, first)->flags, kRowDirty | kRowSoundFirst);
      EXPECT_EQ(Row(3, first + 2)->value, -2);
      EXPECT_EQ(LayoutGrid_Cell(&Model()->grid, 4, first, 1)->Type(), kCellSoundRange);
    }
    LayoutModel_CloseRows(Model(), 1);
    EXPECT_EQ(Layout_RowCount(), 1);
  }
  // The double is a local variable, so it has to be uninstalled before the test returns, or the
  // services pointer would outlive it.
  SoundElements::Install(nullptr);
}

}  // namespace
}  // namespace layout_test
