/*
 * Holds one shared set of chart settings and draws the chart from them with a pen. FieldChart_Draw
 * paints grid, safe frames, cross and diagonals in that order, so later parts lie on top, and each
 * part sets its colour first because the pen keeps the last one. Positions stay in doubles until
 * Pixel rounds them, so spacing errors do not add up.
 */
#include "base/field_chart.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "base/bit_fields.h"

namespace {

constexpr Atlas::ColorARGB kOpaqueBlack{255, 0, 0, 0};

struct Settings {
  std::uint32_t options = 0;
  std::uint16_t divisions = 0;
  std::array<Atlas::ColorARGB, kFieldChartColours> colours{kOpaqueBlack, kOpaqueBlack, kOpaqueBlack, kOpaqueBlack,
                                                           kOpaqueBlack};
};

Settings& S() {
  static Settings settings;
  return settings;
}

// The most lines one set can have: 2n + 1 for the largest n.  A square-cell
// grid on a frame one pixel wide would otherwise step a fraction of a pixel
// thousands of millions of times.
constexpr int kMaxLines = 2 * 65535 + 1;

// Rounds halves upwards: 2.5 gives 3 and -2.5 gives -2. The clamp comes before the cast, which is
// undefined for values an int cannot hold; NaN fails v > 0 and gives -32760.
int Pixel(double v) {
  if (!std::isfinite(v)) return v > 0 ? 32760 : -32760;
  return int(std::clamp(std::floor(v + 0.5), -32760.0, 32760.0));
}

void Line(ViewPen& pen, double x0, double y0, double x1, double y1) {
  pen.MoveTo(Pixel(x0), Pixel(y0));
  pen.LineTo(Pixel(x1), Pixel(y1));
}

void UseColour(ViewPen& pen, int index) {
  Atlas::ColorARGB c;
  FieldChart_GetColor(index, &c);
  pen.SetColor(c.red / 255.0, c.green / 255.0, c.blue / 255.0);
}

// Lines at origin + i x step for i = 0 .. count; none for a step that does
// not advance.
template <class Draw>
void Lines(double origin, double step, double count, Draw draw) {
  // The negated tests also reject NaN, which a frame of no width or height can produce through 0 /
  // 0. An infinite count passes and is cut to kMaxLines before the cast. Both ends are drawn, so a
  // count of 24 gives 25 lines.
  if (!(step > 0) || !(count >= 0)) return;
  const int n = int(std::min(count, double(kMaxLines)));
  for (int i = 0; i <= n; ++i) draw(origin + i * step);
}

void SafeFrame(ViewPen& pen, double cx, double cy, double w, double h, double share) {
  // The share is measured from the centre to each side: 0.4 of a width of 100 around 50 runs from
  // 10 to 90.
  const double l = cx - share * w, t = cy - share * h, r = cx + share * w, b = cy + share * h;
  pen.MoveTo(Pixel(l), Pixel(t));
  pen.LineTo(Pixel(r), Pixel(t));
  pen.LineTo(Pixel(r), Pixel(b));
  pen.LineTo(Pixel(l), Pixel(b));
  pen.LineTo(Pixel(l), Pixel(t));
}

}  // namespace

void FieldChart_Reset() { S() = Settings{}; }

void FieldChart_SetOption(int bit, std::uint32_t value) {
  if (bit < 0 || bit > 31) return;
  Atlas::SetBitField32(&S().options, bit, value, bit == kFieldChartGridMode ? 2 : 1);
}

std::uint32_t FieldChart_GetOption(int bit) {
  return Atlas::GetBitField32(S().options, bit, bit == kFieldChartGridMode ? 2 : 1);
}

void FieldChart_SetDivisions(std::uint16_t divisions) { S().divisions = divisions; }
std::uint16_t FieldChart_Divisions() { return S().divisions; }

void FieldChart_SetColor(int index, const Atlas::ColorARGB& colour) {
  if (index >= 0 && index < kFieldChartColours) S().colours[std::size_t(index)] = colour;
}

void FieldChart_GetColor(int index, Atlas::ColorARGB* colour) {
  if (!colour || index < 0 || index >= kFieldChartColours) return;
  *colour = S().colours[std::size_t(index)];
  // Changes the caller's copy and not the setting, so FieldChart_StoredColor still returns black.
  if (!colour->red && !colour->green && !colour->blue) colour->red = colour->green = colour->blue = 1;
}

Atlas::ColorARGB FieldChart_StoredColor(int index) {
  return index >= 0 && index < kFieldChartColours ? S().colours[std::size_t(index)] : kOpaqueBlack;
}

void FieldChart_Draw(ViewPen& pen, const FWRect& frame) {
  const std::uint32_t options = S().options;
  if (FieldChart_GetOption(kFieldChartOff) || !(options & 0xFFFFu)) return;
  // The frame's right and bottom are exclusive, so the last pixel lies one before them.
  const double L = frame.left, T = frame.top, R = frame.right - 1, B = frame.bottom - 1;
  const double W = R - L, H = B - T;
  if (FieldChart_GetOption(kFieldChartGrid)) {
    UseColour(pen, 0);
    const std::uint32_t mode = FieldChart_GetOption(kFieldChartGridMode);
    const double n = S().divisions ? S().divisions : 12;
    const double sx = W / (2 * n), sy = H / (2 * n);
    auto vertical = [&](double x) { Line(pen, x, T, x, B); };
    auto horizontal = [&](double y) { Line(pen, L, y, R, y); };
    if (mode == 0 || mode == 1) Lines(L, sx, 2 * n, vertical);
    if (mode == 2) Lines(L, sy, std::floor(W / sy), vertical);
    if (mode == 0 || mode == 2) Lines(T, sy, 2 * n, horizontal);
    if (mode == 1) Lines(T, sx, std::floor(H / sx), horizontal);
  }
  const double cx = std::trunc(L + W / 2), cy = std::trunc(T + H / 2);
  if (FieldChart_GetOption(kFieldChartInnerSafe)) {
    UseColour(pen, 1);
    SafeFrame(pen, cx, cy, W, H, 0.4);
  }
  if (FieldChart_GetOption(kFieldChartOuterSafe)) {
    UseColour(pen, 4);
    SafeFrame(pen, cx, cy, W, H, 0.45);
  }
  if (FieldChart_GetOption(kFieldChartCross)) {
    UseColour(pen, 2);
    // Each arm is 3/24 of the frame, so W = 240 gives 30 pixels to either side of the centre.
    const double a = 3.0 * (frame.right - frame.left - 1) / 24, b = 3.0 * (frame.bottom - frame.top - 1) / 24;
    Line(pen, cx + a, cy, cx - a, cy);
    Line(pen, cx, cy + b, cx, cy - b);
  }
  if (FieldChart_GetOption(kFieldChartDiagonals)) {
    UseColour(pen, 3);
    Line(pen, L, T, R, B);
    Line(pen, R, T, L, B);
  }
}
