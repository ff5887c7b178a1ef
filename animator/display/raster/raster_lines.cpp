// One-pixel-wide lines (a Bresenham walk between the corners of their
// clipped box) and one-pixel points.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "animator/display/raster/raster_internal.h"
#include "animator/display/raster/raster_vector.h"

using namespace zraster;

namespace {

// Moves one end of a line along it to window coordinate value on the axis
// (0 x, 1 y); every attribute follows, the eye position exactly.
void MoveEnd(TriD_ZVertex& end, const TriD_ZRaster& c, const TriD_ZVertex& other, double value, int axis) {
  double& a = axis == 0 ? end.windowX : end.windowY;
  double& b = axis == 0 ? end.windowY : end.windowX;
  const double oa = axis == 0 ? other.windowX : other.windowY;
  const double ob = axis == 0 ? other.windowY : other.windowX;
  // t is the fraction of the way from end to other: moving x from -10 to 0 with other at x 30
  // gives 10 / 40 = 0.25. ZRasterSetupLine moves an end outside the box towards one on the far
  // side of that edge, so the divisor is not zero.
  const float t = float((value - a) / (oa - a));
  b += t * (ob - b);
  end.depth += t * (other.depth - end.depth);
  // Stored directly, not interpolated, so rounding cannot leave the end in a neighbouring pixel.
  // It comes after t has been worked out from the old coordinate.
  a = value;
  MoveAttributes(end, other, t);
  // Depth is linear over the window, being -1 / eye z in perspective, but the eye position is not.
  // It is therefore worked back from the moved window point instead of being blended by t.
  EyePosition(c, float(end.windowX), float(end.windowY), float(end.depth), end.eye);
}

// The box of the ends within the region; false when empty.  Its columns
// (with columns) and rows (with rows) come from the ends, the others stay.
bool EndBox(const TriD_ZVertex& a, const TriD_ZVertex& b, const IntRect& region, TriD_ZBox& box, bool columns,
            bool rows) {
  const std::int32_t left = columns ? PixelFloor(std::min(a.windowX, b.windowX)) : box.left;
  // The right and bottom sides are exclusive, hence the + 1: ends at x 2.3 and 5.7 give columns 2
  // .. 5, with left 2 and right 6.
  const std::int32_t right = columns ? PixelFloor(std::max(a.windowX, b.windowX)) + 1 : box.right;
  const std::int32_t top = rows ? PixelFloor(std::min(a.windowY, b.windowY)) : box.top;
  const std::int32_t bottom = rows ? PixelFloor(std::max(a.windowY, b.windowY)) + 1 : box.bottom;
  box.Set(left, top, right, bottom);
  return IntRect::Intersect(box, region, box);
}

// The line's interpolants from end u to end w over n steps.
struct LineValues {
  float value[kMaxPixelValues], step[kMaxPixelValues];
  int count;
  void Set(const float* u, const float* w, int k, std::int32_t n) {
    count = k;
    // n steps join n + 1 pixels, so the last pixel reaches w up to rounding. A line of one pixel
    // has n = 0 and keeps the values of u.
    for (int i = 0; i < k; ++i) value[i] = u[i], step[i] = n > 0 ? (w[i] - u[i]) / float(n) : 0.0f;
  }
  void Advance() {
    for (int i = 0; i < count; ++i) value[i] += step[i];
  }
};

// The upper end (the first one on a tie).
int UpperEnd(const TriD_ZPolygon& p) { return p.vertices[1].windowY < p.vertices[0].windowY ? 1 : 0; }

// Walks the pixels of a line's box from its upper end: pixel(x, y, depth,
// values) at each, with the row's lock held.
template <class PixelFn>
void WalkLine(TriD_ZRaster& c, const TriD_ZBox& box, const TriD_ZPolygon& p, const float* uValues, const float* wValues,
              int k, PixelFn&& pixel) {
  // uValues must belong to this upper end and wValues to the other one. Callers choose them with
  // the same UpperEnd, so a tie in windowY is settled alike.
  const TriD_ZVertex& u = p.vertices[UpperEnd(p)];
  const TriD_ZVertex& w = p.vertices[1 - UpperEnd(p)];
  const bool rightwards = w.windowX >= u.windowX;
  // The walk runs from corner to corner of the box and ignores the fractions of the ends, so the
  // box must be the exact pixel extent of the clipped line, as ZRasterSetupLine leaves it.
  std::int32_t x = rightwards ? box.left : box.right - 1;
  std::int32_t y = box.top;
  const std::int32_t dx = box.width - 1, dy = box.height - 1, sx = rightwards ? 1 : -1;
  const std::int32_t n = std::max(dx, dy);
  float depth = float(u.depth);
  const float depthStep = n > 0 ? ToFloat((w.depth - u.depth) / n) : 0.0f;
  LineValues values;
  values.Set(uValues, wValues, k, n);
  auto visit = [&]() {
    std::uint8_t& lock = c.rowLocks[y - c.buffer.top];
    lock = 1;
    pixel(x, y, depth, values.value);
    lock = 0;
    // Depth and values advance whether or not the pixel passed its depth test, which keeps them in
    // step with x and y.
    depth += depthStep;
    values.Advance();
  };
  // e stays in 0 .. dx - 1 between pixels (dy - 1 on the steep branch) and the shorter axis steps
  // when it drops below 0. With dx 4 and dy 2 the pixels are (0,0), (1,1), (2,1), (3,2), (4,2),
  // ending on the opposite corner.
  std::int32_t e = 0;
  if (dx >= dy) {
    for (std::int32_t i = 0; i <= dx; ++i) {
      visit();
      x += sx, e -= dy;
      if (e < 0) ++y, e += dx;
    }
  } else {
    for (std::int32_t i = 0; i <= dy; ++i) {
      visit();
      ++y, e -= dx;
      if (e < 0) x += sx, e += dy;
    }
  }
}

// The depth test and store of one pixel; true when it passed.
bool TestAndStore(const TriD_ZRaster& c, std::int32_t x, std::int32_t y, float depth) {
  float& stored = *DepthAt(c, x, y);
  if (!DepthTestInline(c.depthFunction, stored, depth)) return false;
  stored = depth;
  return true;
}

// One pixel of a per-pixel shaded line.
void ZRasterShadeLinePixel(TriD_ZRaster& c, TriD_ZPolygon& p, const PixelLayout& layout, std::int32_t x, std::int32_t y,
                           float depth, const float* values) {
  // Testing first spares hidden pixels the lighting and texturing.
  if (!TestAndStore(c, x, y, depth)) return;
  EyePosition(c, float(x), float(y), depth, p.shadingPosition);
  float rgba[4];
  ShadePixel(c, p, layout, values, rgba);
  WritePixelInline(c.blendMode, ColourAt(c, x, y), rgba[3], rgba[0], rgba[1], rgba[2]);
}

}  // namespace

void ZRasterClipLineX(TriD_ZVertex* end, const TriD_ZRaster* context, const TriD_ZVertex* other, double x) {
  MoveEnd(*end, *context, *other, x, 0);
}

void ZRasterClipLineY(TriD_ZVertex* end, const TriD_ZRaster* context, const TriD_ZVertex* other, double y) {
  MoveEnd(*end, *context, *other, y, 1);
}

bool ZRasterSetupLine(TriD_ZPolygon* polygon, TriD_ZBox* box, TriD_ZRaster* context) {
  TriD_ZVertex& a = polygon->vertices[0];
  TriD_ZVertex& b = polygon->vertices[1];
  IntRect region;
  // A vertex with a non-finite projection, such as eye z 0 in perspective, drops the whole line.
  if (!ProjectVertex(*context, a) || !ProjectVertex(*context, b) || !DrawRegion(*context, region)) return false;
  if (!EndBox(a, b, region, *box, true, true)) return false;

  TriD_ZVertex* low = a.windowX <= b.windowX ? &a : &b;
  TriD_ZVertex* high = low == &a ? &b : &a;
  // Pixel indices are compared, not coordinates, so an end that is inside the edge column keeps
  // its fraction.
  if (PixelFloor(low->windowX) < box->left) ZRasterClipLineX(low, context, high, box->left);
  if (PixelFloor(high->windowX) >= box->right) ZRasterClipLineX(high, context, low, box->right - 1);
  // Moving the ends in x changed their y, so the rows are taken anew while the columns stay. The
  // box can become empty here: from (-50, 40) to (40, -50) with a region starting at (0, 0), the
  // end moved to x 0 has y -10, and the line misses the corner.
  if (!EndBox(a, b, region, *box, false, true)) return false;

  // The ends are sorted again because the order in y is independent of the order in x.
  low = a.windowY <= b.windowY ? &a : &b;
  high = low == &a ? &b : &a;
  if (PixelFloor(low->windowY) < box->top) ZRasterClipLineY(low, context, high, box->top);
  if (PixelFloor(high->windowY) >= box->bottom) ZRasterClipLineY(high, context, low, box->bottom - 1);
  // The columns now shrink to the ends as clipped in y, which gives WalkLine its corners.
  return EndBox(a, b, region, *box, true, false);
}

void ZRasterLineFlat(const TriD_ZBox& box, TriD_ZRaster* context, TriD_ZPolygon* polygon) {
  TriD_ZRaster& c = *context;
  // Lit, when flat lit, as it was started.
  const std::uint8_t alpha = c.flatLighting && !c.smoothShading ? ToByte(polygon->colour[3]) : 255;
  const std::uint8_t red = ToByte(polygon->colour[0]), green = ToByte(polygon->colour[1]),
                     blue = ToByte(polygon->colour[2]);
  // With k = 0 the null value arrays are not read. An alpha of 255 makes blend mode 2 a plain
  // replace, since nothing of the stored colour is kept.
  WalkLine(c, box, *polygon, nullptr, nullptr, 0, [&](std::int32_t x, std::int32_t y, float depth, const float*) {
    if (TestAndStore(c, x, y, depth)) WritePixelBytesInline(c.blendMode, ColourAt(c, x, y), alpha, red, green, blue);
  });
}

void ZRasterLineSmooth(const TriD_ZBox& box, TriD_ZRaster* context, TriD_ZPolygon* polygon) {
  TriD_ZRaster& c = *context;
  const int upper = UpperEnd(*polygon);
  WalkLine(c, box, *polygon, polygon->vertices[upper].rgba, polygon->vertices[1 - upper].rgba, 4,
           [&](std::int32_t x, std::int32_t y, float depth, const float* v) {
             if (TestAndStore(c, x, y, depth)) WritePixelInline(c.blendMode, ColourAt(c, x, y), v[3], v[0], v[1], v[2]);
           });
}

void ZRasterLinePerPixel(const TriD_ZBox& box, TriD_ZRaster* context, TriD_ZPolygon* polygon) {
  TriD_ZRaster& c = *context;
  TriD_ZPolygon& p = *polygon;
  ZRasterPrepareLighting(&c, &p);
  if (c.texturing) ZRasterPrepareTexturing(&c, &p);
  const PixelLayout layout = PerPixelLayout(c);
  const int upper = UpperEnd(p);
  float values[2][kMaxPixelValues];
  // The upper end goes into values[0], the order WalkLine expects.
  GatherValues(c, layout, p.vertices[upper], values[0]);
  GatherValues(c, layout, p.vertices[1 - upper], values[1]);
  WalkLine(c, box, p, values[0], values[1], layout.count,
           [&](std::int32_t x, std::int32_t y, float depth, const float* v) {
             ZRasterShadeLinePixel(c, p, layout, x, y, depth, v);
           });
}

bool ZRasterSetupPoint(TriD_ZRaster* context, TriD_ZPolygon* polygon, TriD_ZBox* box) {
  TriD_ZVertex& v = polygon->vertices[0];
  IntRect region;
  if (!ProjectVertex(*context, v) || !DrawRegion(*context, region)) return false;
  const std::int32_t x = PixelFloor(v.windowX), y = PixelFloor(v.windowY);
  // A box of one pixel: (3.7, 5.2) gives column 3 and row 5. Outside the region the intersection
  // is empty and the point is dropped.
  box->Set(x, y, x + 1, y + 1);
  return IntRect::Intersect(*box, region, *box);
}

void ZRasterPoint(TriD_ZRaster* context, const TriD_ZBox& box, TriD_ZPolygon* polygon) {
  TriD_ZRaster& c = *context;
  TriD_ZPolygon& p = *polygon;
  TriD_ZVertex& v = p.vertices[0];
  const std::int32_t x = box.left, y = box.top;
  std::uint8_t& lock = c.rowLocks[y - c.buffer.top];
  lock = 1;
  float& stored = *DepthAt(c, x, y);
  const float depth = float(v.depth);
  // The new depth is not stored yet, because culling may still reject the point and must leave the
  // buffer unchanged. Each early return has to release the row lock.
  if (!DepthTestInline(c.depthFunction, stored, depth)) {
    lock = 0;
    return;
  }
  // Orientation: a usable vertex normal faces the viewer.
  const bool hasNormal = c.interpolateNormals && !IsZero3(v.normal);
  float normal[3] = {0.0f, 0.0f, 1.0f};
  if (hasNormal) {
    Copy3(normal, v.normal);
    // In perspective v.eye runs from the viewer to the point, so a positive dot product means the
    // normal faces away. Orthographic views look down +z, so the sign of z decides.
    if (c.perspective ? Dot3(normal, v.eye) > 0.0f : normal[2] > 0.0f) Negate3(normal);
  }
  Copy3(p.shadingNormal, normal);
  p.backFacing = 0;
  // This changes the vertex itself, so drawing the same point again would add the offset twice.
  if (c.vertexColours && c.colourMaterial)
    for (int j = 0; j < 3; ++j) v.rgba[j] += c.colourOffset[j];
  if (c.material.overridesColour) std::memcpy(p.colour, c.material.colour, sizeof p.colour);
  // Culling reads the normal as given, like the depth plane of wide points.
  if (c.cullEnabled && ((hasNormal ? v.normal[2] : normal[2]) > 0.0f) == (c.cullSide != 0)) {
    lock = 0;
    return;
  }

  float colour[3];
  float alpha = p.colour[3];
  Copy3(colour, p.colour);
  if (c.vertexColours) {
    if (c.colourMaterial)
      Copy3(p.materialColour, v.rgba);
    else
      Copy3(colour, v.rgba), alpha = v.rgba[3];
  }
  Copy3(p.shadingPosition, v.eye);
  // A point without a usable normal stays unlit and keeps its colour.
  auto light = [&] {
    if (hasNormal) ZRasterLight(&p, &c, colour);
  };
  if (c.texturing) {
    ZRasterPrepareTexturing(&c, &p);
    static const float kBlack[3] = {0.0f, 0.0f, 0.0f};
    float texture[4];
    ZRasterEvaluateTextures(&c, c.textureBlend ? kBlack : colour, texture, &v.texture[0][0], v.mappedU, v.mappedV);
    const float ta = texture[0];
    const float* t = texture + 1;
    if (c.textureBlend) {
      if (ta >= 1.0f) {
        Copy3(colour, t);
      } else {
        light();
        // t is added whole, not scaled by ta again: colour 0.8, ta 0.25 and t 0.1 give 0.8 * 0.75
        // + 0.1 = 0.7. At ta 1 or more lighting is skipped, as nothing of the lit colour would
        // remain.
        if (ta > 0.0f)
          for (int j = 0; j < 3; ++j) colour[j] = colour[j] * (1.0f - ta) + t[j];
      }
    } else if (c.perPixelShading) {
      Copy3(colour, t);
      light();
    } else {
      light();
      // The texture modulates the lit colour in proportion to ta: colour 0.8, t 0.5 and ta 0.5
      // give 0.8 + (0.4 - 0.8) * 0.5 = 0.6. At ta 0 the colour is unchanged.
      for (int j = 0; j < 3; ++j) {
        if (ta >= 1.0f)
          colour[j] *= t[j];
        else if (ta > 0.0f)
          colour[j] += (colour[j] * t[j] - colour[j]) * ta;
      }
    }
  } else {
    light();
  }
  ZRasterFog(&p, colour, &c);
  // The point has passed both the depth test and culling, so its depth may now replace the stored
  // one.
  stored = depth;
  WritePixelBytesInline(c.blendMode, ColourAt(c, x, y), ToByte(alpha), ToByte(colour[0]), ToByte(colour[1]),
                        ToByte(colour[2]));
  lock = 0;
}
