/*
 * Pastes a block of clipboard values into the layout sheet. Layout_PasteValues gets a
 * ValuePasteSource from the system clipboard, PasteBlock fits it to the selection and runs a
 * RowPaste for each sheet row, and RowPaste seeks the clipboard items and stores them in a
 * channel, a component curve or a key parameter. The source is both data and cursor:
 * ValuePaste_Seek must answer 0 before the item functions are used, because they read at the
 * position it left. Undo recording comes before the first write to a channel, and the curve is
 * rebuilt after the last write of a row.
 */
#include "animator/layout/value_paste.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>
#include <string>

#include "animator/channels/channel.h"
#include "animator/channels/channel_edit.h"
#include "animator/channels/channel_values.h"
#include "animator/channels/curves/curve_block.h"
#include "animator/channels/curves/project_time.h"
#include "animator/channels/curves/timing.h"
#include "animator/channels/value_table.h"
#include "animator/feedback/busy_cursor_services.h"
#include "animator/layout/layout_copy_values.h"
#include "animator/layout/layout_edit.h"
#include "animator/layout/layout_feedback.h"
#include "animator/layout/layout_model.h"
#include "animator/layout/layout_order.h"
#include "animator/layout/layout_undo_step.h"
#include "animator/layout/value_sheet_walk.h"
#include "animator/scene/change_queue.h"
#include "animator/scene/dirty_channels.h"
#include "animator/scene/element_removal.h"
#include "animator/scene/undo_services.h"
#include "base/byte_order.h"
#include "base/number_format.h"
#include "base/number_text.h"
#include "framework/clipboard.h"
#include "framework/program_clipboard.h"
#include "framework/system_clipboard.h"

namespace {

constexpr std::int16_t kStatusList = 25107, kPastingStatus = 2;
constexpr std::int16_t kUnitList = 25108, kRowUnit = 2;
constexpr std::int16_t kPhaseList = 25109, kPastingPhase = 2;
constexpr std::int32_t kRefreshTicks = 60;
constexpr std::int32_t kSheetSlot = 3;

ValueTableBytes TableOf(const ValuePasteSource& s) { return {s.bytes.data(), s.bytes.size()}; }

// Line ends of other programs' texts count as the carriage return.
bool IsLineEnd(std::uint8_t c) { return c == '\r' || c == '\n'; }
std::size_t SkipLineEnd(const std::vector<std::uint8_t>& b, std::size_t at) {
  if (at < b.size() && b[at] == '\r') ++at;
  if (at < b.size() && b[at] == '\n') ++at;
  return at;
}

// ---- the table

// A row's item count, or -1 when it does not lie inside the bytes.
std::int32_t TableRowCount(const ValuePasteSource& s, std::size_t row) {
  // The order of the tests matters: size - row is unsigned and would wrap to a huge number if row
  // > size were not ruled out first.
  if (row < kValueTableHeaderBytes || row > s.bytes.size() || s.bytes.size() - row < 4) return -1;
  const auto n = std::int32_t(Atlas::LoadLE32(s.bytes.data() + row));
  return n < 0 ? -1 : n;
}

// Rows and items are reached by stepping over the ones before them, so the cursor resumes from its
// last position when moving forward and restarts when moving back. The stored position changes
// only after the steps to it have succeeded.
std::int32_t SeekTable(ValuePasteSource* s, std::int32_t column, std::int32_t row) {
  const ValueTableBytes t = TableOf(*s);
  if (row != s->lastRow) {
    const bool onward = s->lastRow >= 1 && row > s->lastRow;
    std::size_t at = onward ? s->rowAt : kValueTableHeaderBytes;
    for (std::int32_t r = onward ? s->lastRow : 1; r < row; ++r)
      if (!(at = ValueTable_SkipRow(t, at, s->version))) return kPasteDamaged;
    s->lastRow = row;
    s->rowAt = at;
    // The item position belonged to the old row; a column of 0 makes the search below start at the
    // new row's first item, just after the 4-byte count.
    s->lastColumn = 0;
  }
  const std::int32_t count = TableRowCount(*s, s->rowAt);
  if (count < 0) return kPasteDamaged;
  // A row may hold fewer items than the table is wide: with 3 items, column 4 answers
  // kPasteNoItem, and the paste leaves that cell alone and goes on.
  if (column > count) return kPasteNoItem;
  const bool onward = s->lastColumn >= 1 && column >= s->lastColumn;
  std::size_t at = onward ? s->itemAt : s->rowAt + 4;
  for (std::int32_t c = onward ? s->lastColumn : 1; c < column; ++c)
    if (!(at = ValueTable_NextValue(t, at, s->version))) return kPasteDamaged;
  // The item itself, header and value, lies inside the bytes.
  if (!ValueTable_NextValue(t, at, s->version)) return kPasteDamaged;
  s->lastColumn = column;
  s->itemAt = at;
  return 0;
}

// ---- the text

std::int32_t SeekText(ValuePasteSource* s, std::int32_t column, std::int32_t row) {
  const std::vector<std::uint8_t>& b = s->bytes;
  if (row != s->lastRow) {
    const bool onward = s->lastRow >= 1 && row > s->lastRow;
    std::size_t at = onward ? s->rowAt : 0;
    // Resumes at the last row's first byte: going from row 2 to row 4 skips two line ends.
    for (std::int32_t r = onward ? s->lastRow : 1; r < row; ++r) {
      while (at < b.size() && !IsLineEnd(b[at])) ++at;
      at = SkipLineEnd(b, at);
    }
    s->lastRow = row;
    s->rowAt = at;
    s->lastColumn = 0;
  }
  const bool onward = s->lastColumn >= 1 && column >= s->lastColumn;
  std::size_t at = onward ? s->itemAt : s->rowAt;
  for (std::int32_t c = onward ? s->lastColumn : 1; c < column; ++c) {
    while (at < b.size() && b[at] != '\t' && !IsLineEnd(b[at])) ++at;
    // A cell is left only through a tab. In a row of two cells, column 3 meets the line end or the
    // end of the text instead and answers kPasteNoItem.
    if (at >= b.size() || b[at] != '\t') return kPasteNoItem;
    ++at;
  }
  std::size_t end = at;
  while (end < b.size() && b[end] != '\t' && !IsLineEnd(b[end])) ++end;
  s->lastColumn = column;
  s->itemAt = at;
  // An empty cell has itemEnd equal to itemAt. It counts as found, but TextNumber then rejects it,
  // so the sheet cell keeps its value.
  s->itemEnd = end;
  return 0;
}

// The cell as a number, when it is one.
bool TextNumber(const ValuePasteSource& s, double* out) {
  const std::size_t length = s.itemEnd - s.itemAt;
  // The length must fit the single leading count byte of the Pascal string built below, hence the
  // limit of 255.
  if (length == 0 || length > 255) return false;
  unsigned char counted[256];
  counted[0] = std::uint8_t(length);
  std::memcpy(counted + 1, s.bytes.data() + s.itemAt, length);
  if (!TextIsNumber(int(length), counted + 1)) return false;
  if (out) *out = ParsePStringDouble(counted);
  return true;
}

// Counts rows by line ends and takes the widest row as the column count: rows of 2, 4 and 1 cells
// give 3 rows and 4 columns. Every trailing line end is removed from the bytes first, so text made
// of line ends alone becomes empty and ValuePaste_Open refuses it.
void CountText(ValuePasteSource* s) {
  std::vector<std::uint8_t>& b = s->bytes;
  // One line end after the last row is no row of its own.
  while (!b.empty() && IsLineEnd(b.back())) b.pop_back();
  s->rows = 1;
  std::int32_t cells = 1;
  for (std::size_t i = 0; i < b.size(); ++i) {
    if (b[i] == '\t') {
      s->columns = std::max(s->columns, ++cells);
    } else if (IsLineEnd(b[i])) {
      ++s->rows;
      cells = 1;
      // The loop's own ++i follows, so i is set to the last byte of the line end: for CR LF at 7
      // and 8, SkipLineEnd gives 9, i becomes 8 and the scan goes on at 9.
      i = SkipLineEnd(b, i) - 1;
    }
  }
  s->columns = std::max(s->columns, 1);
}

}  // namespace

bool ValuePaste_Open(ValuePasteSource* source, Atlas::FourCC type, std::vector<std::uint8_t> bytes) {
  *source = ValuePasteSource{};
  source->type = type;
  source->bytes = std::move(bytes);
  if (type == kValueTableClipType) {
    source->version = ValueTable_Version(TableOf(*source));
    ValueTable_Size(TableOf(*source), &source->columns, &source->rows);
    return source->version != 0 && source->rows > 0 && source->columns > 0;
  }
  if (type != kClipboardTextType) return false;
  CountText(source);
  return !source->bytes.empty();
}

// The 1 by 1 case is folded before the range tests, so a lone value answers for whatever cell is
// asked and can fill a whole selection. After any answer but 0 the item functions must not be used
// for this cell, as the cursor does not stand on it.
std::int32_t ValuePaste_Seek(ValuePasteSource* source, std::int32_t column, std::int32_t row) {
  if (source->rows == 1 && source->columns == 1) column = row = 1;
  if (column < 1 || column > source->columns) return kPasteColumnOutside;
  if (row < 1 || row > source->rows) return kPasteRowOutside;
  return source->type == kValueTableClipType ? SeekTable(source, column, row) : SeekText(source, column, row);
}

std::int16_t ValuePaste_ItemType(const ValuePasteSource& source) {
  if (source.type == kValueTableClipType) return ValueTable_Type(TableOf(source), source.itemAt);
  return TextNumber(source, nullptr) ? kTableDouble : 0;
}

std::int16_t ValuePaste_ItemFlags(const ValuePasteSource& source) {
  return source.type == kValueTableClipType ? ValueTable_Flag(TableOf(source), source.itemAt, source.version) : 0;
}

// Text that is no number returns 0 and leaves `out` untouched, which is why callers test the count
// before using the buffer.
std::int32_t ValuePaste_ReadValue(const ValuePasteSource& source, void* out) {
  if (source.type == kValueTableClipType) return ValueTable_CopyData(TableOf(source), source.itemAt, source.version, out);
  double v = 0;
  if (!TextNumber(source, &v)) return 0;
  std::memcpy(out, &v, sizeof v);
  return sizeof v;
}

namespace {

// The clipboard's number item as a double; false for other types.
bool ItemNumber(const ValuePasteSource& s, std::int16_t type, double* out) {
  unsigned char data[24] = {};
  if (ValuePaste_ReadValue(s, data) == 0) return false;
  switch (type) {
    case kTableInt16:
    case kTableOnOff: {
      std::int16_t v;
      std::memcpy(&v, data, sizeof v);
      *out = v;
      return true;
    }
    case kTableInt32: {
      std::int32_t v;
      std::memcpy(&v, data, sizeof v);
      *out = v;
      return true;
    }
    // A double from the clipboard can carry an infinity or NaN, unlike the integer types, so it is
    // refused here.
    case kTableDouble: std::memcpy(out, data, sizeof *out); return std::isfinite(*out);
    default: return false;
  }
}

// Pastes one clipboard row into one sheet row. It keeps references to both, so it must not outlive
// them; PasteBlock uses it as a temporary within one loop pass. `written_` tells whether a cell
// was stored and so whether the row needs Finish.
class RowPaste {
 public:
  RowPaste(const SheetRow& row, ValuePasteSource& source, std::int32_t clipRow, bool single)
      : row_(row), source_(source), clipRow_(clipRow), single_(single) {}

  // Columns c1..c2; `pasted` is set when a cell was written.  At an item
  // that runs past the table the row ends, finished, and `damaged` is set; a
  // failure finishes the row as far as it was written and is passed on.
  void Paste(std::int32_t c1, std::int32_t c2, bool* damaged, bool* pasted) {
    Channel* g = row_.group;
    if (!g || g->valueKind == ChannelFolder || !Pastes()) return;
    // As the sheet operations: a locked channel takes no frame values, which
    // it would not show.
    if (row_.high != 4 && !Channel_IsEditable(g)) return;
    try {
      for (std::int32_t x = c1; x <= c2 && !*damaged; ++x) {
        // Clipboard columns count from the left edge of the block: with c1 = 4, sheet column 6
        // takes clipboard column 3. A missing item or an outside column skips just that cell.
        const std::int32_t found = ValuePaste_Seek(&source_, x - c1 + 1, clipRow_);
        if (found == kPasteDamaged) *damaged = true;
        else if (found == 0) Cell(x);
      }
    } catch (...) {
      *pasted |= written_;
      // Cells already stored need their curve rebuilt even when a later one throws. `pasted` is
      // set before Finish, so it stays true if Finish throws as well.
      if (written_) Finish();
      throw;
    }
    *pasted |= written_;
    if (written_) Finish();
  }

 private:
  bool WholeChannel() const { return row_.high == 1 || row_.high == 5 || (row_.high == 4 && row_.kind <= 3); }

  bool Pastes() const {
    const std::int32_t k = row_.kind;
    switch (row_.high) {
      case 1: case 2: case 5: case 6: return SheetRow_IsChannelKind(k);
      case 4: return (k >= 1 && k <= 4) || (k >= 6 && k <= 10) || k == 15 || k == 16;
      default: return false;
    }
  }

  void RecordOnce() {
    Channel* g = row_.group;
    CurveBlock* curves[5];
    const int n = Channel_AllCurves(g, curves);
    // The mark on the first curve stands for the whole channel, as all its curves are marked
    // together below. Several rows of one channel in the same block thus record it once, before
    // the first write.
    if (n == 0 || (curves[0]->flags & kCurveRecordedMark)) return;
    // The negative id stands for every component curve: a row of one
    // component still changes the channel's others (a key on its frame).
    if (UndoServices* undo = Undo::Get()) {
      undo->Undo_RecordChannel(row_.element, -g->id);
      undo->Undo_RecordChannelKeys(row_.element, -g->id);
    }
    for (int i = 0; i < n; ++i) curves[i]->flags |= kCurveRecordedMark;
  }

  // Works in a fixed order: the value is read and checked, then recorded for undo, then stored. A
  // value of the wrong kind returns before RecordOnce and leaves `written_` alone, so a refused
  // cell causes neither an undo record nor a rebuild. For rows of high 4, x is a key number; for
  // the others it is a frame.
  void Cell(std::int32_t x) {
    const std::int16_t type = ValuePaste_ItemType(source_);
    const bool keyFlag = (ValuePaste_ItemFlags(source_) & 1) != 0;
    Channel* g = row_.group;
    if (WholeChannel()) {
      // A colour or three-component row takes only its own kind of value.
      unsigned char data[24] = {};
      std::int16_t valueType = ValueTypeDouble;
      if (row_.kind == kRowColour || row_.kind == kRowThree) {
        if (type != (row_.kind == kRowColour ? kTableColour : kTableThree) || !ValuePaste_ReadValue(source_, data)) return;
        valueType = row_.kind == kRowColour ? ValueTypeColour : ValueTypeThree;
        if (row_.kind == kRowThree && !ThreeStorable(data)) return;
      } else {
        double v = 0;
        if (!ItemNumber(source_, type, &v)) return;
        v = CoerceNumber(v, Channel_GetMainCurve(g)->unit);
        std::memcpy(data, &v, sizeof v);
      }
      RecordOnce();
      Channel_CallHandler(g, 2, valueType, data);
      if (row_.high == 4) Channel_StoreValue(g, x, valueType, data);
      else ChannelAtFrame(x, valueType, data, keyFlag);
      written_ = true;
      return;
    }
    double v = 0;
    if (!ItemNumber(source_, type, &v)) return;
    CurveBlock* curve = Channel_FindComponentCurve(Element_GetChannels(row_.element), row_.id);
    // Parameter rows leave before the null test on `curve`, because Parameter looks up a curve
    // itself where it needs one.
    if (row_.high == 4 && row_.kind >= 6) return Parameter(x, v);
    if (!curve) return;
    v = CoerceNumber(v, curve->unit);
    Channel_CallHandler(g, 2, ValueTypeDouble, &v);
    RecordOnce();
    if (row_.high == 4) Curve_SetKeyValue(curve, x, v);
    else CurveAtFrame(curve, x, v, keyFlag);
    written_ = true;
  }

  // Parameters cross as they were copied: no handler, no coercion.
  void Parameter(std::int32_t x, double v) {
    Channel* g = row_.group;
    const std::int32_t k = row_.kind;
    if (!SheetValue_Storable(v, true)) return;
    if (k >= kRowKeyParameterA && k <= kRowKeyParameterB) {
      CurveBlock* keys = Channel_FindComponentCurve(Element_GetChannels(row_.element), row_.id);
      if (!keys || keys->count < 2 || !Curve_KeyAt(keys, x)) return;
      RecordOnce();
      SheetKey_SetSpeedParameter(keys, x, k - 8, v);
    } else {
      RecordOnce();
      // The row codes are shifted to the indexes the channel functions take: k - 5 turns 6 to 8
      // into 1 to 3, and k - 12 turns 15 and 16 into 3 and 4.
      if (k <= kRowInterpolationC) Channel_SetKeyTCB(g, x, k - 5, float(v));
      else Channel_SetKeyTangent(g, x, k - 12, v);
    }
    written_ = true;
  }

  static bool ThreeStorable(const unsigned char* data) {
    double v[3];
    std::memcpy(v, data, sizeof v);
    return SheetValue_Storable(v[0], false) && SheetValue_Storable(v[1], false) && SheetValue_Storable(v[2], false);
  }

  // Rows of high 5 and 6 never add keys, so even a keyed item goes to the frame's entry there.
  bool AddsKey(bool keyFlag) const { return (row_.high == 1 || row_.high == 2) && (keyFlag || single_); }

  // Sheet A updates the key on the frame or, for a keyed item or a single
  // value, adds one; otherwise (and always in sheet C) the frame's entry.
  void ChannelAtFrame(std::int32_t frame, std::int16_t valueType, const void* data, bool keyFlag) {
    Channel* g = row_.group;
    const std::int32_t key = row_.high == 1 ? Channel_KeyOnFrame(g, frame) : 0;
    if (key) Channel_StoreValue(g, key, valueType, data);
    else if (AddsKey(keyFlag)) Channel_InsertKey(g, Time_FrameToTime(frame), valueType, data);
    else Channel_PutFrameValue(g, frame, valueType, data);
  }

  // A key spans all components of its channel, so adding one for a single component first
  // evaluates the channel at the frame, replaces that component and inserts the complete value.
  // When a key is already there, or none is to be added, only this curve is written.
  void CurveAtFrame(CurveBlock* curve, std::int32_t frame, double v, bool keyFlag) {
    Channel* g = row_.group;
    const std::int32_t key = row_.high == 2 ? Channel_KeyOnFrame(g, frame) : 0;
    if (key) return Curve_SetKeyValue(curve, key, v);
    if (!AddsKey(keyFlag)) return Curve_FrameTablePut(curve, frame, v);
    // The other components keep their values at the frame.
    double value[3] = {0, 0, 0};
    std::uint8_t colour[4] = {255, 255, 255, 255};
    const std::int32_t component = row_.id % 10;
    ChannelTiming timing;
    TimingCurve samples;
    Channel_GetRetimeSamples(g, &samples);
    ChannelTiming_Init(&timing, 3, 1, frame, Curve_SampleTime(&samples, frame), 1 / gProjectTime.framesPerSecond);
    if (g->valueKind == ChannelColour) {
      // Component 2 goes to byte 0, and 3 to 5 go to bytes 1 to 3. The number is clamped before
      // the cast to a byte: 300 is stored as 255 and 127.9 as 127.
      Channel_Evaluate(g, &timing, ValueTypeColour, colour);
      // Alpha is byte 0, red, green, blue bytes 1 to 3.
      colour[component == 2 ? 0 : component - 2] = std::uint8_t(std::clamp(v, 0.0, 255.0));
      Channel_InsertKey(g, Time_FrameToTime(frame), ValueTypeColour, colour);
    } else if (g->valueKind == ChannelThree) {
      Channel_Evaluate(g, &timing, ValueTypeThree, value);
      value[std::clamp(component - 2, 0, 2)] = v;
      Channel_InsertKey(g, Time_FrameToTime(frame), ValueTypeThree, value);
    } else {
      Channel_InsertKey(g, Time_FrameToTime(frame), ValueTypeDouble, &v);
    }
  }

  // The row's curves rebuilt and its channel re-evaluated.
  void Finish() {
    Channel* g = row_.group;
    Channel_RebuildCurve(g);
    DirtyChannels_Add(g, 0);
    const bool flagged = (WholeChannel() && row_.kind == kRowColour) || row_.high == 2 || row_.high == 6 ||
                         (row_.high == 4 && (row_.kind == kRowComponent || row_.kind == kRowKeyParameterA ||
                                             row_.kind == kRowKeyParameterB));
    if (flagged) Layout_GroupRowFlag(row_.element, row_.id);
    Element_PostChange(31, nullptr, 0x4ffffff);
  }

  const SheetRow& row_;
  ValuePasteSource& source_;
  std::int32_t clipRow_;
  bool single_;
  bool written_ = false;
};

// The system clipboard's table, else its text.  Some programs answer every
// target with their text: a table whose header cannot be read gives way to
// the text.
bool ReadSource(ValuePasteSource* source) {
  // The table is tried first because it carries value types and key flags, while a text item is a
  // double or nothing and has flags 0.
  if (auto table = FWGetSystemClipboard().Fetch(kValueTableSystemTarget, kValueTableMaxBytes))
    if (ValuePaste_Open(source, kValueTableClipType, std::move(*table))) return true;
  FWGetClipboard()->ReadSystemClipboard();
  ClipboardSnapshot text = ClipboardData(kClipboardTextType);
  if (!text.length) return false;
  return ValuePaste_Open(source, kClipboardTextType,
                         std::vector<std::uint8_t>(text.bytes.get(), text.bytes.get() + text.length));
}

// The last of `count` places from `first`, at most `limit`: a table's
// header may claim counts up to the 32-bit limit.
std::int32_t BlockEnd(std::int32_t first, std::int32_t count, std::int32_t limit) {
  // The sum is made in 64 bits, since first + count could overflow 32: first 5, count 4 and limit
  // 7 give min(7, 8) = 7.
  return std::int32_t(std::min<std::int64_t>(limit, std::int64_t(first) + count - 1));
}

// A single value fills the selected rectangle. A larger block starts at the rectangle's top left
// cell and takes its size from the clipboard, even past the selection, cut at the pane's last row
// and at each row's length: 4 clipboard rows pasted at row 3 of a 5-row pane reach rows 3 to 5.
bool PasteBlock(LayoutModel* model, ValuePasteSource& source) {
  LayoutPane* pane = model->grid.Pane(kSheetSlot);
  SheetRectangle rect;
  if (!Sheet_SelectedRectangle(pane, &rect)) return false;
  const bool single = source.rows == 1 && source.columns == 1;
  const std::int32_t last = single ? rect.r2 : BlockEnd(rect.r1, source.rows, std::int32_t(pane->rows.size()));
  // Scopes end in reverse order, so the undo step, made first, ends last and encloses the whole
  // paste.
  LayoutUndoStep step;
  LayoutFeedbackScope feedback(kStatusList, kPastingStatus);
  BusyCursorScope busy(kRefreshTicks);
  SheetMarksScope marks(kCurveRecordedMark);
  feedback.StartPhase(kPhaseList, kPastingPhase, kUnitList, kRowUnit, last - rect.r1 + 1, kRefreshTicks);
  bool pasted = false, damaged = false;
  try {
    for (std::int32_t r = rect.r1; r <= last && !damaged; ++r) {
      busy.Animate();
      SheetRow row;
      // A row that cannot be read, or whose cell state is 0, is passed over but still uses up its
      // clipboard row, which keeps the later rows aligned.
      if (SheetRow_Read(pane, r, &row) && row.cell->state != 0) {
        const std::int32_t c2 = single ? std::min(rect.c2, row.length) : BlockEnd(rect.c1, source.columns, row.length);
        RowPaste(row, source, r - rect.r1 + 1, single).Paste(rect.c1, c2, &damaged, &pasted);
      }
      feedback.Progress(r - rect.r1 + 1);
      PollUserCancel();
    }
  } catch (...) {
    // A cancel or a failure: what was pasted stays pasted.
  }
  // Stands after the catch so that a paste cut short still announces what it did write.
  if (pasted) Element_PostChange(41, nullptr, 0x7fffffff);
  return pasted;
}

}  // namespace

bool Layout_PasteValues(LayoutModel* model) {
  bool pasted = false;
  ValuePasteSource source;
  if (Layout_HasValueSelection(model) && ReadSource(&source)) pasted = PasteBlock(model, source);
  if (pasted) {
    // The sheet's rows draw again with the values and the selection, and the
    // field over the anchor shows its new value (a Return would write back
    // the old one).
    LayoutModel_MarkRows(model, kSheetSlot, 1, model->grid.rowCount);
    LayoutEdit_ReloadText(model, nullptr);
    Layout_RefreshAll();
    Element_PostChange36(nullptr);
  }
  // Posted whether or not a cell was written, unlike the refresh above.
  Element_PostChange(19, nullptr, 0x4fffff0);
  return pasted;
}
