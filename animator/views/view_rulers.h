#pragma once
// The rulers of the orthographic 3-D windows: a 15-pixel strip along the top
// and left edges of the view area, graduated in grid units with labelled
// major ticks, and two XOR markers that follow the mouse.
#include <cstdint>
#include <string>
#include <vector>

#include "base/fw_rect.h"
#include "base/fw_string.h"

class FWDrawContext;
class ViewSet;
struct ViewRecord;

// The rulers' strip width in pixels.
constexpr int kRulerStrip = 15;

struct RulerSettings {
  bool shownInNewWindows = false;
  std::int16_t tickStyle = 2;
  std::int16_t divisions = 10;    // minor steps per major step
  std::int16_t labelSpacing = 5;  // pixels
};

RulerSettings& GetRulerSettings();
void InitRulerSettings();

// 1 for x <= 1; for x <= n the largest divisor of n from 2 to round(x) (1
// without one); above n, round(x / n) x n.
double NiceDivisions(std::int16_t n, double x);
// The length of a minor tick by the tick style; 0 without divisions.
std::int16_t TickLength(std::int32_t tickIndex);
// A label: the zero text, plain decimals, or thousands, millions and
// billions in their list texts.
void FormatRulerLabel(FWDynamicString& out, double value, std::int32_t decimals);

// One tick of a ruler: its position in pixels along the ruler, its length
// (the ruler's height for a labelled major tick) and its label.
struct RulerTick {
  int position = 0;
  int length = 0;
  bool labelled = false;
  std::string label;
};
// The ticks of a ruler `length` pixels long whose pixel 0 shows plane value
// `startValue`, at `pixelsPerUnit` (negative when values fall along it),
// for a grid step of `gridStep` world units with its lines through
// `gridOffset`.  Empty when two ticks would share a pixel or the settings or
// the step are damaged (only the background is drawn then).
std::vector<RulerTick> LayoutRulerTicks(double startValue, double pixelsPerUnit, int length, double gridStep,
                                        double gridOffset, int height);

void DrawRulerBackground(const FWRect& viewArea, FWDrawContext* context);
// The corner, the top ruler and the left ruler of a window's current record.
void DrawRulers(const ViewSet& viewSet, const FWRect& viewArea, const FWRect& portArea, FWDrawContext* context);
