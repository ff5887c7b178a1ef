#pragma once
// A horizontal control for a whole number: a value box, a decrease arrow, a
// track with a thumb and an increase arrow.  Dragging the track sets the
// value by position, holding an arrow steps it once per pass, and dragging
// from the value box adds a quarter of the distance from the press point on
// every move.
#include <cstdint>

#include "framework/view.h"

class FWJogController : public FWView {
 public:
  FWJogController(FWWindow* window, const FWRect& frame, std::int32_t minimum, std::int32_t maximum,
                  std::int32_t value, bool showValueBox);

  bool DoMouseDown(FWEvent* event) override;
  void SetFrame(const FWRect& frame) override;
  void Draw(FWDrawContext* context) override;

  // Kept within the range; with a context the track and value box are drawn.
  void SetValue(std::int32_t value, FWDrawContext* context);
  void SetMinimum(std::int32_t minimum, FWDrawContext* context);
  void SetMaximum(std::int32_t maximum, FWDrawContext* context);
  void SetValueNoDraw(std::int32_t value) { SetValue(value, nullptr); }
  void SetMinimumNoDraw(std::int32_t minimum) { SetMinimum(minimum, nullptr); }
  void SetMaximumNoDraw(std::int32_t maximum) { SetMaximum(maximum, nullptr); }

  std::int32_t GetValue() const { return value_; }
  std::int32_t GetMinimum() const { return minimum_; }
  std::int32_t GetMaximum() const { return maximum_; }
  const FWRect& ValueBox() const { return box_; }
  const FWRect& DecreaseArrow() const { return decrease_; }
  const FWRect& IncreaseArrow() const { return increase_; }
  const FWRect& TrackRect() const { return track_; }

 private:
  void Layout();
  void DrawArrows(FWDrawContext* context, bool decreasePressed, bool increasePressed);
  void DrawTrackAndBox(FWDrawContext* context);

  std::int32_t value_ = 0;
  std::int32_t minimum_ = 0;
  std::int32_t maximum_ = 0;
  bool showValueBox_ = false;
  FWRect box_;
  FWRect decrease_;
  FWRect increase_;
  FWRect track_;
};

// Along the track: lo = left + 4, hi = right - 5.  A track too narrow for
// the thumb maps every column to the minimum and every value to lo.
std::int32_t JogValueToPosition(std::int32_t value, std::int32_t minimum, std::int32_t maximum, const FWRect& track);
std::int32_t JogPositionToValue(std::int32_t column, std::int32_t minimum, std::int32_t maximum, const FWRect& track);

// Builds a controller over the placeholder view of an item id, as its last
// sub-view; null when the window has no such placeholder.
FWJogController* MakeJogController(FWWindow* window, std::int32_t placeholderId, std::int32_t itemId,
                                   std::int32_t minimum, std::int32_t maximum, std::int32_t value, bool showValueBox);
void FWSetJogControllerValue(FWWindow* window, std::int32_t itemId, std::int32_t value, FWDrawContext* context);
void FWSetJogControllerMinimum(FWWindow* window, std::int32_t itemId, std::int32_t value, FWDrawContext* context);
void FWSetJogControllerMaximum(FWWindow* window, std::int32_t itemId, std::int32_t value, FWDrawContext* context);
