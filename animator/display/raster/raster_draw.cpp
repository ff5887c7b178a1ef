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

namespace zraster {

bool ProjectVertex(const TriD_ZRaster& c, TriD_ZVertex& v) {
  float x, y, depth;
  if (c.perspective) {
    const float r = 1.0f / v.eye[2];
    const float k = c.focalScale * r;
    depth = -r;
    x = c.centreX + c.xScale * v.eye[0] * k;
    y = c.centreY + k * (v.eye[1] * c.yScale);
  } else {
    x = c.centreX + v.eye[0] * (c.scale * c.xScale);
    y = c.centreY + v.eye[1] * (c.scale * c.yScale);
    depth = v.eye[2];
  }
  if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(depth)) return false;
  v.windowX = std::clamp(double(x), c.clip.left - kCoordinateBand, c.clip.right + kCoordinateBand);
  v.windowY = std::clamp(double(y), c.clip.top - kCoordinateBand, c.clip.bottom + kCoordinateBand);
  v.depth = depth;
  return true;
}

void EyePosition(const TriD_ZRaster& c, float x, float y, float depth, float out[3]) {
  if (c.perspective) {
    const float z = -1.0f / depth;
    const float k = z * c.focalScaleReciprocal;
    out[0] = (x - c.centreX) * k * c.xScaleReciprocal;
    out[1] = (y - c.centreY) * k * c.yScaleReciprocal;
    out[2] = z;
  } else {
    out[0] = (x - c.centreX) * c.xScaleReciprocal;
    out[1] = (y - c.centreY) * c.yScaleReciprocal;
    out[2] = depth;
  }
}

}  // namespace zraster

namespace {

// A half line width or point size as the quads use it: the engine keeps it
// at 0.5 or more; anything unusable counts as 0.5.
double HalfSize(float h) { return h >= 0.5f && h <= float(kCoordinateBand) ? h : 0.5; }

// Points and lines become quads in their first four slots; the vertex count
// stays, so the depth plane is that of the point or line.
void BuildQuad(const TriD_ZRaster& c, TriD_ZPolygon& p) {
  TriD_ZVertex* v = p.vertices;
  if (p.vertexCount == 1) {
    const double h = HalfSize(c.halfPointSize), x = v[0].windowX, y = v[0].windowY;
    v[1] = v[2] = v[3] = v[0];
    v[0].windowX = x - h, v[0].windowY = y - h;
    v[1].windowX = x + h, v[1].windowY = y - h;
    v[2].windowX = x + h, v[2].windowY = y + h;
    v[3].windowX = x - h, v[3].windowY = y + h;
    return;
  }
  const double h = HalfSize(c.halfLineWidth);
  const double x0 = v[0].windowX, y0 = v[0].windowY, x1 = v[1].windowX, y1 = v[1].windowY;
  const double dx = x1 - x0, dy = y1 - y0, length = std::sqrt(dx * dx + dy * dy);
  if (h > length) {
    v[0].depth = std::min(v[0].depth, v[1].depth);
    v[1] = v[2] = v[3] = v[0];
    v[0].windowX = x0 - h, v[0].windowY = y0 - h;
    v[1].windowX = x1 + h, v[1].windowY = y0 - h;
    v[2].windowX = x1 + h, v[2].windowY = y1 + h;
    v[3].windowX = x0 - h, v[3].windowY = y1 + h;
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
      const double dx = v[1].windowX - v[0].windowX, dy = v[1].windowY - v[0].windowY,
                   dz = v[1].depth - v[0].depth;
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

bool ShapeAndPlane(TriD_ZRaster& c, TriD_ZPolygon& p, DepthPlane& plane) {
  if (p.vertexCount <= 2) BuildQuad(c, p);
  return ZRasterDepthPlane(&p, &c, &plane);
}

// Lights before the quad of a line replaces its second vertex.
bool LightFlatAndShape(TriD_ZRaster& c, TriD_ZPolygon& p, DepthPlane& plane) {
  const bool lit = c.flatLighting && !c.smoothShading;
  if (lit && p.vertexCount <= 2) ZRasterLightCentroid(&c, &p);
  if (!ShapeAndPlane(c, p, plane)) return false;
  if (lit && p.vertexCount > 2) ZRasterLightCentroid(&c, &p);
  return true;
}

}  // namespace zraster

bool ZRasterFillFlat(TriD_ZRaster* context, TriD_ZPolygon* polygon, const TriD_ZBox& box) {
  TriD_ZRaster& c = *context;
  DepthPlane plane;
  if (!LightFlatAndShape(c, *polygon, plane)) return false;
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

bool ZRasterFillSmooth(TriD_ZRaster* context, TriD_ZPolygon* polygon, const TriD_ZBox& box) {
  TriD_ZRaster& c = *context;
  DepthPlane plane;
  if (!ShapeAndPlane(c, *polygon, plane)) return false;
  float values[5][4];
  for (int i = 0, n = Slots(*polygon); i < n; ++i) std::memcpy(values[i], polygon->vertices[i].rgba, sizeof values[i]);
  TriD_ZEdge<4> edges[5];
  const int n = ZRasterEdges<4>(edges, *polygon, values, 4, box.top);
  const float depthStep = ToFloat(plane.a);
  const std::int32_t mode = c.blendMode;
  if (c.depthFunction == 6 && mode != 1 && mode != 2) {
    // The common case: nearer wins, replace.
    ZRasterRowWalk<4>(c, box, edges, n, 4, plane,
                      [&](std::int32_t, const TriD_ZSpan<4>& s, float depth, float* depthRow, std::uint8_t* colourRow) {
                        float* d = depthRow + (s.first - c.buffer.left);
                        std::uint32_t* p = reinterpret_cast<std::uint32_t*>(colourRow) + (s.first - c.buffer.left);
                        // Written without branches, with values from the
                        // pixel's index, so the compiler can vectorise it.
                        for (std::int32_t i = 0, count = s.last - s.first + 1; i < count; ++i) {
                          const float at = float(i), z = depth + at * depthStep;
                          const std::uint32_t word = PackedPixel(s.value[0] + at * s.step[0],
                                                                 s.value[1] + at * s.step[1],
                                                                 s.value[2] + at * s.step[2]);
                          const bool nearer = d[i] > z;
                          d[i] = nearer ? z : d[i];
                          p[i] = nearer ? word : p[i];
                        }
                      });
    return true;
  }
  ZRasterRowWalk<4>(c, box, edges, n, 4, plane,
                    [&](std::int32_t, const TriD_ZSpan<4>& s, float depth, float* depthRow, std::uint8_t* colourRow) {
                      ZRasterSpanPixels<4>(c, s, 4, depth, depthStep, depthRow, colourRow,
                                           [&](std::int32_t, std::uint8_t* p, const float* v, float) {
                                             WritePixelInline(mode, p, v[3], v[0], v[1], v[2]);
                                           });
                    });
  return true;
}

bool ZRasterDrawPolygon(TriD_ZRaster* context, TriD_ZPolygon* polygon) {
  if (!context || !polygon || !context->colour) return false;
  TriD_ZRaster& c = *context;
  TriD_ZPolygon& p = *polygon;
  if (p.vertexCount < 1 || p.vertexCount > 5) return false;
  std::memset(p.shadingPosition, 0, sizeof p.shadingPosition);
  std::memset(p.shadingNormal, 0, sizeof p.shadingNormal);
  p.backFacing = 0;
  if (c.unitMaterialColour)
    p.materialColour[0] = p.materialColour[1] = p.materialColour[2] = 1.0f;
  else
    std::memcpy(p.materialColour, c.colourOffset, sizeof p.materialColour);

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
  if (c.perPixelShading) return ZRasterFillPerPixel(&c, &p, box);
  // A culled or degenerate polygon needs no vertex lighting.
  DepthPlane plane;
  if (c.smoothShading && p.vertexCount >= 3 && !ZRasterDepthPlane(&p, &c, &plane)) return false;
  if (c.smoothShading && ZRasterLightVertices(&c, &p))
    return c.texturing ? ZRasterFillTexturedSmooth(&c, &p, box) : ZRasterFillSmooth(&c, &p, box);
  return c.texturing ? ZRasterFillTexturedFlat(&c, &p, box) : ZRasterFillFlat(&c, &p, box);
}
