/*
 * Paints time-bar cells by turning times in seconds into pixel columns through TimeBar_X.
 * LayoutDraw_TimeBarCell chooses the content by the cell's sub code and lays it down in order:
 * sound strip, time selection, key range, frame and vertical lines, ruler icons and flags, then
 * key marks, so later layers cover earlier ones. Channels are walked as one flat list in which a
 * folder's descendants come right after it. Project times come from gProjectTime, and the
 * selection, markers and tracking time from Layout_ModuleState(); this code only reads both.
 */
#include "animator/layout/layout_time_bar.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "animator/channels/channel.h"
#include "animator/channels/channel_values.h"
#include "animator/channels/curves/curve_block.h"
#include "animator/channels/curves/curve_key.h"
#include "animator/channels/curves/project_time.h"
#include "animator/layout/layout_model.h"
#include "animator/layout/layout_sound_strip.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "base/fourcc.h"
#include "base/fw_string.h"
#include "base/number_format.h"
#include "base/time_text.h"
#include "framework/draw/disk_image.h"
#include "framework/draw/font_spec.h"
#include "framework/draw/fonts.h"
#include "framework/draw/fw_color.h"
#include "framework/draw_context.h"

namespace {

constexpr FWColor kRangeFill = FWColor::RGB(180, 180, 255);
constexpr FWColor kRangeDark = FWColor::RGB(80, 80, 140);
constexpr FWColor kRangeLight = FWColor::RGB(220, 220, 255);
constexpr FWColor kOutside = FWColor::RGB(119, 119, 119);
constexpr FWColor kMarker = FWColor::RGB(0, 255, 255);
constexpr FWColor kBlack = FWColor::RGB(0, 0, 0);
constexpr std::uint32_t kKeySelectedBit = 1u << 4;

// x is the icon's middle column; y is its middle row or, with standOnY, the row just below it. The
// right edge is left + w, not x + w / 2, so odd sizes stay whole: an icon 9 wide at x 100 covers
// 96..105. An icon that can't be acquired draws nothing.
void DrawIcon(FWDrawContext& context, std::int32_t id, std::int32_t x, std::int32_t y, bool standOnY = false) {
  DiskImage* icon = DiskImage::Acquire(id, Atlas::MakeFourCC("cicn"));
  if (!icon) return;
  const int w = icon->Width(), h = icon->Height();
  const int top = standOnY ? y - h : y - h / 2;
  context.DrawImage(icon, FWRect(x - w / 2, top, x - w / 2 + w, top + h));
  DiskImage::Release(icon);
}

// Runs from top + 1 to bottom - 2, so the cell's frame rows stay intact. The colour stays set in
// the context afterwards.
void VLine(FWDrawContext& context, std::int32_t x, const FWRect& r, const FWColor& color) {
  context.SetForeColor(color);
  context.MoveTo(x, r.top + 1);
  context.LineTo(x, r.bottom - 2);
}

void HLine(FWDrawContext& context, std::int32_t x0, std::int32_t x1, std::int32_t y, const FWColor& color) {
  context.SetForeColor(color);
  context.MoveTo(x0, y);
  context.LineTo(x1, y);
}

// Null counts as no value channel, so the result of a failed lookup can be passed straight in.
bool IsValueChannel(const Channel* c) { return c && c->valueKind != ChannelFolder; }

template <class Each>
void ForFolderChildren(Channel* folder, Each each) {
  // Stops at the first channel that is not below the folder. Nested folders are not passed to the
  // callback, but their children are, because the list is flat.
  for (Channel* c = Channel_Next(folder); c && Channel_HasAncestor(c, folder); c = Channel_Next(c))
    if (IsValueChannel(c)) each(c);
}

constexpr FWColor kWhite = FWColor::RGB(255, 255, 255);

// A flag's box: the text's width and half the font's height around the point.
FWRect FlagBox(FWPoint position, const std::string& text) {
  // Measured in the default font, while DrawFlag uses the context's font. The two must agree or
  // the text won't fit its box, which is why DrawRulerFlags sets the default font first.
  const FWFontSpec font;
  std::int32_t ascent = 0, descent = 0, leading = 0;
  FWGetFontMetrics(font, ascent, descent, leading);
  const std::int32_t w = FWGetTextWidth(font, text.data(), std::int32_t(text.size()));
  const std::int32_t h = (ascent + descent + 2) / 2;
  // Leaves 4 pixels on each side of the text: a width of 20 gives a box from h - 14 to h + 14.
  return FWRect(position.h - w / 2 - 4, position.v - h, position.h + w / 2 + 4, position.v + h);
}

void DrawFlag(FWDrawContext& context, const FWRect& box, const std::string& text, const FWColor& fill) {
  std::int32_t ascent = 0, descent = 0, leading = 0;
  FWGetFontMetrics(context.GetFont(), ascent, descent, leading);
  context.FrameRect(box);
  // One pixel smaller on each side, so the fill leaves the frame standing.
  const FWRect inside(box.left + 1, box.top + 1, box.right - 1, box.bottom - 1);
  context.EraseRectWithColor(&inside, fill);
  const std::int32_t w = FWGetTextWidth(context.GetFont(), text.data(), std::int32_t(text.size()));
  // Centres the text and keeps room for the font's descent above the inner bottom edge.
  context.DrawStringAt(box.left + (box.Width() - w) / 2, inside.bottom - descent, text, w + 2);
}

// The flags of the ruler: markers, the current time, the selected marker's
// time and the tracking time.
void DrawRulerFlags(FWDrawContext& context, const FWRect& work, const TimeBarView& view);

}  // namespace

void TimeBar_FormatTime(std::int32_t displayMode, FWPoint position, std::string& text, FWRect& box, double time) {
  const ProjectTime& t = gProjectTime;
  FWStr<255> out;
  switch (displayMode) {
    case 0: {
      // The number comes back with its length in the first byte and its characters after it, so
      // 256 bytes hold the longest possible text.
      unsigned char number[256];
      FormatNumber(number, time);
      text.assign(reinterpret_cast<const char*>(number + 1), number[0]);
      break;
    }
    case 1:
      FormatTimecode(out, time, t.framesPerSecond, t.fields);
      text.assign(out.Data(), out.Length());
      break;
    case 2:
      // Counts from the project's start, not from time 0. With fields on, the rate doubles: 30
      // frames per second are counted as 60.
      FormatFrameFWStr(out, time - t.startTime, t.framesPerSecond * (t.fields ? 2 : 1), t.fields,
                       t.frameNumberOffset + 1);
      text.assign(out.Data(), out.Length());
      break;
    default: text = "0"; break;
  }
  box = FlagBox(position, text);
}

void TimeBar_FormatMarkerNumber(FWPoint position, std::string& text, FWRect& box, std::int32_t number) {
  // Keeps the text to one character. TimeBar_DrawMarkerFlag passes a list index, so the first
  // marker reads 0, the tenth 9, and those after it "+".
  text = number > 9 ? "+" : std::to_string(number);
  box = FlagBox(position, text);
}

void TimeBar_DrawTimeFlag(FWDrawContext& context, const FWRect& rect, const TimeBarView& view,
                          std::int32_t displayMode, double time) {
  std::string text;
  FWRect box;
  // FWPoint takes the vertical value first. The narrowing to 16 bits loses nothing in x, because
  // TimeBar_X stays within -32760..32760.
  const FWPoint at(std::int16_t(rect.top + rect.Height() / 2 - 2), std::int16_t(TimeBar_X(view, time, rect.left)));
  TimeBar_FormatTime(displayMode, at, text, box, time);
  DrawFlag(context, box, text, kWhite);
}

void TimeBar_DrawMarkerFlag(FWDrawContext& context, const FWRect& rect, const TimeBarView& view,
                            std::int32_t displayMode, std::int32_t index) {
  (void)displayMode;
  const std::vector<TimeMarker>& markers = Layout_ModuleState().markers;
  if (index < 0 || std::size_t(index) >= markers.size()) return;
  std::string text;
  FWRect box;
  const double time = markers[std::size_t(index)].time;
  const FWPoint at(std::int16_t(rect.top + rect.Height() / 2 + 3), std::int16_t(TimeBar_X(view, time, rect.left)));
  TimeBar_FormatMarkerNumber(at, text, box, index);
  DrawFlag(context, box, text, kMarker);
}

namespace {

void DrawRulerFlags(FWDrawContext& context, const FWRect& work, const TimeBarView& view) {
  const LayoutModuleState& module = Layout_ModuleState();
  const std::int32_t mode = module.timeDisplayMode;
  // The saver puts the caller's font back on every return, including the early one for a negative
  // mode.
  FWFontSaver font(&context);
  context.SetFont(FWFontSpec{});
  context.SetForeColor(kBlack);
  if (module.markersShown)
    for (std::size_t n = 0; n < module.markers.size(); ++n)
      TimeBar_DrawMarkerFlag(context, work, view, mode, std::int32_t(n));
  // A negative mode turns off the time flags only; the marker flags are already drawn.
  if (mode < 0) return;
  // Later flags cover earlier ones where they overlap: the tracking time lies over the selected
  // marker's time, which lies over the current time.
  TimeBar_DrawTimeFlag(context, work, view, mode, gProjectTime.currentTime);
  const std::int32_t selected = module.selectedMarker;
  if (selected >= 0 && std::size_t(selected) < module.markers.size())
    TimeBar_DrawTimeFlag(context, work, view, mode, module.markers[std::size_t(selected)].time);
  if (module.trackingShown) TimeBar_DrawTimeFlag(context, work, view, mode, module.trackingTime);
}

}  // namespace

// Floor rounds the same way on both sides of zero, so columns stay evenly spaced left of the
// origin, where truncation would not keep them so. With first time 2, scale 100 and left 50, a
// time of 2.505 gives 100.5 and so column 100.
std::int32_t TimeBar_X(const TimeBarView& view, double t, std::int32_t left) {
  const double x = std::floor((t - view.firstTime) * view.scale + left);
  // A time that is not a number (a damaged key) lands off the left edge
  // rather than in a conversion with no defined result.
  if (std::isnan(x)) return -32760;
  // Clamped while still a double, so infinite and huge values convert with a defined result. The
  // limits fit 16 bits with room for the small offsets callers add.
  return std::int32_t(std::clamp(x, -32760.0, 32760.0));
}

void TimeBar_DrawKeyMark(FWDrawContext& context, std::int32_t x, std::int32_t y, std::int32_t kind) {
  // Indexed by the kind's two bits, 1 for selected and 2 for current, so 605 and 606 are the
  // selected forms of 600 and 601.
  static constexpr std::int32_t kIcons[4] = {600, 605, 601, 606};
  if (kind >= 0 && kind < 4) DrawIcon(context, kIcons[kind], x, y);
}

void TimeBar_DrawKeyRange(FWDrawContext& context, const FWRect& rect, const TimeBarView& view, double first,
                          double last) {
  if (first == last) return;
  // Ends outside the row are held 2 pixels beyond it, so a bar that goes on past the edge shows no
  // end there. In a row at 100..300, a start at x 50 becomes 98.
  const std::int32_t x0 = std::clamp(TimeBar_X(view, first, rect.left), rect.left - 2, rect.right + 2);
  // The extra 1 keeps the last key's own column inside the bar, whose right edge is exclusive.
  const std::int32_t x1 = std::clamp(TimeBar_X(view, last, rect.left) + 1, rect.left - 2, rect.right + 2);
  const std::int32_t c = rect.top + (rect.bottom - rect.top) / 2;
  const FWRect bar(x0, c - 3, x1, c + 3);
  context.PaintRectWithColor(&bar, kRangeFill);
  // Gives the bar a raised look over its six rows, c - 3 to c + 2: dark at the top and on the two
  // lowest rows, with a light line just under the top.
  for (std::int32_t y : {c + 2, c + 1, c - 3}) HLine(context, x0, x1 - 1, y, kRangeDark);
  HLine(context, x0, x1 - 1, c - 2, kRangeLight);
  context.SetForeColor(kBlack);
}

void TimeBar_AccumulateKeyRange(const Channel* channel, double& first, double& last, bool& firstUse) {
  const std::int32_t keys = Channel_MainKeyCount(channel);
  if (keys <= 1) return;
  // Keys are numbered from 1. The first and last bound the span only because keys are held in time
  // order.
  const double a = Channel_KeyTime(channel, 1), b = Channel_KeyTime(channel, keys);
  if (firstUse) {
    first = a, last = b, firstUse = false;
  } else {
    first = std::min(first, a), last = std::max(last, b);
  }
}

void TimeBar_DrawChannelKeys(FWDrawContext& context, const FWRect& rect, const TimeBarView& view, Channel* channel,
                             std::vector<std::uint8_t>* columns) {
  const CurveBlock* curve = Channel_GetMainCurve(channel);
  if (!curve) return;
  const std::int32_t y = rect.top + (rect.bottom - rect.top) / 2;
  const double now = gProjectTime.currentTime, tolerance = gProjectTime.timeTolerance;
  auto mark = [&](double t, std::uint32_t flags) {
    const std::int32_t x = TimeBar_X(view, t, rect.left);
    // The margin of 5 pixels lets a mark centred just outside the row still show its inner part.
    // It also bounds the column index below.
    if (x < rect.left - 5 || x > rect.right + 5) return;
    const bool selected = flags & kKeySelectedBit;
    const bool current = std::fabs(t - now) < tolerance;
    const std::int32_t kind = (selected ? 1 : 0) + (current ? 2 : 0);
    if (columns) {
      // Column 0 is left - 5. In a row at 100..300, x runs from 95 to 305 and the index from 0 to
      // 210, inside the 212 bytes that MakeColumns sets up.
      std::uint8_t& column = (*columns)[std::size_t(x - (rect.left - 5))];
      // Holds kind + 1, so 0 means nothing drawn yet. A mark is drawn only when it outranks what
      // is there: after a plain key (1) a selected one (2) is drawn over it, while another plain
      // one is skipped.
      if (column >= kind + 1) return;
      column = std::uint8_t(kind + 1);
    }
    TimeBar_DrawKeyMark(context, x, y, kind);
  };
  // Walked in list order: asking for key n walks the list from its start.
  if (!curve->firstKey) {
    // A curve may count a key without having a key list. It is marked at the curve's start with no
    // flags, so it never shows as selected.
    if (Channel_MainKeyCount(channel) >= 1) mark(curve->startTime, 0);
    return;
  }
  for (const CurveKey* k = curve->firstKey; k; k = NextKey(k)) mark(k->time, k->flags);
}

namespace {

// A buffer of one byte per column, or none for very wide rows.
bool MakeColumns(const FWRect& rect, std::vector<std::uint8_t>& columns) {
  if (rect.Width() > 2036) return false;
  // A negative width counts as 0, so the size can't wrap to a huge number.
  columns.assign(std::size_t(std::max(rect.Width(), 0) + 12), 0);
  return true;
}

}  // namespace

void TimeBar_DrawFolderKeys(FWDrawContext& context, const FWRect& rect, const TimeBarView& view, Channel* folder) {
  std::vector<std::uint8_t> columns;
  // One buffer serves all children, so keys of different channels that fall on the same column
  // share one mark. A null buffer, for very wide rows, changes only how many marks are drawn.
  std::vector<std::uint8_t>* buffer = MakeColumns(rect, columns) ? &columns : nullptr;
  ForFolderChildren(folder, [&](Channel* c) { TimeBar_DrawChannelKeys(context, rect, view, c, buffer); });
}

void TimeBar_DrawElementKeys(FWDrawContext& context, const FWRect& rect, const TimeBarView& view, Element* element) {
  std::vector<std::uint8_t> columns;
  std::vector<std::uint8_t>* buffer = MakeColumns(rect, columns) ? &columns : nullptr;
  // Needs no folder test to reach nested channels, since the flat list already holds them.
  for (Channel* c = Element_GetChannels(element); c; c = Channel_Next(c))
    if (IsValueChannel(c)) TimeBar_DrawChannelKeys(context, rect, view, c, buffer);
}

void TimeBar_DrawRuler(FWDrawContext& context, const FWRect& rect, const TimeBarView& view) {
  // The division below and the search for a step need a scale above zero; the negated test turns
  // away NaN as well.
  if (!(view.scale > 1e-10)) return;
  FWFontSaver font(&context);
  context.SetFont(FWFontSpec{});
  context.SetForeColor(kBlack);
  const double last = view.firstTime + rect.Width() / view.scale;
  auto dot = [&](std::int32_t x, std::int32_t y) {
    context.MoveTo(x, y);
    context.LineTo(x, y);
  };
  // The whole multiples k of a step from the first time to the last; none
  // where adding one to k changes nothing (far out in time), which would
  // never end.
  const auto each = [&](double every, const auto& draw) {
    // Rounding may begin up to half a step left of the edge: first time 1.6 with a step of 0.5
    // starts at k = 3, time 1.5. Multiplying k each time, rather than adding the step up, keeps
    // rounding errors from growing.
    for (double k = std::round(view.firstTime / every); k * every <= last && k + 1 != k; ++k) draw(k);
  };
  // Frame dots, when they stand more than 2 pixels apart.
  const double d = 1 / gProjectTime.framesPerSecond;
  // At 30 frames per second, scale 100 puts frames 3.3 pixels apart and draws dots; scale 70 gives
  // 2.3, rounded to 2, and draws none.
  if (std::lround(d * view.scale) > 2)
    each(d, [&](double k) { dot(TimeBar_X(view, k * d, rect.left), rect.top + (rect.bottom - rect.top) / 2 + 1); });
  // A label step of whole seconds that leaves room for its text.
  double step = 1;
  // Stands for the widest label to expect, minus sign included, and gains digits as the step
  // grows.
  std::int32_t sample = -11;
  const FWFontSpec labels;
  auto width = [&](std::int32_t n) {
    const std::string text = std::to_string(n);
    return FWGetTextWidth(labels, text.data(), std::int32_t(text.size()));
  };
  // Widens the step tenfold until a label fits. At scale 2, if "-11" is 15 pixels wide, a step of
  // 1 gives 2 pixels and fails, and a step of 10 gives 20 and fits. The 1e9 limit ends the search
  // at tiny scales and keeps sample within 32 bits.
  while (std::lround(step * view.scale) < width(sample) && step < 1e9) {
    sample = std::int32_t(std::lround(step * -10 - 1));
    step *= 10;
  }
  auto ticks = [&](double every, std::int32_t height, bool label) {
    each(every, [&](double k) {
      const std::int32_t x = TimeBar_X(view, k * every, rect.left);
      context.MoveTo(x, rect.bottom - 1);
      // Ticks grow upward from the cell's last row, so height counts their pixels.
      context.LineTo(x, rect.bottom - height);
      if (!label) return;
      const std::string text = std::to_string(std::lround(k * every));
      const std::int32_t w = FWGetTextWidth(labels, text.data(), std::int32_t(text.size()));
      context.DrawStringAt(x - w / 2, rect.bottom - 10, text, w + 2);
    });
  };
  if (std::lround(step * view.scale) >= 3) ticks(step, 6, true);
  // Minor ticks split a larger step into ten, but a step of one second only in half. They also
  // fall on the major ticks, where being shorter they change nothing.
  if (step > 1 && std::lround(view.scale * step / 10) > 2) ticks(step / 10, 3, false);
  if (step == 1 && std::lround(view.scale * 0.5) > 2) ticks(0.5, 3, false);
}

void LayoutDraw_TimeBarCell(FWDrawContext& context, LayoutCell& cell, const FWRect& cellRect,
                            const FWRect& paneRect, const TimeBarView& view) {
  FWColorSaver colours(&context);
  // As used below, 1 is a channel or folder row, 2 the ruler, 3 an element row, and 4 and 5 a
  // sound's strip.
  const std::int32_t sub = cell.SubCode();
  FWRect work = cellRect;
  // The time axis spans the pane's width even where the cell is narrower or wider; the frame and
  // the rows still come from the cell.
  work.right = std::int16_t(cellRect.left + paneRect.Width());
  const ProjectTime& time = gProjectTime;
  const LayoutModuleState& module = Layout_ModuleState();
  // Integer division drops the last digit: a value of 123 looks up channel 120. A null result
  // draws no range and no marks.
  Channel* channel = sub == 1 && cell.object
                         ? Channel_FindById(Element_GetChannels(cell.object), cell.value / 10 * 10)
                         : nullptr;
  auto x = [&](double t) { return TimeBar_X(view, t, work.left); };
  // Only a sound has a strip: a project file may name any element here.
  if ((sub == 4 || sub == 5) && cell.object && cell.object->kind == kKindSound)
    TimeBar_DrawSoundStrip(cell.strip, cell.object, context, cell.value, true, work, view, false);
  // The time selection.
  if (module.selectionLast != module.selectionFirst && sub <= 3) {
    // Painted ahead of ranges, lines and marks so they stay visible on it. Sound strips, already
    // drawn by now, are left out by the sub code test, as the fill would cover them.
    const FWRect band(std::clamp(x(module.selectionFirst), work.left - 2, work.right + 2), cellRect.top,
                      std::clamp(x(module.selectionLast) + 1, work.left - 2, work.right + 2), cellRect.bottom);
    context.PaintRectWithColor(&band, kRangeFill);
  }
  // Key ranges.
  double first = 0, last = 0;
  // Still true after the walk when no channel has more than one key, and then no bar is drawn.
  bool firstUse = true;
  if (sub == 1 && IsValueChannel(channel)) {
    TimeBar_AccumulateKeyRange(channel, first, last, firstUse);
  } else if (sub == 1 && channel) {
    // Folds the spans of all the folder's channels into one bar, from the earliest first key to
    // the latest last key.
    ForFolderChildren(channel, [&](Channel* c) { TimeBar_AccumulateKeyRange(c, first, last, firstUse); });
  } else if (sub == 3 && cell.object) {
    for (Channel* c = Element_GetChannels(cell.object); c; c = Channel_Next(c))
      if (IsValueChannel(c)) TimeBar_AccumulateKeyRange(c, first, last, firstUse);
  }
  if (!firstUse) TimeBar_DrawKeyRange(context, work, view, first, last);
  // Frame and time lines.
  context.SetForeColor(kBlack);
  context.FrameRect(cellRect);
  const bool range = time.rangeMode == 2;
  if (sub == 2) {
    // Greys the time before the project's start, inside the frame. In a row at 100..300 with the
    // start at x 150 this covers 101..150; a start left of the row reverses the edges and nothing
    // is painted.
    const FWRect before(work.left + 1, cellRect.top + 1, std::min<std::int32_t>(x(time.startTime), work.right - 1),
                        cellRect.bottom - 1);
    const FWRect after(std::max<std::int32_t>(x(time.endTime) + 1, work.left + 1), cellRect.top + 1, work.right - 1,
                       cellRect.bottom - 1);
    if (!before.IsEmpty()) context.PaintRectWithColor(&before, kOutside);
    if (!after.IsEmpty()) context.PaintRectWithColor(&after, kOutside);
    // Must follow the grey fills, which would hide its ticks and labels.
    TimeBar_DrawRuler(context, work, view);
  }
  VLine(context, x(time.startTime), cellRect, kBlack);
  VLine(context, x(time.endTime), cellRect, kBlack);
  if (range) {
    // The range is kept in frames, so it is converted to seconds before being placed.
    VLine(context, x(Time_FrameToTime(time.rangeFirst)), cellRect, kBlack);
    VLine(context, x(Time_FrameToTime(time.rangeLast)), cellRect, kBlack);
  }
  if (sub != 2 && module.markersShown)
    for (const TimeMarker& marker : module.markers) VLine(context, x(marker.time), cellRect, kMarker);
  // Last of the vertical lines, so the current time stays visible where a marker shares its
  // column.
  VLine(context, x(time.currentTime), cellRect, kBlack);
  if (sub == 2) {
    if (range) {
      DrawIcon(context, 607, x(Time_FrameToTime(time.rangeFirst)), cellRect.bottom - 1, true);
      DrawIcon(context, 608, x(Time_FrameToTime(time.rangeLast)), cellRect.bottom - 1, true);
    }
    const std::int32_t c = cellRect.top + cellRect.Height() / 2;
    DrawIcon(context, 602, x(time.startTime), c);
    DrawIcon(context, 603, x(time.endTime), c);
    // Drawn over the icons and lines, so that the flags stay readable.
    DrawRulerFlags(context, work, view);
  }
  // Key marks.
  if (sub == 1 && IsValueChannel(channel)) {
    // With no column buffer, each key in reach of the row gets its mark, even where several share
    // a column.
    TimeBar_DrawChannelKeys(context, work, view, channel, nullptr);
  } else if (sub == 1 && channel) {
    TimeBar_DrawFolderKeys(context, work, view, channel);
  } else if (sub == 3 && cell.object) {
    TimeBar_DrawElementKeys(context, work, view, cell.object);
  }
}
