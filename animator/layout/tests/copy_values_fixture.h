#pragma once
// A camera whose X position is keyed at frames 1 (x 10) and 10 (x 100) in a
// ten-frame project at 30 frames per second, its rows open in the layout
// window double, with doubles of the feedback and the cursor stack and an
// in-memory system clipboard; what the copy put on the clipboard read back.
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "animator/feedback/busy_cursor_services.h"
#include "animator/feedback/user_feedback_services.h"
#include "animator/layout/tests/layout_test_support.h"
#include "base/env_exception.h"
#include "base/fourcc.h"
#include "framework/system_clipboard.h"

namespace layout_test {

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

// The camera's position is linear between its keys.
class CopyValuesTest : public LayoutPictureTest {
 protected:
  void SetUp() override;
  void TearDown() override;
  // The window with the sheet of the mode (2 A, 4 B) in the third column and
  // every row of the element open.
  void OpenSheet(Element* element, std::int16_t mode);
  // Every row of the element open in the window already shown.
  void OpenRows(Element* element);
  LayoutPane& Sheet() { return Model()->grid.panes[3]; }
  // The sheet row of the part whose cell has the row code's high part.
  std::int32_t SheetRow(std::int32_t partId, std::int32_t high);
  LayoutCell* SheetCell(std::int32_t row) { return LayoutRow_FindCell(Row(3, row), kCellSheetValues); }
  // Gives the row's cell a cleared frame-mark set of the count.
  void SetColumns(std::int32_t row, std::int32_t count);
  // A press at (anchorRow, anchorColumn) dragged to (row, column).
  void Select(std::int32_t anchorRow, std::int32_t anchorColumn, std::int32_t row, std::int32_t column);
  static std::vector<std::uint8_t> Held(Atlas::FourCC type);
  static std::string HeldText();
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
  static std::vector<Cell> HeldRow(std::int32_t r);

  Element* camera = nullptr;
  Channel* position = nullptr;
  CopyFeedbackDouble feedback;
  CursorDouble cursor;
  FWMemorySystemClipboard* systemClipboard = nullptr;
};

}  // namespace layout_test
