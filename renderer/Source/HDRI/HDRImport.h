#pragma once
// Radiance pictures read for maps (built with the output stage's readers).
#include <cstdint>

#include "renderer/Source/LaterStage.h"
#include "renderer/Util_Libs/ValueHelpers.h"

struct UFFileRec;

struct HDRImageInfo {
  LRect bounds;
  std::int32_t format;  // 0 RGBE, 1 XYZE
  void* pixels;         // the caller's buffer of width x height 4-byte pixels
  std::int32_t dataStart;
  std::int32_t xDirection;
  std::int32_t yDirection;
};

// True for a Radiance picture; depth 34.
LATER_STAGE bool ImportHDRInfo(UFFileRec* file, HDRImageInfo* info, LRect* bounds, std::int32_t* depth);
// Reads every scan line into info->pixels.
LATER_STAGE bool ImportHDRFrame(UFFileRec* file, HDRImageInfo* info);
