#pragma once
// The field chart the camera views can show over the picture: a grid, two
// centred safe-area frames (80 and 90 percent), a centre cross and the two
// diagonals, each in its own colour.  Its settings are program-wide; it is
// drawn with a view's 2-D line pen.
#include <cstdint>

#include "base/color.h"
#include "base/fw_rect.h"

// A pen that draws 2-D lines through a view's display engine.
class ViewPen {
 public:
  virtual ~ViewPen() = default;
  // Red, green and blue 0..1, alpha 1, for the lines that follow.
  virtual void SetColor(double red, double green, double blue) = 0;
  virtual void MoveTo(int x, int y) = 0;
  // One line from the pen position, which then moves to (x, y).
  virtual void LineTo(int x, int y) = 0;
};

// Option bits.  Bit 8 names the two-bit grid mode (bits 8 and 9): 0 both
// line sets, 1 square cells from the vertical spacing, 2 square cells from
// the horizontal spacing, 3 no grid lines.
enum FieldChartOption : int {
  kFieldChartGrid = 0,
  kFieldChartInnerSafe = 1,
  kFieldChartCross = 2,
  kFieldChartDiagonals = 3,
  kFieldChartOuterSafe = 4,
  kFieldChartGridMode = 8,
  kFieldChartOff = 31,
};
inline constexpr int kFieldChartColours = 5;

// Options 0, divisions 0, every colour opaque black.
void FieldChart_Reset();
void FieldChart_SetOption(int bit, std::uint32_t value);
std::uint32_t FieldChart_GetOption(int bit);
// Grid divisions per half of the frame; 0 is the fixed grid of 24 steps.
void FieldChart_SetDivisions(std::uint16_t divisions);
std::uint16_t FieldChart_Divisions();
// Colours 0 grid, 1 inner safe frame, 2 cross, 3 diagonals, 4 outer safe
// frame.  A stored black reads as red = green = blue = 1, as it draws.
void FieldChart_SetColor(int index, const Atlas::ColorARGB& colour);
void FieldChart_GetColor(int index, Atlas::ColorARGB* colour);
// The colour as stored, black kept black: what the preferences keep.  Opaque
// black for other indexes.
Atlas::ColorARGB FieldChart_StoredColor(int index);
// Nothing while the chart is off or no part of it is switched on.
void FieldChart_Draw(ViewPen& pen, const FWRect& frame);
