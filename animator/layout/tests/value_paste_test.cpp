// Pasting into the value sheet from the system clipboard: a single value,
// text blocks, cells that are not numbers, rows shorter than the block, a
// table copied back onto its rows, older table forms, the seek's answers,
// a cancel and an undo, tables damaged or cut anywhere or claiming the
// largest counts, and numbers that are none or too large for their cell.
#include <cstring>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "animator/channels/channel_values.h"
#include "animator/channels/curves/curve_block.h"
#include "animator/channels/curves/curve_evaluate.h"
#include "animator/channels/curves/project_time.h"
#include "animator/channels/value_table.h"
#include "animator/dialogs/value_sheet_services.h"
#include "animator/layout/layout_copy_values.h"
#include "animator/layout/layout_draw_grid.h"
#include "animator/layout/layout_edit.h"
#include "animator/layout/layout_sheet_select.h"
#include "animator/layout/layout_rows.h"
#include "animator/layout/tests/copy_values_fixture.h"
#include "animator/layout/layout_entry.h"
#include "animator/layout/value_paste.h"
#include "animator/scene/element_removal.h"
#include "animator/scene/undo_ring.h"
#include "base/byte_order.h"
#include "framework/controls/edit_text.h"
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

  ASSERT_TRUE(Layout_CopyValues(Model()));
  for (std::int32_t f : {2, 3}) Curve_FrameTablePut(Channel_GetCurve(position, 2), f, -1);
  ASSERT_EQ(At(1012, 2), -1);
  ASSERT_TRUE(Layout_PasteValues(Model()));
  EXPECT_EQ(At(1012, 2), 20);
  EXPECT_EQ(At(1012, 3), 30);
}

TEST_F(ValuePasteTest, ACancelKeepsTheRowsPastedBeforeIt) {
  OfferText("1\t2\r3\t4");
  Select(x, 3, y, 3);
  cursor.cancelAt = 1;  // the poll after the first row
  EXPECT_TRUE(Layout_PasteValues(Model())) << "the first row was pasted";
  EXPECT_EQ(At(1012, 3), 1);
  EXPECT_EQ(At(1012, 4), 2);
  EXPECT_EQ(At(1013, 3), 0) << "the row after the cancel is left";
  EXPECT_EQ(feedback.depth, 0);
  EXPECT_EQ(cursor.depth, 0);
}

TEST_F(ValuePasteTest, OneUndoTakesTheWholePasteBack) {
  ScratchUndoRing ring;
  const std::int32_t depth = Undo_Depth();
  OfferText("1\t2\r3\t4");
  Select(x, 3, y, 3);
  ASSERT_TRUE(Layout_PasteValues(Model()));
  ASSERT_EQ(At(1013, 4), 4);
  EXPECT_EQ(Undo_Depth(), depth + 1) << "both rows in one step";
  Undo_PerformStep();
  for (std::int32_t f : {3, 4}) {
    EXPECT_EQ(At(1012, f), 10 * f) << f;
    EXPECT_EQ(At(1013, f), 0) << f;
  }
  EXPECT_EQ(Curve_FrameTableCount(Channel_GetCurve(position, 2)), 0) << "the frame entries went with the undo";
}

// Little-endian table bytes, as another program would put them together.
struct Bytes {
  std::vector<std::uint8_t> b;
  Bytes& I16(std::int32_t v) {
    b.resize(b.size() + 2);
    Atlas::StoreLE16(b.data() + b.size() - 2, std::uint16_t(v));
    return *this;
  }
  Bytes& I32(std::int64_t v) {
    b.resize(b.size() + 4);
    Atlas::StoreLE32(b.data() + b.size() - 4, std::uint32_t(v));
    return *this;
  }
  Bytes& F64(double v) {
    std::uint64_t bits;
    std::memcpy(&bits, &v, 8);
    b.resize(b.size() + 8);
    Atlas::StoreLE64(b.data() + b.size() - 8, bits);
    return *this;
  }
  // An item header of the form: version 1 the type, 2 also the flag, 3 and
  // 4 also the data length.
  Bytes& Head(std::int32_t version, std::int16_t type, std::int16_t flag, std::int32_t length) {
    I16(type);
    if (version >= 2) I16(flag);
    if (version >= 3) I32(length);
    return *this;
  }
};

TEST_F(ValuePasteTest, OlderTableFormsPasteWithTheFlagsTheyHold) {
  // Row 1: an int16 7 keyed on its frame and a number 0.25; row 2: an int32 5.
  for (std::int32_t version : {1, 2, 3}) {
    SCOPED_TRACE(version);
    Reset();
    Bytes t;
    t.I32(version).I32(2).I32(2);
    t.I32(2).Head(version, kTableInt16, 1, 2).I16(7).Head(version, kTableDouble, 0, 8).F64(0.25);
    t.I32(1).Head(version, kTableInt32, 0, 4).I32(5);
    Offer(kValueTableSystemTarget, t.b);
    Select(x, 3, y, 3);
    ASSERT_TRUE(Layout_PasteValues(Model()));
    EXPECT_EQ(At(1012, 3), 7);
    EXPECT_EQ(At(1012, 4), 0.25);
    EXPECT_EQ(At(1013, 3), 5);
    EXPECT_FALSE(Curve_FrameTableGet(Channel_GetCurve(position, 3), 4, nullptr)) << "row 2 holds one item";
    // Version 1 has no flags: its values are frame entries, not keys.
    EXPECT_EQ(Channel_MainKeyCount(position), version == 1 ? 2 : 3);
  }
}

TEST_F(ValuePasteTest, ASeekAnswersWhereTheItemIsMissing) {
  // Two rows of up to three columns; the second row holds two items.
  Bytes t;
  t.I32(4).I32(2).I32(3);
  t.I32(3).Head(4, kTableDouble, 0, 8).F64(1).Head(4, kTableDouble, 0, 8).F64(2).Head(4, kTableDouble, 0, 8).F64(3);
  t.I32(2).Head(4, kTableDouble, 0, 8).F64(4).Head(4, kTableDouble, 0, 8).F64(5);
  const std::string text = "1\t2\t3\r4\t5";
  struct Case {
    std::int32_t column, row, answer;
    double value;  // when found
  } cases[] = {
      {1, 1, 0, 1},
      {3, 1, 0, 3},
      {2, 2, 0, 5},
      {0, 1, kPasteColumnOutside, 0},
      {4, 1, kPasteColumnOutside, 0},
      {1, 0, kPasteRowOutside, 0},
      {1, 3, kPasteRowOutside, 0},
      {3, 2, kPasteNoItem, 0},
      {1, 1, 0, 1},  // back to the start after the walk
  };
  ASSERT_EQ(kPasteNoItem, 0xFFFF);
  for (Atlas::FourCC type : {kValueTableClipType, kClipboardTextType}) {
    SCOPED_TRACE(type == kClipboardTextType ? "text" : "table");
    ValuePasteSource source;
    ASSERT_TRUE(ValuePaste_Open(&source, type,
                                type == kClipboardTextType ? std::vector<std::uint8_t>(text.begin(), text.end()) : t.b));
    EXPECT_EQ(source.rows, 2);
    EXPECT_EQ(source.columns, 3);
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << "column " << c.column << " row " << c.row);
      ASSERT_EQ(ValuePaste_Seek(&source, c.column, c.row), c.answer);
      if (c.answer != 0) continue;
      EXPECT_EQ(ValuePaste_ItemType(source), kTableDouble);
      double v = 0;
      EXPECT_EQ(ValuePaste_ReadValue(source, &v), 8);
      EXPECT_EQ(v, c.value);
    }
  }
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

  ASSERT_TRUE(Layout_CopyValues(Model()));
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
  Bytes t;
  t.I32(4).I32(rows).I32(columns).I32(std::int64_t(values.size() + 1));
  for (double v : values) t.Head(4, kTableDouble, 0, 8).F64(v);
  t.Head(4, kTableDouble, 0, std::int32_t(lastLength));
  return t.b;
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
  ASSERT_TRUE(Layout_CopyValues(Model()));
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

// Another program's numbers that are none: out of range in a text, not a
// number or infinite in a table.  Those cells keep their values, the rest
// of the row is pasted.
TEST_F(ValuePasteTest, ANumberThatIsNotFiniteLeavesItsCell) {
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  Bytes numbers;
  numbers.I32(4).I32(1).I32(3).I32(3);
  for (double v : {nan, 5.0, -inf}) numbers.Head(4, kTableDouble, 0, 8).F64(v);
  Bytes three;
  three.I32(4).I32(1).I32(2).I32(2).Head(4, kTableThree, 0, 24).F64(1).F64(inf).F64(3);
  three.Head(4, kTableThree, 0, 24).F64(4).F64(0).F64(0);
  struct Case {
    const char* what;
    std::string target;
    std::vector<std::uint8_t> bytes;
    std::int32_t partId, high;
    double at3, at4, at5;  // X at frames 3 to 5
  } cases[] = {
      {"text", "UTF8_STRING", {}, 1012, 0x200, 30, 5, 50},
      {"table", kValueTableSystemTarget, numbers.b, 1012, 0x200, 30, 5, 50},
      {"a table of positions", kValueTableSystemTarget, three.b, 1010, 0x100, 30, 4, 50},
  };
  const std::string text = "1e999\t5\t-1e999";
  cases[0].bytes.assign(text.begin(), text.end());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Reset();
    Offer(c.target, c.bytes);
    const std::int32_t row = SheetRow(c.partId, c.high);
    ASSERT_GT(row, 0);
    Select(row, 3, row, 3);
    EXPECT_TRUE(Layout_PasteValues(Model()));
    EXPECT_EQ(At(1012, 3), c.at3);
    EXPECT_EQ(At(1012, 4), c.at4);
    EXPECT_EQ(At(1012, 5), c.at5);
  }
}

// A table damaged in its second row: what was pasted before the bad item,
// keys made by keyed items among it, goes back in the paste's one step.
TEST_F(ValuePasteTest, UndoOfAPasteEndedByADamagedItemTakesBackWhatItWrote) {
  ScratchUndoRing ring;
  Bytes t;
  t.I32(4).I32(2).I32(2).I32(2).Head(4, kTableDouble, 1, 8).F64(11).Head(4, kTableDouble, 0, 8).F64(12);
  t.I32(2).Head(4, kTableDouble, 0, 8).F64(13).Head(4, kTableDouble, 0, 4000);
  Offer(kValueTableSystemTarget, t.b);
  Select(x, 2, y, 3);
  const std::int32_t depth = Undo_Depth();
  ASSERT_TRUE(Layout_PasteValues(Model()));
  ASSERT_EQ(At(1012, 2), 11);
  ASSERT_EQ(At(1013, 2), 13);
  ASSERT_EQ(Channel_MainKeyCount(position), 3) << "the keyed item made a key";
  EXPECT_EQ(Undo_Depth(), depth + 1);
  Undo_PerformStep();
  for (std::int32_t f : {2, 3}) {
    EXPECT_EQ(At(1012, f), 10 * f) << f;
    EXPECT_EQ(At(1013, f), 0) << f;
  }
  EXPECT_EQ(Channel_MainKeyCount(position), 2);
  for (int c : {2, 3, 4}) EXPECT_EQ(Curve_FrameTableCount(Channel_GetCurve(position, c)), 0) << c;
}

// A channel's handler failing in the middle of a row ends the paste; the
// cells written before it are the paste's all the same: the row is finished
// and the paste answers that it wrote.
int gHandlerCalls = 0;
void FailingOnTheSecondValue(Channel*, int message, std::int16_t, void*) {
  if (message == 2 && ++gHandlerCalls == 2) throw std::runtime_error("handler failed");
}

TEST_F(ValuePasteTest, AFailureInTheMiddleOfARowKeepsItsCellsAsPasted) {
  ScratchUndoRing ring;
  gHandlerCalls = 0;
  position->handler = FailingOnTheSecondValue;
  OfferText("1\t2");
  Select(x, 3, x, 3);
  EXPECT_TRUE(Layout_PasteValues(Model())) << "a cell was written";
  position->handler = nullptr;
  EXPECT_EQ(At(1012, 3), 1);
  EXPECT_EQ(At(1012, 4), 40);
  EXPECT_EQ(feedback.depth, 0);
  Undo_PerformStep();
  EXPECT_EQ(At(1012, 3), 30);
}

// The rows of a removed element go with it, and the selection on them: a
// paste then writes nowhere, least of all into the freed element.
TEST_F(ValuePasteTest, APasteAfterTheSelectedElementWasRemovedWritesNothing) {
  Element* light = Add(kKindLight);
  Channel* colour = ChannelOf(light, 2000);
  ASSERT_NE(colour, nullptr);
  Layout_AddElement(light);
  OpenRows(light);
  std::int32_t first = 0, last = 0;
  Layout_FindElementRows(Model(), light, &first, &last);
  ASSERT_GT(first, 0);
  ASSERT_GE(last, first + 1);
  Select(first, 2, last, 4);
  ASSERT_TRUE(Element_RemoveFromScene(light, false));
  Layout_FindElementRows(Model(), light, &first, &last);
  EXPECT_EQ(first, -1) << "the light's rows went with it";
  OfferText("5");
  EXPECT_FALSE(Layout_PasteValues(Model()));
  EXPECT_EQ(At(1012, 2), 20) << "the camera's rows are not the light's";
}

// The field over the anchor cell shows what a paste or a sheet operation
// wrote there: a Return afterwards keeps it instead of writing back the
// value shown before.
TEST_F(ValuePasteTest, TheFieldOverTheAnchorShowsTheValueWrittenThere) {
  EditText editor;
  editor.Create(nullptr, FWRect(0, 0, 60, 16), nullptr);
  Model()->editor = &editor;
  Model()->edit.mode = 2;
  const std::vector<std::pair<const char*, std::function<void()>>> writes = {
      {"a paste", [&] {
         OfferText("7");
         ASSERT_TRUE(Layout_PasteValues(Model()));
       }},
      {"a sheet operation", [&] { ValueSheets::Get()->ValueSheet_SetValues(&Sheet(), 2, 7); }},
  };
  for (const auto& [what, write] : writes) {
    SCOPED_TRACE(what);
    Reset();
    Select(x, 2, x, 3);
    ValueSheet_SyncEditor(Model(), nullptr);
    ASSERT_TRUE(Model()->edit.active);
    write();
    LayoutEdit_Commit(Model(), nullptr);
    EXPECT_EQ(At(1012, 2), 7);
    EXPECT_EQ(At(1012, 3), 7);
    LayoutEdit_End(Model(), nullptr);
  }
  Model()->editor = nullptr;
}

// A header may claim any counts: the block is the selection's, and the
// rows and items the table really holds are pasted.
TEST_F(ValuePasteTest, AHeaderClaimingTheLargestCountsPastesWhatTheTableHolds) {
  constexpr std::int32_t kMost = std::numeric_limits<std::int32_t>::max();
  Bytes t;
  t.I32(4).I32(kMost).I32(kMost).I32(2).Head(4, kTableDouble, 0, 8).F64(11).Head(4, kTableDouble, 0, 8).F64(12);
  Offer(kValueTableSystemTarget, t.b);
  Select(x, 2, y, 3);
  EXPECT_TRUE(Layout_PasteValues(Model()));
  EXPECT_EQ(At(1012, 2), 11);
  EXPECT_EQ(At(1012, 3), 12);
  EXPECT_EQ(At(1012, 4), 40) << "the row holds two items";
  EXPECT_EQ(At(1013, 2), 0) << "the table holds one row";
  EXPECT_EQ(feedback.depth, 0);
}

// A key parameter is kept in single precision: a number it cannot hold is
// left out, the next one pasted.
TEST_F(CopyValuesTest, AKeyParameterTakesOnlyANumberItCanHold) {
  Channel_SetInterpolation(position, CurveTCB);
  OpenSheet(camera, 4);
  const std::int32_t head = SheetRow(1010, 0x400);
  ASSERT_GT(head, 0);
  ASSERT_EQ(SheetCell(head)->SubCode() & 0xFF, 11) << "the interpolation head";
  ASSERT_TRUE(LayoutModel_OpenRows(Model(), head));
  const std::int32_t tension = head + 1;
  ASSERT_EQ(SheetCell(tension)->SubCode() & 0xFFFF, 0x406);
  Bytes t;
  t.I32(4).I32(1).I32(2).I32(2).Head(4, kTableDouble, 0, 8).F64(1e300).Head(4, kTableDouble, 0, 8).F64(0.25);
  systemClipboard->Publish({{kValueTableSystemTarget, t.b}});
  Select(tension, 1, tension, 1);
  EXPECT_TRUE(Layout_PasteValues(Model()));
  for (int component : {2, 3, 4}) {
    SCOPED_TRACE(component);
    EXPECT_EQ(Curve_KeyTCB(Channel_GetCurve(position, component), 1, 1), 0);
    EXPECT_EQ(Curve_KeyTCB(Channel_GetCurve(position, component), 1, 2), 0.25f);
  }
}

// A pasted speed at a key is the user's: the rebuild after the paste keeps
// it instead of measuring the speed again.  As the sheet operations keep
// it, it is never negative: a negative number gives its size.
TEST_F(CopyValuesTest, APastedSpeedAtAKeyIsKeptAndNeverNegative) {
  Channel_SetPartFlag(position, 1);
  Channel_DeleteKeys(position, KeyAll, 0);
  for (std::int32_t frame : {1, 10}) {
    const double xyz[3] = {double(frame), 0, 0};
    ASSERT_TRUE(Channel_InsertKey(position, Time_FrameToTime(frame), ValueTypeThree, xyz));
  }
  OpenSheet(camera, 4);
  const std::int32_t row = SheetRow(1011, 0x400);
  ASSERT_GT(row, 0);
  ASSERT_EQ(SheetCell(row)->SubCode() & 0xFFFF, 0x409);
  systemClipboard->Publish({{"UTF8_STRING", {'-', '5', '\t', '0', '.', '5'}}});
  Select(row, 1, row, 1);
  EXPECT_TRUE(Layout_PasteValues(Model()));
  CurveBlock* speed = Channel_GetSpeedCurve(position);
  EXPECT_EQ(Curve_KeySpeedValue(speed, 1, 1), 5);
  EXPECT_EQ(Curve_KeySpeedValue(speed, 1, 2), 0.5f);
}

}  // namespace
}  // namespace layout_test
