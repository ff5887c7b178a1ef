// Composing the function-curve graph off screen: the background layers
// (selection bands, grid, other channels, reference), the edited channel's
// derivatives, curve, keys, frame marks and labels, the time lines, and the
// two rulers.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "animator/channels/channel.h"
#include "animator/channels/channel_values.h"
#include "animator/channels/curves/curve_block.h"
#include "animator/channels/curves/curve_evaluate.h"
#include "animator/channels/curves/project_time.h"
#include "animator/channels/fcurve_view.h"
#include "base/fw_string.h"
#include "base/number_format.h"
#include "framework/draw/fonts.h"
#include "framework/draw/image_buffer.h"
#include "framework/draw_context.h"

namespace {

constexpr int kLabelList = 30010;
constexpr FWColor kMarkerColour = FWColor::RGB(255, 255, 0);
constexpr FWColor kNegativeSpeed = FWColor::RGB(0, 0, 255);

// Far pixel positions are held where the context can still draw toward them.
// Halves round away from zero, as std::lround has them, without its call
// (one a column of every curve): within the clamp the fraction is exact.
int Pixel(double v) {
  if (!std::isfinite(v)) return v < 0 ? -30000 : 30000;
  v = std::clamp(v, -30000.0, 30000.0);
  const int whole = int(v);
  const double fraction = v - whole;
  return whole + (fraction >= 0.5) - (fraction <= -0.5);
}

double ColumnTime(const FCurveView& view, int column) { return (column - view.timeOffset) / view.timeScale; }

bool IsSpeedCurve(const CurveBlock* curve) { return curve && curve->type == CurveSpeed; }

double FrameSampled(CurveBlock* curve, double t) { return FCurveView_FrameSampled(curve, t); }

// A line through one row per column, from column 0 to the last, drawn in
// one call.
template <class Row>
void ColumnLine(FWDrawContext& c, int last, Row row) {
  c.MoveTo(0, row(0));
  std::vector<int> rows;
  try {
    rows.resize(std::size_t(std::max(last, 0)));
  } catch (...) {
    for (int i = 1; i <= last; ++i) c.LineTo(i, row(i));
    return;
  }
  for (int i = 1; i <= last; ++i) rows[std::size_t(i - 1)] = row(i);
  c.ColumnLineTo(rows.data(), rows.size());
}

// A polyline over every column of the image, from column 0.
template <class Value>
void Polyline(FWDrawContext& c, const FCurveView& view, double scale, Value value) {
  const int last = view.curveRect.Width();
  // The curve's values first, then their rows: a loop of nothing but the
  // curve's calls, and one of arithmetic the processor overlaps.
  std::vector<double> values;
  try {
    values.resize(std::size_t(std::max(last, 0)) + 1);
  } catch (...) {
    ColumnLine(c, last, [&](int i) { return Pixel(FCurveView_ValueY(view, value(ColumnTime(view, i)), scale)); });
    return;
  }
  for (int i = 0; i <= std::max(last, 0); ++i) values[std::size_t(i)] = value(ColumnTime(view, i));
  ColumnLine(c, last, [&](int i) { return Pixel(FCurveView_ValueY(view, values[std::size_t(i)], scale)); });
}

void DrawFrameSampled(FWDrawContext& c, const FCurveView& view, CurveBlock* curve, double scale, const FWColor& colour) {
  c.SetForeColor(colour);
  // Without a frame table the frames give the curve's own value: one call a
  // column fewer.
  if (curve && !curve->frameTable) Polyline(c, view, scale, [curve](double t) { return Curve_Evaluate(curve, t, 0); });
  else Polyline(c, view, scale, [curve](double t) { return FrameSampled(curve, t); });
}

// Lines at origin + k x spacing inside 0 .. extent - 1; at most one a pixel.
template <class Line>
void GridLines(double origin, double spacing, int extent, Line line) {
  if (!(spacing >= 1) || !std::isfinite(origin)) return;
  origin = FCurveView_GridOrigin(origin, spacing);
  const double first = std::ceil(-origin / spacing), last = std::floor((extent - 1 - origin) / spacing);
  for (double k = first; k <= last; ++k) line(Pixel(origin + k * spacing));
}

// The layers under the curves: the background colour, the selection bands
// and the grid, as filling the image and then drawing the bands and lines in
// that order would leave them (lines and bands opaque, their end pixels
// drawn).  Each layer is the same down the rows or across them, so every row
// is one of three, composed once and copied in: the grid's vertical lines
// drawn down their columns, some two hundred over a wide graph, cost as
// much as the whole fill.
void PaintBackground(ImageBuffer& image, const FCurveView& view) {
  // The view's images are 32-bit and the graph's size (FCurveView_SetBounds);
  // the lines' places come from the graph, as the mapping's do.
  if (!image.HasPixels() || image.GetDepth() != 32) return;
  const int width = image.Width(), height = image.Height();
  const auto opaque = [&view](int colour) { return view.colors[colour].Word() | 0xFF000000u; };
  const auto span = [](int a, int b, int extent, int& from, int& to) {
    from = std::clamp(std::min(a, b), 0, extent), to = std::clamp(std::max(a, b), 0, extent);
  };
  const double x0 = FCurveView_TimeX(view, 0), y0 = FCurveView_ValueY(view, 0, view.channelScale);
  const bool grid = view.displayFlags & kCurveGrid;
  // The time axis' three columns, then the vertical grid lines.
  std::vector<int> gridColumns;
  if (grid) {
    for (int d = -1; d <= 1; ++d) gridColumns.push_back(Pixel(x0) + d);
    GridLines(x0, FCurveView_GridSpacing(view.timeGridStep, view.timeScale, view.timeGridMinPixels),
              view.curveRect.Width(), [&](int x) { gridColumns.push_back(x); });
  }
  const auto addGridColumns = [&](std::vector<std::uint32_t>& row) {
    for (int x : gridColumns)
      if (x >= 0 && x < width) row[std::size_t(x)] = opaque(kColourGrid);
  };
  // Outside the value band: the time band, or its line when it has no width.
  std::vector<std::uint32_t> plain(std::size_t(width), view.colors[kColourBackground].Word());
  if (view.displayFlags & kCurveTimeBand) {
    const int a = Pixel(FCurveView_TimeX(view, view.timeFrom)), b = Pixel(FCurveView_TimeX(view, view.timeTo));
    int from = 0, to = 0;
    span(a, view.timeFrom == view.timeTo ? a + 1 : b, width, from, to);
    std::fill(plain.begin() + from, plain.begin() + to, opaque(kColourTimeBand));
  }
  addGridColumns(plain);
  // The value band across the whole width (its line without width in the
  // time band's colour), the grid's columns over it.
  std::vector<std::uint32_t> band;
  int bandTop = 0, bandBottom = 0;
  if (view.displayFlags & kCurveValueBand) {
    const int a = Pixel(FCurveView_ValueY(view, view.valueFrom, view.channelScale));
    const int b = Pixel(FCurveView_ValueY(view, view.valueTo, view.channelScale));
    const bool line = view.valueFrom == view.valueTo;
    span(a, line ? a + 1 : b, height, bandTop, bandBottom);
    band.assign(std::size_t(width), opaque(line ? kColourTimeBand : kColourValueBand));
    addGridColumns(band);
  }
  // The value axis' three rows and the horizontal grid lines, whole rows.
  std::vector<bool> gridRows(static_cast<std::size_t>(height));
  const auto addGridRow = [&](int y) {
    if (y >= 0 && y < height) gridRows[std::size_t(y)] = true;
  };
  if (grid) {
    for (int d = -1; d <= 1; ++d) addGridRow(Pixel(y0) + d);
    GridLines(y0, FCurveView_GridSpacing(view.valueGridStep, view.valueScale * view.channelScale, view.valueGridMinPixels),
              view.curveRect.Height(), addGridRow);
  }
  const std::vector<std::uint32_t> gridRow(std::size_t(width), opaque(kColourGrid));
  for (int y = 0; y < height; ++y) {
    const std::vector<std::uint32_t>& row =
        gridRows[std::size_t(y)] ? gridRow : y >= bandTop && y < bandBottom ? band : plain;
    std::memcpy(image.Row32(y), row.data(), std::size_t(width) * sizeof(std::uint32_t));
  }
}

// The background layers into an image: the bands and the grid, then the
// other channels and the reference curve through its context.
void DrawBackgroundLayers(ImageBuffer& image, FWDrawContext& c, const FCurveView& view) {
  PaintBackground(image, view);
  if (view.displayFlags & kCurveOtherChannels)
    for (const auto& [key, entry] : view.curveSet.entries) {
      if (!(entry.flags & kCurveEntryShown) || !entry.channel || entry.channel == view.active) continue;
      if (CurveBlock* curve = Channel_EditCurve(entry.channel)) DrawFrameSampled(c, view, curve, entry.scale, entry.colour);
    }
  if ((view.displayFlags & kCurveReference) && view.reference)
    DrawFrameSampled(c, view, view.reference.get(), view.channelScale, view.colors[kColourReference]);
}

// The derivative of the order over the plot area: 26 pixels clear at the
// top and 10 on the other sides, its extent filling the height.
void DrawDerivative(FWDrawContext& c, const FCurveView& view, CurveBlock* curve, int order, const FWColor& colour) {
  const int width = view.curveRect.Width(), height = view.curveRect.Height();
  const int columns = width - 20 + 1;
  if (columns <= 0) return;
  std::vector<float> values;
  try {
    values.resize(std::size_t(columns));
  } catch (...) {
    return;
  }
  for (int i = 0; i < columns; ++i) values[std::size_t(i)] = float(Curve_DerivativeAt(curve, order, ColumnTime(view, i), 0));
  // The extent of the finite values alone (none leaves it empty), its
  // width in double: two floats' difference can pass a float's range.
  float low = std::numeric_limits<float>::infinity(), high = -low;
  for (float v : values)
    if (std::isfinite(v)) low = std::min(low, v), high = std::max(high, v);
  const double top = 26, bottom = height - 10;
  auto row = [&](float d) {
    if (!(high > low)) return Pixel((top + bottom) / 2);
    return Pixel((d - low) * (top - bottom) / (double(high) - low) + bottom);
  };
  c.SetForeColor(colour);
  ColumnLine(c, columns - 1, [&](int i) { return row(values[std::size_t(i)]); });
}

void DrawContinuous(FWDrawContext& c, const FCurveView& view, CurveBlock* curve) {
  c.SetForeColor(view.colors[kColourCurve]);
  Polyline(c, view, view.channelScale, [curve](double t) { return Curve_Evaluate(curve, t, 0); });
}

// Below zero the speed is drawn blue; at a crossing the line first runs to
// the zero row.
void DrawSpeed(FWDrawContext& c, const FCurveView& view, CurveBlock* curve) {
  const int width = view.curveRect.Width();
  const int zero = Pixel(FCurveView_ValueY(view, 0, view.channelScale));
  double previous = Curve_Evaluate(curve, ColumnTime(view, 0), 0);
  c.SetForeColor(previous < 0 ? kNegativeSpeed : view.colors[kColourCurve]);
  c.MoveTo(0, Pixel(FCurveView_ValueY(view, previous, view.channelScale)));
  for (int i = 1; i <= width; ++i) {
    const double v = Curve_Evaluate(curve, ColumnTime(view, i), 0);
    if ((v < 0) != (previous < 0)) {
      c.LineTo(i - 1, zero);
      c.SetForeColor(v < 0 ? kNegativeSpeed : view.colors[kColourCurve]);
    }
    c.LineTo(i, Pixel(FCurveView_ValueY(view, v, view.channelScale)));
    previous = v;
  }
}

void KeyMark(FWDrawContext& c, int x, int y, bool square, bool filled) {
  const FWRect r(x - 3, y - 3, x + 4, y + 4);
  if (square && filled) c.PaintRect(&r);
  else if (square) c.FrameRect(r);
  else if (filled) c.PaintOvalWithPen(r);
  else c.FrameOval(r);
}

void HandleEnd(FWDrawContext& c, int x, int y) {
  const FWRect r(x - 1, y - 1, x + 2, y + 2);
  c.PaintRect(&r);
}

// A Bezier key's handle 30 pixels along an angle in degrees of value per
// second, toward later times (sign 1) or earlier ones (-1).
void BezierHandle(FWDrawContext& c, const FCurveView& view, int x, int y, double degrees, int sign) {
  double dx = 0, dy = 0;
  if (!FCurveView_BezierHandleEnd(view, degrees, sign, &dx, &dy)) return;
  const int ex = Pixel(x + dx), ey = Pixel(y + dy);
  c.MoveTo(x - 1, y);
  c.LineTo(ex, ey);
  HandleEnd(c, ex, ey);
}

void DrawKeys(FWDrawContext& c, const FCurveView& view, CurveBlock* curve) {
  const FWColor handles = view.colors[kColourHandles], keys = view.colors[kColourKeys];
  const bool speed = IsSpeedCurve(curve);
  const auto at = [&](double t, double v) {
    return std::pair{Pixel(FCurveView_TimeX(view, t)), Pixel(FCurveView_ValueY(view, v, view.channelScale))};
  };
  if (curve->count < 2 || !curve->firstKey) {
    auto [x, y] = at(curve->startTime, speed ? 0 : curve->constant);
    c.SetForeColor(keys);
    KeyMark(c, x, y, false, false);
    return;
  }
  const bool bezier = curve->type == CurveBezier || curve->type == CurveWeightedBezier;
  for (CurveKey* k = curve->firstKey; k; k = static_cast<CurveKey*>(k->next)) {
    auto* previous = static_cast<CurveKey*>(k->previous);
    auto* next = static_cast<CurveKey*>(k->next);
    const double v = speed ? k->speed : k->value;
    auto [x, y] = at(k->time, v);
    const bool selected = k->flags & KeySelectedBit;
    if (bezier) {
      c.SetForeColor(handles);
      if (!(k->tangentFlags & TangentStraightOutBit) && next) BezierHandle(c, view, x, y, k->outAngle, 1);
      if (!(k->tangentFlags & TangentStraightInBit) && previous) BezierHandle(c, view, x, y, k->inAngle, -1);
      c.SetForeColor(keys);
      KeyMark(c, x, y, k->tangentFlags & TangentByHandBit, selected);
    } else if (speed) {
      double hx = 0, hy = 0;
      FCurveView_SpeedHandle(k, &hx, &hy);
      const int dx = Pixel(hx), dy = Pixel(hy);
      c.SetForeColor(handles);
      c.MoveTo(x - dx, y - dy);
      c.LineTo(x + dx, y + dy);
      HandleEnd(c, x - dx, y - dy);
      HandleEnd(c, x + dx, y + dy);
      c.SetForeColor(keys);
      KeyMark(c, x, y, false, selected);
    } else {
      c.SetForeColor(keys);
      KeyMark(c, x, y, false, selected);
    }
  }
}

void DrawFrameMarks(FWDrawContext& c, const FCurveView& view, const CurveBlock* curve) {
  if (!curve->frameTable) return;
  c.SetForeColor(view.colors[kColourKeys]);
  for (const FrameEntry& e : *curve->frameTable) {
    const int x = Pixel(FCurveView_TimeX(view, Time_FrameToTime(e.frame)));
    const int y = Pixel(FCurveView_ValueY(view, e.value, view.channelScale));
    c.MoveTo(x - 2, y);
    c.LineTo(x + 2, y);
    c.MoveTo(x, y - 2);
    c.LineTo(x, y + 2);
  }
}

std::string LabelText(int item, double value) {
  unsigned char number[256];
  FormatNumber(number, value);
  FWDynamicString text, param;
  text.SetFromStringList(kLabelList, item);
  param.Set(number + 1, number[0]);
  text.SubstituteParam(param, 0);
  return text.CString();
}

void DrawLabels(FWDrawContext& c, const FCurveView& view, const CurveBlock* curve) {
  const FWFontSpec font{1, 9, 0};
  c.SetFont(font);
  std::int32_t ascent = 0, descent = 0, leading = 0;
  FWGetFontMetrics(font, ascent, descent, leading);
  const int line = ascent + descent + leading;
  c.SetForeColor(view.colors[kColourLabels]);
  const bool speed = IsSpeedCurve(curve);
  auto label = [&](double t, double v) {
    const int x = Pixel(FCurveView_TimeX(view, t)), y = Pixel(FCurveView_ValueY(view, v, view.channelScale));
    c.MoveTo(x, y - (line + 5) - 5);
    c.DrawString(LabelText(1, t));
    c.MoveTo(x, y - 5);
    c.DrawString(LabelText(2, v));
  };
  constexpr std::uint32_t kShownBits = KeySelectedBit | KeySelected2Bit;
  if (curve->count < 2 || !curve->firstKey) {
    if (curve->flags & (CurveSelectedBit | CurveSelected2Bit)) label(curve->startTime, curve->constant);
    return;
  }
  for (const CurveKey* k = curve->firstKey; k; k = static_cast<const CurveKey*>(k->next))
    if (k->flags & kShownBits) label(k->time, speed ? k->speed : k->value);
}

void DrawEditedChannel(FWDrawContext& c, const FCurveView& view) {
  CurveBlock* curve = Channel_EditCurve(view.active);
  if (!curve) return;
  const bool speed = IsSpeedCurve(curve);
  if (!speed) {
    if (view.displayFlags & kCurveAcceleration) DrawDerivative(c, view, curve, 2, view.colors[kColourAcceleration]);
    if (view.displayFlags & kCurveVelocity) DrawDerivative(c, view, curve, 1, view.colors[kColourVelocity]);
  }
  if (speed) {
    DrawSpeed(c, view, curve);
    DrawKeys(c, view, curve);
  } else {
    // Without a frame table the frame-sampled line covers this one pixel for pixel.
    if (curve->frameTable) DrawContinuous(c, view, curve);
    DrawFrameSampled(c, view, curve, view.channelScale, view.colors[kColourFrameCurve]);
    DrawKeys(c, view, curve);
    DrawFrameMarks(c, view, curve);
  }
  DrawLabels(c, view, curve);
}

}  // namespace

double FCurveView_FrameSampled(CurveBlock* curve, double t) {
  // Without a frame table the frames give the curve's own value.
  if (curve && !curve->frameTable) return Curve_Evaluate(curve, t, 0);
  const std::int32_t n = Time_FrameContaining(t);
  const double tn = Time_FrameToTime(n), duration = Time_FrameDuration();
  return Curve_ValueAtFrame(curve, n, tn, t, duration > 0 ? (t - tn) / duration : 0);
}

bool FCurveView_BezierHandleEnd(const FCurveView& view, double degrees, int sign, double* dx, double* dy) {
  const double a = degrees * RadiansPerDegree;
  const double x = std::cos(a) * view.timeScale, y = -std::sin(a) * view.valueScale * view.channelScale;
  const double length = std::hypot(x, y);
  if (!(length > 0) || !std::isfinite(length)) return false;
  *dx = sign * x * 30 / length, *dy = sign * y * 30 / length;
  return true;
}

void FCurveView_SpeedHandle(const CurveKey* key, double* dx, double* dy) {
  auto* next = static_cast<const CurveKey*>(key->next);
  const CurveKey* other = next ? next : static_cast<const CurveKey*>(key->previous);
  const double span = other ? std::fabs(other->time - key->time) : 0;
  const double a = std::atan(span > 0 ? key->acceleration / span : 0);
  *dx = 30 * std::cos(a), *dy = -30 * std::sin(a);
}

void FCurveView_RenderBackground(FCurveView& view) {
  if (!view.background) return;
  DrawBackgroundLayers(*view.background, *view.background->GetDrawContext(), view);
}

void FCurveView_Render(FCurveView& view, const FCurveTimeLines& lines) {
  if (!view.image || !(view.timeScale != 0) || !(view.valueScale != 0)) return;
  FWDrawContext* c = view.image->GetDrawContext();
  c->SetForeColor(kFWBlack);
  c->SetBackColor(kFWWhite);
  if (view.background && view.background->Width() == view.image->Width() &&
      view.background->Height() == view.image->Height()) {
    ImageCopyPixels(view.background.get(), view.image.get());
  } else {
    DrawBackgroundLayers(*view.image, *c, view);
  }
  if (view.active) DrawEditedChannel(*c, view);
  if (view.displayFlags & kCurveTimeLines) {
    const int height = view.curveRect.Height();
    auto line = [&](double t) {
      const int x = Pixel(FCurveView_TimeX(view, t));
      c->MoveTo(x, 0);
      c->LineTo(x, height - 1);
    };
    if (lines.markersShown) {
      c->SetForeColor(kMarkerColour);
      for (double t : lines.markers) line(t);
    }
    c->SetForeColor(view.colors[kColourCurrentTime]);
    line(lines.current);
  }
}

void FCurveView_Blit(FWDrawContext& context, FCurveView& view, const FCurveTimeRuler& timeRuler) {
  if (!view.image) return;
  const int width = view.image->Width(), height = view.image->Height();
  if ((view.displayFlags & kCurveRulers) && width > 17 && height > 20) {
    FWDrawContext* c = view.image->GetDrawContext();
    const FWColor ink = view.colors[kColourRulerInk], paper = view.colors[kColourRulerPaper];
    // The time ruler along the top, after the corner box.
    ImageBuffer timeStrip(FWRect(0, 0, width - 1 - 16, 20), 32);
    if (timeStrip.HasPixels()) {
      timeStrip.Fill(paper);
      FWDrawContext* t = timeStrip.GetDrawContext();
      const FWRect strip(0, 0, timeStrip.Width(), 20);
      t->SetClipRect(&strip);
      if (timeRuler) timeRuler(*t, strip, (16 - view.timeOffset) / view.timeScale, view.timeScale, view.rulerMarker);
      t->SetForeColor(ink);
      t->MoveTo(0, 19);
      t->LineTo(strip.right - 1, 19);
    }
    // The value ruler drawn lying down, then stood up: strip position x
    // lands on row (height - 1) - (x - 19).
    ImageBuffer valueStrip(FWRect(19, 15, height + 4, 31), 32);
    std::unique_ptr<ImageBuffer> standing;
    if (valueStrip.HasPixels()) {
      FWDrawContext* v = valueStrip.GetDrawContext();
      v->SetForeColor(ink);
      v->SetBackColor(paper);
      const double zeroRow = FCurveView_ValueY(view, 0, view.channelScale);
      Ruler_Draw(*v, view.rulerTickStyle, view.rulerDivisions, valueStrip.GetRect(), height - 1,
                 view.valueScale * view.channelScale, (height - 1) - zeroRow + 19, view.valueGridStep,
                 view.valueGridMinPixels);
      standing = ImageRotatedCopy(&valueStrip, 0);
    }
    const FWRect corner(0, 0, 16, 16);
    c->PaintRectWithColor(&corner, paper);
    if (timeStrip.HasPixels())
      c->CopyBits(&timeStrip, FWRect(0, 0, timeStrip.Width(), 20), FWRect(16, 0, 16 + timeStrip.Width(), 20));
    if (standing) {
      const int w = standing->Width(), h = standing->Height();
      c->CopyBits(standing.get(), standing->GetRect(), FWRect(0, 15, w, 15 + h));
    }
  }
  const FWRect all(0, 0, width, height);
  context.CopyBits(view.image.get(), all, view.curveRect);
}

void FCurveView_RenderAndBlit(FWDrawContext& context, FCurveView& view, const FCurveTimeLines& lines,
                              const FCurveTimeRuler& timeRuler) {
  FCurveView_Render(view, lines);
  FCurveView_Blit(context, view, timeRuler);
}
