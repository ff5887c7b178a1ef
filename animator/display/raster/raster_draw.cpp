// Primitive dispatch, projection, polygon set-up, the depth plane and the two
// fills without per-pixel lighting or texturing.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "animator/display/raster/raster_internal.h"

using namespace zraster;

bool ZRasterDepthTest(std::int32_t function, float stored, float incoming) {
  return DepthTestInline(function, stored, incoming);
}

void ZRasterWritePixel(std::int32_t mode, std::uint8_t* pixel, float alpha, float red, float green, float blue) {
  WritePixelInline(mode, pixel, alpha, red, green, blue);
}

void ZRasterWritePixelBytes(std::int32_t mode, std::uint8_t* pixel, std::uint8_t alpha, std::uint8_t red,
                            std::uint8_t green, std::uint8_t blue) {
  WritePixelBytesInline(mode, pixel, alpha, red, green, blue);
}

namespace {

// A half line width or point size as the quads use it: the engine keeps it
// at 0.5 or more; anything unusable counts as 0.5.
double HalfSize(float h) { return h >= 0.5f && h <= float(kCoordinateBand) ? h : 0.5; }

// The corners of an axis-aligned box into the first four slots, clockwise
// on the screen from the top left.
void BoxCorners(TriD_ZVertex* v, double left, double top, double right, double bottom) {
  v[0].windowX = left, v[0].windowY = top;
  v[1].windowX = right, v[1].windowY = top;
  v[2].windowX = right, v[2].windowY = bottom;
  v[3].windowX = left, v[3].windowY = bottom;
}

// Points and lines become quads in their first four slots; the vertex count
// stays, so the depth plane is that of the point or line.
void BuildQuad(const TriD_ZRaster& c, TriD_ZPolygon& p) {
  TriD_ZVertex* v = p.vertices;
  if (p.vertexCount == 1) {
    const double h = HalfSize(c.halfPointSize), x = v[0].windowX, y = v[0].windowY;
    v[1] = v[2] = v[3] = v[0];
    BoxCorners(v, x - h, y - h, x + h, y + h);
    return;
  }
  const double h = HalfSize(c.halfLineWidth);
  const double x0 = v[0].windowX, y0 = v[0].windowY, x1 = v[1].windowX, y1 = v[1].windowY;
  const double dx = x1 - x0, dy = y1 - y0, length = std::sqrt(dx * dx + dy * dy);
  if (h > length) {
    v[0].depth = std::min(v[0].depth, v[1].depth);
    v[1] = v[2] = v[3] = v[0];
    BoxCorners(v, x0 - h, y0 - h, x1 + h, y1 + h);
    return;
  }
  v[2] = v[1];
  v[3] = v[0];
  const double ux = dx / length * h, uy = dy / length * h;  // along the line
  const double nx = -uy, ny = ux;                           // across it
  v[0].windowX = x0 - ux + nx, v[0].windowY = y0 - uy + ny;
  v[1].windowX = x1 + ux + nx, v[1].windowY = y1 + uy + ny;
  v[2].windowX = x1 + ux - nx, v[2].windowY = y1 + uy - ny;
  v[3].windowX = x0 - ux - nx, v[3].windowY = y0 - uy - ny;
}

bool Finite(const DepthPlane& p) { return std::isfinite(p.a) && std::isfinite(p.b) && std::isfinite(p.c); }

}  // namespace

bool ZRasterSetupPolygon(TriD_ZRaster* context, TriD_ZPolygon* polygon, TriD_ZBox* box) {
  const int n = polygon->vertexCount;
  double minX = HUGE_VAL, minY = HUGE_VAL, maxX = -HUGE_VAL, maxY = -HUGE_VAL;
  for (int i = 0; i < n; ++i) {
    TriD_ZVertex& v = polygon->vertices[i];
    if (!ProjectVertex(*context, v)) return false;
    minX = std::min(minX, v.windowX), maxX = std::max(maxX, v.windowX);
    minY = std::min(minY, v.windowY), maxY = std::max(maxY, v.windowY);
  }
  if (n <= 2) {
    const double h = HalfSize(n == 1 ? context->halfPointSize : context->halfLineWidth);
    minX -= h, minY -= h, maxX += h, maxY += h;
  }
  box->Set(PixelFloor(minX + 1.0), PixelFloor(minY + 1.0), PixelFloor(maxX + 1.0), PixelFloor(maxY + 1.0));
  if (box->width == 0 || box->height == 0) return false;
  IntRect region;
  return DrawRegion(*context, region) && IntRect::Intersect(*box, region, *box);
}

bool ZRasterDepthPlane(const TriD_ZPolygon* polygon, const TriD_ZRaster* context, DepthPlane* plane) {
  const TriD_ZVertex* v = polygon->vertices;
  if (polygon->vertexCount <= 2) {
    if (polygon->vertexCount == 1) {
      *plane = {0.0, 0.0, v[0].depth};
    } else {
      const double dx = v[1].windowX - v[0].windowX, dy = v[1].windowY - v[0].windowY, dz = v[1].depth - v[0].depth;
      if (dx * dx + dy * dy < double(0.0001f))
        *plane = {0.0, 0.0, std::min(v[0].depth, v[1].depth)};
      else if (dy * dy < dx * dx)
        *plane = {dz / dx, 0.0, v[0].depth - dz / dx * v[0].windowX};
      else
        *plane = {0.0, dz / dy, v[1].depth - dz / dy * v[1].windowY};
    }
    if (context->interpolateNormals && context->cullEnabled && (v[0].normal[2] > 0.0f) == (context->cullSide != 0))
      return false;
    return Finite(*plane);
  }
  const double e1x = v[1].windowX - v[0].windowX, e1y = v[1].windowY - v[0].windowY, e1z = v[1].depth - v[0].depth;
  const double e2x = v[2].windowX - v[1].windowX, e2y = v[2].windowY - v[1].windowY, e2z = v[2].depth - v[1].depth;
  const double nx = e1y * e2z - e1z * e2y, ny = e1z * e2x - e1x * e2z, nz = e1x * e2y - e1y * e2x;
  // No area on the screen: collinear, or edge-on with depths that differ.
  if (nx * nx + 1.0 + ny * ny + nz * nz == 1.0 || nz == 0.0) return false;
  const double r = -1.0 / nz;
  plane->a = nx * r;
  plane->b = ny * r;
  plane->c = v[1].depth - plane->a * v[1].windowX - plane->b * v[1].windowY;
  if (context->cullEnabled && (r > 0.0) == (context->cullSide != 0)) return false;
  return Finite(*plane);
}

namespace zraster {

bool ShapeAndPlane(TriD_ZRaster& c, TriD_ZPolygon& p, DepthPlane& plane, const DepthPlane* known) {
  if (known) {
    plane = *known;
    return true;
  }
  if (p.vertexCount <= 2) BuildQuad(c, p);
  return ZRasterDepthPlane(&p, &c, &plane);
}

// Lights before the quad of a point replaces its vertex; a line has its
// light from the start (ZRasterStartPrimitive).
bool LightFlatAndShape(TriD_ZRaster& c, TriD_ZPolygon& p, DepthPlane& plane, const DepthPlane* known) {
  const bool lit = c.flatLighting && !c.smoothShading;
  if (lit && p.vertexCount == 1) ZRasterLightCentroid(&c, &p);
  if (!ShapeAndPlane(c, p, plane, known)) return false;
  if (lit && p.vertexCount > 2) ZRasterLightCentroid(&c, &p);
  return true;
}

}  // namespace zraster

bool ZRasterFillFlat(TriD_ZRaster* context, TriD_ZPolygon* polygon, const TriD_ZBox& box, const DepthPlane* known) {
  TriD_ZRaster& c = *context;
  DepthPlane plane;
  if (!LightFlatAndShape(c, *polygon, plane, known)) return false;
  const std::uint8_t alpha = c.flatLighting && !c.smoothShading ? ToByte(polygon->colour[3]) : 255;
  const std::uint8_t red = ToByte(polygon->colour[0]), green = ToByte(polygon->colour[1]),
                     blue = ToByte(polygon->colour[2]);
  TriD_ZEdge<0> edges[5];
  const int n = ZRasterEdges<0>(edges, *polygon, nullptr, 0, box.top);
  const float depthStep = ToFloat(plane.a);
  const std::int32_t mode = c.blendMode;
  if (c.depthFunction == 6 && mode != 1 && mode != 2) {
    // The common case: nearer wins, replace.
    const std::uint8_t bytes[4] = {blue, green, red, alpha};
    std::uint32_t word;
    std::memcpy(&word, bytes, 4);
    ZRasterRowWalk<0>(c, box, edges, n, 0, plane,
                      [&](std::int32_t, const TriD_ZSpan<0>& s, float depth, float* depthRow, std::uint8_t* colourRow) {
                        float* d = depthRow + (s.first - c.buffer.left);
                        std::uint32_t* p = reinterpret_cast<std::uint32_t*>(colourRow) + (s.first - c.buffer.left);
                        for (std::int32_t i = 0, count = s.last - s.first + 1; i < count; ++i) {
                          const float z = depth + float(i) * depthStep;
                          const bool nearer = d[i] > z;
                          d[i] = nearer ? z : d[i];
                          p[i] = nearer ? word : p[i];
                        }
                      });
    return true;
  }
  ZRasterRowWalk<0>(c, box, edges, n, 0, plane,
                    [&](std::int32_t, const TriD_ZSpan<0>& s, float depth, float* depthRow, std::uint8_t* colourRow) {
                      ZRasterSpanPixels<0>(c, s, 0, depth, depthStep, depthRow, colourRow,
                                           [&](std::int32_t, std::uint8_t* p, const float*, float) {
                                             WritePixelBytesInline(mode, p, alpha, red, green, blue);
                                           });
                    });
  return true;
}

namespace {

// One span of the smooth fill: alpha, red, green, blue from value[] at the
// first pixel, stepping by step[].
void SmoothSpan(const TriD_ZRaster& c, std::int32_t first, std::int32_t last, float depth, float depthStep,
                float* depthRow, std::uint8_t* colourRow, const float* value, const float* step) {
  float* d = depthRow + (first - c.buffer.left);
  const std::int32_t count = last - first + 1;
  if (c.depthFunction == 6 && c.blendMode != 1 && c.blendMode != 2) {
    // The common case, nearer wins and replace: written without branches,
    // with values from the pixel's index, so the compiler vectorises it.
    std::uint32_t* p = reinterpret_cast<std::uint32_t*>(colourRow) + (first - c.buffer.left);
    for (std::int32_t i = 0; i < count; ++i) {
      const float at = float(i), z = depth + at * depthStep;
      const std::uint32_t word = PackedPixel(value[0] + at * step[0], value[1] + at * step[1], value[2] + at * step[2]);
      const bool nearer = d[i] > z;
      d[i] = nearer ? z : d[i];
      p[i] = nearer ? word : p[i];
    }
    return;
  }
  std::uint8_t* p = colourRow + std::ptrdiff_t(first - c.buffer.left) * 4;
  float v[4] = {value[0], value[1], value[2], value[3]};
  for (std::int32_t i = 0; i < count; ++i, p += 4) {
    if (DepthTestInline(c.depthFunction, d[i], depth)) {
      d[i] = depth;
      WritePixelInline(c.blendMode, p, v[3], v[0], v[1], v[2]);
    }
    depth += depthStep;
    for (int j = 0; j < 4; ++j) v[j] += step[j];
  }
}

}  // namespace

bool ZRasterFillSmooth(TriD_ZRaster* context, TriD_ZPolygon* polygon, const TriD_ZBox& box, const DepthPlane* known) {
  TriD_ZRaster& c = *context;
  TriD_ZPolygon& p = *polygon;
  DepthPlane plane;
  if (!ShapeAndPlane(c, p, plane, known)) return false;
  const float depthStep = ToFloat(plane.a);
  if (p.vertexCount == 3) {
    // Over a triangle the colours are affine in window space like the
    // depth: planes give each span's values without interpolants on the
    // edges.
    const TriD_ZVertex* v = p.vertices;
    const double e1x = v[1].windowX - v[0].windowX, e1y = v[1].windowY - v[0].windowY;
    const double e2x = v[2].windowX - v[1].windowX, e2y = v[2].windowY - v[1].windowY;
    const double r = 1.0 / (e1x * e2y - e1y * e2x);
    // Per colour: its step along x and y and its value at column 0 of the
    // current row, stepped by rows as the depth is.
    float step[4], rowStep[4], row[4];
    for (int j = 0; j < 4; ++j) {
      const double e1c = double(v[1].rgba[j]) - v[0].rgba[j], e2c = double(v[2].rgba[j]) - v[1].rgba[j];
      const double a = (e1c * e2y - e1y * e2c) * r, b = (e1x * e2c - e1c * e2x) * r;
      step[j] = ToFloat(a);
      rowStep[j] = ToFloat(b);
      row[j] = ToFloat(v[1].rgba[j] - a * v[1].windowX + b * (box.top - v[1].windowY));
    }
    TriD_ZEdge<0> edges[3];
    const int n = ZRasterEdges<0>(edges, p, nullptr, 0, box.top);
    ZRasterRowWalk<0>(
        c, box, edges, n, 0, plane,
        [&](std::int32_t y, const TriD_ZSpan<0>& s, float depth, float* depthRow, std::uint8_t* colourRow) {
          float value[4];
          const float first = float(s.first), rows = float(y - box.top);
          for (int j = 0; j < 4; ++j) value[j] = row[j] + rows * rowStep[j] + first * step[j];
          SmoothSpan(c, s.first, s.last, depth, depthStep, depthRow, colourRow, value, step);
        });
    return true;
  }
  float values[5][4];
  for (int i = 0, n = Slots(p); i < n; ++i) std::memcpy(values[i], p.vertices[i].rgba, sizeof values[i]);
  TriD_ZEdge<4> edges[5];
  const int n = ZRasterEdges<4>(edges, p, values, 4, box.top);
  ZRasterRowWalk<4>(c, box, edges, n, 4, plane,
                    [&](std::int32_t, const TriD_ZSpan<4>& s, float depth, float* depthRow, std::uint8_t* colourRow) {
                      SmoothSpan(c, s.first, s.last, depth, depthStep, depthRow, colourRow, s.value, s.step);
                    });
  return true;
}

void ZRasterStartPrimitive(TriD_ZRaster* context, TriD_ZPolygon* polygon) {
  TriD_ZRaster& c = *context;
  TriD_ZPolygon& p = *polygon;
  std::memset(p.shadingPosition, 0, sizeof p.shadingPosition);
  std::memset(p.shadingNormal, 0, sizeof p.shadingNormal);
  p.backFacing = 0;
  if (c.unitMaterialColour)
    p.materialColour[0] = p.materialColour[1] = p.materialColour[2] = 1.0f;
  else
    std::memcpy(p.materialColour, c.colourOffset, sizeof p.materialColour);
  // A flat lit line is lit at its last vertex as given, as OpenGL's flat
  // shading takes the provoking vertex's colour: before clipping moves an
  // end, so that a line keeps one colour wherever it is cut.
  if (p.vertexCount == 2 && c.flatLighting && !c.smoothShading && !c.perPixelShading) ZRasterLightCentroid(&c, &p);
}

bool ZRasterDrawPolygon(TriD_ZRaster* context, TriD_ZPolygon* polygon) {
  if (!context || !polygon || !context->colour) return false;
  if (polygon->vertexCount < 1 || polygon->vertexCount > 5) return false;
  ZRasterStartPrimitive(context, polygon);
  return ZRasterDrawStartedPolygon(context, polygon);
}

bool ZRasterDrawStartedPolygon(TriD_ZRaster* context, TriD_ZPolygon* polygon) {
  TriD_ZRaster& c = *context;
  TriD_ZPolygon& p = *polygon;
  TriD_ZBox box;
  if (p.vertexCount == 1 && c.halfPointSize == 0.5f) {
    if (!ZRasterSetupPoint(&c, &p, &box)) return false;
    ZRasterPoint(&c, box, &p);
    return true;
  }
  if (p.vertexCount == 2 && c.halfLineWidth == 0.5f && (c.perPixelShading || !c.texturing)) {
    if (!ZRasterSetupLine(&p, &box, &c)) return false;
    if (c.perPixelShading)
      ZRasterLinePerPixel(box, &c, &p);
    else if (c.smoothShading && ZRasterLightVertices(&c, &p))
      ZRasterLineSmooth(box, &c, &p);
    else
      ZRasterLineFlat(box, &c, &p);
    return true;
  }
  if (!ZRasterSetupPolygon(&c, &p, &box)) return false;
  // A polygon's depth plane comes first: a culled or degenerate one needs no
  // lighting.  Points and lines get theirs from their quads in the fills.
  DepthPlane plane;
  const DepthPlane* known = nullptr;
  if (p.vertexCount >= 3) {
    if (!ZRasterDepthPlane(&p, &c, &plane)) return false;
    known = &plane;
  }
  if (c.perPixelShading) return ZRasterFillPerPixel(&c, &p, box, known);
  if (c.smoothShading && ZRasterLightVertices(&c, &p))
    return c.texturing ? ZRasterFillTexturedSmooth(&c, &p, box, known) : ZRasterFillSmooth(&c, &p, box, known);
  return c.texturing ? ZRasterFillTexturedFlat(&c, &p, box, known) : ZRasterFillFlat(&c, &p, box, known);
}
