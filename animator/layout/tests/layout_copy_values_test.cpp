// Copying the selected block of the value sheet: a camera whose X position
// is keyed at frames 1 and 10, the rows of the three sheets, and what lands
// on the program's clipboard and on the system clipboard; the user's cancel,
// a failure and a selection too large for a table.
#include <algorithm>
#include <new>
#include <ostream>
#include <memory>
#include <string>
#include <vector>

#include "animator/channels/channel_values.h"
#include "animator/channels/curves/curve_block.h"
#include "animator/channels/curves/project_time.h"
#include "animator/channels/value_table.h"
#include "animator/feedback/busy_cursor_services.h"
#include "animator/feedback/user_feedback_services.h"
#include "animator/layout/layout_copy_values.h"
#include "animator/layout/layout_draw_grid.h"
#include "animator/layout/layout_rows.h"
#include "animator/layout/tests/layout_test_support.h"
#include "animator/layout/value_rows.h"
#include "base/files/resource_file.h"
#include "framework/clipboard.h"
#include "framework/program_clipboard.h"
#include "framework/system_clipboard.h"

namespace layout_test {
namespace {

// The status lines and phases pushed and popped, and the alerts shown.
class CopyFeedbackDouble : public UserFeedbackServices {
 public:
  std::int16_t ShowAlert(std::int16_t kind, const FWString& text) override {
    alerts.push_back(text.CString());
    kinds.push_back(kind);
    return 1;
  }
  ThreeWayAnswer AskThreeWay(const FWString&) override { return kAnswerCancel; }
  bool AskYesNo(const FWString&) override { return false; }
  void StatusStackPush(const FWString&) override { ++depth; }
  void User_PopStatus() override { --depth; }
  void User_PushProgressPhase(const FWString&, const FWString&, std::int32_t, std::int32_t maximum,
                              std::int32_t) override {
    ++depth;
    phaseMaximum = maximum;
  }
  void User_SetProgress(std::int32_t) override {}
  void User_PopProgressPhase() override { --depth; }
  std::vector<std::string> alerts;
  std::vector<std::int16_t> kinds;
  int depth = 0;  // status entries and phases still pushed
  std::int32_t phaseMaximum = -1;
};

// The cursor stack's depth, and a cancel key pressed at the nth poll.
class CursorDouble : public BusyCursorServices {
 public:
  void User_PushCursorAnimated(std::int16_t id, std::int32_t) override {
    ++depth;
    cursor = id;
  }
  void AnimateBusyCursor() override {}
  void User_PopCursor() override { --depth; }
  void User_CheckCancel() override {
    if (++polls == cancelAt) throw User_KeyCancelX();
  }
  int depth = 0, polls = 0, cancelAt = 0;
  std::int16_t cursor = 0;
};

// Four ticks of a 30-frame-per-second project of ten frames; the camera's
// position keyed at frames 1 (x 10) and 10 (x 100), linear between.
class CopyValuesTest : public LayoutPictureTest {
 protected:
  void SetUp() override {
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
    for (auto [frame, x] : {std::pair{1, 10.0}, std::pair{10, 100.0}}) {
      const double v[3] = {x, 0, 0};
      ASSERT_TRUE(Channel_InsertKey(position, Time_FrameToTime(frame), ValueTypeThree, v));
    }
    UserFeedback::Install(&feedback);
    BusyCursor::Install(&cursor);
    ClearClipboard();
    auto system = std::make_unique<FWMemorySystemClipboard>();
    systemClipboard = system.get();
    FWSetSystemClipboard(std::move(system));
  }
  void TearDown() override {
    FWSetSystemClipboard(std::make_unique<FWMemorySystemClipboard>());
    ClearClipboard();
    BusyCursor::Install(nullptr);
    UserFeedback::Install(nullptr);
    TimingCurve_Clear(&gProjectFrameCurve);
    LayoutPictureTest::TearDown();
  }

  // The window with the sheet of the mode (2 A, 4 B) in the third column and
  // every row of the element open.
  void OpenSheet(Element* element, std::int16_t mode) {
    OpenWindow();
    View().thirdColumnMode = mode;
    Layout_RebuildAll();
    Layout_FrameCountChanged();
    Layout_KeyCountChanged();
    Layout_SetViewMode();
    PlaceGrid(FWRect(1, 0, 548, 198));
    const std::int32_t elementRow = LayoutModel_FindChannelRow(Model(), element, 0, 1);
    ASSERT_GT(elementRow, 0);
    ASSERT_TRUE(LayoutModel_ToggleRow(Model(), elementRow, 2));
    for (Channel* c = Element_GetChannels(element); c; c = Channel_Next(c)) {
      const std::int32_t row = LayoutModel_FindChannelRow(Model(), element, c->id, 1);
      if (row > 0) LayoutModel_ToggleRow(Model(), row, 2);
    }
  }
  LayoutPane& Sheet() { return Model()->grid.panes[3]; }
  // The sheet row of the part whose cell has the row code's high part.
  std::int32_t SheetRow(std::int32_t partId, std::int32_t high) {
    for (std::int32_t r = 1; r <= Model()->grid.rowCount; ++r) {
      LayoutRow* row = Row(3, r);
      const LayoutCell* cell = LayoutRow_FindCell(row, kCellSheetValues);
      if (cell && Layout_RowPartId(*row) == partId && (cell->SubCode() & 0xFF00) == high) return r;
    }
    return 0;
  }
  LayoutCell* SheetCell(std::int32_t row) { return LayoutRow_FindCell(Row(3, row), kCellSheetValues); }
  // Gives the row's cell a cleared frame-mark set of the count.
  void SetColumns(std::int32_t row, std::int32_t count) {
    LayoutCell* cell = SheetCell(row);
    FrameMarks_Free(Sheet().frameMarks, cell->state);
    LayoutCell_AttachFrameMarks(Sheet().frameMarks, *cell, count);
  }
  // A press at (anchorRow, anchorColumn) dragged to (row, column).
  void Select(std::int32_t anchorRow, std::int32_t anchorColumn, std::int32_t row, std::int32_t column) {
    LayoutPane_SetAnchor(&Sheet(), anchorRow, 1, anchorColumn);
    LayoutGrid_SetSelection(&Sheet(), row, 1, column);
  }
  static std::vector<std::uint8_t> Held(Atlas::FourCC type) {
    ClipboardSnapshot s = ClipboardData(type);
    return std::vector<std::uint8_t>(s.bytes.get(), s.bytes.get() + s.length);
  }
  static std::string HeldText() {
    const std::vector<std::uint8_t> b = Held(kClipboardTextType);
    return std::string(b.begin(), b.end());
  }
  // The values of row r of the table on the clipboard: type, flag, number
  // (the first double, integer or on value).
  struct Cell {
    std::int16_t type, flag;
    double number;
    bool operator==(const Cell&) const = default;
    friend std::ostream& operator<<(std::ostream& out, const Cell& c) {
      return out << "{" << c.type << ", " << c.flag << ", " << c.number << "}";
    }
  };
  static std::vector<Cell> HeldRow(std::int32_t r) {
    const std::vector<std::uint8_t> bytes = Held(kValueTableClipType);
    const ValueTableBytes t{bytes.data(), bytes.size()};
    std::vector<Cell> out;
    const std::size_t row = ValueTable_Row(t, r);
    for (std::int32_t n = 1; row; ++n) {
      const std::size_t v = ValueTable_Value(t, row, 4, n);
      if (!v) break;
      double data[3] = {0, 0, 0};
      ValueTable_CopyData(t, v, 4, data);
      const std::int16_t type = ValueTable_Type(t, v);
      double number = data[0];
      if (type == kTableInt16 || type == kTableOnOff) number = *reinterpret_cast<const std::int16_t*>(data);
      if (type == kTableInt32) number = *reinterpret_cast<const std::int32_t*>(data);
      out.push_back({type, ValueTable_Flag(t, v, 4), number});
    }
    return out;
  }

  Element* camera = nullptr;
  Channel* position = nullptr;
  CopyFeedbackDouble feedback;
  CursorDouble cursor;
  FWMemorySystemClipboard* systemClipboard = nullptr;
};

TEST_F(CopyValuesTest, TheXRowFromFrameFiveBackToTwoCopiesFramesTwoToFive) {
  OpenSheet(camera, 2);
  const std::int32_t x = SheetRow(1012, 0x200);
  ASSERT_GT(x, 0);
  Select(x, 5, x, 2);
  ASSERT_TRUE(Layout_CopyValueTable(Model()));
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
  const std::vector<std::uint8_t> utf8(text.begin(), text.end());
  bool offered = false;
  for (const FWClipboardOffer& o : systemClipboard->Offers())
    if (o.target == "UTF8_STRING") offered = o.bytes == utf8;
  EXPECT_TRUE(offered);
  EXPECT_EQ(feedback.depth, 0);
  EXPECT_EQ(feedback.phaseMaximum, 1);
  EXPECT_EQ(cursor.depth, 0);
  EXPECT_EQ(cursor.cursor, 7000);
  EXPECT_TRUE(feedback.alerts.empty());
}

TEST_F(CopyValuesTest, RowsOfTheBlockEachGiveOneTableRow) {
  OpenSheet(camera, 2);
  const std::int32_t channelRow = SheetRow(1010, 0x100), x = SheetRow(1012, 0x200), y = SheetRow(1013, 0x200);
  ASSERT_GT(channelRow, 0);
  ASSERT_EQ(y, x + 1);
  // The key on frame 1 is flagged in every row; Y's frame-mark row is
  // shorter than the block; the interpolation head shows no values.
  SetColumns(y, 2);
  Select(channelRow, 1, y, 3);
  ASSERT_TRUE(Layout_CopyValueTable(Model()));
  std::int32_t rows = 0;
  const std::vector<std::uint8_t> table = Held(kValueTableClipType);
  ValueTable_Size({table.data(), table.size()}, nullptr, &rows);
  ASSERT_EQ(rows, y - channelRow + 1);
  auto held = [&](std::int32_t gridRow) { return HeldRow(gridRow - channelRow + 1); };
  ASSERT_EQ(held(channelRow).size(), 3u);
  EXPECT_EQ(held(channelRow)[0], (Cell{kTableThree, 1, 10}));
  EXPECT_EQ(held(channelRow)[1], (Cell{kTableThree, 0, 20}));
  EXPECT_EQ(held(x), (std::vector<Cell>{{kTableDouble, 1, 10}, {kTableDouble, 0, 20}, {kTableDouble, 0, 30}}));
  EXPECT_EQ(held(y), (std::vector<Cell>{{kTableDouble, 1, 0}, {kTableDouble, 0, 0}})) << "two frames";
  const std::int32_t head = SheetRow(1010, 0x200);
  ASSERT_GT(head, channelRow);
  EXPECT_TRUE(held(head).empty()) << "the interpolation head";
  EXPECT_EQ(held(SheetRow(1011, 0x200)).size(), 3u) << "the speed row";
  EXPECT_EQ(HeldText(), ValueTable_ToText({table.data(), table.size()}));
}

TEST_F(CopyValuesTest, ABooleanCurveAtOneHalfCopiesAsOn) {
  Channel* flag = WithValue(AddChannel(camera, 2010), 0.5);
  Channel_GetMainCurve(flag)->unit = 7;
  OpenSheet(camera, 2);
  const std::int32_t r = SheetRow(2010, 0x200);
  ASSERT_GT(r, 0);
  Select(r, 1, r, 2);
  ASSERT_TRUE(Layout_CopyValueTable(Model()));
  EXPECT_EQ(HeldRow(1), (std::vector<Cell>{{kTableOnOff, 0, 1}, {kTableOnOff, 0, 1}}));
  EXPECT_EQ(HeldText(), "ON\tON");
}

TEST_F(CopyValuesTest, AKeyRowOfThreeKeysOverFiveColumnsGivesTwoEmptyValues) {
  Channel* roll = AddChannel(camera, 2020);
  for (auto [frame, v] : {std::pair{1, 1.0}, std::pair{4, 2.0}, std::pair{7, 3.0}})
    ASSERT_TRUE(Channel_InsertKey(roll, Time_FrameToTime(frame), ValueTypeDouble, &v));
  OpenSheet(camera, 4);
  const std::int32_t r = SheetRow(2020, 0x400);
  ASSERT_GT(r, 0);
  SetColumns(r, 5);
  Select(r, 5, r, 1);
  ASSERT_TRUE(Layout_CopyValueTable(Model()));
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
  for (std::int32_t code : {256, 512, 1024, 1280, 1536}) {
    ValueTable table;
    ValueTable_Start(table, 1, 4);
    ASSERT_TRUE(ValueRows_Writer(code)(source, code == 256 || code == 1280 ? 3 : 2, 5, 8, 3, table)) << code;
    EXPECT_EQ(ValueTable_Value(ValueTable_BytesOf(table), ValueTable_Row(ValueTable_BytesOf(table), 1), 4, 1), 0u);
    EXPECT_TRUE(ValueTable_Fits(ValueTable_BytesOf(table))) << code << ": a count of 0, not a negative one";
  }
  EXPECT_EQ(ValueRows_Writer(768), nullptr);
}

TEST_F(CopyValuesTest, ACancelOrAFailureLeavesTheClipboardAsItWas) {
  OpenSheet(camera, 2);
  const std::int32_t x = SheetRow(1012, 0x200);
  ASSERT_GT(x, 0);
  PutClipboardData(kClipboardTextType, "kept", 4);
  Select(x - 2, 1, x, 10);
  cursor.cancelAt = 2;
  EXPECT_FALSE(Layout_CopyValueTable(Model()));
  EXPECT_EQ(HeldText(), "kept");
  EXPECT_FALSE(ClipboardHasType(kValueTableClipType));
  EXPECT_TRUE(feedback.alerts.empty()) << "a cancel shows nothing";
  EXPECT_EQ(feedback.depth, 0);
  EXPECT_EQ(cursor.depth, 0);

  // A failure while the rows are written: the memory error from the
  // channel's value handler.
  cursor.cancelAt = 0;
  position->handler = [](Channel*, int, std::int16_t, void*) { throw std::bad_alloc(); };
  EXPECT_FALSE(Layout_CopyValueTable(Model()));
  position->handler = nullptr;
  EXPECT_EQ(HeldText(), "kept");
  EXPECT_FALSE(ClipboardHasType(kValueTableClipType));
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
  Sheet().selection = LayoutSelection{};
  EXPECT_FALSE(Layout_CopyValueTable(Model()));
  EXPECT_EQ(HeldText(), "kept");
  EXPECT_FALSE(Layout_CopyValueTable(nullptr));
  EXPECT_TRUE(feedback.alerts.empty());
  EXPECT_EQ(feedback.depth, 0);
}

}  // namespace
}  // namespace layout_test
