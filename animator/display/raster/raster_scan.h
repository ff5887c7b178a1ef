#pragma once
// Scan conversion shared by every polygon fill: edges, spans and the row
// walk, over N interpolants per vertex (the first k of them in use).
//
// A pixel (px, py) is covered when its integer position lies strictly right
// of and below the upper-left edges and on or left of and above the
// lower-right ones, so polygons that share an edge never both cover a pixel
// on it and leave no gap.
#include <algorithm>
#include <cstdint>

#include "animator/display/raster/raster_pixels.h"

namespace zraster {

constexpr std::int32_t kEdgeDone = 2147483647;  // an edge inactive or used up

// depth = a * x + b * y + c over window coordinates.
struct DepthPlane {
  double a, b, c;
};

template <int N>
struct TriD_ZEdge {
  float xStep, x;
  float value[N > 0 ? N : 1], step[N > 0 ? N : 1];
  std::int32_t firstRow, lastRow;
};

template <int N>
struct TriD_ZSpan {
  float value[N > 0 ? N : 1], step[N > 0 ? N : 1];  // at the first pixel, per pixel
  std::int32_t first, last;
};

// One side a -> b; av and bv hold the k interpolants of each end.
template <int N>
void ZRasterEdge(TriD_ZEdge<N>& e, const TriD_ZVertex& a, const float* av, const TriD_ZVertex& b, const float* bv,
                 int k, std::int32_t boxTop) {
  const bool down = a.windowY <= b.windowY;
  const TriD_ZVertex& top = down ? a : b;
  const TriD_ZVertex& bottom = down ? b : a;
  const float* tv = down ? av : bv;
  const float* bottomValues = down ? bv : av;
  std::int32_t first = PixelFloor(float(top.windowY + 1.0));
  const std::int32_t last = PixelFloor(bottom.windowY);
  if (top.windowY == bottom.windowY || last < boxTop || last < first) {
    e.firstRow = kEdgeDone;
    return;
  }
  first = std::max(first, boxTop);
  const float t = 1.0f / float(bottom.windowY - top.windowY);
  const double fromTop = double(first) - top.windowY;
  e.xStep = t * float(bottom.windowX - top.windowX);
  e.x = ToFloat(top.windowX + fromTop * e.xStep);
  for (int i = 0; i < k; ++i) {
    e.step[i] = t * (bottomValues[i] - tv[i]);
    e.value[i] = ToFloat(tv[i] + fromTop * e.step[i]);
  }
  e.firstRow = first;
  e.lastRow = last;
}

// The sides of the polygon, or of its quad for points and lines.
template <int N>
int ZRasterEdges(TriD_ZEdge<N>* edges, const TriD_ZPolygon& p, const float (*values)[N > 0 ? N : 1], int k,
                 std::int32_t boxTop) {
  const int n = p.vertexCount <= 2 ? 4 : p.vertexCount;
  for (int i = 0; i < n; ++i) {
    const int j = i + 1 == n ? 0 : i + 1;
    ZRasterEdge<N>(edges[i], p.vertices[i], values ? values[i] : nullptr, p.vertices[j], values ? values[j] : nullptr,
                   k, boxTop);
  }
  return n;
}

// The span of row y within minX .. maxX; false when it has no pixels.  Steps
// the edges to the next row.
template <int N>
[[gnu::always_inline]] inline bool ZRasterSpan(TriD_ZEdge<N>* edges, int n, std::int32_t y, int k, std::int32_t minX,
                                               std::int32_t maxX, TriD_ZSpan<N>& s) {
  std::int32_t left = 2147483647, right = -2147483647 - 1;
  const TriD_ZEdge<N>* leftEdge = nullptr;
  const TriD_ZEdge<N>* rightEdge = nullptr;
  for (int i = 0; i < n; ++i) {
    const TriD_ZEdge<N>& e = edges[i];
    if (e.firstRow > y) continue;
    const std::int32_t x = PixelFloor(e.x);
    if (x < left) left = x + 1, leftEdge = &e;
    if (x > right) right = x, rightEdge = &e;
  }
  bool pixels = false;
  if (leftEdge && rightEdge) {
    s.first = std::max(left, minX);
    s.last = std::min(right, maxX);
    pixels = s.first <= s.last;
    if (pixels && k > 0) {
      const float perPixel = 1.0f / (rightEdge->x - leftEdge->x);
      const float fromLeft = float(s.first) - leftEdge->x;
      for (int j = 0; j < k; ++j) {
        s.step[j] = (rightEdge->value[j] - leftEdge->value[j]) * perPixel;
        s.value[j] = leftEdge->value[j] + fromLeft * s.step[j];
      }
    }
  }
  for (int i = 0; i < n; ++i) {
    TriD_ZEdge<N>& e = edges[i];
    if (e.firstRow > y) continue;
    if (y < e.lastRow) {
      e.x += e.xStep;
      for (int j = 0; j < k; ++j) e.value[j] += e.step[j];
    } else {
      e.firstRow = kEdgeDone;
    }
  }
  return pixels;
}

// Walks the rows of the box: for each row with pixels calls
// spanFn(y, span, depth at the first pixel, depth row, colour row), the rows
// addressed at the buffer's left edge.  The row's lock is set meanwhile.
template <int N, class SpanFn>
void ZRasterRowWalk(TriD_ZRaster& c, const TriD_ZBox& box, TriD_ZEdge<N>* edges, int n, int k, const DepthPlane& plane,
                    SpanFn&& spanFn) {
  float rowDepth = ToFloat(box.top * plane.b + plane.c);
  const float rowStep = ToFloat(plane.b);
  float* depthRow = DepthAt(c, c.buffer.left, box.top);
  std::uint8_t* colourRow = ColourAt(c, c.buffer.left, box.top);
  const std::ptrdiff_t depthStride = c.depthStride / std::ptrdiff_t(sizeof(float));
  TriD_ZSpan<N> span;
  for (std::int32_t y = box.top; y < box.bottom; ++y) {
    std::uint8_t& lock = c.rowLocks[y - c.buffer.top];
    lock = 1;
    if (ZRasterSpan<N>(edges, n, y, k, box.left, box.right - 1, span)) {
      // The next row's span lies mostly below this one: fetch its depth and
      // colour while this row is drawn.
      if (y + 1 < box.bottom) {
        const std::ptrdiff_t first = span.first - c.buffer.left, last = span.last - c.buffer.left;
        __builtin_prefetch(depthRow + depthStride + first, 1);
        __builtin_prefetch(depthRow + depthStride + last, 1);
        __builtin_prefetch(colourRow + c.colourStride + first * 4, 1);
        __builtin_prefetch(colourRow + c.colourStride + last * 4, 1);
      }
      spanFn(y, span, ToFloat(span.first * plane.a + rowDepth), depthRow, colourRow);
    }
    lock = 0;
    rowDepth += rowStep;
    depthRow += depthStride;
    colourRow += c.colourStride;
  }
}

// The pixels of one span, stepping depth by depthStep and the k
// interpolants: pixel(x, colour pixel, values, depth) runs where the depth
// test passes, after the depth is stored.
template <int N, class PixelFn>
void ZRasterSpanPixels(const TriD_ZRaster& c, const TriD_ZSpan<N>& s, int k, float depth, float depthStep,
                       float* depthRow, std::uint8_t* colourRow, PixelFn&& pixel) {
  float values[N > 0 ? N : 1];
  for (int j = 0; j < k; ++j) values[j] = s.value[j];
  const std::int32_t function = c.depthFunction;
  for (std::int32_t x = s.first; x <= s.last; ++x) {
    const std::int32_t column = x - c.buffer.left;
    float& stored = depthRow[column];
    if (DepthTestInline(function, stored, depth)) {
      stored = depth;
      pixel(x, colourRow + std::ptrdiff_t(column) * 4, values, depth);
    }
    depth += depthStep;
    for (int j = 0; j < k; ++j) values[j] += s.step[j];
  }
}

}  // namespace zraster
