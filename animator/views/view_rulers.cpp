/*
 * Lays out and draws the rulers along the top and left edges of a flat view. DrawRulers measures
 * the plane values of two neighbouring pixels to get the scale, LayoutRulerTicks turns that and
 * the grid into tick positions, lengths and labels, and DrawRulerImage paints them into an
 * off-screen image. The left ruler takes the same horizontal path and is turned at the end.
 * Divisions, label spacing and tick style come from one shared settings record that callers can
 * change by reference, so a change shows at the next layout.
 */
#include "animator/views/view_rulers.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "animator/files/grid_display_services.h"
#include "animator/views/view_colours.h"
#include "animator/views/view_set.h"
#include "base/string_lists.h"
#include "framework/draw/fonts.h"
#include "framework/draw/image_buffer.h"
#include "framework/draw_context.h"

namespace {

constexpr int kRulerList = 30008;
// Ticks closer than one pixel are refused first, so this bound is reached only by a ruler longer
// than 40000 pixels.
constexpr std::size_t kMaxTicks = 40000;

RulerSettings gSettings;

std::string ListText(int index) {
  FWDynamicString s;
  GetIndStringToFWString(s, kRulerList, index);
  return s.CString();
}

std::string Fixed(double v, int decimals) {
  FWDynamicString s;
  s.SetFloat(v, 0, std::int16_t(decimals), true);
  return s.CString();
}

// The list entry is a template whose parameter 0 receives the number, so the wording around it
// stays in the resource.
std::string Placed(int index, double v, int decimals) {
  FWDynamicString s(ListText(index).c_str());
  s.SubstituteParam(FWDynamicString(Fixed(v, decimals).c_str()), 0);
  return s.CString();
}

int TextWidth(FWDrawContext* context, const std::string& text) {
  return FWGetTextWidth(context->GetFont(), text.c_str(), std::int32_t(text.size()));
}

}  // namespace

RulerSettings& GetRulerSettings() { return gSettings; }
void InitRulerSettings() { gSettings = RulerSettings{}; }

// Chooses into how many parts a grid step is split, near x but in keeping with n. Up to n it is
// the largest divisor of n not above the rounded x: n 10 and x 7.3 try 7 and 6 and give 5. Above n
// it is the nearest multiple: x 27 gives 30. The result is never below 1, so it can be divided by;
// the negated test sends NaN to 1 as well.
double NiceDivisions(std::int16_t n, double x) {
  if (!(x > 1) || n <= 0) return 1;
  if (x <= n) {
    for (int i = int(std::lround(x)); i >= 2; --i)
      if (n % i == 0) return i;
    return 1;
  }
  return std::round(x / n) * n;
}

// Gives the pixel length of the ticks between the major ones. The absolute index makes the pattern
// mirror itself on both sides of the grid offset.
std::int16_t TickLength(std::int32_t i) {
  const std::int32_t a = std::abs(i), d = gSettings.divisions;
  switch (gSettings.tickStyle) {
    // Length 0 hides these ticks, as DrawRulerImage skips them; major ticks do not come through
    // here and stay visible.
    case 0: return 0;
    // A division of one has no half step: its ticks are the short ones.
    case 2: return d >= 2 && a % (d / 2) == 0 ? 6 : 3;
    // Indices 0 to 4 give 6, 3, 4, 3 and 6.
    case 3: return a % 4 == 0 ? 6 : a % 2 == 0 ? 4 : 3;
    case 4: return a % 2 == 0 ? 6 : 3;
    default: return 3;
  }
}

// The magnitude picks the form while the sign stays with the value. A value of 2500 with p 0 is
// formatted as 2.5 with one decimal and placed in text 19. Each bound belongs to the larger range,
// so exactly 1000 is already divided. Values below 1 get two extra decimals, and from 1e12 on the
// number is written undivided.
void FormatRulerLabel(FWDynamicString& out, double v, std::int32_t p) {
  const double a = std::fabs(v);
  std::string text;
  if (a < 1e-40)
    text = ListText(18);
  else if (a < 1)
    text = Fixed(v, p + 3);
  else if (a < 1000)
    text = Fixed(v, p + 1);
  else if (a < 1e6)
    text = Placed(19, v / 1000, p + 1);
  else if (a < 1e9)
    text = Placed(20, v / 1e6, p + 1);
  else if (a < 1e12)
    text = Placed(21, v / 1e9, p + 1);
  else
    text = Fixed(v, p + 3);
  out = FWDynamicString(text.c_str());
}

std::vector<RulerTick> LayoutRulerTicks(double startValue, double pixelsPerUnit, int length, double gridStep,
                                        double gridOffset, int height) {
  std::vector<RulerTick> ticks;
  const RulerSettings& s = gSettings;
  // Damaged settings (from a project file) or a zero grid step give a ruler
  // with its background only.
  if (s.divisions <= 0 || s.labelSpacing <= -2 || !(gridStep > 0) || !std::isfinite(gridStep) ||
      !std::isfinite(pixelsPerUnit) || pixelsPerUnit == 0 || !std::isfinite(startValue) || length <= 0)
    return ticks;
  const double scale = std::fabs(pixelsPerUnit);
  // The label spacing plus 2 is the wished distance between ticks in pixels. A grid step of 1 at
  // 50 pixels per unit with spacing 3 wants 10 parts; with 10 divisions that gives ticks of 0.1, 5
  // pixels apart.
  const double wanted = std::floor(gridStep * scale / (s.labelSpacing + 2) + 0.5);
  const double tick = gridStep / NiceDivisions(s.divisions, wanted);
  if (tick * scale < 1) return ticks;
  if (double(length) / (tick * scale) > double(kMaxTicks)) return ticks;
  const double dir = pixelsPerUnit > 0 ? 1 : -1;
  const double endValue = startValue + length / pixelsPerUnit;
  const double lo = std::min(startValue, endValue), hi = std::max(startValue, endValue);
  // Ticks are numbered from the grid offset, not from the ruler's start, so the major ones stay on
  // the same values while the view scrolls. With offset 0, tick 0.1 and a start of 2.34 the first
  // index is 23, which falls outside and is skipped below.
  const long long first = (long long)std::floor((lo - gridOffset) / tick);
  const long long last = (long long)std::ceil((hi - gridOffset) / tick);
  struct Major {
    std::size_t index;
    double value;
  };
  std::vector<Major> majors;
  for (long long k = first; k <= last; ++k) {
    const double value = gridOffset + k * tick;
    // A negative scale works too: the value difference is then negative as well, and x still grows
    // from 0 to length.
    const int x = int(std::floor((value - startValue) * pixelsPerUnit + 0.5));
    if (x < 0 || x > length) continue;
    RulerTick t;
    t.position = x;
    // Major ticks come every `divisions` ticks, not every grid step: with 10 divisions and a tick
    // of a fifth of the step they lie two grid steps apart.
    if (k % s.divisions != 0) {
      // The remainder brings the 64-bit index into range before it is narrowed.
      t.length = TickLength(std::int32_t(k % 100000));
    } else {
      t.length = 6;
      // Taken before the tick is pushed, so the size is the index this tick is about to get.
      majors.push_back({ticks.size(), value});
    }
    ticks.push_back(t);
  }
  // With a negative scale rising values run leftwards. Both lists are reversed to go from left to
  // right, as the label tests below expect, and the stored indices are mirrored to match: among 31
  // ticks, index 4 becomes 26.
  if (dir < 0) std::reverse(ticks.begin(), ticks.end()), std::reverse(majors.begin(), majors.end());
  for (Major& m : majors)
    if (dir < 0) m.index = ticks.size() - 1 - m.index;
  // The fewest decimals that tell neighbouring labels apart.
  std::vector<std::string> labels(majors.size());
  // Labels 1.02 and 1.04 agree at one decimal and part at two, so the search stops at `decimals`
  // 1. If none of the twelve rounds separates them all, the labels of the last one stand.
  for (int decimals = 0; decimals <= 11; ++decimals) {
    bool distinct = true;
    for (std::size_t i = 0; i < majors.size(); ++i) {
      FWDynamicString text;
      // A value within a millionth of a tick of the offset is written as the offset itself, so
      // rounding residue cannot show in the label.
      FormatRulerLabel(text, std::fabs(majors[i].value - gridOffset) < tick * 1e-6 ? gridOffset : majors[i].value,
                       decimals);
      labels[i] = text.CString();
      if (i > 0 && labels[i] == labels[i - 1]) distinct = false;
    }
    if (distinct) break;
  }
  // Every skip-th major tick labelled, so that no two labels overlap.
  const FWFontSpec font{1, 9, 0};
  // A label ends at its tick, so its left edge must lie beyond the previous labelled tick. With
  // ticks at 50, 100 and 150 and labels 60 wide, skip 1 fails because 100 - 60 is not beyond 50,
  // while skip 2 passes with 90. If nothing fits, skip reaches the number of major ticks and only
  // the first is labelled.
  std::size_t skip = 1;
  for (; skip < std::max<std::size_t>(majors.size(), 1); ++skip) {
    bool clear = true;
    int previousRight = -100000;
    for (std::size_t i = 0; i < majors.size(); i += skip) {
      const int right = ticks[majors[i].index].position;
      const int width = FWGetTextWidth(font, labels[i].c_str(), std::int32_t(labels[i].size()));
      if (right - width <= previousRight) clear = false;
      previousRight = right;
    }
    if (clear) break;
  }
  for (std::size_t i = 0; i < majors.size(); i += skip) {
    RulerTick& t = ticks[majors[i].index];
    t.labelled = true;
    // A labelled tick runs the full height, dividing its label from the next.
    t.length = height;
    t.label = labels[i];
  }
  return ticks;
}

// This grey stays visible wherever DrawRulers puts no ruler over it, as when the view's kind has
// none or an image gets no pixels.
void DrawRulerBackground(const FWRect& a, FWDrawContext* c) {
  const FWColor grey = FWColor::RGB(50, 50, 50);
  const FWRect strips[3] = {FWRect(a.left, a.top, a.left + kRulerStrip, a.top + kRulerStrip),
                           FWRect(a.left + 14, a.top, a.right, a.top + kRulerStrip),
                           FWRect(a.left, a.top + 14, a.left + kRulerStrip, a.bottom)};
  for (const FWRect& r : strips) c->PaintRectWithColor(&r, grey);
}

namespace {

// The ruler colours stand in for the project's display colours until the
// project files keep them.
constexpr FWColor kRulerBack = FWColor::RGB(224, 224, 224);
constexpr FWColor kRulerFore = FWColor::RGB(0, 0, 0);

// One ruler drawn into an image laid out horizontally: ticks up from the
// bottom, labels right-aligned at their ticks.
void DrawRulerImage(ImageBuffer& image, const std::vector<RulerTick>& ticks, const FWColor& back,
                    const FWColor& fore) {
  FWDrawContext c(&image);
  c.SetBackColor(back);
  c.SetForeColor(fore);
  c.EraseRect(nullptr);
  const int bottom = image.Height() - 1;
  for (const RulerTick& t : ticks) {
    if (t.length <= 0) continue;
    c.MoveTo(t.position, bottom);
    // The length counts the bottom pixel, so a tick of 6 covers bottom to bottom - 5.
    c.LineTo(t.position, bottom - t.length + 1);
    if (t.labelled) {
      const int width = TextWidth(&c, t.label);
      // The text ends just left of its tick, and its baseline lies above the unlabelled ticks,
      // which are at most 6 pixels high.
      c.MoveTo(t.position - width - 1, bottom - 7);
      c.DrawString(t.label);
    }
  }
}

}  // namespace

void DrawRulers(const ViewSet& viewSet, const FWRect& a, const FWRect& port, FWDrawContext* context) {
  const ViewRecord& r = viewSet.Current();
  const FWColor back = ColorNoZero(kRulerBack), fore = ColorNoZero(kRulerFore);
  DrawRulerBackground(a, context);
  const FWRect corner(a.left, a.top, a.left + kRulerStrip, a.top + kRulerStrip);
  context->EraseRectWithColor(&corner, back);
  // Other kinds have no pair of plane axes to measure and keep the bare strips and corner.
  if (r.kind < 1 || r.kind > 6) return;
  GridDisplayServices* grid = GridDisplay::Get();
  const GridDisplaySettings g = grid ? grid->GetGridDisplaySettings() : GridDisplaySettings{};
  // Indices into the grid's scale and offset: kinds 2 and 5 run axis 2 across, kinds 1 and 4 run
  // it upright, and the rest use 0 and 1.
  const int hAxis = r.kind == 2 || r.kind == 5 ? 2 : 0, vAxis = r.kind == 1 || r.kind == 4 ? 2 : 1;
  // Top ruler: pixel 0 of its image is window column a.left + 14.
  {
    // The image is drawn in its own coordinates from (0, 0), then placed.
    const FWRect place(a.left + 14, a.top - 1, a.right + 1, a.top + kRulerStrip);
    ImageBuffer image(FWRect(0, 0, place.Width(), place.Height()));
    image.Allocate();
    if (image.HasPixels()) {
      double value0 = 0, unused = 0;
      r.WindowToPlane(a.left + 14 - port.left, 0, &value0, &unused);
      double value1 = 0;
      r.WindowToPlane(a.left + 15 - port.left, 0, &value1, &unused);
      // A difference of 0.02 between neighbouring columns means 50 pixels per unit, with its sign
      // giving the direction. Equal values give an infinite scale, which the layout answers with
      // no ticks. The width is reduced by one because position `length` itself may hold a tick.
      const auto ticks = LayoutRulerTicks(value0, 1.0 / (value1 - value0), image.Width() - 1, g.scale[hAxis],
                                          g.offset[hAxis], image.Height());
      DrawRulerImage(image, ticks, back, fore);
      context->DrawImage(&image, place);
    }
  }
  // Left ruler: laid out along x, then turned a quarter turn into place.
  {
    const int length = a.bottom - (a.top + 14);
    // One pixel wider than the length, for the same inclusive end; the turned image is equally
    // tall.
    ImageBuffer flat(FWRect(0, 0, length + 1, kRulerStrip));
    flat.Allocate();
    ImageBuffer turned(FWRect(a.left, a.top + 14, a.left + kRulerStrip, a.bottom + 1));
    turned.Allocate();
    if (flat.HasPixels() && turned.HasPixels()) {
      double unused = 0, value0 = 0, value1 = 0;
      r.WindowToPlane(0, a.top + 14 - port.top, &unused, &value0);
      r.WindowToPlane(0, a.top + 15 - port.top, &unused, &value1);
      const auto ticks =
          LayoutRulerTicks(value0, 1.0 / (value1 - value0), length, g.scale[vAxis], g.offset[vAxis], kRulerStrip);
      // A tick at position 30 of the flat image lands on row 30 of the turned one, so positions
      // count downwards from the top.
      DrawRulerImage(flat, ticks, back, fore);
      // Column x of the flat image becomes row x; its bottom the right edge.
      for (int y = 0; y < turned.Height() && y < flat.Width(); ++y)
        for (int x = 0; x < turned.Width() && x < flat.Height(); ++x)
          turned.Row32(y)[x] = flat.Row32(flat.Height() - 1 - x)[y];
      context->DrawImage(&turned, turned.GetRect());
    }
  }
}
