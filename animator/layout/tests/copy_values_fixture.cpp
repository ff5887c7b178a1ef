/*
 * Sets up the keyed camera, the project's global timing and the doubles for the copy tests, and
 * offers helpers to open rows, select a block and decode the clipboard. A test first calls
 * OpenSheet, because SheetRow, SetColumns and Select work on the pane in the third column. After
 * the copy, HeldText and HeldRow both read through Held. TearDown takes the doubles and the global
 * frame curve away again, so that nothing of them reaches the next test.
 */
#include "animator/layout/tests/copy_values_fixture.h"

#include <memory>
#include <utility>

#include "animator/channels/channel_values.h"
#include "animator/channels/curves/project_time.h"
#include "animator/channels/curves/timing.h"
#include "animator/channels/value_table.h"
#include "animator/layout/layout_copy_values.h"
#include "animator/layout/layout_draw_grid.h"
#include "animator/layout/layout_rows.h"
#include "animator/scene/element_access.h"
#include "framework/program_clipboard.h"

namespace layout_test {

void CopyValuesTest::SetUp() {
  LayoutPictureTest::SetUp();
  gProjectTime.endTime = Time_FrameToTime(10);
  gProjectTime.frameCount = 10;
  // The frames' sample times, as the shell keeps them.
  TimingCurve_Init(&gProjectFrameCurve, 0, 1.0 / 30, 1, 10);
  camera = Add(kKindCamera);
  Element_SetOptionBlock(camera, 0x1111);  // position, not X, Y, Z channels
  position = ChannelOf(camera, 1010);
  position->nameIndex = 36;
  Channel_SetInterpolation(position, CurveLinear);
  // With linear interpolation these two keys make x ten times the frame number, 50 at frame 5 for
  // instance. The expected values in the tests rest on this.
  for (auto [frame, x] : {std::pair{1, 10.0}, std::pair{10, 100.0}}) {
    const double v[3] = {x, 0, 0};
    ASSERT_TRUE(Channel_InsertKey(position, Time_FrameToTime(frame), ValueTypeThree, v));
  }
  UserFeedback::Install(&feedback);
  BusyCursor::Install(&cursor);
  ClearClipboard();
  auto system = std::make_unique<FWMemorySystemClipboard>();
  // Taken before the move below, which leaves the unique_ptr empty. The clipboard is then owned
  // elsewhere and this pointer is only for looking at its offers.
  systemClipboard = system.get();
  FWSetSystemClipboard(std::move(system));
}

void CopyValuesTest::TearDown() {
  // Puts a fresh clipboard in place of the test's own, so systemClipboard must not be used from
  // here on.
  FWSetSystemClipboard(std::make_unique<FWMemorySystemClipboard>());
  ClearClipboard();
  // The doubles are members of the fixture, so the services must let go of them before it is
  // destroyed.
  BusyCursor::Install(nullptr);
  UserFeedback::Install(nullptr);
  TimingCurve_Clear(&gProjectFrameCurve);
  LayoutPictureTest::TearDown();
}

void CopyValuesTest::OpenSheet(Element* element, std::int16_t mode) {
  OpenSheetWindow(mode, FWRect(1, 0, 548, 198));
  OpenRows(element);
}

// Opens the element's own row first, then each channel's. The row number is looked up again for
// every channel, as opening one can move those below it, and a channel without a row is passed
// over. A failed ASSERT leaves only this helper, so the tests check the rows they need themselves.
void CopyValuesTest::OpenRows(Element* element) {
  const std::int32_t elementRow = LayoutModel_FindChannelRow(Model(), element, 0, 1);
  ASSERT_GT(elementRow, 0);
  ASSERT_TRUE(LayoutModel_ToggleRow(Model(), elementRow, 2));
  for (Channel* c = Element_GetChannels(element); c; c = Channel_Next(c)) {
    const std::int32_t row = LayoutModel_FindChannelRow(Model(), element, c->id, 1);
    if (row > 0) LayoutModel_ToggleRow(Model(), row, 2);
  }
}

// Returns the first match, or 0 for none, since rows count from 1. The mask drops the low byte of
// the code: 0x203 would match a high part of 0x200.
std::int32_t CopyValuesTest::SheetRow(std::int32_t partId, std::int32_t high) {
  for (std::int32_t r = 1; r <= Model()->grid.rowCount; ++r) {
    LayoutRow* row = Row(3, r);
    const LayoutCell* cell = LayoutRow_FindCell(row, kCellSheetValues);
    if (cell && Layout_RowPartId(*row) == partId && (cell->SubCode() & 0xFF00) == high) return r;
  }
  return 0;
}

// The old set is freed before the new one is attached, both in the sheet pane's own frameMarks.
// The row must have a values cell.
void CopyValuesTest::SetColumns(std::int32_t row, std::int32_t count) {
  LayoutCell* cell = SheetCell(row);
  FrameMarks_Free(Sheet().frameMarks, cell->state);
  LayoutCell_AttachFrameMarks(Sheet().frameMarks, *cell, count);
}

// The anchor is the fixed end and is set first. It may lie after the other end: 5 to 2 selects
// columns 2 to 5.
void CopyValuesTest::Select(std::int32_t anchorRow, std::int32_t anchorColumn, std::int32_t row,
                            std::int32_t column) {
  LayoutPane_SetAnchor(&Sheet(), anchorRow, 1, anchorColumn);
  LayoutGrid_SetSelection(&Sheet(), row, 1, column);
}

// Copies the bytes out, because the snapshot is gone when this returns.
std::vector<std::uint8_t> CopyValuesTest::Held(Atlas::FourCC type) {
  ClipboardSnapshot s = ClipboardData(type);
  return std::vector<std::uint8_t>(s.bytes.get(), s.bytes.get() + s.length);
}

std::string CopyValuesTest::HeldText() {
  const std::vector<std::uint8_t> b = Held(kClipboardTextType);
  return std::string(b.begin(), b.end());
}

// Rows and values count from 1, and a position of 0 means there is none: a missing row gives an
// empty list, a missing value ends it.
std::vector<CopyValuesTest::Cell> CopyValuesTest::HeldRow(std::int32_t r) {
  const std::vector<std::uint8_t> bytes = Held(kValueTableClipType);
  const ValueTableBytes t{bytes.data(), bytes.size()};
  std::vector<Cell> out;
  const std::size_t row = ValueTable_Row(t, r);
  for (std::int32_t n = 1; row; ++n) {
    const std::size_t v = ValueTable_Value(t, row, 4, n);
    if (!v) break;
    // Cleared first, so a value that brings no data reads as 0.
    double data[3] = {0, 0, 0};
    ValueTable_CopyData(t, v, 4, data);
    const std::int16_t type = ValueTable_Type(t, v);
    double number = data[0];
    // Integers and on values occupy the first bytes of the buffer and must be read back in their
    // own width, not as a double. For a value of three doubles only the first is kept, so a
    // position of (20, 0, 0) gives 20.
    if (type == kTableInt16 || type == kTableOnOff) number = *reinterpret_cast<const std::int16_t*>(data);
    if (type == kTableInt32) number = *reinterpret_cast<const std::int32_t*>(data);
    out.push_back({type, ValueTable_Flag(t, v, 4), number});
  }
  return out;
}

}  // namespace layout_test
