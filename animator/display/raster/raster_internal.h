#pragma once
// The rasteriser's own stages, shared between its files and open to tests:
// set-ups, fills, the lighting and texturing steps, lines and points.
#include <cstdint>

#include "animator/display/raster/raster_project.h"
#include "animator/display/raster/raster_scan.h"
#include "animator/display/raster/zraster.h"

// Pixel writers and the depth test (raster_pixels.h holds their bodies).
bool ZRasterDepthTest(std::int32_t function, float stored, float incoming);
void ZRasterWritePixel(std::int32_t mode, std::uint8_t* pixel, float alpha, float red, float green, float blue);
void ZRasterWritePixelBytes(std::int32_t mode, std::uint8_t* pixel, std::uint8_t alpha, std::uint8_t red,
                            std::uint8_t green, std::uint8_t blue);

// Polygon set-up: projects the vertices and fills the box (within the clip
// rectangle); false when it is empty or a vertex does not project to finite
// coordinates.
bool ZRasterSetupPolygon(TriD_ZRaster* context, TriD_ZPolygon* polygon, TriD_ZBox* box);
// The depth plane of the projected polygon; false when it is degenerate or
// culled.
bool ZRasterDepthPlane(const TriD_ZPolygon* polygon, const TriD_ZRaster* context, zraster::DepthPlane* plane);

// Fills; false when the depth plane leaves nothing to draw.  The dispatch
// passes the plane of a polygon it has already computed.
bool ZRasterFillFlat(TriD_ZRaster* context, TriD_ZPolygon* polygon, const TriD_ZBox& box,
                     const zraster::DepthPlane* plane = nullptr);
bool ZRasterFillSmooth(TriD_ZRaster* context, TriD_ZPolygon* polygon, const TriD_ZBox& box,
                       const zraster::DepthPlane* plane = nullptr);
bool ZRasterFillTexturedFlat(TriD_ZRaster* context, TriD_ZPolygon* polygon, const TriD_ZBox& box,
                             const zraster::DepthPlane* plane = nullptr);
bool ZRasterFillTexturedSmooth(TriD_ZRaster* context, TriD_ZPolygon* polygon, const TriD_ZBox& box,
                               const zraster::DepthPlane* plane = nullptr);
bool ZRasterFillPerPixel(TriD_ZRaster* context, TriD_ZPolygon* polygon, const TriD_ZBox& box,
                         const zraster::DepthPlane* plane = nullptr);

// ZRasterDrawPolygon in two steps, so that the near-plane clip can cut a
// started primitive: the shading scratch reset and a flat lit line lit, then
// the drawing (the primitive holds 1 to 5 vertices).
void ZRasterStartPrimitive(TriD_ZRaster* context, TriD_ZPolygon* polygon);
bool ZRasterDrawStartedPolygon(TriD_ZRaster* context, TriD_ZPolygon* polygon);

// Lighting.
bool ZRasterPrepareLighting(TriD_ZRaster* context, TriD_ZPolygon* polygon);
void ZRasterLight(TriD_ZPolygon* polygon, const TriD_ZRaster* context, float colour[3]);
bool ZRasterLightVertices(TriD_ZRaster* context, TriD_ZPolygon* polygon);
void ZRasterLightCentroid(TriD_ZRaster* context, TriD_ZPolygon* polygon);
void ZRasterFog(const TriD_ZPolygon* polygon, float colour[3], const TriD_ZRaster* context);
// The fog amount at a distance from the fog origin.
float ZRasterFogAmount(const TriD_ZFog& fog, float distance);

// Texture blending: lays a sample (alpha, colour) over a colour by a mode code.
void ZRasterBlendTexel(float colour[3], float alpha, const float sample[3], std::int32_t mode);
void ZRasterSetLuminance(float colour[3], float luminance);

// Texturing.
void ZRasterPrepareTexturing(TriD_ZRaster* context, TriD_ZPolygon* polygon);
void ZRasterMapCoordinate(const float scale[3], const float offset[3], float x, float y, float z, float out[3]);
bool ZRasterTextureRange(const TriD_ZTextureUnit* unit, float u);
// result: alpha, red, green, blue; alpha 0 where the unit has no texel.
void ZRasterSampleUnit(const TriD_ZTextureUnit* unit, float result[4], float u, float v);
// Stacks the units over the start colour at one pixel: result alpha, red,
// green, blue.  coordinates[3 i .. 3 i + 2] hold unit i's s, t, r when it
// maps per pixel, else its u, v (or, when given, mappedU[i] and mappedV[i]).
void ZRasterEvaluateTextures(const TriD_ZRaster* context, const float start[3], float result[4],
                             const float* coordinates, const float* mappedU, const float* mappedV);
// The units the rasteriser uses: the bound ones, at most eight.
int ZRasterUnitCount(const TriD_ZRaster* context);

// Near plane: the point where a -> b meets eye z = near, every attribute
// interpolated.
void ZRasterClipVertex(const TriD_ZVertex& a, const TriD_ZVertex& b, TriD_ZVertex* destination, float nearPlane);

// Thin lines and one-pixel points.
bool ZRasterSetupLine(TriD_ZPolygon* polygon, TriD_ZBox* box, TriD_ZRaster* context);
bool ZRasterSetupPoint(TriD_ZRaster* context, TriD_ZPolygon* polygon, TriD_ZBox* box);
void ZRasterLineFlat(const TriD_ZBox& box, TriD_ZRaster* context, TriD_ZPolygon* polygon);
void ZRasterLineSmooth(const TriD_ZBox& box, TriD_ZRaster* context, TriD_ZPolygon* polygon);
void ZRasterLinePerPixel(const TriD_ZBox& box, TriD_ZRaster* context, TriD_ZPolygon* polygon);
void ZRasterPoint(TriD_ZRaster* context, const TriD_ZBox& box, TriD_ZPolygon* polygon);
void ZRasterClipLineX(TriD_ZVertex* end, const TriD_ZRaster* context, const TriD_ZVertex* other, double x);
void ZRasterClipLineY(TriD_ZVertex* end, const TriD_ZRaster* context, const TriD_ZVertex* other, double y);

namespace zraster {

// The part of the clip rectangle inside the buffer; false when empty.
bool DrawRegion(const TriD_ZRaster& c, IntRect& region);

// Where the per-pixel interpolants sit in a value array (-1: absent).
struct PixelLayout {
  int normal = -1, rgba = -1, texture = -1;
  int units = 0;  // texture units; three values each
  int count = 0;
};
constexpr int kMaxPixelValues = 3 + 4 + 3 * kZRasterMaxUnits;
// The layout of the per-pixel fill and line: normals when interpolated,
// colours when the vertices carry them, the coordinates of the units.
PixelLayout PerPixelLayout(const TriD_ZRaster& c);
// A vertex's values in a layout: the raw s, t, r of units that map per pixel,
// else the mapped u, v.
void GatherValues(const TriD_ZRaster& c, const PixelLayout& layout, const TriD_ZVertex& v, float* out);
// The quad of a point or line, then the depth plane (the known one when
// given); false when nothing is to be drawn.
bool ShapeAndPlane(TriD_ZRaster& c, TriD_ZPolygon& p, DepthPlane& plane, const DepthPlane* known);
// The same with flat lighting at the centroid first when the context asks
// for it (flat lighting without smooth shading).
bool LightFlatAndShape(TriD_ZRaster& c, TriD_ZPolygon& p, DepthPlane& plane, const DepthPlane* known);
// Vertex slots of the edges: the quad's four for points and lines.
inline int Slots(const TriD_ZPolygon& p) { return p.vertexCount <= 2 ? 4 : p.vertexCount; }
// The layout of the textured fills: the colour when asked, then the units.
PixelLayout TextureLayout(const TriD_ZRaster& c, bool withColour);

// Moves the normal, colour and texture coordinates of v the fraction t of
// the way to those of a vertex, as a cut moves its position: nothing is left
// from the vertex the slot held before.
void MoveAttributes(TriD_ZVertex& v, const TriD_ZVertex& to, float t);

// The fills that interpolate a layout's values: gathers them from the
// vertex slots and calls pixel(x, y, colour pixel, values, depth) where the
// depth test passes, after the depth is stored.
template <class PixelFn>
void FillValues(TriD_ZRaster& c, const TriD_ZPolygon& p, const TriD_ZBox& box, const PixelLayout& layout,
                const DepthPlane& plane, PixelFn&& pixel) {
  float values[5][kMaxPixelValues];
  for (int i = 0, n = Slots(p); i < n; ++i) GatherValues(c, layout, p.vertices[i], values[i]);
  TriD_ZEdge<kMaxPixelValues> edges[5];
  const int n = ZRasterEdges<kMaxPixelValues>(edges, p, values, layout.count, box.top);
  const float depthStep = ToFloat(plane.a);
  ZRasterRowWalk<kMaxPixelValues>(
      c, box, edges, n, layout.count, plane,
      [&](std::int32_t y, const TriD_ZSpan<kMaxPixelValues>& s, float depth, float* depthRow, std::uint8_t* colourRow) {
        ZRasterSpanPixels<kMaxPixelValues>(
            c, s, layout.count, depth, depthStep, depthRow, colourRow,
            [&](std::int32_t x, std::uint8_t* colour, const float* v, float d) { pixel(x, y, colour, v, d); });
      });
}

// Steps d to f of the per-pixel shading: the colour of a pixel from its eye
// position, interpolated values and the prepared primitive; rgba out.
void ShadePixel(TriD_ZRaster& c, TriD_ZPolygon& p, const PixelLayout& layout, const float* values, float rgba[4]);

}  // namespace zraster
