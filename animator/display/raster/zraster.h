#pragma once
// The software rasteriser: what the z-buffer display engine calls.  Every
// operation taking a context does nothing when it is null.
#include <cstdint>

#include "animator/display/raster/raster_context.h"
#include "animator/display/raster/raster_records.h"

struct MaterialAttributes;

// Life cycle.  The colour pixels stay the caller's; the depth buffer and row
// locks are the context's.  Allocation failures throw std::bad_alloc.
TriD_ZRaster* ZRasterCreate(const TriD_ZBox& port, std::uint8_t* colourPixels, std::int32_t colourStride);
void ZRasterDestroy(TriD_ZRaster* context);

// Drawing.  False when nothing could be drawn: an empty box, a degenerate,
// culled or non-finite primitive.  The clipped form cuts the primitive at the
// near plane first (3-D drawing with a perspective projection).
bool ZRasterDrawPolygon(TriD_ZRaster* context, TriD_ZPolygon* polygon);
bool ZRasterDrawPolygonClipped(TriD_ZRaster* context, TriD_ZPolygon* polygon);

// Buffers.  Clears, copies and accumulation cover the clip rectangle.
void ZRasterClearDepth(TriD_ZRaster* context, float depth);
// The colour packed alpha, red, green, blue from the lowest byte up.
void ZRasterClearColour(TriD_ZRaster* context, std::uint32_t packed);
void ZRasterClearDepthAndColour(TriD_ZRaster* context, float depth, std::uint32_t packed);
// Stores the depth where the pixel's bit of a 32 x 32 pattern is set.
void ZRasterClearDepthPattern(TriD_ZRaster* context, float depth, const std::uint8_t pattern[128]);
void ZRasterResetRowLocks(TriD_ZRaster* context);
bool ZRasterEnableBackingStore(TriD_ZRaster* context);
void ZRasterFreeBackingStore(TriD_ZRaster* context);
void ZRasterSaveBackingStore(TriD_ZRaster* context);
void ZRasterRestoreBackingStore(TriD_ZRaster* context);
bool ZRasterEnableAccumulation(TriD_ZRaster* context);
void ZRasterFreeAccumulation(TriD_ZRaster* context);
void ZRasterClearAccumulation(TriD_ZRaster* context);
// Adds the frame with a weight of 0..1; the return saturates at byte 255.
void ZRasterAccumulate(TriD_ZRaster* context, float weight);
void ZRasterReturnAccumulation(TriD_ZRaster* context);

// State.  Flags count as set when their low byte is not 0.
void ZRasterSetOrigin(TriD_ZRaster* context, std::int32_t x, std::int32_t y);
// A focal length that is not positive makes the projection orthographic.
void ZRasterSetProjection(TriD_ZRaster* context, float nearPlane, float focalLength, float scale, float centreX,
                          float centreY, float xScale, float yScale);
void ZRasterSetShading(TriD_ZRaster* context, int perPixel, int smooth, int flatLighting, int unitMaterialColour);
void ZRasterSetInterpolation(TriD_ZRaster* context, int normals, int vertexColours);
void ZRasterSetColourMaterial(TriD_ZRaster* context, int on);
void ZRasterSetCulling(TriD_ZRaster* context, int enabled, int side);

// Lighting, material and fog.
void ZRasterSetMaterial(TriD_ZRaster* context, const MaterialAttributes* record);
void ZRasterSetAmbient(TriD_ZRaster* context, float red, float green, float blue);
void ZRasterSetColourOffset(TriD_ZRaster* context, float red, float green, float blue);
// The array stays the caller's and must live while the context draws.
void ZRasterSetLights(TriD_ZRaster* context, std::int32_t count, TriD_ZLight* lights);
// The colour packed alpha, red, green, blue from the lowest byte up.
void ZRasterSetFog(TriD_ZRaster* context, std::int32_t mode, std::uint32_t packed, const float origin[3],
                   float nearDistance, float farDistance, float minimum, float maximum);

// Texturing.  The list stays the caller's; a pending crop is applied to its
// units.  Only the first eight units are used.
void ZRasterBindTextureUnits(TriD_ZRaster* context, TriD_ZTextureUnit* units, std::int32_t count, int blend);
void ZRasterInitTextureUnit(TriD_ZTextureUnit* unit);
