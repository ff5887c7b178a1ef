#pragma once
// Radiance pictures read for maps: a header of text lines, the resolution
// line, then RGBE or XYZE pixels in flat or run-length scan lines.  The
// pixels stay RGBE in memory (XYZE is converted); HDRExpTable decodes them.
// The header dictionary is process-wide: maps are loaded on the frame
// pipeline's thread.
#include <cstdint>

#include "renderer/services/math/ValueHelpers.h"

struct UFFileRec;

struct HDRImageInfo {
  LRect bounds;
  std::int32_t format;  // 0 RGBE, 1 XYZE
  void* pixels;         // the caller's buffer of width x height 4-byte pixels
  std::int32_t dataStart;
  std::int32_t xDirection;
  std::int32_t yDirection;
};

// 2^(e - 128) / 255 for exponent byte e (0 for 0): a channel is its mantissa
// byte times the entry of its pixel's exponent.
extern float HDRExpTable[256];
void InitExpTable();

// True for a Radiance picture (a name ending in ".hdr" or ".pic", any case)
// whose header and resolution line were read; depth 34.  bounds receives
// info->bounds whatever the outcome once the file was opened.  Pictures
// smaller than 1 x 1 or over the readers' pixel limit are refused.
bool ImportHDRInfo(UFFileRec* file, HDRImageInfo* info, LRect* bounds, std::int32_t* depth);
// Reads every scan line into info->pixels (stored order, no flipping).
bool ImportHDRFrame(UFFileRec* file, HDRImageInfo* info);
// Parses a resolution line such as "-Y 2 +X 3" (the text is cut up in place).
bool ReadResolution(char* line, HDRImageInfo* info);
