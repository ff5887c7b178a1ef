// The value ruler of the function-curve graph: tick spacing, label
// precision and stride, and the numbers in their short forms.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "animator/channels/fcurve_view.h"
#include "base/fw_string.h"
#include "framework/draw/fonts.h"
#include "framework/draw_context.h"

namespace {
constexpr int kRulerList = 30008;
constexpr int kZeroItem = 18, kThousandsItem = 19;

// The decimals are clamped to 0 to 30 before they are narrowed to 16 bits, so a large precision
// cannot wrap round.
std::string Fixed(double x, int decimals) {
  FWDynamicString s;
  s.SetFloat(x, 0, std::int16_t(std::clamp(decimals, 0, 30)), false);
  return s.CString();
}

std::string InItem(int item, const std::string& number) {
  FWDynamicString text;
  text.SetFromStringList(kRulerList, item);
  text.SubstituteParam(FWDynamicString(number.c_str()), 0);
  return text.CString();
}
}  // namespace

// The index counts ticks from zero and its sign is dropped, so both sides of zero look alike.
// Style 2 lengthens the tick at half a division: with 10 divisions, index 5 gets 6 pixels and
// index 4 gets 3. With one division `half` is 0, and testing that first avoids a remainder by
// zero.
std::int32_t Ruler_TickLength(std::int32_t style, std::int32_t divisions, std::int32_t index) {
  const std::int32_t k = std::abs(index);
  switch (style) {
    case 0: return 0;
    case 2: {
      const std::int32_t half = divisions / 2;
      return half > 0 && k % half == 0 ? 6 : 3;
    }
    case 3: return k % 4 == 0 ? 6 : k % 2 ? 3 : 4;
    case 4: return k % 2 ? 3 : 6;
    default: return 3;
  }
}

// Numbers from a thousand up to 1e12 are scaled down and set into a string list item. At precision
// 0, 1234567 becomes 1.234567 with one decimal in item 20. Numbers below 1 get two decimals more
// than the others, and not-a-number fails all the comparisons and reaches the last line.
std::string Ruler_FormatNumber(double x, std::int32_t precision) {
  const double a = std::fabs(x);
  if (a < 1e-40) {
    FWDynamicString zero;
    zero.SetFromStringList(kRulerList, kZeroItem);
    return zero.CString();
  }
  if (a < 1) return Fixed(x, precision + 3);
  if (a < 1000) return Fixed(x, precision + 1);
  if (a < 1e6) return InItem(kThousandsItem, Fixed(x / 1000, precision + 1));
  if (a < 1e9) return InItem(kThousandsItem + 1, Fixed(x / 1e6, precision + 1));
  if (a < 1e12) return InItem(kThousandsItem + 2, Fixed(x / 1e9, precision + 1));
  return Fixed(x, precision + 3);
}

void Ruler_Draw(FWDrawContext& context, std::int32_t tickStyle, std::int32_t divisions, const FWRect& strip,
                std::int32_t length, double perUnit, double zero, double step, double minSpacing) {
  const FWFontSpec font{1, 9, 0};
  context.SetFont(font);
  FWClipSaver clip(&context, strip);
  context.EraseRect(&strip);
  const int bottom = strip.bottom - 1;
  auto bottomLine = [&] {
    context.MoveTo(strip.left, bottom);
    context.LineTo(strip.right - 1, bottom);
  };
  // Divisions and steps stay positive; a spacing under a pixel is one pixel,
  // so no stored value can make the ticks run for ever.
  const std::int32_t d = std::max<std::int32_t>(divisions, 1);
  // The pixels one step covers. A scale of zero or one that is not finite leaves only the bottom
  // line, since the labels divide by `perUnit`.
  double m = std::fabs(perUnit * step);
  if (!std::isfinite(m) || !std::isfinite(zero) || !(std::fabs(perUnit) > 0)) return bottomLine();
  m = std::max(m, 1.0);
  double minor = m;
  // A wanted spacing wider than a step is cut down to whole steps: with m = 8 and minSpacing = 20,
  // ticks stand 16 pixels apart. Otherwise the step is split so that ticks are at least d pixels
  // apart: m = 50 and d = 10 give q = 5 and 10 pixels.
  if (minSpacing >= 2 && minSpacing > m) {
    minor = m * std::floor(minSpacing / m);
  } else {
    const double q = std::floor(m / d);
    minor = q < 1 ? m : m / q;
  }
  minor = std::max(minor, 1.0);
  const double end = strip.left + length;
  // Ticks are counted from a zero within reach of the strip (labels keep the true one).
  const double counted = FCurveView_GridOrigin(zero, minor);
  // The first tick position in [0, minor), also for a negative origin: -20 with a spacing of 50
  // gives 30.
  const double first = counted - std::floor(counted / minor) * minor;
  struct Tick {
    double at;
    long long index;
  };
  std::vector<Tick> ticks;
  for (double at = first; at <= end; at += minor) {
    if (at < strip.left) continue;
    // The index is rounded because `at` gathers small errors from the repeated additions.
    ticks.push_back({at, std::llround((at - counted) / minor)});
  }
  std::vector<double> majors;
  for (const Tick& t : ticks)
    if (t.index % d == 0) majors.push_back(t.at);
  const bool zeroInside = zero > strip.left && zero < end;
  auto valueAt = [&](double at) { return (at - zero) / perUnit; };
  auto label = [&](double at, int precision) {
    // The tick on zero's pixel is labelled as exactly 0, not as the tiny remainder the division
    // may leave.
    if (zeroInside && std::lround(at) == std::lround(zero)) return Ruler_FormatNumber(0, 1);
    return Ruler_FormatNumber(valueAt(at), precision);
  };
  // The fewest decimals that tell neighbouring labels apart.
  int precision = 0;
  for (;; ++precision) {
    if (precision > 11) {
      precision = 12;
      break;
    }
    bool equal = false;
    for (std::size_t i = 1; i < majors.size() && !equal; ++i) equal = label(majors[i], precision) == label(majors[i - 1], precision);
    if (!equal) break;
  }
  // Every stride-th major tick labelled, the labels clear of each other.
  std::vector<std::string> texts;
  std::vector<int> widths;
  for (double at : majors) {
    texts.push_back(label(at, precision));
    widths.push_back(FWGetTextWidth(font, texts.back().c_str(), std::int32_t(texts.back().size())));
  }
  std::size_t stride = 1;
  // A label ends at its tick, so it must clear the previous labelled tick by 8 pixels. With ticks
  // 30 apart and labels 25 wide, stride 1 fails (4 > 1) and stride 2 passes (4 against 31).
  for (; stride < majors.size(); ++stride) {
    bool overlap = false;
    for (std::size_t i = stride; i < majors.size() && !overlap; i += stride)
      overlap = majors[i - stride] + 4 > majors[i] - widths[i] - 4;
    if (!overlap) break;
  }
  std::size_t major = 0;
  for (const Tick& t : ticks) {
    const int x = int(std::lround(t.at));
    if (t.index % d != 0) {
      // The remainder by 4 * d keeps what styles 3 and 4 test, and is taken before the index is
      // narrowed to int.
      const int l = Ruler_TickLength(tickStyle, d, int(t.index % (4LL * d)));
      if (l <= 0) continue;
      context.MoveTo(x, bottom);
      context.LineTo(x, bottom - l + 1);
      continue;
    }
    // Counts the major ticks in the order `majors` was filled, so n also picks the matching text
    // and width.
    const std::size_t n = major++;
    if (n % stride != 0) {
      context.MoveTo(x, bottom);
      context.LineTo(x, bottom - 5);
      continue;
    }
    context.MoveTo(x, strip.top);
    context.LineTo(x, bottom);
    context.MoveTo(x - widths[n], bottom - 7);
    context.DrawString(texts[n]);
  }
  bottomLine();
}
