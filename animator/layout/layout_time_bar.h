#pragma once
// Drawing of time-bar cells: key ranges and key marks of channels, folders
// and elements, the project's start and end, the render range, time markers,
// the current time and the time selection, and the ruler's header cell.
// Time and marker flags name times in the ruler.
#include <cstdint>
#include <string>
#include <vector>

#include "base/fw_rect.h"

class FWDrawContext;
struct Channel;
struct Element;
struct LayoutCell;

// The pane's shared drawing parameters.
struct TimeBarView {
  double firstTime = 0;  // seconds at the cell's left edge
  double scale = 100;    // pixels per second
};

// x = floor((t - first time) x scale + left), clamped to -32760..32760.
std::int32_t TimeBar_X(const TimeBarView& view, double t, std::int32_t left);

// Mark kinds: 0 plain, 1 selected, 2 at the current time, 3 both.
void TimeBar_DrawKeyMark(FWDrawContext& context, std::int32_t x, std::int32_t y, std::int32_t kind);
void TimeBar_DrawKeyRange(FWDrawContext& context, const FWRect& rect, const TimeBarView& view, double first,
                          double last);
// Widens [first, last] by the channel's key span when it has more than one
// key; the first contributing channel sets both and clears the flag.
void TimeBar_AccumulateKeyRange(const Channel* channel, double& first, double& last, bool& firstUse);
// Column buffer: one byte per pixel column from left - 5 (null: every mark).
void TimeBar_DrawChannelKeys(FWDrawContext& context, const FWRect& rect, const TimeBarView& view, Channel* channel,
                             std::vector<std::uint8_t>* columns);
void TimeBar_DrawFolderKeys(FWDrawContext& context, const FWRect& rect, const TimeBarView& view, Channel* folder);
void TimeBar_DrawElementKeys(FWDrawContext& context, const FWRect& rect, const TimeBarView& view, Element* element);
// The ruler: frame dots, second ticks with their labels, minor ticks.
void TimeBar_DrawRuler(FWDrawContext& context, const FWRect& rect, const TimeBarView& view);
// The text of a time flag (display mode 0 seconds, 1 time code, 2 frame
// numbers, other modes 0) and its box around the point, in font 1 size 9.
void TimeBar_FormatTime(std::int32_t displayMode, FWPoint position, std::string& text, FWRect& box, double time);
// "+" past marker 9, else the marker's number.
void TimeBar_FormatMarkerNumber(FWPoint position, std::string& text, FWRect& box, std::int32_t number);
// A white box with the time above the cell's centre.
void TimeBar_DrawTimeFlag(FWDrawContext& context, const FWRect& rect, const TimeBarView& view,
                          std::int32_t displayMode, double time);
// A cyan box with the marker's number below the cell's centre; nothing for
// an index outside the marker list.
void TimeBar_DrawMarkerFlag(FWDrawContext& context, const FWRect& rect, const TimeBarView& view,
                            std::int32_t displayMode, std::int32_t index);
// One time-bar cell; the working rectangle reaches the pane's width.  A
// sound cell keeps its strip's cache.
void LayoutDraw_TimeBarCell(FWDrawContext& context, LayoutCell& cell, const FWRect& cellRect,
                            const FWRect& paneRect, const TimeBarView& view);
