// Per-pixel shading: normals, colours and texture coordinates interpolated
// across the primitive, with lighting, texturing and fog at every pixel.
#include <cstring>

#include "animator/display/raster/raster_internal.h"
#include "animator/display/raster/raster_vector.h"

using namespace zraster;

namespace zraster {

PixelLayout PerPixelLayout(const TriD_ZRaster& c) {
  PixelLayout layout;
  // Offsets follow the order normal, colour, textures. With all three and two units, the colour
  // starts 3 floats after the normal, the textures 7 after it, and count grows by 13.
  if (c.interpolateNormals) layout.normal = layout.count, layout.count += 3;
  if (c.vertexColours) layout.rgba = layout.count, layout.count += 4;
  layout.units = ZRasterUnitCount(&c);
  layout.texture = layout.count;
  layout.count += 3 * layout.units;
  return layout;
}

void ShadePixel(TriD_ZRaster& c, TriD_ZPolygon& p, const PixelLayout& layout, const float* values, float rgba[4]) {
  if (layout.normal >= 0) {
    Copy3(p.shadingNormal, values + layout.normal);
    // Interpolated unit normals grow shorter: halfway between (1, 0, 0) and (0, 1, 0) the length
    // is about 0.71.
    Normalise3(p.shadingNormal);
  }
  float colour[3];
  float alpha;
  // With colourMaterial the interpolated colour feeds the material, while the base colour and
  // alpha still come from the polygon.
  if (layout.rgba >= 0 && c.colourMaterial) {
    Copy3(p.materialColour, values + layout.rgba);
    Copy3(colour, p.colour), alpha = p.colour[3];
  } else if (layout.rgba >= 0) {
    Copy3(colour, values + layout.rgba), alpha = values[layout.rgba + 3];
  } else {
    Copy3(colour, p.colour), alpha = p.colour[3];
  }
  if (layout.units > 0) {
    float texture[4];
    if (c.textureBlend) {
      static const float kBlack[3] = {0.0f, 0.0f, 0.0f};
      ZRasterEvaluateTextures(&c, kBlack, texture, values + layout.texture, nullptr, nullptr);
      const float ta = texture[0];
      // An opaque texture hides the lit colour, so lighting is skipped.
      if (ta >= 1.0f) {
        Copy3(colour, texture + 1);
      } else {
        ZRasterLight(&p, &c, colour);
        if (ta > 0.0f)
          for (int j = 0; j < 3; ++j) colour[j] = colour[j] * (1.0f - ta) + texture[j + 1];
      }
    } else {
      // The texture is applied to the unlit colour and lighting follows, so light added there is
      // not darkened by the texture.
      ZRasterEvaluateTextures(&c, colour, texture, values + layout.texture, nullptr, nullptr);
      Copy3(colour, texture + 1);
      ZRasterLight(&p, &c, colour);
    }
  } else {
    ZRasterLight(&p, &c, colour);
  }
  ZRasterFog(&p, colour, &c);
  Copy3(rgba, colour);
  // Alpha comes from the vertex or base colour; the texture's own alpha does not reach it.
  rgba[3] = alpha;
}

}  // namespace zraster

bool ZRasterFillPerPixel(TriD_ZRaster* context, TriD_ZPolygon* polygon, const TriD_ZBox& box, const DepthPlane* known) {
  TriD_ZRaster& c = *context;
  TriD_ZPolygon& p = *polygon;
  ZRasterPrepareLighting(&c, &p);
  if (c.texturing) ZRasterPrepareTexturing(&c, &p);
  DepthPlane plane;
  // On false nothing has been drawn, but the preparation above has already run.
  if (!ShapeAndPlane(c, p, plane, known)) return false;
  const PixelLayout layout = PerPixelLayout(c);
  const std::int32_t mode = c.blendMode;
  FillValues(c, p, box, layout, plane,
             [&](std::int32_t x, std::int32_t y, std::uint8_t* pixel, const float* v, float depth) {
               // The position goes into the polygon's shared scratch members, which ShadePixel
               // also writes, so the pixels of one polygon must be shaded one at a time.
               EyePosition(c, float(x), float(y), depth, p.shadingPosition);
               float rgba[4];
               ShadePixel(c, p, layout, v, rgba);
               WritePixelInline(mode, pixel, rgba[3], rgba[0], rgba[1], rgba[2]);
             });
  return true;
}
