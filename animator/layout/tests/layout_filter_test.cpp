// The channel filter: what the element kinds answer on their channel sets,
// and what display mode 2 (and the filtered sheet of modes 4 and 5) then
// show in an element's row and whether the row can open.
#include <array>
#include <span>

#include "animator/handoff/light_render_services.h"
#include "animator/layout/layout_order.h"
#include "animator/layout/layout_rows.h"
#include "animator/layout/tests/layout_test_support.h"
#include "animator/scene/deformers_services.h"
#include "animator/scene/kind_channel_tables.h"
#include "animator/scene/layout_filter.h"

namespace layout_test {
namespace {

using ::testing::Return;

// A kind table of fixed rows for the kinds the test scene has no table for.
class RowsTable final : public KindChannelTable {
 public:
  // Keeps only a span, so the rows passed in must outlive the table; the constexpr arrays below
  // do.
  explicit RowsTable(std::span<const KindChannelRow> rows) : rows_(rows) {}
  std::span<const KindChannelRow> Rows() const override { return rows_; }
  std::int32_t CreationName(std::int32_t) const override { return 0; }
  std::int32_t DisplayName(std::int32_t) const override { return 0; }

 private:
  std::span<const KindChannelRow> rows_;
};

// Pairs of a channel id and the row number that is its bit in a filter set: 2050 is switched by
// bit 13, 30000 by bit 40.
constexpr KindChannelRow kLightRows[] = {{1000, 3}, {2050, 13}, {30000, 40}};
constexpr KindChannelRow kMaterialRows[] = {{2000, 0}, {2010, 1}, {2500, 2}};
// A row numbered past the 64 bits of a set.
constexpr KindChannelRow kWideRows[] = {{2000, 0}, {2010, 70}};

// Lights that have a plug-in attached or not; nothing else is asked.

constexpr std::uint64_t Bit(int b) { return std::uint64_t{1} << b; }

// Swaps in known channel tables for lights and materials and takes the cameras' away, so the tests
// know which bit belongs to which channel. Groups keep the table they have. The tables and
// services are registered globally, so whatever SetUp replaces TearDown has to put back, or later
// tests would see pointers to members of a dead fixture.
class LayoutFilterTest : public LayoutTest {
 protected:
  void SetUp() override {
    LayoutTest::SetUp();
    for (std::int32_t kind : {kKindLight, kKindMaterial, kKindCamera}) saved_[std::size_t(Slot(kind))] = Kind_ChannelTable(kind);
    Kind_SetChannelTable(kKindLight, &lights_);
    Kind_SetChannelTable(kKindMaterial, &materials_);
    Kind_SetChannelTable(kKindCamera, nullptr);
    LightRender::Install(&plugIns_);
    Deformers::Install(&deformers_);
    OpenWindow();
  }
  void TearDown() override {
    // Takes the data pointer off the group before the base class tears down; group_ is null in a
    // test that adds no group.
    if (group_) Element_SetDeformerData(group_, nullptr);
    Deformers::Install(nullptr);
    LightRender::Install(nullptr);
    for (std::int32_t kind : {kKindLight, kKindMaterial, kKindCamera})
      Kind_SetChannelTable(kind, saved_[std::size_t(Slot(kind))]);
    LayoutTest::TearDown();
  }
  // Index into saved_, which has three places; any kind but light and material lands in the last,
  // the cameras'.
  static int Slot(std::int32_t kind) { return kind == kKindLight ? 0 : kind == kKindMaterial ? 1 : 2; }
  // Writes the set at the kind's place in the filter's list of 11. A kind that is not in the list
  // changes nothing.
  void SetFilter(std::int32_t kind, std::uint64_t set) {
    for (int i = 0; i < 11; ++i)
      if (kLayoutFilterKinds[i] == kind) View().filter.sets[i] = set;
  }
  std::int32_t RowOf(Element* e) { return LayoutModel_FindChannelRow(Model(), e, 0, 1); }
  // Goes by pane id and looks the slot and the row up on each call, so it holds even after panes
  // change places or rows move.
  LayoutCell* Cell(Element* e, std::int32_t paneId, std::int32_t n) {
    return LayoutGrid_Cell(&Model()->grid, LayoutGrid_PaneIndexOf(&Model()->grid, paneId), RowOf(e), n);
  }

  RowsTable lights_{kLightRows};
  RowsTable materials_{kMaterialRows};
  LightsDouble plugIns_;
  scene_test::NiceMockDeformers deformers_;
  Element* group_ = nullptr;
  std::array<const KindChannelTable*, 3> saved_{};
};

TEST_F(LayoutFilterTest, KindsAnswerOnTheBitsTheirTablesNumber) {
  RowsTable wide{kWideRows};
  struct Case {
    std::int32_t kind;
    std::uint64_t set;
    std::int32_t count, first;
    std::int32_t id;
    bool enabled;
  };
  // count is the number of table rows whose bit is set, first the id of the earliest such row in
  // the table, and id is asked about separately. For a group, bits 5 and 13 own 1010 and 2010,
  // giving 2 and 1010. With every bit set the count is 35, since bits that no row owns add
  // nothing.
  const Case cases[] = {
      {kKindGroup, 0, 0, 0, 1010, false},
      {kKindGroup, Bit(5) | Bit(13), 2, 1010, 2010, true},  // row 2 comes before row 10
      {kKindGroup, Bit(13), 1, 2010, 1010, false},
      {kKindGroup, Bit(0) | Bit(1) | Bit(2) | Bit(3) | Bit(39), 0, 0, 1000, false},  // bits no row owns
      {kKindGroup, ~0ull, 35, 1000, 1030, false},  // 1030 is not in the table
      {kKindGroup, Bit(32), 1, 30000, 30000, true},
      {kKindLight, Bit(13), 1, 2050, 2050, true},
      {kKindLight, Bit(40), 1, 30000, 30000, true},
      {kKindSound, ~0ull, 0, 0, 1000, false},  // sounds have no filter
      {kKindCamera, ~0ull, 0, 0, 1000, false},  // no table registered
      {kKindModelFile, ~0ull, 0, 0, 1000, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(::testing::Message() << "kind " << k.kind << " set " << std::hex << k.set);
    EXPECT_EQ(LayoutFilter_Count(k.kind, k.set), k.count);
    EXPECT_EQ(LayoutFilter_First(k.kind, k.set), k.first);
    EXPECT_EQ(LayoutFilter_IsEnabled(k.kind, k.set, k.id), k.enabled);
  }
  // The light's 30000 is bit 40: byte 5, bit 0.
  EXPECT_FALSE(LayoutFilter_IsEnabled(kKindLight, ~Bit(40), 30000));
  // A row numbered past the set's 64 bits cannot be switched off.
  Kind_SetChannelTable(kKindMaterial, &wide);
  // Row 70 counts even with an empty set, so the count is 1 and the first id is 2010; bit 0 then
  // adds 2000 for a count of 2.
  EXPECT_EQ(LayoutFilter_Count(kKindMaterial, 0), 1);
  EXPECT_EQ(LayoutFilter_First(kKindMaterial, 0), 2010);
  EXPECT_TRUE(LayoutFilter_IsEnabled(kKindMaterial, 0, 2010));
  EXPECT_EQ(LayoutFilter_Count(kKindMaterial, Bit(0)), 2);
  // wide is a local and goes away with this test, so the table must be replaced before the end.
  Kind_SetChannelTable(kKindMaterial, &materials_);
  // A kind outside the filter's list answers nothing even with a table.
  Kind_SetChannelTable(kKindSound, &materials_);
  EXPECT_EQ(LayoutFilter_Count(kKindSound, ~0ull), 0);
  EXPECT_EQ(LayoutFilter_First(kKindSound, ~0ull), 0);
  EXPECT_FALSE(LayoutFilter_IsEnabled(kKindSound, ~0ull, 2000));
  // TearDown restores lights, materials and cameras only, so the sounds' table has to be cleared
  // here.
  Kind_SetChannelTable(kKindSound, nullptr);
}

TEST_F(LayoutFilterTest, FilterSetsChooseWhatElementRowsShowAndWhetherTheyOpen) {
  group_ = Add(kKindGroup);
  Element* light = Add(kKindLight);
  Element* material = Add(kKindMaterial);
  Element* camera = Add(kKindCamera);
  Element* sound = Add(kKindSound);
  // Bits 4 and 5 thus find a channel on the group, while bit 13, for 2010, names one it lacks.
  ChannelOf(group_, 1000);
  ChannelOf(group_, 1010);
  AddChannel(light, 2050);
  AddChannel(material, 2000);
  Layout_RebuildAll();
  // Only its address is used, as a non-null pointer to deformer data; the test itself never reads
  // through it.
  static char deformerData;
  // Marks an expectation of no change: the loop seeds such cells with 77 or 55 and expects to find
  // those numbers again.
  constexpr std::int32_t kKept = -1;
  struct Case {
    const char* what;
    std::int16_t mode;
    Element* element;
    std::uint64_t set;
    bool plugIn, deformers;
    std::int32_t triangleFrom, triangle;
    std::int32_t timeBarCode, timeBarValue;  // kKept: unchanged
    std::int32_t sheetCode, sheetValue;
    std::int32_t slotType, slotValue;
  };
  // One channel in the set makes the cells show it: bit 4 gives 1000, time bar code 1, sheet 0x102
  // and an edit slot; bit 5 gives 1010 with its three parts, sheet 0x103 and no edit slot. Two
  // channels give the summary, code 3 and value 0. In modes 4 and 5 the time bar keeps the summary
  // and only the sheet follows the set.
  const Case cases[] = {
      {"no channel: nothing", 2, group_, 0, false, false, 1, 0, 0, 0, 0, 0, kCellNoEditSlot, 0},
      {"one scalar", 2, group_, Bit(4), false, false, 0, 1, 1, 1000, 0x102, 1000, kCellEditSlot, 1000},
      {"one three-component", 2, group_, Bit(5), false, false, 0, 1, 1, 1010, 0x103, 1010, kCellNoEditSlot, 0},
      {"one it lacks: kept", 2, group_, Bit(13), false, false, 0, 0, kKept, kKept, 0x10E, kKept, kCellNoEditSlot, 0},
      {"one it lacks, open: kept", 2, group_, Bit(13), false, false, 2, 2, kKept, kKept, 0x10E, kKept, kCellNoEditSlot, 0},
      {"two: summary", 2, group_, Bit(4) | Bit(5), false, false, 0, 1, 3, 0, 0x10E, 0, kCellNoEditSlot, 0},
      {"folder 30000 without deformers", 2, group_, Bit(32), false, false, 0, 0, kKept, kKept, 0x10E, kKept, kCellNoEditSlot, 0},
      {"folder 30000 with deformers", 2, group_, Bit(32), false, true, 0, 1, kKept, kKept, 0x10E, kKept, kCellNoEditSlot, 0},
      {"light's 30000 without plug-in", 2, light, Bit(40), false, false, 1, 1, kKept, kKept, 0x10E, kKept, kCellNoEditSlot, 0},
      {"light's 30000 with plug-in", 2, light, Bit(40), true, false, 0, 1, kKept, kKept, 0x10E, kKept, kCellNoEditSlot, 0},
      {"light's 2050", 2, light, Bit(13), false, false, 0, 1, 1, 2050, 0x102, 2050, kCellEditSlot, 2050},
      {"light-weight, first 2000 of two", 2, material, Bit(0) | Bit(1), false, false, 0, 1, kKept, kKept, 0x10E, kKept, kCellEditSlot, 2000},
      {"light-weight, two", 2, material, Bit(1) | Bit(2), false, false, 1, 1, 3, 0, 0x10E, 0, kCellNoEditSlot, 0},
      {"a kind without a table", 2, camera, ~0ull, false, false, 1, 0, 0, 0, 0, 0, kCellNoEditSlot, 0},
      {"mode 4: the sheet follows the filter", 4, group_, Bit(4), false, false, 0, 1, 3, 0, 0x102, 1000, kCellEditSlot, 1000},
      {"mode 5: the sheet follows the filter", 5, group_, Bit(5), false, false, 0, 1, 3, 0, 0x103, 1010, kCellNoEditSlot, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    SetFilter(k.element->kind, k.set);
    plugIns_.attached = k.plugIn;
    Element_SetDeformerData(group_, k.deformers ? reinterpret_cast<DeformerContext*>(&deformerData) : nullptr);
    ON_CALL(deformers_, DeformerContextRegionCount).WillByDefault(Return(k.deformers ? 1 : 0));
    // These pointers are taken before the mode is applied and read after it, which holds as long
    // as applying it changes cells in place.
    LayoutCell* triangle = LayoutRow_FindCell(Row(2, RowOf(k.element)), kCellTriangle);
    LayoutCell* timeBar = Cell(k.element, kPaneTimeBar, 1);
    LayoutCell* sheet = Cell(k.element, kPaneSheetA, 1);
    LayoutCell* slot = Cell(k.element, kPaneSheetA, 2);
    triangle->state = k.triangleFrom;
    timeBar->code = RowCode_Make(kCellTimeBar, k.timeBarCode == kKept ? 77 : 1);
    timeBar->value = 55;
    sheet->code = RowCode_Make(kCellSheetValues, 0x10E);
    sheet->value = 55;
    View().displayMode = k.mode;
    Layout_ApplyDisplayMode();
    EXPECT_EQ(triangle->state, k.triangle);
    EXPECT_EQ(timeBar->SubCode(), k.timeBarCode == kKept ? 77 : k.timeBarCode);
    EXPECT_EQ(timeBar->value, k.timeBarValue == kKept ? 55 : k.timeBarValue);
    EXPECT_EQ(sheet->SubCode(), k.sheetCode);
    EXPECT_EQ(sheet->value, k.sheetValue == kKept ? 55 : k.sheetValue);
    EXPECT_EQ(slot->Type(), k.slotType);
    EXPECT_EQ(slot->value, k.slotValue);
  }
  // Sounds cannot open in mode 2 and their time bar keeps its value.
  SetFilter(kKindGroup, ~0ull);
  LayoutCell* triangle = LayoutRow_FindCell(Row(2, RowOf(sound)), kCellTriangle);
  triangle->state = 1;
  Cell(sound, kPaneTimeBar, 1)->value = -1;
  // The last case left mode 5, so mode 2 has to be set again.
  View().displayMode = 2;
  Layout_ApplyDisplayMode();
  EXPECT_EQ(triangle->state, 0);
  EXPECT_EQ(Cell(sound, kPaneTimeBar, 1)->value, -1);
  // Without the lights' or deformers' services a lone folder 30000 is not
  // known to be there: the rows keep their triangles.
  LightRender::Install(nullptr);
  Deformers::Install(nullptr);
  SetFilter(kKindLight, Bit(40));
  SetFilter(kKindGroup, Bit(32));
  // The data is attached but no service can answer for it, so the triangles preset to 0 must stay
  // 0.
  Element_SetDeformerData(group_, reinterpret_cast<DeformerContext*>(&deformerData));
  for (Element* e : {light, group_}) LayoutRow_FindCell(Row(2, RowOf(e)), kCellTriangle)->state = 0;
  Layout_ApplyDisplayMode();
  for (Element* e : {light, group_}) EXPECT_EQ(LayoutRow_FindCell(Row(2, RowOf(e)), kCellTriangle)->state, 0);
}

}  // namespace
}  // namespace layout_test
