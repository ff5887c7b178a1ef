#pragma once
// What every command over the value sheets' selected block shares: a sheet
// row read back as the element, channel and row code it shows, the
// selection rectangle ordered and cut to the pane, the channels a row stands
// for, and the two curve marks of a running command cleared on every way out.
#include <cfloat>
#include <cmath>
#include <cstdint>

#include "animator/channels/channel.h"
#include "animator/channels/channel_values.h"
#include "animator/layout/layout_model.h"
#include "animator/scene/element_access.h"

struct CurveBlock;
struct LayoutPane;

// The two marks of a running sheet operation in each curve's flag word:
// the curve was handled, and its undo was recorded.
constexpr std::uint16_t kCurveHandledMark = 1u << 0;
constexpr std::uint16_t kCurveRecordedMark = 1u << 1;
// Sets or clears one mark on every curve of every channel of every element
// that has channels.
void Curves_SetMark(std::uint16_t mark, bool on);

// A value row of a sheet pane: its sheet-values cell, the row code split into
// the sheet (high byte) and the row kind, the element and the part id.
struct SheetRow {
  LayoutCell* cell = nullptr;
  std::int32_t high = 0, kind = 0;
  Element* element = nullptr;
  std::int32_t id = 0;
  Channel* group = nullptr;  // the channel of the id rounded down to ten
  std::int32_t length = 0;   // the row's column count
};
// False for rows outside the pane and rows without a sheet-values cell.
bool SheetRow_Read(LayoutPane* pane, std::int32_t r, SheetRow* out);

inline bool SheetRow_IsChannelKind(std::int32_t kind) { return kind >= kRowColour && kind <= kRowThree; }

// Key parameter 1 or 2 of key n of a speed curve.  The speed (1) is never
// negative and is marked as the user's, so that rebuilding the channel keeps
// it rather than measuring it again.
void SheetKey_SetSpeedParameter(CurveBlock* speed, std::int32_t n, int which, double v);

// Whether a new value may go into a cell: a finite number and, for the key
// parameters kept in single precision, one a float holds.  Anything else
// leaves the cell as it was, as a typed value does.
inline bool SheetValue_Storable(double v, bool single) {
  return std::isfinite(v) && (!single || std::fabs(v) <= FLT_MAX);
}

// The sheet's rows r1..r2 and columns c1..c2 of the selection rectangle,
// ordered, the rows cut to the pane and the first column to 1; false
// without a selection or rows.
struct SheetRectangle {
  std::int32_t r1 = 0, r2 = -1, c1 = 0, c2 = -1;
};
bool Sheet_SelectedRectangle(LayoutPane* pane, SheetRectangle* out);

// The value channels a channel stands for: itself, or a folder's run.
template <class F>
void Sheet_ForValueChannels(Channel* channel, F f) {
  if (!channel) return;
  if (channel->valueKind != ChannelFolder) return f(channel);
  Channel* c = Channel_Next(channel);
  for (std::int32_t i = 0; c && i < channel->descendantCount; ++i, c = Channel_Next(c))
    if (c->valueKind != ChannelFolder) f(c);
}

template <class F>
void Sheet_ForElementChannels(Element* element, F f) {
  for (Channel* c = element ? Element_GetChannels(element) : nullptr; c; c = Channel_Next(c))
    if (c->valueKind != ChannelFolder) f(c);
}

// The component curves of a channel, in the order the operations visit them,
// with the ids they are recorded under: a scalar's curve; X, Y, Z; red,
// green, blue and, when the colour has one, alpha.
template <class F>
void Sheet_ForComponentCurves(Channel* channel, F f) {
  static constexpr int kThree[] = {2, 3, 4};
  static constexpr int kColour[] = {3, 4, 5};
  switch (channel->valueKind) {
    case ChannelScalar: return f(Channel_GetMainCurve(channel), channel->id);
    case ChannelThree:
      for (int c : kThree) f(Channel_GetCurve(channel, c), channel->id + c);
      return;
    case ChannelColour:
      for (int c : kColour) f(Channel_GetCurve(channel, c), channel->id + c);
      if (Channel_HasAlpha(channel)) f(Channel_GetCurve(channel, 2), channel->id + 2);
      return;
    default: return;
  }
}

// Clears the marks on every way out of an operation.
class SheetMarksScope {
 public:
  explicit SheetMarksScope(std::uint16_t marks) : marks_(marks) { Clear(); }
  ~SheetMarksScope() { Clear(); }
  SheetMarksScope(const SheetMarksScope&) = delete;
  SheetMarksScope& operator=(const SheetMarksScope&) = delete;

 private:
  void Clear() {
    if (marks_ & kCurveRecordedMark) Curves_SetMark(kCurveRecordedMark, false);
    if (marks_ & kCurveHandledMark) Curves_SetMark(kCurveHandledMark, false);
  }
  std::uint16_t marks_;
};
