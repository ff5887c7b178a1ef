#pragma once
// The value sheets' cells: a strip of columns per row (a frame per column in
// sheets A and C, a key per column in sheet B) showing values, colour
// swatches, key marks and key parameters, the header numbers, the selected
// columns' highlight and the focus mark, and the repaint of a changed
// selection.
#include <cstdint>

#include "animator/channels/frame_marks.h"
#include "base/fw_rect.h"

class FWDrawContext;
struct Channel;
struct LayoutCell;
struct LayoutModel;

// The row code's high part (code / 256 x 256) and its low byte, the row kind.
void Layout_SplitRowCode(std::int32_t code, std::int32_t* high, std::int32_t* kind);

// What a sheet row of a channel part shows at a frame (sheets A and C) or a
// key (sheet B, `at` the key number): the value of the part (component by
// the part id's last digit), an interpolation or key parameter, or a key's
// time, in display units.  False when the row shows no number there.
struct SheetValue {
  double value = 0;
  bool number = true;   // false: the value format does not apply (parameters, times)
  std::int32_t format = 0;  // the channel's value format
};
bool Sheet_FrameValue(Channel* channel, std::int32_t component, std::int32_t rowKind, std::int32_t frame,
                      bool sheetC, SheetValue* out);
bool Sheet_KeyValue(Channel* channel, std::int32_t component, std::int32_t rowKind, std::int32_t key,
                    SheetValue* out);
// The text of a sheet value: by the value format, or with the framework's
// number of decimals.
void Sheet_FormatValue(unsigned char* text, const SheetValue& value);

// The header number of column c (0-based): a key number, or the frame
// number from the first-frame-number preference, with fields halved and
// followed by the field letter.
void Sheet_HeaderText(unsigned char* text, std::int32_t column, bool keys);

// Splits the row code and calls the drawer of its sheet.  `partId` is the
// row's channel part (the channel id plus the component digit).
void LayoutDraw_ValueCell(FWDrawContext& context, const LayoutCell& cell, FrameMarkPool* frames,
                          const FWRect& cellRect, const FWRect& paneRect, std::int32_t partId);
// A sound row's strip across the visible frame columns.
void LayoutDraw_WaveCell(FWDrawContext& context, LayoutCell& cell, const FWRect& cellRect, const FWRect& paneRect);

// The focus mark on the far corner of the pane's range selection.
void Sheet_DrawFocus(LayoutModel* model, FWDrawContext& context, std::int32_t slot);
// Toggles the highlight of a block of columns (1-based; a first column of 0
// is every visible one) of the rows (a first row of 0 is every shown row),
// or with header 1 of the header row.  Mode 0 takes only unmarked columns,
// 1 only marked ones, others all.
void Sheet_RepaintRange(LayoutModel* model, FWDrawContext& context, std::int32_t header, std::int32_t slot,
                        std::int32_t firstRow, std::int32_t lastRow, std::int32_t firstColumn,
                        std::int32_t lastColumn, std::int32_t mode);
// Repaints what changed when the far corner of the block from the pane's
// anchor moves from (oldRow, oldColumn) to (newRow, newColumn).
void Sheet_RepaintSelectionChange(LayoutModel* model, FWDrawContext& context, std::int32_t header,
                                  std::int32_t slot, std::int32_t oldRow, std::int32_t oldColumn,
                                  std::int32_t newRow, std::int32_t newColumn, std::int32_t mode);
