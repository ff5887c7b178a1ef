/*
 * Creates and frees the rasteriser's context, manages its buffers and stores the settings that the
 * drawing code reads. Clears, backing copies and accumulation passes all walk the same region, the
 * clip cut to the buffer, through ForRegionRows, and address pixels relative to the buffer's
 * corner. ZRasterSetOrigin moves that corner and so changes which window pixels the same memory
 * stands for. The optional buffers need an order of calls: enable, then save before restore, or
 * clear before accumulating and returning. The colour image belongs to the caller and may be null,
 * in which case the steps that need it are skipped.
 */
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <stdexcept>

#include "animator/display/raster/raster_internal.h"
#include "animator/scene/material_attributes.h"

namespace {

// Works because 32 is a power of two: 45 becomes 76, and clearing the low five bits leaves 64.
std::int64_t RoundUp32(std::int64_t n) { return (n + 31) & ~std::int64_t(31); }

// Element count of a buffer of rows x stride bytes plus the 32 spare bytes.
template <class T>
std::size_t BufferElements(std::int64_t rows, std::int64_t stride) {
  const std::int64_t bytes = rows * stride + 32;
  if (stride > (std::int64_t(1) << 40) || rows > (std::int64_t(1) << 31)) throw std::bad_alloc();
  // Rounds up to whole elements: 3 rows of 64 bytes plus 32 make 224 bytes, or 56 floats.
  return std::size_t((bytes + std::int64_t(sizeof(T)) - 1) / std::int64_t(sizeof(T)));
}

// A flag stored as 0 or 1: any non-zero low byte is set.
std::int32_t Flag(int value) { return (value & 0xFF) != 0 ? 1 : 0; }

}  // namespace

// 32 rows of four bytes, the layout that ZRasterClearDepthPattern reads.
const std::uint8_t kZRasterCheckerboard[128] = {
#define PAIR 0xAA, 0xAA, 0xAA, 0xAA, 0x55, 0x55, 0x55, 0x55
    PAIR, PAIR, PAIR, PAIR, PAIR, PAIR, PAIR, PAIR, PAIR, PAIR, PAIR, PAIR, PAIR, PAIR, PAIR, PAIR,
#undef PAIR
};

// The caller owns the result and ends it with ZRasterDestroy. An inverted port becomes an empty
// one, while colour rows too short for the port throw.
TriD_ZRaster* ZRasterCreate(const TriD_ZBox& port, std::uint8_t* colourPixels, std::int32_t colourStride) {
  IntRect box;
  box.Set(port.left, port.top, port.right < port.left ? port.left : port.right,
          port.bottom < port.top ? port.top : port.bottom);
  if (colourPixels && (colourStride < 0 || std::int64_t(colourStride) < std::int64_t(box.width) * 4))
    throw std::invalid_argument("colour rows shorter than the port");

  // Value-initialised, so members not set below start at zero or null. The unique_ptr frees the
  // context if a later allocation throws.
  auto c = std::make_unique<TriD_ZRaster>();
  c->port = c->buffer = c->clip = box;
  c->rowLocks = std::make_unique<std::uint8_t[]>(std::size_t(box.height) + 1);
  const std::int64_t depthStride = RoundUp32(std::int64_t(box.width) * 4);
  if (depthStride > std::numeric_limits<std::int32_t>::max()) throw std::bad_alloc();
  c->depthStride = std::int32_t(depthStride);
  // Zero-filled, so under depth function 6, where a pixel must be nearer than the stored depth,
  // nothing at a positive depth shows until the buffer is cleared.
  c->depth = std::make_unique<float[]>(BufferElements<float>(box.height, depthStride));
  c->colour = colourPixels;
  c->colourStride = colourStride;

  // Exactly 0.5 is what ZRasterDrawStartedPolygon tests for to take its dedicated point and
  // thin-line paths.
  c->halfLineWidth = c->halfPointSize = 0.5f;
  c->nearPlane = 0.01f;
  c->scale = 1.0f;
  c->xScale = c->yScale = c->xScaleReciprocal = c->yScaleReciprocal = 1.0f;
  c->depthFunction = 6;
  c->fog.reciprocal = 1.0f;
  MaterialAttributes material;
  InitMaterialAttributes(&material);
  ZRasterSetMaterial(c.get(), &material);
  return c.release();
}

// The image, lights and texture units are plain pointers and are not freed here; a null context is
// fine.
void ZRasterDestroy(TriD_ZRaster* context) { delete context; }

namespace zraster {

bool DrawRegion(const TriD_ZRaster& c, IntRect& region) { return IntRect::Intersect(c.clip, c.buffer, region); }

}  // namespace zraster

namespace {

using zraster::ColourAt;
using zraster::DepthAt;

// Calls rowFn(y, first x, count) for each row of the drawing region.
template <class RowFn>
void ForRegionRows(const TriD_ZRaster& c, RowFn&& rowFn) {
  IntRect r;
  if (!zraster::DrawRegion(c, r)) return;
  for (std::int32_t y = r.top; y < r.bottom; ++y) rowFn(y, r.left, r.width);
}

std::uint32_t* AccumulationAt(const TriD_ZRaster& c, std::int32_t x, std::int32_t y) {
  // The stride is in bytes and a multiple of 32, so dividing by 4 gives whole elements. Each pixel
  // has four sums: with the buffer's left at 10, x = 12 lies 8 elements into its row.
  return c.accumulation.get() + std::ptrdiff_t(y - c.buffer.top) * (c.accumulationStride / 4) +
         std::ptrdiff_t(x - c.buffer.left) * 4;
}

}  // namespace

void ZRasterClearDepth(TriD_ZRaster* context, float depth) {
  if (!context) return;
  ForRegionRows(*context, [&](std::int32_t y, std::int32_t x, std::int32_t n) {
    std::fill_n(DepthAt(*context, x, y), n, depth);
  });
}

void ZRasterClearColour(TriD_ZRaster* context, std::uint32_t packed) {
  if (!context || !context->colour) return;
  // The top byte goes first in memory whatever the machine's byte order, so packed reads blue,
  // green, red, alpha: 0x0000FFFF is opaque red.
  const std::uint8_t bytes[4] = {std::uint8_t(packed >> 24), std::uint8_t(packed >> 16), std::uint8_t(packed >> 8),
                                 std::uint8_t(packed)};
  ForRegionRows(*context, [&](std::int32_t y, std::int32_t x, std::int32_t n) {
    std::uint8_t* p = ColourAt(*context, x, y);
    for (std::int32_t i = 0; i < n; ++i, p += 4) std::memcpy(p, bytes, 4);
  });
}

void ZRasterClearDepthAndColour(TriD_ZRaster* context, float depth, std::uint32_t packed) {
  ZRasterClearDepth(context, depth);
  ZRasterClearColour(context, packed);
}

void ZRasterClearDepthPattern(TriD_ZRaster* context, float depth, const std::uint8_t pattern[128]) {
  if (!context || !pattern) return;
  const IntRect& clip = context->clip;
  ForRegionRows(*context, [&](std::int32_t y, std::int32_t x, std::int32_t n) {
    float* d = DepthAt(*context, x, y);
    // The pattern is anchored to the clip's corner, not the buffer's, and repeats every 32 rows.
    const std::uint8_t* row = pattern + ((y - clip.top) & 31) * 4;
    for (std::int32_t i = 0; i < n; ++i) {
      const std::int32_t column = x + i - clip.left;
      // The lowest bit is the leftmost pixel. Column 42 gives byte 5 & 3 = 1 and bit 2, the same
      // as column 10. Pixels whose bit is clear keep their depth.
      if (row[(column >> 3) & 3] & (1u << (column & 7))) d[i] = depth;
    }
  });
}

void ZRasterResetRowLocks(TriD_ZRaster* context) {
  if (!context) return;
  std::fill_n(context->rowLocks.get(), context->port.height, std::uint8_t(0));
}

bool ZRasterEnableBackingStore(TriD_ZRaster* context) {
  if (!context) return false;
  // The old stores go first, so enabling again discards what was saved. The new ones are not
  // initialised: save before restoring.
  ZRasterFreeBackingStore(context);
  const std::int32_t rows = context->port.height;
  context->depthBacking.reset(new (std::nothrow) float[BufferElements<float>(rows, context->depthStride)]);
  if (context->colour)
    context->colourBacking.reset(new (std::nothrow)
                                     std::uint8_t[BufferElements<std::uint8_t>(rows, context->colourStride)]);
  // Both stores or neither: a context without a colour image ends here too, giving up the depth
  // store just made.
  if (!context->depthBacking || !context->colourBacking) {
    ZRasterFreeBackingStore(context);
    return false;
  }
  return true;
}

void ZRasterFreeBackingStore(TriD_ZRaster* context) {
  if (!context) return;
  context->depthBacking.reset();
  context->colourBacking.reset();
}

namespace {

// Copies the drawing region between the buffers and their backing stores.
void CopyBacking(TriD_ZRaster& c, bool save) {
  if (!c.depthBacking || !c.colourBacking || !c.colour) return;
  std::uint8_t* depthBase = reinterpret_cast<std::uint8_t*>(c.depth.get());
  std::uint8_t* backingBase = reinterpret_cast<std::uint8_t*>(c.depthBacking.get());
  ForRegionRows(c, [&](std::int32_t y, std::int32_t x, std::int32_t n) {
    // A byte offset that serves both sides, since the stores are allocated with the same strides
    // as the buffers.
    const std::ptrdiff_t depthOffset =
        std::ptrdiff_t(y - c.buffer.top) * c.depthStride + std::ptrdiff_t(x - c.buffer.left) * 4;
    std::uint8_t* colour = ColourAt(c, x, y);
    std::uint8_t* backing = c.colourBacking.get() + (colour - c.colour);
    if (save) {
      std::memcpy(backingBase + depthOffset, depthBase + depthOffset, std::size_t(n) * 4);
      std::memcpy(backing, colour, std::size_t(n) * 4);
    } else {
      std::memcpy(depthBase + depthOffset, backingBase + depthOffset, std::size_t(n) * 4);
      std::memcpy(colour, backing, std::size_t(n) * 4);
    }
  });
}

}  // namespace

void ZRasterSaveBackingStore(TriD_ZRaster* context) {
  if (context) CopyBacking(*context, true);
}

void ZRasterRestoreBackingStore(TriD_ZRaster* context) {
  if (context) CopyBacking(*context, false);
}

bool ZRasterEnableAccumulation(TriD_ZRaster* context) {
  if (!context) return false;
  ZRasterFreeAccumulation(context);
  // Four 32-bit sums take 16 bytes per pixel. The stride is checked before it is narrowed to the
  // 32-bit member.
  const std::int64_t stride = RoundUp32(std::int64_t(context->port.width) * 16);
  if (stride > std::numeric_limits<std::int32_t>::max()) return false;
  context->accumulationStride = std::int32_t(stride);
  context->accumulation.reset(new (std::nothrow)
                                  std::uint32_t[BufferElements<std::uint32_t>(context->port.height, stride)]);
  return context->accumulation != nullptr;
}

void ZRasterFreeAccumulation(TriD_ZRaster* context) {
  if (context) context->accumulation.reset();
}

void ZRasterClearAccumulation(TriD_ZRaster* context) {
  if (!context || !context->accumulation) return;
  ForRegionRows(*context, [&](std::int32_t y, std::int32_t x, std::int32_t n) {
    // Starts at 65535, not 0, to make up for the weights' scale of 65535 against the later shift
    // by 16. A byte of 255 at full weight sums to 256 * 65535, which shifts down to 255; from 0 it
    // would come out as 254.
    std::fill_n(AccumulationAt(*context, x, y), std::size_t(n) * 4, 65535u);
  });
}

void ZRasterAccumulate(TriD_ZRaster* context, float weight) {
  if (!context || !context->accumulation || !context->colour) return;
  // A NaN weight fails the first comparison and counts as 0.
  const float w = weight > 0.0f ? (weight < 1.0f ? weight : 1.0f) : 0.0f;
  const std::uint64_t units = std::uint64_t(w * 65535.0f);
  ForRegionRows(*context, [&](std::int32_t y, std::int32_t x, std::int32_t n) {
    std::uint32_t* sum = AccumulationAt(*context, x, y);
    const std::uint8_t* p = ColourAt(*context, x, y);
    for (std::int32_t i = 0; i < n; ++i, sum += 4, p += 4) {
      // Sums alpha, red, green, blue; the pixel holds blue, green, red, alpha.
      const std::uint8_t bytes[4] = {p[3], p[2], p[1], p[0]};
      for (int j = 0; j < 4; ++j) {
        // Added in 64 bits so that an overflow can be seen and held at the maximum instead of
        // wrapping round to dark.
        const std::uint64_t s = sum[j] + units * bytes[j];
        sum[j] = s > 0xFFFFFFFFu ? 0xFFFFFFFFu : std::uint32_t(s);
      }
    }
  });
}

void ZRasterReturnAccumulation(TriD_ZRaster* context) {
  if (!context || !context->accumulation || !context->colour) return;
  ForRegionRows(*context, [&](std::int32_t y, std::int32_t x, std::int32_t n) {
    const std::uint32_t* sum = AccumulationAt(*context, x, y);
    std::uint8_t* p = ColourAt(*context, x, y);
    // Weights that total more than 1 can push a sum past 255, hence the cap. The sums are left
    // alone, so more passes can follow.
    for (std::int32_t i = 0; i < n; ++i, sum += 4, p += 4)
      for (int j = 0; j < 4; ++j) p[3 - j] = std::uint8_t(std::min<std::uint32_t>(sum[j] >> 16, 255));
  });
}

void ZRasterSetOrigin(TriD_ZRaster* context, std::int32_t x, std::int32_t y) {
  if (!context) return;
  // Held far inside the 32-bit range so that no edge overflows.
  constexpr std::int32_t kLimit = 1 << 29;
  x = std::clamp(x, -kLimit, kLimit), y = std::clamp(y, -kLimit, kLimit);
  // The shift is measured from the buffer's present corner, so the origin is absolute and
  // repeating a call changes nothing. With the port and buffer at 100, x = 30 moves the buffer's
  // left to 70.
  const std::int32_t dx = context->port.left - x - context->buffer.left;
  const std::int32_t dy = context->port.top - y - context->buffer.top;
  context->buffer.Offset(dx, dy);
  // The clip moves along and so keeps covering the same buffer pixels.
  context->clip.Offset(dx, dy);
}

void ZRasterSetProjection(TriD_ZRaster* context, float nearPlane, float focalLength, float scale, float centreX,
                          float centreY, float xScale, float yScale) {
  if (!context) return;
  TriD_ZRaster& c = *context;
  c.perspective = focalLength > 0.0f ? 1 : 0;
  // With no perspective the plane lies at minus infinity, so ZRasterDrawPolygonClipped finds no
  // vertex hidden, and a focal length of 1 makes focalScale the plain scale.
  c.nearPlane = c.perspective ? nearPlane : -std::numeric_limits<float>::infinity();
  c.focalLength = c.perspective ? focalLength : 1.0f;
  c.scale = scale;
  c.centreX = centreX, c.centreY = centreY;
  c.xScale = xScale, c.yScale = yScale;
  c.focalScale = c.focalLength * scale;
  // These divisions expect non-zero scales.
  c.focalScaleReciprocal = 1.0f / c.focalScale;
  c.xScaleReciprocal = 1.0f / xScale;
  c.yScaleReciprocal = 1.0f / yScale;
}

void ZRasterSetShading(TriD_ZRaster* context, int perPixel, int smooth, int flatLighting, int unitMaterialColour) {
  if (!context) return;
  // Takes precedence over smooth shading in ZRasterDrawStartedPolygon; flat lighting counts in the
  // fills only while smooth shading is off.
  context->perPixelShading = Flag(perPixel);
  context->smoothShading = Flag(smooth);
  context->flatLighting = Flag(flatLighting);
  context->unitMaterialColour = Flag(unitMaterialColour);
}

void ZRasterSetInterpolation(TriD_ZRaster* context, int normals, int vertexColours) {
  if (!context) return;
  // Also affects culling: with it on, ZRasterDepthPlane culls points and lines by the sign of
  // their first normal's z.
  context->interpolateNormals = Flag(normals);
  context->vertexColours = Flag(vertexColours);
}

void ZRasterSetColourMaterial(TriD_ZRaster* context, int on) {
  if (context) context->colourMaterial = Flag(on);
}

void ZRasterSetCulling(TriD_ZRaster* context, int enabled, int side) {
  if (!context) return;
  context->cullEnabled = Flag(enabled);
  // Compared with the sign of the polygon's screen area in ZRasterDepthPlane, so reversing the
  // vertex order swaps which side is dropped.
  context->cullSide = Flag(side);
}
