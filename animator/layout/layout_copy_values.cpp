/*
 * Turns the selected block of the value sheet into a value table and puts it on the clipboard.
 * Layout_CopyValues orders the selection's corners, has WriteRow append one table row per grid
 * row, and passes the finished table to Layout_PutValueTableOnClipboard. The table stays local
 * until then, so a cancel or failure while rows are being gathered never reaches the clipboard.
 */
#include "animator/layout/layout_copy_values.h"

#include <algorithm>
#include <exception>
#include <new>
#include <string>
#include <vector>

#include "animator/channels/frame_marks.h"
#include "animator/channels/value_table.h"
#include "animator/feedback/busy_cursor_services.h"
#include "animator/feedback/user_feedback_services.h"
#include "animator/layout/layout_draw_grid.h"
#include "animator/layout/layout_feedback.h"
#include "animator/layout/layout_model.h"
#include "animator/layout/layout_sheet_cells.h"
#include "animator/layout/value_rows.h"
#include "base/env_exception.h"
#include "base/error_messages.h"
#include "base/files/resource_file.h"
#include "base/fw_string.h"
#include "framework/clipboard.h"
#include "framework/program_clipboard.h"
#include "framework/system_clipboard.h"

namespace {

constexpr std::int16_t kAlertList = 25102;
constexpr std::int16_t kCopyFailedAlert = 18;
constexpr std::int16_t kStatusList = 25107;
constexpr std::int16_t kUnitList = 25108;
constexpr std::int16_t kPhaseList = 25109;
constexpr std::int16_t kCopyingStatus = 1;
constexpr std::int16_t kRowUnit = 2;
constexpr std::int16_t kCopyingPhase = 1;
constexpr std::int32_t kRefreshTicks = 60;
constexpr std::int32_t kSheetSlot = 3;

// The stop alert with the failure's text.
void AlertFailure(const FWString& reason) {
  UserFeedbackServices* feedback = UserFeedback::Get();
  // Without a feedback service the failure shows no alert, and the caller learns of it only from
  // the false result.
  if (!feedback) return;
  FWDynamicString text = Layout_ListText(kAlertList, kCopyFailedAlert);
  text.SubstituteParam(reason, 0);
  feedback->ShowAlert(kAlertStop, text);
}

// One table row for grid row r of the sheet pane; an empty one when the
// row shows no values for the block.
void WriteRow(LayoutModel* model, LayoutPane& pane, std::int32_t r, std::int32_t f1, std::int32_t f2,
              ValueTable& table) {
  LayoutRow* row = LayoutGrid_Row(&model->grid, kSheetSlot, r);
  const LayoutCell* cell = LayoutRow_FindCell(row, kCellSheetValues);
  const std::int32_t n = FrameMarks_Count(pane.frameMarks, cell);
  // A block that starts past the cell's last mark has nothing to copy: with 6 marks and f1 at 10
  // the row comes out empty. f2 may still lie beyond n, which is why the writer is given both.
  if (cell && cell->state > 0 && n >= f1) {
    std::int32_t writerCode = 0, subCode = 0;
    Layout_SplitRowCode(cell->SubCode() & 0xFFFF, &writerCode, &subCode);
    const ValueRowSource source{cell, Layout_RowPartId(*row)};
    // The writer is picked by the first half of the row code and told the second half. A code
    // without a writer, or a writer that answers false, falls through to the empty row, so the
    // table still gets an entry for this grid row.
    if (ValueRowWriter writer = ValueRows_Writer(writerCode);
        writer && writer(source, std::int8_t(subCode), f1, f2, n, table))
      return;
  }
  ValueTable_AppendInt(table, 0);
}

}  // namespace

bool Layout_HasValueSelection(LayoutModel* model) {
  LayoutPane* pane = model ? model->grid.Pane(kSheetSlot) : nullptr;
  // Selection rows count from 1, so an anchor row of 0 means that nothing is selected.
  return pane && model->grid.rowCount > 0 && pane->selection.anchorRow > 0;
}

bool Layout_CopyValues(LayoutModel* model) {
  // Both scopes stand outside the try block, so they are still open while a handler below shows
  // its alert.
  LayoutFeedbackScope feedback(kStatusList, kCopyingStatus);
  BusyCursorScope busy(kRefreshTicks);
  try {
    if (!Layout_HasValueSelection(model)) return false;
    LayoutPane* pane = model->grid.Pane(kSheetSlot);
    const LayoutSelection& s = pane->selection;
    // The anchor may lie after the end when the selection was made upwards or to the left. Anchor
    // row 7 with end row 3 gives r1 = 3 and r2 = 7, five rows.
    const std::int32_t r1 = std::max(1, std::min(s.anchorRow, s.endRow));
    const std::int32_t r2 = std::max(s.anchorRow, s.endRow);
    const std::int32_t f1 = std::max(1, std::min(s.anchorColumn, s.endColumn));
    const std::int32_t f2 = std::max(s.anchorColumn, s.endColumn);
    // Raising f1 to 1 can put it past f2: columns 0 and 0 give f1 = 1 and f2 = 0, an empty block.
    if (f2 < f1) return false;
    feedback.StartPhase(kPhaseList, kCopyingPhase, kUnitList, kRowUnit, r2 - r1 + 1, kRefreshTicks);
    ValueTable table;
    ValueTable_Start(table, r2 - r1 + 1, f2 - f1 + 1);
    for (std::int32_t r = r1; r <= r2; ++r) {
      busy.Animate();
      feedback.Progress(r - r1);
      // A cancel is looked for once per row, before the row is written.
      PollUserCancel();
      WriteRow(model, *pane, r, f1, f2, table);
    }
    return Layout_PutValueTableOnClipboard(table);
  } catch (const User_KeyCancelX&) {
    return false;
  } catch (const std::bad_alloc&) {
    FWDynamicString reason;
    if (!Atlas::ErrorMessageForCode(reason, kMemFullErr)) reason = "there is not enough memory";
    AlertFailure(reason);
    return false;
  } catch (const std::exception& failure) {
    AlertFailure(FWDynamicString(failure.what()));
    return false;
  } catch (...) {
    // The channel layer's own exceptions carry no text.
    AlertFailure(FWDynamicString("an unexpected error"));
    return false;
  }
}

bool Layout_PutValueTableOnClipboard(const ValueTable& table) {
  try {
    // The text first: a table whose text cannot be made leaves the old
    // text beside no new table.
    const std::string text = ValueTable_ToText(ValueTable_BytesOf(table));
    PutClipboardData(kValueTableClipType, table.Bytes(), std::uint32_t(table.Size()));
    PutClipboardData(kClipboardTextType, text.data(), std::uint32_t(text.size()));
    std::vector<FWClipboardOffer> offers;
    // The offer holds its own copy of the bytes, because the list is moved into the system
    // clipboard call while the table stays with the caller.
    offers.push_back({kValueTableSystemTarget, std::vector<std::uint8_t>(table.Bytes(), table.Bytes() + table.Size())});
    FWGetClipboard()->WriteSystemClipboard(std::move(offers));
    return true;
  } catch (...) {
    return false;
  }
}
