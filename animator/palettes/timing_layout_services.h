#pragma once
// What the timing palette asks of the layout window and the views: the time
// markers and their menus, the time display mode, the ruler's ticks and
// flags (drawn as the layout's time bar draws them), and the live update
// of the 3-D views while a time is dragged.  The layout's side installs it.
#include <cstdint>
#include <string>

#include "base/fw_rect.h"
#include "base/service_slot.h"

class FWDrawContext;

class TimingLayoutServices {
 public:
  virtual ~TimingLayoutServices() = default;
  // The markers, in list order; indexes outside the list are ignored.
  virtual std::int32_t MarkerCount() = 0;
  virtual double MarkerTime(std::int32_t index) = 0;
  virtual void SetMarkerTime(std::int32_t index, double time) = 0;
  virtual bool MarkerLocked(std::int32_t index) = 0;
  virtual std::string MarkerName(std::int32_t index) = 0;
  virtual bool MarkersShown() = 0;
  virtual std::int32_t TimeDisplayMode() = 0;
  // x(t) = floor((t - origin) x scale + rect.left) in all four.
  virtual void DrawTicks(FWDrawContext& context, const FWRect& rect, double origin, double scale) = 0;
  // The current-time flag above the rectangle's middle, a marker's below.
  virtual void DrawTimeFlag(FWDrawContext& context, const FWRect& rect, double origin, double scale,
                            double time) = 0;
  virtual void DrawMarkerFlag(FWDrawContext& context, const FWRect& rect, double origin, double scale,
                              std::int32_t index) = 0;
  // The flags' boxes around a point (vertical first).
  virtual FWRect TimeFlagBox(FWPoint at, double time) = 0;
  virtual FWRect MarkerFlagBox(FWPoint at, std::int32_t index) = 0;
  // The context menus at a global point; true when they changed something.
  virtual bool MarkerMenu(std::int32_t index, FWPoint global) = 0;
  virtual bool TimeMenu(FWPoint global) = 0;
  // The live update around a time drag: at its start (Alt turns it on),
  // after each time change, between polls, and at its end on every path.
  virtual void ScrubBegin() = 0;
  virtual void ScrubTimeChanged() = 0;
  virtual void ScrubIdle() = 0;
  virtual void ScrubEnd() = 0;
};

using TimingLayout = ServiceSlot<TimingLayoutServices>;
