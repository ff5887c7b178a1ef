// Copying the selected block of the value sheet: the rows of the sheets,
// what lands on the program's clipboard and on the system clipboard, writers
// called with rows ending before the block, the user's cancel and a failure.
#include <new>
#include <string>
#include <vector>

#include "animator/channels/channel_values.h"
#include "animator/channels/curves/curve_block.h"
#include "animator/channels/curves/project_time.h"
#include "animator/channels/value_table.h"
#include "animator/layout/layout_copy_values.h"
#include "animator/layout/tests/copy_values_fixture.h"
#include "animator/layout/value_rows.h"
#include "framework/program_clipboard.h"

namespace layout_test {
namespace {

// The drag runs from right to left, yet the table must run from left to right. Frames 2 to 5 are
// four columns, and x at ten times the frame gives 20, 30, 40 and 50.
TEST_F(CopyValuesTest, TheXRowFromFrameFiveBackToTwoCopiesFramesTwoToFive) {
  OpenSheet(camera, 2);
  const std::int32_t x = SheetRow(1012, 0x200);
  ASSERT_GT(x, 0);
  Select(x, 5, x, 2);
  ASSERT_TRUE(Layout_CopyValues(Model()));
  const std::vector<std::uint8_t> table = Held(kValueTableClipType);
  std::int32_t columns = 0, rows = 0;
  ASSERT_TRUE(ValueTable_Size({table.data(), table.size()}, &columns, &rows));
  EXPECT_EQ(columns, 4);
  EXPECT_EQ(rows, 1);
  EXPECT_EQ(HeldRow(1), (std::vector<Cell>{{kTableDouble, 0, 20}, {kTableDouble, 0, 30}, {kTableDouble, 0, 40},
                                           {kTableDouble, 0, 50}}));
  EXPECT_EQ(HeldText(), "20.0\t30.0\t40.0\t50.0");
  EXPECT_EQ(HeldText(), ValueTable_ToText({table.data(), table.size()}));
  // Other programs are offered the same text.
  const std::string text = HeldText();
  // Built from the string's begin and end, so the comparison expects no terminating null in the
  // offer.
  const std::vector<std::uint8_t> utf8(text.begin(), text.end());
  bool offered = false;
  for (const FWClipboardOffer& o : systemClipboard->Offers())
    if (o.target == "UTF8_STRING") offered = o.bytes == utf8;
  EXPECT_TRUE(offered);
  // A depth of 0 shows that each status line or phase pushed during the copy was popped again. The
  // phase's maximum is 1 for this block of one row.
  EXPECT_EQ(feedback.depth, 0);
  EXPECT_EQ(feedback.phaseMaximum, 1);
  EXPECT_EQ(cursor.depth, 0);
  EXPECT_EQ(cursor.cursor, 7000);
  EXPECT_TRUE(feedback.alerts.empty());
}

// The block runs from the channel's row down to Y and mixes kinds of rows, which differ in value
// type and in how many values they give.
TEST_F(CopyValuesTest, RowsOfTheBlockEachGiveOneTableRow) {
  OpenSheet(camera, 2);
  const std::int32_t channelRow = SheetRow(1010, 0x100), x = SheetRow(1012, 0x200), y = SheetRow(1013, 0x200);
  ASSERT_GT(channelRow, 0);
  // Y directly below X makes the block end one row after X, so both fall inside it.
  ASSERT_EQ(y, x + 1);
  // The key on frame 1 is flagged in every row; Y's frame-mark row is
  // shorter than the block; the interpolation head shows no values.
  SetColumns(y, 2);
  Select(channelRow, 1, y, 3);
  ASSERT_TRUE(Layout_CopyValues(Model()));
  std::int32_t rows = 0;
  const std::vector<std::uint8_t> table = Held(kValueTableClipType);
  ValueTable_Size({table.data(), table.size()}, nullptr, &rows);
  ASSERT_EQ(rows, y - channelRow + 1);
  // Turns a grid row into its table row, counted from 1: with channelRow at 4, grid row 6 is table
  // row 3.
  auto held = [&](std::int32_t gridRow) { return HeldRow(gridRow - channelRow + 1); };
  ASSERT_EQ(held(channelRow).size(), 3u);
  // The 1 is the flag of the key on frame 1; frame 2 has no key and so carries 0. The number is
  // the x of the three values.
  EXPECT_EQ(held(channelRow)[0], (Cell{kTableThree, 1, 10}));
  EXPECT_EQ(held(channelRow)[1], (Cell{kTableThree, 0, 20}));
  EXPECT_EQ(held(x), (std::vector<Cell>{{kTableDouble, 1, 10}, {kTableDouble, 0, 20}, {kTableDouble, 0, 30}}));
  EXPECT_EQ(held(y), (std::vector<Cell>{{kTableDouble, 1, 0}, {kTableDouble, 0, 0}})) << "two frames";
  // The same part as the channel's row, told apart by the high part of the code. It gives no
  // values but still takes up a table row, otherwise the rows after it would be found one too
  // early.
  const std::int32_t head = SheetRow(1010, 0x200);
  ASSERT_GT(head, channelRow);
  EXPECT_TRUE(held(head).empty()) << "the interpolation head";
  EXPECT_EQ(held(SheetRow(1011, 0x200)).size(), 3u) << "the speed row";
  EXPECT_EQ(HeldText(), ValueTable_ToText({table.data(), table.size()}));
}

// Checks the edge of the rounding: 0.5 must count as on, held as the integer 1 in the table and as
// ON in the text.
TEST_F(CopyValuesTest, ABooleanCurveAtOneHalfCopiesAsOn) {
  // Added before OpenSheet, because OpenRows walks the element's channels once and a later one
  // would not have its row opened.
  Channel* flag = WithValue(AddChannel(camera, 2010), 0.5);
  Channel_GetMainCurve(flag)->unit = 7;
  OpenSheet(camera, 2);
  const std::int32_t r = SheetRow(2010, 0x200);
  ASSERT_GT(r, 0);
  Select(r, 1, r, 2);
  ASSERT_TRUE(Layout_CopyValues(Model()));
  EXPECT_EQ(HeldRow(1), (std::vector<Cell>{{kTableOnOff, 0, 1}, {kTableOnOff, 0, 1}}));
  EXPECT_EQ(HeldText(), "ON\tON");
}

// The columns of this row count keys, not frames: the keys on frames 1, 4 and 7 fill columns 1, 2
// and 3. Columns 4 and 5 become values of type 0 with empty text, so the text still has four tabs
// for five columns.
TEST_F(CopyValuesTest, AKeyRowOfThreeKeysOverFiveColumnsGivesTwoEmptyValues) {
  Channel* roll = AddChannel(camera, 2020);
  for (auto [frame, v] : {std::pair{1, 1.0}, std::pair{4, 2.0}, std::pair{7, 3.0}})
    ASSERT_TRUE(Channel_InsertKey(roll, Time_FrameToTime(frame), ValueTypeDouble, &v));
  OpenSheet(camera, 4);
  const std::int32_t r = SheetRow(2020, 0x400);
  ASSERT_GT(r, 0);
  // Makes the row reach the end of the selection. With fewer marks it would end early, like Y's
  // row in the test above, and give no empty values.
  SetColumns(r, 5);
  Select(r, 5, r, 1);
  ASSERT_TRUE(Layout_CopyValues(Model()));
  EXPECT_EQ(HeldRow(1), (std::vector<Cell>{{kTableDouble, 0, 1}, {kTableDouble, 0, 2}, {kTableDouble, 0, 3},
                                           {0, 0, 0}, {0, 0, 0}}));
  EXPECT_EQ(HeldText(), "1.0\t2.0\t3.0\t\t");
}

// Writers called by others than the copy with a row that ends before f1.
TEST_F(CopyValuesTest, WritersGiveNoValuesForARowEndingBeforeTheBlock) {
  OpenSheet(camera, 2);
  const std::int32_t x = SheetRow(1012, 0x200);
  ASSERT_GT(x, 0);
  const ValueRowSource source{SheetCell(x), 1012};
  // These are the high parts of the row codes in decimal, 512 being the 0x200 given to SheetRow.
  // The block starts at 5 and the row ends at 3, so plain subtraction would give 3 - 5 + 1 = -1
  // values; the writer must succeed with a count of 0.
  for (std::int32_t code : {256, 512, 1024, 1280, 1536}) {
    ValueTable table;
    ValueTable_Start(table, 1, 4);
    ASSERT_TRUE(ValueRows_Writer(code)(source, code == 256 || code == 1280 ? 3 : 2, 5, 8, 3, table)) << code;
    EXPECT_EQ(ValueTable_Value(ValueTable_BytesOf(table), ValueTable_Row(ValueTable_BytesOf(table), 1), 4, 1), 0u);
    EXPECT_TRUE(ValueTable_Fits(ValueTable_BytesOf(table))) << code << ": a count of 0, not a negative one";
  }
  // A code without a writer gives null, so a caller has to test the result before calling it.
  EXPECT_EQ(ValueRows_Writer(768), nullptr);
}

// Runs two copies that break off partway, one by the cancel key and one by an exception. In both
// the earlier text must survive and no table may appear, so the clipboard may change only once all
// rows are written.
TEST_F(CopyValuesTest, ACancelOrAFailureLeavesTheClipboardAsItWas) {
  OpenSheet(camera, 2);
  const std::int32_t x = SheetRow(1012, 0x200);
  ASSERT_GT(x, 0);
  // The length of 4 leaves out the terminating null, so HeldText gives back exactly these letters.
  PutClipboardData(kClipboardTextType, "kept", 4);
  Select(x - 2, 1, x, 10);
  // The second poll cancels, not the first, so the copy is already under way. The block of three
  // rows and ten columns gives it work to be stopped in.
  cursor.cancelAt = 2;
  EXPECT_FALSE(Layout_CopyValues(Model()));
  EXPECT_EQ(HeldText(), "kept");
  EXPECT_FALSE(ClipboardHasType(kValueTableClipType));
  EXPECT_TRUE(feedback.alerts.empty()) << "a cancel shows nothing";
  EXPECT_EQ(feedback.depth, 0);
  EXPECT_EQ(cursor.depth, 0);

  // A failure while the rows are written: the memory error from the
  // channel's value handler.
  cursor.cancelAt = 0;
  position->handler = [](Channel*, int, std::int16_t, void*) { throw std::bad_alloc(); };
  EXPECT_FALSE(Layout_CopyValues(Model()));
  // Taken off at once, so that later work on the channel, the teardown included, does not throw.
  position->handler = nullptr;
  EXPECT_EQ(HeldText(), "kept");
  EXPECT_FALSE(ClipboardHasType(kValueTableClipType));
  // The list covers both copies of this test, so one alert in it means the failure showed one and
  // the cancel none.
  ASSERT_EQ(feedback.alerts.size(), 1u);
  EXPECT_EQ(feedback.kinds[0], kAlertStop);
  EXPECT_NE(feedback.alerts[0].find("could not be copied"), std::string::npos) << feedback.alerts[0];
  EXPECT_NE(feedback.alerts[0].find("memory"), std::string::npos) << feedback.alerts[0];
  EXPECT_EQ(feedback.depth, 0);
  EXPECT_EQ(cursor.depth, 0);
}

TEST_F(CopyValuesTest, NothingSelectedCopiesNothing) {
  OpenSheet(camera, 2);
  PutClipboardData(kClipboardTextType, "kept", 4);
  // A default selection stands for nothing selected. The copy then returns false without an alert
  // and leaves the text alone, and a null model is answered the same way.
  Sheet().selection = LayoutSelection{};
  EXPECT_FALSE(Layout_CopyValues(Model()));
  EXPECT_EQ(HeldText(), "kept");
  EXPECT_FALSE(Layout_CopyValues(nullptr));
  EXPECT_TRUE(feedback.alerts.empty());
  EXPECT_EQ(feedback.depth, 0);
}

}  // namespace
}  // namespace layout_test
