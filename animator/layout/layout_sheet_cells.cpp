/*
 * Draws the cells of the spreadsheet-like panes and supplies the values and header texts they
 * show. LayoutDraw_ValueCell splits a row's code into a sheet layout and a row kind, finds the
 * visible columns and hands them to a row painter, which runs through ForColumns to frame, fill
 * and highlight each column. Values come from Sheet_FrameValue, Sheet_KeyValue or direct
 * evaluation, with times taken from the shared gProjectTime. Selection is shown by swapping two
 * colours, so the repaint functions at the end flip existing pixels instead of drawing cells
 * again. They rely on the row positions left by the last drawing and must use the same column
 * geometry as the painters.
 */
#include "animator/layout/layout_sheet_cells.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "animator/channels/channel.h"
#include "animator/channels/channel_values.h"
#include "animator/channels/element_channels.h"
#include "animator/channels/curves/curve_block.h"
#include "animator/channels/curves/curve_evaluate.h"
#include "animator/channels/curves/curve_key.h"
#include "animator/channels/curves/project_time.h"
#include "animator/channels/curves/timing.h"
#include "animator/layout/layout_draw_buttons.h"
#include "animator/layout/layout_draw_grid.h"
#include "animator/layout/layout_model.h"
#include "animator/layout/layout_sound_strip.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "base/fourcc.h"
#include "base/fw_string.h"
#include "base/number_format.h"
#include "base/string_lists.h"
#include "framework/draw/disk_image.h"
#include "framework/draw/font_spec.h"
#include "framework/draw/fw_color.h"
#include "framework/draw_context.h"

namespace {

constexpr FWColor kBlack = FWColor::RGB(0, 0, 0);
constexpr std::int32_t kKeyMarkIcon = 604;
constexpr std::int32_t kCurveNames = 101;
constexpr std::int32_t kTimeLabels = 25110;

// The visible columns of a cell: first..last (0-based), drawn from `left`.
struct Columns {
  // With these defaults last lies before first, so a loop over the columns runs zero times, and
  // the width of 1 is never a zero divisor.
  std::int32_t first = 0, last = -1, width = 1, left = 0;
  FWRect Rect(std::int32_t c, std::int32_t top, std::int32_t bottom) const {
    // The extra pixel on the right makes neighbours share a border line. With left 100, first 5
    // and width 40, column 5 spans 100 to 141 and column 6 spans 140 to 181.
    const std::int32_t x = left + (c - first) * width;
    return FWRect(x, top, x + width + 1, bottom);
  }
};

// The fraction of the scroll position is dropped, so the first column starts exactly at left. A
// pane 300 wide with columns of 40, scrolled to 5.6 with 10 columns in all, gives first 5 and last
// min(5 + 7 + 1, 9) = 9. The extra 1 covers a column cut off at the right edge. Scrolled beyond
// the end, last falls below first and nothing is drawn.
Columns VisibleColumns(std::int32_t left, std::int32_t paneWidth, std::int32_t count) {
  const LayoutDrawParams& p = LayoutDraw_Params();
  Columns out;
  out.width = std::max(1, p.columnWidth);
  out.first = std::max(0, std::int32_t(std::floor(p.first)));
  out.last = std::min(out.first + paneWidth / out.width + 1, count - 1);
  out.left = left;
  return out;
}

FWRect Inset(const FWRect& r, std::int32_t d) { return FWRect(r.left + d, r.top + d, r.right - d, r.bottom - d); }

// The window text and the grid's background trade places: its own inverse.
constexpr FWColor kGridBack = FWColor::RGB(204, 204, 204);
void Hilite(FWDrawContext& context, const FWRect& r) { context.SwapColors(r, kBlack, kGridBack); }

// Changes the style alone and keeps the rest of the current font. The change stays in the context,
// so callers have to restore it.
void SetStyle(FWDrawContext& context, std::int16_t style) {
  FWFontSpec font = context.GetFont();
  font.style = style;
  context.SetFont(font);
}

void DrawKeyMark(FWDrawContext& context, const FWRect& column) {
  // Each successful Acquire is matched by the Release below. Without the icon the mark is simply
  // left out.
  DiskImage* icon = DiskImage::Acquire(kKeyMarkIcon, Atlas::MakeFourCC("cicn"));
  if (!icon) return;
  const std::int32_t cx = (column.left + column.right) / 2, cy = (column.top + column.bottom) / 2;
  const std::int32_t w = icon->Width(), h = icon->Height();
  // The far edges are the near edges plus the full size, which keeps odd sizes intact: width 9
  // about 120 gives 116 to 125, while 120 + 9 / 2 would end at 124 and lose a pixel.
  context.DrawImage(icon, FWRect(cx - w / 2, cy - h / 2, cx - w / 2 + w, cy - h / 2 + h));
  DiskImage::Release(icon);
}

// The text is a Pascal string: byte 0 holds the length and the characters start at byte 1. An
// empty one draws nothing.
void DrawText(FWDrawContext& context, const FWRect& column, const unsigned char* text) {
  if (!text[0]) return;
  const FWRect box(column.left + 3, column.top + 3, column.right - 5, column.bottom - 3);
  context.DrawStringInBox(box, std::string_view(reinterpret_cast<const char*>(text + 1), text[0]));
}

void DrawSwatch(FWDrawContext& context, const FWRect& column, const std::uint8_t argb[4]) {
  const FWRect r = Inset(column, 3);
  // Byte 0, the alpha, has no part in the swatch; the colour is painted opaque from bytes 1 to 3.
  context.PaintRectWithColor(&r, FWColor::RGB(argb[1], argb[2], argb[3]));
  const FWColor fore = context.SetForeColor(kBlack);
  context.FrameRect(r);
  context.SetForeColor(fore);
}

void DrawCurveType(FWDrawContext& context, const FWRect& column, std::int32_t curveType) {
  // Maps curve types 0 to 5 to entries of the name list, whose order differs. Type 1 takes entry
  // 5, for example, and a type outside the table takes entry 1.
  static constexpr std::int32_t kEntry[6] = {3, 5, 4, 2, 6, 7};
  const std::int32_t entry = curveType >= 0 && curveType < 6 ? kEntry[curveType] : 1;
  FWStr<255> name;
  GetIndStringToFWString(name, kCurveNames, entry);
  LayoutDraw_MenuButton(context, Inset(column, 2), std::string_view(name.Data(), name.Length()), true);
}

Channel* ChannelOf(const LayoutCell& cell, std::int32_t id) {
  return cell.object ? Channel_FindById(Element_GetChannels(cell.object), id) : nullptr;
}

// The time of frame column c (0-based).
double ColumnTime(std::int32_t c) { return gProjectTime.startTime + c / gProjectTime.framesPerSecond; }

bool HasKeyAt(const Channel* channel, std::int32_t frame) { return Channel_HasKeyOnFrame(channel, frame); }

// The key of a curve that lies on the frame, or null.
const CurveKey* CurveKeyOnFrame(const CurveBlock* curve, std::int32_t frame) {
  // A curve with a single key reports no key at all, so callers treat its value as evaluated, not
  // keyed.
  if (!curve || curve->count <= 1) return nullptr;
  // Keys are matched by frame number, not by exact time, so a key between two frames still belongs
  // to the frame it converts to. When several share a frame, the first in the list wins.
  for (const CurveKey* k = curve->firstKey; k; k = NextKey(k))
    if (Time_TimeToFrame(k->time) == frame) return k;
  return nullptr;
}

ChannelTiming FrameTiming(std::int32_t frame, bool sheetC) {
  ChannelTiming t;
  // Frames count from 1 and columns from 0, hence the minus 1: frame 1 lies at the project's start
  // time. The last argument is the length of one frame in seconds.
  ChannelTiming_Init(&t, sheetC ? 3 : 4, 1, frame, ColumnTime(frame - 1), 1 / gProjectTime.framesPerSecond);
  return t;
}

// Frames off their keys show the current value in the current frame.
bool OffKeyNow(const Channel* channel, std::int32_t frame) {
  // Callers that get true evaluate with a null timing instead of the frame's timing.
  return (channel->flags & ChannelOffKeyValueBit) && frame == gProjectTime.currentFrame;
}

void EvaluateColour(Channel* channel, const ChannelTiming* timing, std::uint8_t argb[4]) {
  // Filling with 255 first gives opaque white if the evaluation writes nothing. The handler then
  // receives the same buffer, so what it leaves there is what gets shown.
  argb[0] = argb[1] = argb[2] = argb[3] = 255;
  Channel_Evaluate(channel, timing, ValueTypeColour, argb);
  Channel_CallHandler(channel, 1, ValueTypeColour, argb);
}

// Follows the same two steps as EvaluateColour, evaluation and then the handler on the same
// variable, starting from 0.
double EvaluateNumber(Channel* channel, const ChannelTiming* timing) {
  double v = 0;
  Channel_Evaluate(channel, timing, ValueTypeDouble, &v);
  Channel_CallHandler(channel, 1, ValueTypeDouble, &v);
  return v;
}

// One component of a colour (2 alpha, 3-5 red, green, blue) or of three
// components (2-4 X, Y, Z), or the scalar.
double EvaluatePart(Channel* channel, std::int32_t component, const ChannelTiming* timing) {
  if (channel->valueKind == ChannelColour) {
    std::uint8_t argb[4];
    EvaluateColour(channel, timing, argb);
    // Component numbers start at 2, so 2 reads byte 0 (alpha) and 5 reads byte 3 (blue). The clamp
    // keeps any other number, such as the 0 of a whole-channel row, inside the array.
    return argb[std::clamp(component - 2, 0, 3)];
  }
  if (channel->valueKind == ChannelThree) {
    double v[3] = {0, 0, 0};
    Channel_Evaluate(channel, timing, ValueTypeThree, v);
    Channel_CallHandler(channel, 1, ValueTypeThree, v);
    return v[std::clamp(component - 2, 0, 2)];
  }
  return EvaluateNumber(channel, timing);
}

std::int32_t CurveComponent(const Channel* channel, std::int32_t component) {
  // A scalar has its one curve at index 0, whatever component the row's part id carries.
  return channel->valueKind == ChannelScalar ? 0 : component;
}

double KeyTimeOf(const Channel* channel, std::int32_t key) { return Channel_KeyTime(channel, key); }

// The parameter rows: interpolation 6-8, key parameters 9-10, the curve-5
// components 15-16, at a time.
bool ParameterAt(Channel* channel, std::int32_t rowKind, double time, double* out) {
  // The subtraction turns a row kind into the parameter's index: 6 to 8 become 1 to 3, 9 and 10
  // become 1 and 2, 15 and 16 become 3 and 4. For another kind the result is false and out is left
  // untouched.
  switch (rowKind) {
    case 6: case 7: case 8: *out = Channel_TCBAt(channel, rowKind - 5, time); return true;
    case 9: case 10: *out = Channel_SpeedAt(channel, rowKind - 8, time); return true;
    case 15: case 16: *out = Channel_AngleAt(channel, rowKind - 12, time); return true;
    default: return false;
  }
}

// What LayoutDraw_ValueCell works out once per cell for the row painters. The channel stays null
// for header rows and when the part id matches no channel, so painters test it before use.
struct CellFacts {
  Channel* channel = nullptr;
  std::int32_t component = 0;
  std::int32_t count = 0;  // columns
  Columns columns;
};

// Frames every visible column, fills it and highlights the selected ones.
template <typename Fill>
void ForColumns(FWDrawContext& context, const LayoutCell& cell, FrameMarkPool* frames, const CellFacts& facts,
                const FWRect& rect, Fill fill) {
  // Puts the caller's font back when the row is finished, whatever styles the fills have set.
  FWFontSaver font(&context);
  const std::int16_t style = context.GetFont().style;
  for (std::int32_t c = facts.columns.first; c <= facts.columns.last; ++c) {
    const FWRect column = facts.columns.Rect(c, rect.top, rect.bottom);
    context.FrameRect(column);
    // Fills add style bits to the current font, so each column starts again from the row's own
    // style. Otherwise the bold of one keyed frame would carry over into the columns after it.
    SetStyle(context, style);
    fill(c, column);
    SetStyle(context, style);
    // Comes last because the swap works on pixels already painted. Marks count columns from 1. The
    // inset of 1 spares the border shared with the neighbour and has to match ToggleColumns, or a
    // later toggle would not cancel this one.
    if (FrameMarks_Test(frames, &cell, c + 1)) Hilite(context, Inset(column, 1));
  }
}

void DrawNumber(FWDrawContext& context, const FWRect& column, const SheetValue& v) {
  unsigned char text[256];
  Sheet_FormatValue(text, v);
  DrawText(context, column, text);
}

void AddStyle(FWDrawContext& context, std::int16_t bits) { SetStyle(context, std::int16_t(context.GetFont().style | bits)); }

void DrawFrameRow(FWDrawContext& context, const LayoutCell& cell, FrameMarkPool* frames, const CellFacts& f,
                  const FWRect& rect, std::int32_t kind, bool sheetC) {
  // With sheetC set, the row shows values without key marks or bold type.
  Channel* ch = f.channel;
  ForColumns(context, cell, frames, f, rect, [&](std::int32_t c, const FWRect& column) {
    const std::int32_t frame = c + 1;
    // Handled before the channel test, since an element's own row has no channel and takes its
    // keys from the whole element.
    if (kind == kRowElement) {
      if (!sheetC && cell.object && Element_HasKeyOnFrame(cell.object, frame))
        DrawKeyMark(context, column);
      return;
    }
    if (!ch) return;
    const ChannelTiming timing = FrameTiming(frame, sheetC);
    const ChannelTiming* at = OffKeyNow(ch, frame) ? nullptr : &timing;
    if (kind == kRowColour) {
      std::uint8_t argb[4];
      EvaluateColour(ch, at, argb);
      DrawSwatch(context, column, argb);
      if (!sheetC && HasKeyAt(ch, frame)) DrawKeyMark(context, column);
    } else if (kind == kRowScalarOrFolder) {
      // A folder has no value to print, so its columns can only show whether something in its run
      // is keyed on the frame.
      if (ch->valueKind == ChannelFolder) {
        if (!sheetC && ChannelRun_HasKeyOnFrame(ch, frame)) DrawKeyMark(context, column);
        return;
      }
      if (!sheetC && HasKeyAt(ch, frame)) AddStyle(context, kFWBoldStyle);
      DrawNumber(context, column, SheetValue{EvaluateNumber(ch, at), true, Channel_GetUnit(ch)});
    } else if (kind == kRowThree && !sheetC) {
      const bool keyed = ch->valueKind == ChannelFolder ? ChannelRun_HasKeyOnFrame(ch, frame) : HasKeyAt(ch, frame);
      if (keyed) DrawKeyMark(context, column);
    }
  });
}

void DrawFrameDetailRow(FWDrawContext& context, const LayoutCell& cell, FrameMarkPool* frames, const CellFacts& f,
                        const FWRect& rect, std::int32_t kind, bool sheetC) {
  Channel* ch = f.channel;
  // Without a channel the grid lines and the selection are still drawn, so the row does not leave
  // a hole in the sheet.
  if (!ch) return ForColumns(context, cell, frames, f, rect, [](std::int32_t, const FWRect&) {});
  ForColumns(context, cell, frames, f, rect, [&](std::int32_t c, const FWRect& column) {
    const std::int32_t frame = c + 1;
    if (kind == kRowInterpolationHead) return DrawCurveType(context, column, Channel_GetInterpolation(ch));
    SheetValue v;
    // A kind with no value for this channel leaves the column framed but empty.
    if (!Sheet_FrameValue(ch, f.component, kind, frame, sheetC, &v)) return;
    if (kind <= kRowThree) {
      const CurveKey* key = CurveKeyOnFrame(Channel_GetCurve(ch, CurveComponent(ch, f.component)), frame);
      // The styles are tried in order and the first match decides. Italic marks an off-key current
      // value. Otherwise a key on this component's own curve gives underline in sheet C, and
      // elsewhere bold or underline by its lowest flag bit. Last, bold shows that the channel is
      // keyed on the frame although this component's curve gave no key.
      if (OffKeyNow(ch, frame)) {
        AddStyle(context, kFWItalicStyle);
      } else if (sheetC) {
        if (key) AddStyle(context, kFWUnderlineStyle);
      } else if (key) {
        AddStyle(context, (key->flags & 1u) ? kFWBoldStyle : kFWUnderlineStyle);
      } else if (HasKeyAt(ch, frame)) {
        AddStyle(context, kFWBoldStyle);
      }
    } else if (!sheetC && HasKeyAt(ch, frame)) {
      AddStyle(context, kFWBoldStyle);
    }
    DrawNumber(context, column, v);
  });
}

// The key count a sheet-B row shows: the channel's, a folder's largest
// child count, an element's largest channel count.
std::int32_t RowKeyCount(const LayoutCell& cell, Channel* ch, std::int32_t kind) {
  if (kind == kRowElement) return cell.object ? Element_MaxKeyCount(cell.object) : 0;
  if (!ch) return 0;
  if (ch->valueKind == ChannelFolder) return ChannelRun_MaxKeyCount(ch);
  return Channel_MainKeyCount(ch);
}

void DrawKeyRow(FWDrawContext& context, const LayoutCell& cell, FrameMarkPool* frames, const CellFacts& f,
                const FWRect& rect, std::int32_t kind, bool detail) {
  Channel* ch = f.channel;
  const std::int32_t keys = RowKeyCount(cell, ch, kind);
  ForColumns(context, cell, frames, f, rect, [&](std::int32_t c, const FWRect& column) {
    const std::int32_t key = c + 1;
    // Columns past the last key keep their frame and nothing else, because rows with fewer keys
    // share the grid with longer ones.
    if (key > keys) return;
    if (kind == kRowElement || kind == kRowThree || (ch && ch->valueKind == ChannelFolder && kind <= kRowThree))
      return DrawKeyMark(context, column);
    if (!ch) return;
    ChannelTiming timing;
    // Addresses the value by key number, counted from 1, so the frame time and length are passed
    // as zero.
    ChannelTiming_Init(&timing, 1, 1, key, 0, 0);
    if (kind == kRowColour) {
      std::uint8_t argb[4];
      EvaluateColour(ch, &timing, argb);
      // The swatch goes first, as it would paint over the mark.
      DrawSwatch(context, column, argb);
      return DrawKeyMark(context, column);
    }
    if (kind == kRowScalarOrFolder) {
      AddStyle(context, kFWBoldStyle);
      return DrawNumber(context, column, SheetValue{EvaluateNumber(ch, &timing), true, Channel_GetUnit(ch)});
    }
    // The remaining kinds appear only in the detailed variant of the key sheet.
    if (!detail) return;
    if (kind == kRowInterpolationHead) return DrawCurveType(context, column, Channel_GetInterpolation(ch));
    SheetValue v;
    if (!Sheet_KeyValue(ch, f.component, kind, key, &v)) return;
    // Component values are set in bold throughout. Kinds 9 and 10 need a channel with more than
    // one key and the lowest flag bit set on this key.
    if (kind == kRowComponent || ((kind == 9 || kind == 10) && Channel_MainKeyCount(ch) > 1 &&
                                  (Channel_KeyFlags(ch, key) & 1u)))
      AddStyle(context, kFWBoldStyle);
    DrawNumber(context, column, v);
  });
}

void DrawHeaderNumbers(FWDrawContext& context, const LayoutCell& cell, FrameMarkPool* frames, const CellFacts& f,
                       const FWRect& rect, bool keys) {
  ForColumns(context, cell, frames, f, rect, [&](std::int32_t c, const FWRect& column) {
    unsigned char text[256];
    Sheet_HeaderText(text, c, keys);
    DrawText(context, column, text);
  });
}

}  // namespace

// Column counts from 0 and text needs room for 256 bytes. Key columns are numbered from 1, frame
// columns from the project's offset plus 1.
void Sheet_HeaderText(unsigned char* text, std::int32_t column, bool keys) {
  const std::int32_t base = gProjectTime.frameNumberOffset + 1;
  if (keys || !gProjectTime.fields) return FormatIntegerPString(text, keys ? column + 1 : base + column);
  FWStr<255> s, letter;
  // With fields on, two columns share a frame number and a label tells them apart. With offset 0,
  // column 5 gives 1 + 5 / 2 = 3 followed by label entry 2, and column 4 gives 3 followed by entry
  // 1.
  s.SetNumber(base + column / 2);
  GetIndStringToFWString(letter, kTimeLabels, column % 2 + 1);
  s += letter;
  FWStringToPString(s, text, 255);
}

void Layout_SplitRowCode(std::int32_t code, std::int32_t* high, std::int32_t* kind) {
  // Whole-number division clears the low byte: 0x0203 splits into high 0x0200 and kind 3. Either
  // pointer may be null when that half is not needed.
  if (high) *high = code / 256 * 256;
  if (kind) *kind = code & 0xFF;
}

bool Sheet_FrameValue(Channel* channel, std::int32_t component, std::int32_t rowKind, std::int32_t frame,
                      bool sheetC, SheetValue* out) {
  // Folders have no value of their own. Whenever the result is false, out keeps its old contents.
  if (!channel || channel->valueKind == ChannelFolder || !out) return false;
  const double time = ColumnTime(frame - 1);
  SheetValue v;
  v.format = Channel_GetUnit(channel);
  if (rowKind == kRowColour || rowKind == kRowScalarOrFolder || rowKind == kRowThree || rowKind == kRowComponent) {
    // Tested before the keys, so on the current frame an off-key value hides the key that lies
    // there.
    if (OffKeyNow(channel, frame)) {
      v.value = EvaluatePart(channel, component, nullptr);
    } else if (const CurveKey* key =
                   CurveKeyOnFrame(Channel_GetCurve(channel, CurveComponent(channel, component)), frame)) {
      // On a keyed frame the number comes straight from the key, not from an evaluation at the
      // frame's time, which can differ when the key lies between frames.
      v.value = key->value;
      if (channel->valueKind == ChannelColour) {
        // Colour keys hold fractions; the sheet shows the handler's bytes.
        const ChannelTiming timing = FrameTiming(frame, sheetC);
        v.value = EvaluatePart(channel, component, &timing);
      }
    } else {
      const ChannelTiming timing = FrameTiming(frame, sheetC);
      v.value = EvaluatePart(channel, component, &timing);
    }
    *out = v;
    return true;
  }
  // Parameters are plain numbers, so Sheet_FormatValue must not apply the channel's unit to them.
  v.number = false;
  if (!ParameterAt(channel, rowKind, time, &v.value)) return false;
  *out = v;
  return true;
}

bool Sheet_KeyValue(Channel* channel, std::int32_t component, std::int32_t rowKind, std::int32_t key,
                    SheetValue* out) {
  // Keys count from 1. The upper end is not tested here; DrawKeyRow stops at the row's key count
  // before it asks.
  if (!channel || channel->valueKind == ChannelFolder || !out || key < 1) return false;
  SheetValue v;
  v.format = Channel_GetUnit(channel);
  switch (rowKind) {
    case kRowColour:
    case kRowScalarOrFolder:
    case kRowThree:
    case kRowComponent: {
      ChannelTiming timing;
      ChannelTiming_Init(&timing, 1, 1, key, 0, 0);
      // With fewer than two keys a component row shows the current value, evaluated with a null
      // timing, instead of looking up a key.
      if (rowKind == kRowComponent && Channel_MainKeyCount(channel) < 2) {
        v.value = EvaluatePart(channel, component, nullptr);
      } else {
        v.value = EvaluatePart(channel, component, &timing);
      }
      break;
    }
    case 5: v.number = false, v.value = KeyTimeOf(channel, key); break;
    case 6: case 7: case 8: v.number = false, v.value = Channel_KeyTCB(channel, rowKind - 5, key); break;
    case 9: case 10: v.number = false, v.value = Channel_SpeedKeyParam(channel, rowKind - 8, key); break;
    // Reads the curve at the key's time instead of by key number, with the same index shift as in
    // ParameterAt.
    case 15: case 16: v.number = false, v.value = Channel_AngleAt(channel, rowKind - 12, KeyTimeOf(channel, key)); break;
    default: return false;
  }
  *out = v;
  return true;
}

void Sheet_FormatValue(unsigned char* text, const SheetValue& value) {
  if (value.number) {
    FormatByFormat(text, value.value, value.format);
  } else {
    FormatNumber(text, value.value);
  }
}

void LayoutDraw_ValueCell(FWDrawContext& context, const LayoutCell& cell, FrameMarkPool* frames,
                          const FWRect& cellRect, const FWRect& paneRect, std::int32_t partId) {
  const std::int32_t count = FrameMarks_Count(frames, &cell);
  // A cell without columns in the mark table has nothing to draw, not even a frame.
  if (count <= 0) return;
  std::int32_t high = 0, kind = 0;
  // The mask keeps the code from being negative, where the division in Layout_SplitRowCode would
  // round towards zero and give a wrong high part.
  Layout_SplitRowCode(cell.SubCode() & 0xFFFF, &high, &kind);
  CellFacts f;
  f.count = count;
  f.columns = VisibleColumns(cellRect.left, paneRect.Width(), count);
  // The part id packs two numbers in decimal: 123 means component 3 of channel 120.
  f.component = partId % 10;
  if (cell.object && high < 0x1000) f.channel = ChannelOf(cell, partId / 10 * 10);
  // The high part selects a painter and its variant: 0x500 and 0x600 reuse the frame painters of
  // 0x100 and 0x200 with sheetC set, and 0x300 and 0x400 differ in the detail flag. An unknown
  // code still gets an empty grid.
  switch (high) {
    case 0x100: return DrawFrameRow(context, cell, frames, f, cellRect, kind, false);
    case 0x200: return DrawFrameDetailRow(context, cell, frames, f, cellRect, kind, false);
    case 0x300: return DrawKeyRow(context, cell, frames, f, cellRect, kind, false);
    case 0x400: return DrawKeyRow(context, cell, frames, f, cellRect, kind, true);
    case 0x500: return DrawFrameRow(context, cell, frames, f, cellRect, kind, true);
    case 0x600: return DrawFrameDetailRow(context, cell, frames, f, cellRect, kind, true);
    case 0x1000: return DrawHeaderNumbers(context, cell, frames, f, cellRect, true);
    case 0x1100: return DrawHeaderNumbers(context, cell, frames, f, cellRect, false);
    default: return ForColumns(context, cell, frames, f, cellRect, [](std::int32_t, const FWRect&) {});
  }
}

void LayoutDraw_WaveCell(FWDrawContext& context, LayoutCell& cell, const FWRect& cellRect, const FWRect& paneRect) {
  const LayoutDrawParams& p = LayoutDraw_Params();
  const std::int32_t w = std::max(1, p.columnWidth);
  const std::int32_t c0 = std::max(0, std::int32_t(std::floor(p.first)));
  const std::int32_t c1 = std::min(Time_FrameCount() - 1, c0 + paneRect.Width() / w + 1);
  const double d = 1 / gProjectTime.framesPerSecond;
  FWRect rect = cellRect;
  // Ends the strip after the last visible frame: columns 5 to 9 at 40 pixels make it 200 wide.
  rect.right = std::int16_t(rect.left + w * (c1 + 1 - c0));
  // Starts the view at the first visible column and scales it to the column width, which keeps the
  // wave in line with the frames. At 25 frames a second and 40 pixels a column, w / d is 40 / 0.04
  // = 1000 pixels a second.
  const TimeBarView view{gProjectTime.startTime + c0 * d, w / d};
  TimeBar_DrawSoundStrip(cell.strip, cell.object, context, cell.value, true, rect, view, false);
  const FWColor fore = context.SetForeColor(kBlack);
  context.FrameRect(FWRect(rect.left - 1, rect.top, rect.right + 1, rect.bottom));
  context.SetForeColor(fore);
}

namespace {

// The drawing parameters and the placed rows of a sheet pane, as the last
// drawing left them.
struct SheetPane {
  LayoutPane* pane = nullptr;
  std::int32_t width = 1;
  std::int32_t first = 0;  // first visible column, 0-based
  std::int32_t lastShown = 0;

  // Column n (1-based) of a row whose cell starts at x0.
  FWRect Column(std::int32_t x0, std::int32_t n, std::int32_t top, std::int32_t bottom) const {
    // Gives the same rectangle as Columns::Rect, but for a column counted from 1: x0 100, first 5,
    // width 40 and n 7 give 140 to 181, as column 6 does there.
    const std::int32_t x = x0 + (n - 1 - first) * width;
    return FWRect(x, top, x + width + 1, bottom);
  }
  bool Visible(std::int32_t n) const {
    const std::int32_t c = n - 1;
    // Uses the same right-hand limit as VisibleColumns, so columns that were not drawn are not
    // flipped. The row's own length is checked by ToggleColumns.
    return c >= first && c <= first + pane->rect.Width() / width + 1;
  }
};

SheetPane SheetPaneOf(LayoutModel* model, std::int32_t slot) {
  SheetPane s;
  s.pane = model ? model->grid.Pane(slot) : nullptr;
  // The pane stays null without a model or for an unknown slot, and callers must test it before
  // using the rest.
  if (!s.pane) return s;
  s.width = std::max(1, s.pane->sheetColumnWidth);
  s.first = std::max(0, std::int32_t(std::floor(s.pane->scroller.first)));
  s.lastShown = LayoutGrid_LastVisibleRow(&model->grid);
  return s;
}

// The row's first cell when it is a value cell with a frame-table row.
LayoutCell* ValueCellOf(LayoutPane* pane, LayoutRow* row) {
  if (!row || row->cells.empty()) return nullptr;
  LayoutCell* cell = &row->cells[0];
  return cell->Type() == kCellSheetValues && FrameMarks_Count(pane->frameMarks, cell) > 0 ? cell : nullptr;
}

bool Passes(FrameMarkPool* frames, const LayoutCell* cell, std::int32_t n, std::int32_t mode) {
  const bool set = FrameMarks_Test(frames, cell, n);
  // Mode 0 picks unmarked columns, 1 marked ones, and other values pick both.
  return mode == 0 ? !set : mode == 1 ? set : true;
}

void ToggleColumns(FWDrawContext& context, const SheetPane& s, LayoutRow* row, LayoutCell* cell, std::int32_t top,
                   std::int32_t firstColumn, std::int32_t lastColumn, std::int32_t mode) {
  const std::int32_t length = FrameMarks_Count(s.pane->frameMarks, cell);
  std::int32_t a = firstColumn, b = lastColumn;
  // A first column of 0 stands for all visible columns. With first 5 and 300 / 40 = 7 that is 6 to
  // 14, the range that Visible accepts.
  if (a == 0) {
    a = s.first + 1, b = s.first + s.pane->rect.Width() / s.width + 2;
  } else if (a > b) {
    std::swap(a, b);
  }
  const std::int32_t x0 = row->words[1] + cell->rect.left;
  for (std::int32_t n = std::max(a, 1); n <= std::min(b, length); ++n) {
    if (!s.Visible(n) || !Passes(s.pane->frameMarks, cell, n, mode)) continue;
    // Flips the highlight on screen and leaves the marks alone. A second call with the same
    // columns undoes the first, so each change must be flipped exactly once.
    Hilite(context, Inset(s.Column(x0, n, top + cell->rect.top, top + cell->rect.bottom), 1));
  }
}

}  // namespace

void Sheet_DrawFocus(LayoutModel* model, FWDrawContext& context, std::int32_t slot) {
  const SheetPane s = SheetPaneOf(model, slot);
  if (!s.pane) return;
  const std::int32_t r = s.pane->selection.endRow, n = s.pane->selection.endColumn;
  if (r < model->grid.topRow || r > s.lastShown) return;
  LayoutRow* row = LayoutGrid_Row(&model->grid, slot, r);
  LayoutCell* cell = ValueCellOf(s.pane, row);
  if (!cell || !s.Visible(n) || n < 1) return;
  const std::int32_t top = row->words[0];
  // The inset of 3 lies inside the selection's inset of 1. On a selected cell the second swap
  // restores the middle and leaves a highlighted rim. Calling again removes the focus.
  Hilite(context, Inset(s.Column(row->words[1] + cell->rect.left, n, top + cell->rect.top, top + cell->rect.bottom), 3));
}

void Sheet_RepaintRange(LayoutModel* model, FWDrawContext& context, std::int32_t header, std::int32_t slot,
                        std::int32_t firstRow, std::int32_t lastRow, std::int32_t firstColumn,
                        std::int32_t lastColumn, std::int32_t mode) {
  const SheetPane s = SheetPaneOf(model, slot);
  if (!s.pane) return;
  FWClipSaver clip(&context);
  if (header == 1) {
    if (s.pane->header.empty()) return;
    LayoutRow* row = s.pane->header[0].get();
    LayoutCell* cell = ValueCellOf(s.pane, row);
    if (!cell) return;
    // The strip starts one header height above the pane, since the header row lies outside the
    // pane's own rectangle. The row arguments are not used in this branch.
    const FWRect strip(s.pane->rect.left, s.pane->rect.top - model->grid.headerHeight, s.pane->rect.right,
                       s.pane->rect.bottom);
    context.SetClipRect(&strip);
    ToggleColumns(context, s, row, cell, row->words[0], firstColumn, lastColumn, mode);
    return;
  }
  if (header != 0) return;
  context.SetClipRect(&s.pane->rect);
  std::int32_t a = firstRow, b = lastRow;
  // A first row of 0 stands for all visible rows. Reversed pairs are put in order, so a selection
  // dragged upwards works too.
  if (a == 0) {
    a = model->grid.topRow, b = s.lastShown;
  } else if (a > b) {
    std::swap(a, b);
  }
  a = std::max(a, model->grid.topRow);
  b = std::min(b, s.lastShown);
  for (std::int32_t r = a; r <= b; ++r) {
    LayoutRow* row = LayoutGrid_Row(&model->grid, slot, r);
    if (LayoutCell* cell = ValueCellOf(s.pane, row))
      ToggleColumns(context, s, row, cell, row->words[0], firstColumn, lastColumn, mode);
  }
}

namespace {

// The band of a far-corner move along one axis from b to c about the anchor
// h: the spans to repaint, as (first, last) pairs; none when b equals c.
int ChangedSpans(std::int32_t h, std::int32_t b, std::int32_t c, std::int32_t spans[2][2]) {
  if (b == c) return 0;
  // The selection crosses the anchor, so the old side goes and the new side appears. With h 5, b 3
  // and c 8 the spans are 5 to 3 and 5 to 8. The anchor is flipped twice and so stays as it was.
  if ((b < h && c > h) || (b > h && c < h)) {
    spans[0][0] = h, spans[0][1] = b;
    spans[1][0] = h, spans[1][1] = c;
    return 2;
  }
  // On one side of the anchor only the difference changes. With h 5, growing from 7 to 9 gives 8
  // to 9, and shrinking from 9 to 7 gives 8 to 9 as well.
  const bool growing = std::abs(c - h) > std::abs(b - h);
  if (growing) {
    spans[0][0] = c > b ? b + 1 : c, spans[0][1] = c > b ? c : b - 1;
  } else {
    spans[0][0] = c < b ? c + 1 : b, spans[0][1] = c < b ? b : c - 1;
  }
  return 1;
}

}  // namespace

void Sheet_RepaintSelectionChange(LayoutModel* model, FWDrawContext& context, std::int32_t header,
                                  std::int32_t slot, std::int32_t oldRow, std::int32_t oldColumn,
                                  std::int32_t newRow, std::int32_t newColumn, std::int32_t mode) {
  LayoutPane* pane = model ? model->grid.Pane(slot) : nullptr;
  if (!pane) return;
  const std::int32_t h = pane->selection.anchorRow, g = pane->selection.anchorColumn;
  std::int32_t spans[2][2];
  // Rows are flipped across the old column extent and columns then across the new row extent, so
  // no changed cell is missed or hit by both steps. With anchor (2, 2), moving from (3, 4) to (5,
  // 6) flips rows 4 to 5 in columns 2 to 4, then rows 2 to 5 in columns 5 to 6: 6 + 8 = 14 cells,
  // the difference between 20 and 6.
  const int rows = ChangedSpans(h, oldRow, newRow, spans);
  for (int i = 0; i < rows; ++i)
    Sheet_RepaintRange(model, context, header, slot, spans[i][0], spans[i][1], g, oldColumn, mode);
  const int columns = ChangedSpans(g, oldColumn, newColumn, spans);
  for (int i = 0; i < columns; ++i)
    Sheet_RepaintRange(model, context, header, slot, h, newRow, spans[i][0], spans[i][1], mode);
}
