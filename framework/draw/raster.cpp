#include "framework/draw/raster.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

std::uint32_t Combine(std::uint32_t s, std::uint32_t d, FWRasterOp op) {
  switch (op) {
    case FWRasterOp::kSrcAnd: return s & d;
    case FWRasterOp::kSrcPaint: return s | d;
    case FWRasterOp::kSrcCopy:
    default: return s;
  }
}

FWPixelRect Intersect(const FWPixelRect& a, const FWPixelRect& b) {
  return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
}

// Half the width of an ellipse of radii rx, ry centred on row cy, at the
// middle of pixel row y.
double EllipseHalfWidth(double rx, double ry, double cy, int y) {
  const double dy = (y + 0.5 - cy) / ry;
  return rx * std::sqrt(std::max(0.0, 1.0 - dy * dy));
}

// The spans of the rows of ellipses of one box size, as EllipseSpan gives
// them for a box at the origin (a graph's key marks are a thousand boxes of
// one size).  A span's ends are the box's left plus a fraction, rounded up
// or down; the sum rounds the same way wherever the box lies when the
// fraction is exact (the full middle row) or clear of a whole pixel by far
// more than the sum's rounding error.  Sizes with an end that is not are
// worked out at each place.
struct EllipseRows {
  static constexpr int kTallest = 64;
  struct Row {
    bool any = false;
    int left = 0, right = -1;
  };
  int width = -1, height = -1;
  bool movable = false;
  Row rows[kTallest];

  // Row y's span of a box at its own place; false where the table does not
  // hold the box.
  template <class AtOrigin>
  bool Find(const FWPixelRect& box, int y, bool& any, int& left, int& right, AtOrigin atOrigin) {
    constexpr int kNear = 1 << 20;
    if (std::abs(box.left) > kNear || std::abs(box.right) > kNear) return false;
    if (box.Width() != width || box.Height() != height) Build(box.Width(), box.Height(), atOrigin);
    if (!movable) return false;
    any = y >= box.top && y < box.bottom && rows[y - box.top].any;
    if (any) left = box.left + rows[y - box.top].left, right = box.left + rows[y - box.top].right;
    return true;
  }

  template <class AtOrigin>
  void Build(int w, int h, AtOrigin atOrigin) {
    width = w, height = h;
    movable = w > 0 && h > 0 && h <= kTallest;
    const double rx = w / 2.0;
    const auto clear = [](double end) { return std::fabs(end - std::round(end)) > 1e-6; };
    for (int y = 0; movable && y < h; ++y) {
      Row& row = rows[y];
      row.any = atOrigin(FWPixelRect{0, 0, w, h}, y, row.left, row.right);
      const double half = EllipseHalfWidth(rx, h / 2.0, h / 2.0, y);
      movable = half == rx || (clear(rx - half - 0.5) && clear(rx + half - 0.5));
    }
  }
};

}  // namespace

std::uint32_t FWPixelFormat::ToColor(std::uint32_t value) const {
  switch (depth_) {
    case 1: return value & 1u ? 0xFFFFFFFFu : 0xFF000000u;
    case 8: {
      const std::uint32_t g = 255u - (value & 0xFFu);
      return 0xFF000000u | (g << 16) | (g << 8) | g;
    }
    default: return value;
  }
}

std::uint32_t FWPixelFormat::FromColor(std::uint32_t color) const {
  const int r = int((color >> 16) & 0xFF), g = int((color >> 8) & 0xFF), b = int(color & 0xFF);
  switch (depth_) {
    case 1: {
      const int toBlack = r * r + g * g + b * b;
      const int toWhite = (255 - r) * (255 - r) + (255 - g) * (255 - g) + (255 - b) * (255 - b);
      return toWhite < toBlack ? 1u : 0u;
    }
    case 8:
      // The grey nearest a colour is its mean, rounded (a third never ties).
      return 255u - std::uint32_t((r + g + b + 1) / 3);
    default: return color;
  }
}

FWRaster::FWRaster(std::uint8_t* pixels, int width, int height, std::ptrdiff_t rowBytes, FWPixelFormat format)
    : pixels_(pixels), width_(width), height_(height), rowBytes_(rowBytes), format_(format), clip_{0, 0, width, height} {
  if (!pixels_) clip_ = {};
}

void FWRaster::ClipTo(const FWPixelRect& r) { clip_ = Intersect(clip_, r); }

void FWRaster::Put(int x, int y, std::uint32_t value, FWPenMode mode) {
  std::uint32_t v = value;
  if (mode == FWPenMode::kNotXor) {
    const std::uint32_t p = Value(x, y), bits = format_.InvertBits();
    v = (p & ~bits) | (~(value ^ p) & bits);
  }
  format_.Write(Row(y), x, v);
}

void FWRaster::SetPixel(int x, int y, std::uint32_t color, FWPenMode mode) {
  if (IsVisible(x, y)) Put(x, y, format_.FromColor(color), mode);
}

void FWRaster::Line(int x0, int y0, int x1, int y1, std::uint32_t color, FWPenMode mode) {
  const std::uint32_t value = format_.FromColor(color);
  const int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
  const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
  int err = dx + dy;
  // Curves are drawn as thousands of short lines: the common pen on 32-bit
  // pixels, with the whole line inside the clip, writes them straight.
  if (mode == FWPenMode::kCopy && format_.Depth() == 32 && IsVisible(x0, y0) && IsVisible(x1, y1)) {
    std::uint32_t* p = reinterpret_cast<std::uint32_t*>(Row(y0)) + x0;
    const std::ptrdiff_t down = sy * (rowBytes_ / std::ptrdiff_t(sizeof(std::uint32_t)));
    if (dy == 0) {
      // Along a row (grid lines across a graph): one fill.
      std::fill_n(sx > 0 ? p : p - dx + 1, dx, value);
      return;
    }
    if (-dy > dx) {
      // Steep: every step goes down a row (the error term never holds it back).
      for (int n = -dy; n > 0; --n) {
        *p = value;
        if (2 * err >= dy) err += dy, p += sx;
        err += dx, p += down;
      }
      return;
    }
    for (int n = std::max(dx, -dy); n > 0; --n) {
      *p = value;
      const int e2 = 2 * err;
      if (e2 >= dy) err += dy, p += sx;
      if (e2 <= dx) err += dx, p += down;
    }
    return;
  }
  while (x0 != x1 || y0 != y1) {
    if (IsVisible(x0, y0)) Put(x0, y0, value, mode);
    const int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x0 += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y0 += sy;
    }
  }
}

void FWRaster::ColumnSteps(int x, int y, const int* rows, std::size_t count, std::uint32_t color) {
  const std::uint32_t value = format_.FromColor(color);
  // A column's pixels, top to bottom, through the row stride: a curve drawn
  // a column a step is mostly tall runs, and stepping them pixel by pixel
  // with the line's error term and clip tests is most of its cost.
  const auto run = [&](int column, int top, int bottom) {
    if (column < clip_.left || column >= clip_.right) return;
    top = std::max(top, clip_.top), bottom = std::min(bottom, clip_.bottom - 1);
    if (top > bottom) return;
    if (format_.Depth() == 32) {
      std::uint32_t* p = reinterpret_cast<std::uint32_t*>(Row(top)) + column;
      const std::ptrdiff_t down = rowBytes_ / std::ptrdiff_t(sizeof(std::uint32_t));
      for (int n = bottom - top; n >= 0; --n, p += down) *p = value;
      return;
    }
    for (int row = top; row <= bottom; ++row) format_.Write(Row(row), column, value);
  };
  // Line splits a step of d rows at its middle: the first (d + 1) / 2 rows
  // (at least the start) in the column it leaves, the rest and the end pixel
  // in the next.  A column's two parts meet at its own point: one run.
  int top = y, bottom = y;
  for (std::size_t i = 0; i < count; ++i, ++x) {
    const int to = rows[i], sy = to < y ? -1 : 1, half = (std::abs(to - y) + 1) / 2;
    const int last = y + sy * (std::max(half, 1) - 1), first = y + sy * half;
    run(x, std::min(top, last), std::max(bottom, last));
    top = std::min(first, to), bottom = std::max(first, to);
    y = to;
  }
  if (count > 0) run(x, top, bottom);
}

void FWRaster::FillRect(const FWPixelRect& r, std::uint32_t color, FWPenMode mode) {
  const std::uint32_t value = format_.FromColor(color);
  const FWPixelRect c = Intersect(r, clip_);
  for (int y = c.top; y < c.bottom; ++y)
    for (int x = c.left; x < c.right; ++x) Put(x, y, value, mode);
}

void FWRaster::InvertRect(const FWPixelRect& r) {
  const FWPixelRect c = Intersect(r, clip_);
  for (int y = c.top; y < c.bottom; ++y)
    for (int x = c.left; x < c.right; ++x) format_.Write(Row(y), x, Value(x, y) ^ format_.InvertBits());
}

bool FWRaster::EllipseSpan(const FWPixelRect& box, int y, int& left, int& right) {
  const double rx = box.Width() / 2.0, ry = box.Height() / 2.0;
  const double cx = box.left + rx, cy = box.top + ry;
  if (rx <= 0 || ry <= 0 || y < box.top || y >= box.bottom) return false;
  const double half = EllipseHalfWidth(rx, ry, cy, y);
  left = int(std::ceil(cx - half - 0.5));
  right = int(std::floor(cx + half - 0.5));
  // Every row of the box keeps at least its middle pixel, as a thin ellipse does.
  if (left > right) {
    left = int(std::floor(cx - 0.5));
    right = int(std::ceil(cx - 0.5));
  }
  left = std::max(left, box.left);
  right = std::min(right, box.right - 1);
  return left <= right;
}

bool FWRaster::BoxRowSpan(const FWPixelRect& box, int y, int& left, int& right) {
  thread_local EllipseRows table;
  bool any = false;
  if (table.Find(box, y, any, left, right, EllipseSpan)) return any;
  return EllipseSpan(box, y, left, right);
}

void FWRaster::FillEllipse(const FWPixelRect& box, std::uint32_t color, FWPenMode mode) {
  const std::uint32_t value = format_.FromColor(color);
  for (int y = std::max(box.top, clip_.top); y < std::min(box.bottom, clip_.bottom); ++y) {
    int l, r;
    if (!BoxRowSpan(box, y, l, r)) continue;
    for (int x = std::max(l, clip_.left); x <= std::min(r, clip_.right - 1); ++x) Put(x, y, value, mode);
  }
}

void FWRaster::FrameEllipse(const FWPixelRect& box, std::uint32_t color, FWPenMode mode) {
  const std::uint32_t value = format_.FromColor(color);
  // The boundary: pixels of the filled ellipse next to one outside it, each
  // once.  Each row's span is worked out once, not for every neighbour.
  struct Span {
    bool any = false;
    int left = 0, right = -1;
    bool Holds(int x) const { return any && x >= left && x <= right; }
  };
  const auto span = [&box](int y) {
    Span s;
    s.any = BoxRowSpan(box, y, s.left, s.right);
    return s;
  };
  const int top = std::max(box.top, clip_.top), bottom = std::min(box.bottom, clip_.bottom);
  Span above = span(top - 1), here = span(top);
  for (int y = top; y < bottom; ++y) {
    const Span below = span(y + 1);
    if (here.any)
      for (int x = std::max(here.left, clip_.left); x <= std::min(here.right, clip_.right - 1); ++x)
        if (x == here.left || x == here.right || !above.Holds(x) || !below.Holds(x)) Put(x, y, value, mode);
    above = here;
    here = below;
  }
}

void FWRaster::Blend(int x, int y, std::uint32_t color, int coverage) {
  if (coverage <= 0 || !IsVisible(x, y)) return;
  if (format_.HasPalette() || coverage >= 255) {
    if (coverage >= 128) Put(x, y, format_.FromColor(color | 0xFF000000), FWPenMode::kCopy);
    return;
  }
  const std::uint32_t p = Value(x, y);
  std::uint32_t out = 0xFF000000;
  for (int shift = 0; shift < 24; shift += 8) {
    const int s = int((color >> shift) & 0xFF), d = int((p >> shift) & 0xFF);
    out |= std::uint32_t(d + ((s - d) * coverage + 127) / 255) << shift;
  }
  Put(x, y, out, FWPenMode::kCopy);
}

void FWRaster::MoveSpan(int fromY, int fromX, int toY, int toX, int count) {
  if (count <= 0) return;
  if (format_.Depth() >= 8) {
    const int bytes = format_.Depth() / 8;
    std::memmove(Row(toY) + toX * bytes, Row(fromY) + fromX * bytes, std::size_t(count) * std::size_t(bytes));
    return;
  }
  // Bits share bytes: go in the order that never reads a pixel already written.
  if (toX > fromX) {
    for (int i = count - 1; i >= 0; --i) format_.Write(Row(toY), toX + i, Value(fromX + i, fromY));
  } else {
    for (int i = 0; i < count; ++i) format_.Write(Row(toY), toX + i, Value(fromX + i, fromY));
  }
}

FWPixelRect FWRaster::Scroll(const FWPixelRect& area, int dx, int dy) {
  const FWPixelRect r = Intersect(area, {0, 0, width_, height_});
  if (r.IsEmpty() || (dx == 0 && dy == 0)) return {};
  if (std::abs(dx) >= r.Width() || std::abs(dy) >= r.Height()) return r;
  const int w = r.Width() - std::abs(dx);
  auto move = [&](int y) { MoveSpan(y, r.left + std::max(-dx, 0), y + dy, r.left + std::max(dx, 0), w); };
  // Rows go in the order that never overwrites a row not yet moved.
  if (dy > 0) {
    for (int y = r.bottom - 1 - dy; y >= r.top; --y) move(y);
  } else {
    for (int y = r.top - dy; y < r.bottom; ++y) move(y);
  }
  FWPixelRect uncovered;
  if (dx > 0) uncovered = {r.left, r.top, r.left + dx, r.bottom};
  if (dx < 0) uncovered = {r.right + dx, r.top, r.right, r.bottom};
  if (dy > 0) uncovered = FWUnionRect(uncovered, {r.left, r.top, r.right, r.top + dy});
  if (dy < 0) uncovered = FWUnionRect(uncovered, {r.left, r.bottom + dy, r.right, r.bottom});
  return uncovered;
}

void FWRaster::Copy(int dx, int dy, const FWPixelSource& src, const FWPixelRect& from, FWRasterOp op) {
  // Keep the source inside its pixels, moving the destination along.
  FWPixelRect s = Intersect(from, {0, 0, src.width, src.height});
  const int offX = dx - from.left, offY = dy - from.top;
  FWPixelRect d{s.left + offX, s.top + offY, s.right + offX, s.bottom + offY};
  d = Intersect(d, clip_);
  for (int y = d.top; y < d.bottom; ++y)
    for (int x = d.left; x < d.right; ++x) {
      const std::uint32_t value = format_.Convert(src.Value(x - offX, y - offY), src.format);
      format_.Write(Row(y), x, Combine(value, Value(x, y), op));
    }
}

void FWRaster::Stretch(const FWPixelRect& to, const FWPixelSource& src, const FWPixelRect& from, FWRasterOp op) {
  if (to.IsEmpty() || from.IsEmpty()) return;
  const double fx = double(from.Width()) / to.Width(), fy = double(from.Height()) / to.Height();
  const FWPixelRect d = Intersect(to, clip_);
  const FWPixelRect bounds{0, 0, src.width, src.height};
  for (int y = d.top; y < d.bottom; ++y) {
    const double sy0 = from.top + (y - to.top) * fy, sy1 = sy0 + fy;
    for (int x = d.left; x < d.right; ++x) {
      const double sx0 = from.left + (x - to.left) * fx, sx1 = sx0 + fx;
      double sum[4] = {0, 0, 0, 0}, area = 0;
      for (int sy = int(std::floor(sy0)); sy < sy1; ++sy) {
        const double hy = std::min<double>(sy + 1, sy1) - std::max<double>(sy, sy0);
        for (int sx = int(std::floor(sx0)); sx < sx1; ++sx) {
          if (!bounds.Contains({sx, sy})) continue;
          const double w = hy * (std::min<double>(sx + 1, sx1) - std::max<double>(sx, sx0));
          if (w <= 0) continue;
          const std::uint32_t p = src.At(sx, sy);
          for (int c = 0; c < 4; ++c) sum[c] += w * double((p >> (8 * c)) & 0xFF);
          area += w;
        }
      }
      if (area <= 0) continue;
      std::uint32_t s = 0;
      for (int c = 0; c < 4; ++c) s |= std::uint32_t(std::lround(sum[c] / area)) << (8 * c);
      format_.Write(Row(y), x, Combine(format_.FromColor(s), Value(x, y), op));
    }
  }
}

bool FWClipSegment(double& x0, double& y0, double& x1, double& y1, double limit) {
  auto code = [limit](double x, double y) {
    int c = 0;
    if (y > limit) c |= 1;
    if (y < -limit) c |= 2;
    if (x > limit) c |= 4;
    if (x < -limit) c |= 8;
    return c;
  };
  int c0 = code(x0, y0), c1 = code(x1, y1);
  for (;;) {
    if (!(c0 | c1)) return true;
    if (c0 & c1) return false;
    const int c = c0 ? c0 : c1;
    double x, y;
    if (c & 1) {
      x = x0 + (x1 - x0) * (limit - y0) / (y1 - y0);
      y = limit;
    } else if (c & 2) {
      x = x0 + (x1 - x0) * (-limit - y0) / (y1 - y0);
      y = -limit;
    } else if (c & 4) {
      y = y0 + (y1 - y0) * (limit - x0) / (x1 - x0);
      x = limit;
    } else {
      y = y0 + (y1 - y0) * (-limit - x0) / (x1 - x0);
      x = -limit;
    }
    if (c == c0) {
      x0 = x, y0 = y, c0 = code(x0, y0);
    } else {
      x1 = x, y1 = y, c1 = code(x1, y1);
    }
  }
}
