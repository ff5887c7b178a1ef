// Texture units: binding, mapping, nearest-texel sampling, stacking the
// units, and the two textured fills without per-pixel lighting.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "animator/display/raster/raster_internal.h"

using namespace zraster;

namespace {

// Maps texture coordinates to texels, stacks the texels of several units into one colour and lays
// it over a polygon's surface colour. Binding adjusts the caller's units in place. Preparing a
// polygon then maps its vertices and decides per unit whether mapping is left to the pixels. The
// fills gather vertex values in a shared layout and evaluate the units at each pixel. The order
// matters: matrixActive is set at binding, mapPerPixel and the mapped values at preparation, and
// later steps read them.
bool IsIdentity(const double m[16]) {
  for (int i = 0; i < 16; ++i) {
    // Multiples of 5 are the diagonal, which must be exactly 1. Elsewhere a residue too small to
    // change 1 in float, such as 1e-9, still counts as zero.
    if (i % 5 == 0) {
      if (m[i] != 1.0) return false;
    } else if (ToFloat(m[i] + 1.0) != 1.0f) {
      return false;
    }
  }
  return true;
}

// A texel index along one axis of size texels; false where no texel exists.
bool Address(std::int64_t& x, std::int64_t size, bool repeat, bool mirror, bool clamp) {
  // Repeat takes precedence over clamp, and mirror matters only with repeat. The size must be
  // positive, which ZRasterSampleUnit checks before calling.
  if (repeat) {
    if (mirror) {
      const std::int64_t period = 2 * size;
      x = ((x % period) + period) % period;
      // The second half of the period runs backwards with the edge texel doubled: for size 4,
      // index 5 gives 8 - 5 - 1 = 2, and -1 wraps to 7, then 0.
      if (x >= size) x = period - x - 1;
    } else {
      // % keeps the sign of x, hence the second step: for size 4, -1 stays -1, then becomes 3.
      x = ((x % size) + size) % size;
    }
    return true;
  }
  if (clamp) {
    x = std::clamp<std::int64_t>(x, 0, size - 1);
    return true;
  }
  return x >= 0 && x < size;
}

// Nearest texel: halves round away from zero.  Coordinates are finite here;
// far ones are held where every addressing mode still has its meaning.
std::int64_t Nearest(float u) { return std::lround(std::clamp(double(u), -1e15, 1e15)); }

}  // namespace

int ZRasterUnitCount(const TriD_ZRaster* context) {
  // Units past kZRasterMaxUnits are ignored though textureUnitCount keeps the caller's number, so
  // loops over units take their bound from here.
  return context->texturing ? std::min<std::int32_t>(context->textureUnitCount, kZRasterMaxUnits) : 0;
}

void ZRasterInitTextureUnit(TriD_ZTextureUnit* unit) {
  if (!unit) return;
  *unit = TriD_ZTextureUnit();
  for (int i = 0; i < 16; i += 5) unit->matrix[i] = 1.0;
  unit->scale[0] = unit->scale[1] = unit->scale[2] = 1.0f;
  unit->opacity = 1.0f;
}

void ZRasterBindTextureUnits(TriD_ZRaster* context, TriD_ZTextureUnit* units, std::int32_t count, int blend) {
  if (!context) return;
  if (!units || count <= 0) units = nullptr, count = 0;
  // The array is kept by pointer, not copied: it must outlive its use by the context, and the
  // changes below are made in the caller's units.
  context->textureUnits = units;
  context->textureUnitCount = count;
  context->texturing = count > 0 ? 1 : 0;
  context->textureBlend = (blend & 0xFF) != 0 ? 1 : 0;
  for (int i = 0, n = ZRasterUnitCount(context); i < n; ++i) {
    TriD_ZTextureUnit& u = units[i];
    // Moves the texel pointer to the crop's corner so that sampling can count from 0. With
    // rowBytes 64, left 2 and top 3 it advances 3 * 64 + 2 * 4 = 200 bytes. Zeroing left and top
    // keeps a second binding from moving it again.
    if (u.crop.left != 0 || u.crop.top != 0) {
      if (u.texels) u.texels += std::ptrdiff_t(u.crop.top) * u.rowBytes + std::ptrdiff_t(u.crop.left) * 4;
      u.crop.right -= u.crop.left, u.crop.bottom -= u.crop.top;
      u.crop.left = u.crop.top = 0;
    }
    // Decided only here, so a matrix changed after binding needs another binding.
    u.matrixActive = IsIdentity(u.matrix) ? 0 : 1;
  }
}

void ZRasterMapCoordinate(const float scale[3], const float offset[3], float x, float y, float z, float out[3]) {
  out[0] = offset[0] + x * scale[0];
  out[1] = offset[1] + y * scale[1];
  out[2] = offset[2] + z * scale[2];
}

void ZRasterPrepareTexturing(TriD_ZRaster* context, TriD_ZPolygon* polygon) {
  for (int u = 0, n = ZRasterUnitCount(context); u < n; ++u) {
    TriD_ZTextureUnit& unit = context->textureUnits[u];
    const double* m = unit.matrix;
    for (int i = 0; i < polygon->vertexCount; ++i) {
      TriD_ZVertex& v = polygon->vertices[i];
      float x = v.texture[u][0], y = v.texture[u][1], z = v.texture[u][2];
      if (unit.matrixActive) {
        // Translation sits in elements 12 to 14, and there is no divide by a fourth component. The
        // results go to temporaries because each row needs the original x, y and z.
        const float tx = ToFloat(m[0] * x + m[4] * y + m[8] * z + m[12]);
        const float ty = ToFloat(m[1] * x + m[5] * y + m[9] * z + m[13]);
        const float tz = ToFloat(m[2] * x + m[6] * y + m[10] * z + m[14]);
        x = tx, y = ty, z = tz;
      }
      float mapped[3];
      ZRasterMapCoordinate(unit.scale, unit.offset, x, y, z, mapped);
      v.mappedU[u] = mapped[0];
      v.mappedV[u] = mapped[1];
    }
    unit.mapPerPixel = (unit.addressing & kZTexNoRangeTest) ? 0 : 1;
  }
}

bool ZRasterTextureRange(const TriD_ZTextureUnit* unit, float u) {
  const float q = u / (float(unit->crop.height) * 0.5f);
  // Accepts q from about -0.00005 to 1.00005, so rounding at either end does not reject a pixel.
  // NaN fails the comparisons.
  return q * 10000.0f + 0.5f > 0.0f && (1.0f - q) * 10000.0f + 0.5f > 0.0f;
}

void ZRasterSampleUnit(const TriD_ZTextureUnit* unit, float result[4], float u, float v) {
  // Each early return leaves alpha 0, which adds nothing to the stack.
  result[0] = result[1] = result[2] = result[3] = 0.0f;
  const std::int64_t width = unit->crop.width, height = unit->crop.height;
  if (!unit->texels || width <= 0 || height <= 0 || unit->rowBytes < width * 4 || !std::isfinite(u) ||
      !std::isfinite(v))
    return;
  // Texel centres lie on whole coordinates: -0.4 is texel 0, while -0.5 rounds to -1 and has a
  // texel only by repeat or clamp.
  std::int64_t x = Nearest(u), y = Nearest(v);
  const std::uint32_t a = unit->addressing;
  if (!Address(x, width, a & kZTexRepeatU, a & kZTexMirrorU, a & kZTexClampU) ||
      !Address(y, height, a & kZTexRepeatV, a & kZTexMirrorV, a & kZTexClampV))
    return;
  // v runs upwards from the last row in memory: with height 4, y 0 reads row 3.
  const std::uint8_t* texel = unit->texels + std::ptrdiff_t(height - 1 - y) * unit->rowBytes + std::ptrdiff_t(x) * 4;
  // Alpha comes first in the result. Opacity scales alpha alone; the colour is not multiplied by
  // it.
  result[0] = unit->opacity * kZByteToFloat[texel[3]];
  result[1] = kZByteToFloat[texel[0]];
  result[2] = kZByteToFloat[texel[1]];
  result[3] = kZByteToFloat[texel[2]];
}

void ZRasterEvaluateTextures(const TriD_ZRaster* context, const float start[3], float result[4],
                             const float* coordinates, const float* mappedU, const float* mappedV) {
  float colour[3] = {start[0], start[1], start[2]};
  float alpha = 0.0f;
  for (int i = 0, n = ZRasterUnitCount(context); i < n; ++i) {
    const TriD_ZTextureUnit& unit = context->textureUnits[i];
    const float* c = coordinates + 3 * i;
    float u, v;
    if (unit.mapPerPixel) {
      float mapped[3];
      ZRasterMapCoordinate(unit.scale, unit.offset, c[0], c[1], c[2], mapped);
      u = mapped[0], v = mapped[1];
      // A unit out of range is skipped whole, leaving the colour and alpha of the units before it.
      if (!(unit.addressing & kZTexNoRangeTest) && !ZRasterTextureRange(&unit, u)) continue;
    } else if (mappedU && mappedV) {
      u = mappedU[i], v = mappedV[i];
    } else {
      // Without mapped arrays the coordinates are taken as already mapped, which is how
      // GatherValues stores them for such a unit.
      u = c[0], v = c[1];
    }
    float sample[4];
    ZRasterSampleUnit(&unit, sample, u, v);
    // The largest alpha wins, with no accumulation: 0.3 and 0.6 give 0.6.
    alpha = std::max(alpha, sample[0]);
    ZRasterBlendTexel(colour, sample[0], sample + 1, context->textureBlend ? 0 : unit.blendMode);
  }
  result[0] = alpha, result[1] = colour[0], result[2] = colour[1], result[3] = colour[2];
}

namespace zraster {

PixelLayout TextureLayout(const TriD_ZRaster& c, bool withColour) {
  PixelLayout layout;
  // FillTextured reads the surface colour at offset 0, so it must come first. With colour and two
  // units, texture is 4, the second unit starts at 7 and count is 10.
  if (withColour) layout.rgba = 0, layout.count = 4;
  layout.units = ZRasterUnitCount(&c);
  layout.texture = layout.count;
  layout.count += 3 * layout.units;
  return layout;
}

void GatherValues(const TriD_ZRaster& c, const PixelLayout& layout, const TriD_ZVertex& v, float* out) {
  if (layout.normal >= 0) std::memcpy(out + layout.normal, v.normal, sizeof v.normal);
  if (layout.rgba >= 0) std::memcpy(out + layout.rgba, v.rgba, sizeof v.rgba);
  for (int u = 0; u < layout.units; ++u) {
    float* t = out + layout.texture + 3 * u;
    // Raw coordinates for units mapped at the pixel, mapped ones otherwise; the zero keeps three
    // floats per unit.
    if (c.textureUnits[u].mapPerPixel)
      t[0] = v.texture[u][0], t[1] = v.texture[u][1], t[2] = v.texture[u][2];
    else
      t[0] = v.mappedU[u], t[1] = v.mappedV[u], t[2] = 0.0f;
  }
}

}  // namespace zraster

namespace {

// Shared by the two textured fills: edges over the layout's values, and at
// each pixel the units evaluated on black, laid over the surface colour.
bool FillTextured(TriD_ZRaster& c, TriD_ZPolygon& p, const TriD_ZBox& box, bool smooth, const DepthPlane* known) {
  DepthPlane plane;
  if (!(smooth ? ShapeAndPlane(c, p, plane, known) : LightFlatAndShape(c, p, plane, known))) return false;
  const PixelLayout layout = TextureLayout(c, smooth);
  const std::int32_t mode = c.blendMode;
  const float black[3] = {0.0f, 0.0f, 0.0f};
  FillValues(c, p, box, layout, plane, [&](std::int32_t, std::int32_t, std::uint8_t* pixel, const float* v, float) {
    const float* surface = smooth ? v : p.colour;
    float texture[4];
    ZRasterEvaluateTextures(&c, black, texture, v + layout.texture, nullptr, nullptr);
    // The units were blended on black, so their colour already carries its alpha and is added
    // unscaled. One normal unit with sample 1 at alpha 0.5 gives 0.5; over surface 0.4 that makes
    // 0.5 + 0.4 * 0.5 = 0.7. The pixel is written with the surface's alpha, not the texture's.
    const float ta = texture[0];
    float colour[3];
    for (int j = 0; j < 3; ++j)
      colour[j] = ta <= 0.0f ? surface[j] : (ta >= 1.0f ? texture[j + 1] : texture[j + 1] + surface[j] * (1.0f - ta));
    WritePixelInline(mode, pixel, surface[3], colour[0], colour[1], colour[2]);
  });
  return true;
}

}  // namespace

bool ZRasterFillTexturedFlat(TriD_ZRaster* context, TriD_ZPolygon* polygon, const TriD_ZBox& box,
                             const DepthPlane* plane) {
  ZRasterPrepareTexturing(context, polygon);
  return FillTextured(*context, *polygon, box, false, plane);
}

bool ZRasterFillTexturedSmooth(TriD_ZRaster* context, TriD_ZPolygon* polygon, const TriD_ZBox& box,
                               const DepthPlane* plane) {
  ZRasterPrepareTexturing(context, polygon);
  return FillTextured(*context, *polygon, box, true, plane);
}
