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

}  // namespace

std::uint32_t FWPixelSource::At(int x, int y) const {
  const std::uint8_t* row = pixels + y * rowBytes;
  switch (depth) {
    case 1: return (row[x / 8] >> (7 - x % 8)) & 1 ? 0xFFFFFFFF : 0x00000000;
    case 8: {
      const std::uint8_t g = std::uint8_t(255 - row[x]);
      return 0xFF000000 | (std::uint32_t(g) << 16) | (std::uint32_t(g) << 8) | g;
    }
    default: return reinterpret_cast<const std::uint32_t*>(row)[x];
  }
}

FWRaster::FWRaster(std::uint8_t* pixels, int width, int height, std::ptrdiff_t rowBytes)
    : pixels_(pixels), width_(width), height_(height), rowBytes_(rowBytes), clip_{0, 0, width, height} {
  if (!pixels_) clip_ = {};
}

void FWRaster::ClipTo(const FWPixelRect& r) { clip_ = Intersect(clip_, r); }

void FWRaster::Put(int x, int y, std::uint32_t color, FWPenMode mode) {
  std::uint32_t& p = Row(y)[x];
  if (mode == FWPenMode::kNotXor) p = (p & 0xFF000000) | (~(color ^ p) & 0x00FFFFFF);
  else p = color;
}

void FWRaster::SetPixel(int x, int y, std::uint32_t color, FWPenMode mode) {
  if (IsVisible(x, y)) Put(x, y, color, mode);
}

void FWRaster::Line(int x0, int y0, int x1, int y1, std::uint32_t color, FWPenMode mode) {
  const int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
  const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
  int err = dx + dy;
  while (x0 != x1 || y0 != y1) {
    SetPixel(x0, y0, color, mode);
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

void FWRaster::FillRect(const FWPixelRect& r, std::uint32_t color, FWPenMode mode) {
  const FWPixelRect c = Intersect(r, clip_);
  for (int y = c.top; y < c.bottom; ++y)
    for (int x = c.left; x < c.right; ++x) Put(x, y, color, mode);
}

void FWRaster::InvertRect(const FWPixelRect& r) {
  const FWPixelRect c = Intersect(r, clip_);
  for (int y = c.top; y < c.bottom; ++y)
    for (int x = c.left; x < c.right; ++x) Row(y)[x] ^= 0x00FFFFFF;
}

bool FWRaster::EllipseSpan(const FWPixelRect& box, int y, int& left, int& right) {
  const double rx = box.Width() / 2.0, ry = box.Height() / 2.0;
  const double cx = box.left + rx, cy = box.top + ry;
  if (rx <= 0 || ry <= 0 || y < box.top || y >= box.bottom) return false;
  const double dy = (y + 0.5 - cy) / ry;
  const double half = rx * std::sqrt(std::max(0.0, 1.0 - dy * dy));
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

void FWRaster::FillEllipse(const FWPixelRect& box, std::uint32_t color, FWPenMode mode) {
  for (int y = std::max(box.top, clip_.top); y < std::min(box.bottom, clip_.bottom); ++y) {
    int l, r;
    if (!EllipseSpan(box, y, l, r)) continue;
    for (int x = std::max(l, clip_.left); x <= std::min(r, clip_.right - 1); ++x) Put(x, y, color, mode);
  }
}

void FWRaster::FrameEllipse(const FWPixelRect& box, std::uint32_t color, FWPenMode mode) {
  // The boundary: pixels of the filled ellipse next to one outside it, each once.
  auto inside = [&box](int x, int y) {
    int l, r;
    return EllipseSpan(box, y, l, r) && x >= l && x <= r;
  };
  for (int y = std::max(box.top, clip_.top); y < std::min(box.bottom, clip_.bottom); ++y) {
    int l, r;
    if (!EllipseSpan(box, y, l, r)) continue;
    for (int x = std::max(l, clip_.left); x <= std::min(r, clip_.right - 1); ++x)
      if (x == l || x == r || !inside(x, y - 1) || !inside(x, y + 1)) Put(x, y, color, mode);
  }
}

void FWRaster::Blend(int x, int y, std::uint32_t color, int coverage) {
  if (coverage <= 0 || !IsVisible(x, y)) return;
  std::uint32_t& p = Row(y)[x];
  if (coverage >= 255) {
    p = color | 0xFF000000;
    return;
  }
  std::uint32_t out = 0xFF000000;
  for (int shift = 0; shift < 24; shift += 8) {
    const int s = int((color >> shift) & 0xFF), d = int((p >> shift) & 0xFF);
    out |= std::uint32_t(d + ((s - d) * coverage + 127) / 255) << shift;
  }
  p = out;
}

FWPixelRect FWRaster::Scroll(const FWPixelRect& area, int dx, int dy) {
  const FWPixelRect r = Intersect(area, {0, 0, width_, height_});
  if (r.IsEmpty() || (dx == 0 && dy == 0)) return {};
  if (std::abs(dx) >= r.Width() || std::abs(dy) >= r.Height()) return r;
  const int w = r.Width() - std::abs(dx);
  auto move = [&](int y) {
    std::memmove(Row(y + dy) + r.left + std::max(dx, 0), Row(y) + r.left + std::max(-dx, 0), std::size_t(w) * 4);
  };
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
      std::uint32_t& p = Row(y)[x];
      p = Combine(src.At(x - offX, y - offY), p, op);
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
      std::uint32_t& p = Row(y)[x];
      p = Combine(s, p, op);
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
