// Pasting into the value sheet from the system clipboard: a single value,
// text blocks, cells that are not numbers, rows shorter than the block, a
// table copied back onto its rows, and tables damaged or cut anywhere.
#include <cstring>
#include <string>
#include <vector>

#include "animator/channels/channel_values.h"
#include "animator/channels/curves/curve_block.h"
#include "animator/channels/curves/curve_evaluate.h"
#include "animator/channels/curves/project_time.h"
#include "animator/channels/value_table.h"
#include "animator/layout/layout_copy_values.h"
#include "animator/layout/tests/copy_values_fixture.h"
#include "animator/layout/value_paste.h"
#include "base/byte_order.h"
#include "framework/program_clipboard.h"

namespace layout_test {
namespace {

class ValuePasteTest : public CopyValuesTest {
 protected:
  void SetUp() override {
    CopyValuesTest::SetUp();
    OpenSheet(camera, 2);
    x = SheetRow(1012, 0x200);
    y = SheetRow(1013, 0x200);
    ASSERT_GT(x, 0);
    ASSERT_EQ(y, x + 1);
  }
  // Another program's offer on the system clipboard.
  void Offer(const std::string& target, const std::vector<std::uint8_t>& bytes) {
    systemClipboard->Publish({{target, bytes}});
  }
  void OfferText(const std::string& text) { Offer("UTF8_STRING", std::vector<std::uint8_t>(text.begin(), text.end())); }
  double At(std::int32_t partId, std::int32_t frame) {
    CurveBlock* c = Channel_FindComponentCurve(Element_GetChannels(camera), partId);
    return Curve_ValueAtFrame(c, frame, Time_FrameToTime(frame), Time_FrameToTime(frame), 0);
  }
  // The position keyed at frames 1 and 10 only, without frame entries.
  void Reset() {
    Channel_DeleteKeys(position, KeyAll, 0);
    for (int c : {2, 3, 4}) Curve_FreeFrameTable(Channel_GetCurve(position, c));
    for (auto [frame, v] : {std::pair{1, 10.0}, std::pair{10, 100.0}}) {
      const double xyz[3] = {v, 0, 0};
      ASSERT_TRUE(Channel_InsertKey(position, Time_FrameToTime(frame), ValueTypeThree, xyz));
    }
  }

  std::int32_t x = 0, y = 0;
};

TEST_F(ValuePasteTest, OneValueFillsEverySelectedFrameOfEverySelectedRow) {
  OfferText("7");
  Select(x, 2, y, 4);
  ASSERT_TRUE(Layout_PasteValues(Model()));
  for (std::int32_t f = 2; f <= 4; ++f) {
    EXPECT_EQ(At(1012, f), 7) << f;
    EXPECT_EQ(At(1013, f), 7) << f;
  }
  EXPECT_EQ(At(1012, 1), 10);
  EXPECT_EQ(Channel_MainKeyCount(position), 5) << "a single value keys the frames it fills";
  EXPECT_EQ(feedback.depth, 0);
  EXPECT_EQ(cursor.depth, 0);
}

TEST_F(ValuePasteTest, TextCellsLandRowByRowAndColumnByColumn) {
  struct Case {
    std::string text;
    std::int32_t column;
    std::vector<std::vector<double>> expected;  // rows X and Y from the column on, three frames
  } cases[] = {
      {"1\t2\r3\t4", 3, {{1, 2, 50}, {3, 4, 0}}},
      {"1\t2\r\n3\t4\n", 3, {{1, 2, 50}, {3, 4, 0}}},  // another program's line ends
      {"ON\t5", 6, {{60, 5, 80}, {0, 0, 0}}},        // "ON" is no number
      {"1\t2\t3", 8, {{1, 2, 3}, {0, 0, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Reset();
    OfferText(c.text);
    Select(x, c.column, y, c.column);
    ASSERT_TRUE(Layout_PasteValues(Model()));
    for (std::int32_t i = 0; i < 3 && c.column + i <= 10; ++i) {
      EXPECT_DOUBLE_EQ(At(1012, c.column + i), c.expected[0][std::size_t(i)]) << "X frame " << c.column + i;
      EXPECT_DOUBLE_EQ(At(1013, c.column + i), c.expected[1][std::size_t(i)]) << "Y frame " << c.column + i;
    }
  }
  // Three columns at a row with two frames left write two.
  Reset();
  OfferText("1\t2\t3");
  Select(x, 9, x, 9);
  ASSERT_TRUE(Layout_PasteValues(Model()));
  EXPECT_EQ(At(1012, 9), 1);
  EXPECT_EQ(At(1012, 10), 2) << "the key on the last frame takes it";
  EXPECT_FALSE(Curve_FrameTableGet(Channel_GetCurve(position, 2), 11, nullptr));
  EXPECT_EQ(Channel_MainKeyCount(position), 2);
}

TEST_F(ValuePasteTest, ALockedChannelTakesNoFrameValues) {
  position->flags |= ChannelLockedBit;
  OfferText("5\t6");
  Select(x, 2, x, 2);
  EXPECT_FALSE(Layout_PasteValues(Model()));
  EXPECT_EQ(Curve_FrameTableCount(Channel_GetCurve(position, 2)), 0);
  EXPECT_EQ(Channel_MainKeyCount(position), 2);
}

TEST_F(ValuePasteTest, TextLeavesAVectorRowWhileItsOwnTableGoesBack) {
  const std::int32_t row = SheetRow(1010, 0x100);
  ASSERT_GT(row, 0);
  OfferText("5\t6");
  Select(row, 2, row, 3);
  EXPECT_FALSE(Layout_PasteValues(Model())) << "text cells are at most numbers";
  EXPECT_EQ(At(1012, 2), 20);

  ASSERT_TRUE(Layout_CopyValueTable(Model()));
  for (std::int32_t f : {2, 3}) Curve_FrameTablePut(Channel_GetCurve(position, 2), f, -1);
  ASSERT_EQ(At(1012, 2), -1);
  ASSERT_TRUE(Layout_PasteValues(Model()));
  EXPECT_EQ(At(1012, 2), 20);
  EXPECT_EQ(At(1012, 3), 30);
}

// The camera with a colour channel whose red is 200 at frame 2 and 150 at
// frame 3, its whole-channel row in sheet A (the sheet opened after the
// channel is added, so not through the position rows' set-up).
class ColourPasteTest : public ValuePasteTest {
 protected:
  void SetUp() override {
    CopyValuesTest::SetUp();
    colour = MakeChannel(camera, 2050, ChannelColour);
    for (auto [frame, red] : {std::pair{2, 200.0}, std::pair{3, 150.0}})
      Curve_FrameTablePut(Channel_GetCurve(colour, 3), frame, red);
    OpenSheet(camera, 2);
    row = SheetRow(2050, 0x100);
    ASSERT_GT(row, 0);
  }
  double Red(std::int32_t frame) {
    return Curve_ValueAtFrame(Channel_GetCurve(colour, 3), frame, Time_FrameToTime(frame), Time_FrameToTime(frame), 0);
  }
  Channel* colour = nullptr;
  std::int32_t row = 0;
};

TEST_F(ColourPasteTest, TextLeavesTheRowWhileItsOwnTablePastesBack) {
  OfferText("5\t6");
  Select(row, 2, row, 3);
  EXPECT_FALSE(Layout_PasteValues(Model())) << "a number is no colour";
  EXPECT_EQ(Red(2), 200);
  EXPECT_EQ(Red(3), 150);

  ASSERT_TRUE(Layout_CopyValueTable(Model()));
  ASSERT_EQ(HeldRow(1).size(), 2u);
  EXPECT_EQ(HeldRow(1)[0].type, kTableColour);
  const std::uint8_t grey[4] = {255, 9, 9, 9};
  for (std::int32_t f : {2, 3}) Channel_PutFrameValue(colour, f, ValueTypeColour, grey);
  ASSERT_EQ(Red(2), 9);
  ASSERT_TRUE(Layout_PasteValues(Model()));
  EXPECT_EQ(Red(2), 200);
  EXPECT_EQ(Red(3), 150);
  EXPECT_EQ(At(1012, 2), 20) << "the position row below is not touched";
}

// A table of one row: its items (type 8 doubles), the last one claiming
// `lastLength` bytes of value while holding none.
std::vector<std::uint8_t> Table(std::int32_t rows, std::int32_t columns, const std::vector<double>& values,
                                std::uint32_t lastLength) {
  std::vector<std::uint8_t> b(16);
  Atlas::StoreLE32(b.data(), 4);
  Atlas::StoreLE32(b.data() + 4, std::uint32_t(rows));
  Atlas::StoreLE32(b.data() + 8, std::uint32_t(columns));
  Atlas::StoreLE32(b.data() + 12, std::uint32_t(values.size() + 1));
  for (double v : values) {
    std::uint8_t item[16];
    Atlas::StoreLE16(item, 8);
    Atlas::StoreLE16(item + 2, 0);
    Atlas::StoreLE32(item + 4, 8);
    std::uint64_t bits;
    std::memcpy(&bits, &v, 8);
    Atlas::StoreLE64(item + 8, bits);
    b.insert(b.end(), item, item + 16);
  }
  std::uint8_t last[8];
  Atlas::StoreLE16(last, 8);
  Atlas::StoreLE16(last + 2, 0);
  Atlas::StoreLE32(last + 4, lastLength);
  b.insert(b.end(), last, last + 8);
  return b;
}

TEST_F(ValuePasteTest, AnItemRunningPastTheTableEndsThePasteWithWhatWasWritten) {
  const std::vector<std::uint8_t> block = Table(2, 2, {42}, 4000);
  ASSERT_EQ(block.size(), 40u);
  Offer(kValueTableSystemTarget, block);
  Select(x, 2, y, 3);
  EXPECT_TRUE(Layout_PasteValues(Model()));
  EXPECT_EQ(At(1012, 2), 42);
  EXPECT_EQ(At(1012, 3), 30);
  EXPECT_EQ(At(1013, 2), 0) << "nothing after the bad item, the second row neither";
  EXPECT_EQ(cursor.depth, 0);
  EXPECT_EQ(feedback.depth, 0);
}

TEST_F(ValuePasteTest, ATableCutAnywherePastesExactlyTheItemsItHoldsWhole) {
  // Rows X and Y of frames 1 to 3, Y holding 1, 2, 3.
  for (std::int32_t f : {1, 2, 3}) Curve_FrameTablePut(Channel_GetCurve(position, 3), f, f);
  Select(x, 1, y, 3);
  ASSERT_TRUE(Layout_CopyValueTable(Model()));
  const std::vector<std::uint8_t> whole = Held(kValueTableClipType);
  ASSERT_EQ(whole.size(), 12u + 2 * (4 + 3 * 16));
  // No text of the copy for a table cut before its header to fall back to.
  ClearClipboard();
  const std::size_t ends[] = {32, 48, 64, 84, 100, 116};
  const double source[2][3] = {{10, 20, 30}, {1, 2, 3}};
  for (std::size_t length = 0; length <= whole.size(); ++length) {
    SCOPED_TRACE(length);
    Reset();
    Offer(kValueTableSystemTarget, std::vector<std::uint8_t>(whole.begin(), whole.begin() + std::ptrdiff_t(length)));
    Select(x, 5, y, 7);
    Layout_PasteValues(Model());
    std::size_t held = 0, written = 0;
    for (std::size_t e : ends) held += e <= length;
    for (std::int32_t r = 0; r < 2; ++r)
      for (std::int32_t c = 0; c < 3; ++c) written += At(1012 + r, 5 + c) == source[r][c];
    EXPECT_EQ(written, held);
  }
}

}  // namespace
}  // namespace layout_test
