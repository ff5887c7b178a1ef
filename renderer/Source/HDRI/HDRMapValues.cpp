/*
 * Turns the stored pixels of a high-dynamic-range map into bounded floats. ReadHDROptions fills an
 * options block from the control stream, GetColorAlphaHDR decodes a pixel by depth code and clamps
 * it with that block, and ModulateHDRI applies the block's curve to a colour in place. Depth 34
 * relies on HDRExpTable, so InitExpTable has to run before such pixels are read.
 */
#include "renderer/Source/HDRI/HDRMapValues.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "renderer/Source/ControlJob.h"
#include "renderer/Source/EXR/EXRImport.h"
#include "renderer/Source/HDRI/HDRImport.h"
#include "renderer/Source/TextureMap.h"
#include "renderer/Source/UMemory.h"
#include "renderer/services/errors/DebugText.h"
#include "renderer/services/files/BufferedFile.h"

HDROptions* ReadHDROptions() {
  UFFileRec* s = gControlFile;
  auto* o = static_cast<HDROptions*>(AllocateMemoryBlock(sizeof(HDROptions)));
  if (!o) {
    // The record stays whole in the stream for the records after it.
    SkipBytes(s, kHDROptionsRecordSize);
    return nullptr;
  }
  o->version = ReadLong(s);
  if (o->version != 2) {
    // The rest of the body is read, so the next record starts where it should.
    SkipBytes(s, kHDROptionsRecordSize - 4);
    ReleaseMemoryBlock(o);
    return nullptr;
  }
  o->floor = ReadReal(s);
  o->floorOff = ReadLong(s);
  o->ceiling = std::max(ReadReal(s), 1e-4f);
  o->reserved = ReadLong(s);
  // One byte in the record, though the field is 32 bits wide: with eight four-byte fields it makes
  // up the 33 bytes the skips above count on.
  o->modulate = ReadByte(s);
  o->knee = ReadReal(s);
  o->level = ReadReal(s);
  o->exponent = ReadReal(s);
  return o;
}

namespace {

// Copies the bytes out, so pixel need not be aligned; index counts halves, so 3 reads bytes 6 and
// 7.
std::uint16_t Half(const void* pixel, int index) {
  std::uint16_t h;
  std::memcpy(&h, static_cast<const unsigned char*>(pixel) + 2 * index, 2);
  return h;
}

// A half raised to 0; a NaN half is 0 too (std::max would pass it on, and so
// would every clamp after it).
float NonNegative(std::uint16_t half) {
  const float v = Half2Float(half);
  return v > 0.0f ? v : 0.0f;
}

}  // namespace

std::int32_t GetColorAlphaHDR(const MapBuffer* map, const void* pixel, float* red, float* green, float* blue,
                              float* alpha) {
  const HDROptions* o = map->hdri;
  if (!o) return 0;
  switch (map->depth) {
    case 34: {
      const auto* p = static_cast<const unsigned char*>(pixel);
      // Exponent byte 129 gives 2 / 255, so a mantissa byte of 255 decodes to 2.0.
      const float e = HDRExpTable[p[3]];
      *red = p[0] * e;
      *green = p[1] * e;
      *blue = p[2] * e;
      if (alpha) *alpha = 1.0f;
      break;
    }
    case 49:
    case 65:
      *red = NonNegative(Half(pixel, 0));
      *green = NonNegative(Half(pixel, 1));
      *blue = NonNegative(Half(pixel, 2));
      // Alpha is raised to 0 here, while GetAlphaHDR hands back a negative half unchanged.
      if (alpha) *alpha = map->depth == 65 ? NonNegative(Half(pixel, 3)) : 1.0f;
      break;
    default:
      DebugText("Invalid HDRI format");
      break;
  }
  // The floor comes first, so the ceiling wins if they cross: floor 2 and ceiling 1 give 1.
  if (!o->floorOff) {
    *red = std::max(*red, o->floor);
    *green = std::max(*green, o->floor);
    *blue = std::max(*blue, o->floor);
  }
  *red = std::min(*red, o->ceiling);
  *green = std::min(*green, o->ceiling);
  *blue = std::min(*blue, o->ceiling);
  return 1;
}

float GetAlphaHDR(const MapBuffer* map, const void* pixel) {
  return map->depth == 65 ? Half2Float(Half(pixel, 3)) : 1.0f;
}

std::int32_t ModulateHDRI(const HDROptions* o, float* red, float* green, float* blue, float k) {
  if (!o || !o->modulate) return 0;
  for (float* c : {red, green, blue}) {
    const float x = *c;
    // With knee 2, level 1 and exponent 2, x = 1 gives 1 - 0.5 squared = 0.75; k = 0.5 then yields
    // min(1, 0.375) = 0.375. The test against the knee keeps the base of pow from going negative.
    const float curve = x >= o->knee ? o->level : o->level * (1.0f - std::pow(1.0f - x / o->knee, o->exponent));
    *c = k == 1.0f ? curve : std::min(x, k * curve);
  }
  return 1;
}
