#pragma once
// High-dynamic-range map pixels as floats: RGBE (depth 34) and three or four
// half floats (depths 49 and 65), bounded by the map's 'HDRI' options, and
// the brightness curve that lighting applies to colours taken from HDR maps.
#include <cstdint>

struct MapBuffer;

struct HDROptions {
  std::int32_t version;  // always 2
  float floor;           // colours are raised to at least this unless floorOff
  std::int32_t floorOff;
  float ceiling;  // colours are cut to at most this; never below 1e-4
  std::int32_t reserved;
  std::int32_t modulate;  // non-zero: ModulateHDRI applies its curve
  float knee;             // input level at and above which the curve gives level
  float level;
  float exponent;
};

// The bytes of an 'HDRI' record's body after its tag.
constexpr int kHDROptionsRecordSize = 33;

// Reads the body of an 'HDRI' record (its tag consumed) from the control
// stream into a new memory-budget block.  Null when no memory could be had
// or the version is not 2; the whole body is read either way.
HDROptions* ReadHDROptions();

// The pixel's colour and alpha (alpha may be null) by the map's depth code;
// 0 when the map has no options (nothing written).
std::int32_t GetColorAlphaHDR(const MapBuffer* map, const void* pixel, float* red, float* green, float* blue,
                              float* alpha);
// The alpha half of a depth-65 pixel as it is; 1 for other depths.
float GetAlphaHDR(const MapBuffer* map, const void* pixel);
// Applies the options' curve to the colour (with k not 1: the smaller of the
// channel and k times the curve); 0 when options is null or modulate is off.
std::int32_t ModulateHDRI(const HDROptions* options, float* red, float* green, float* blue, float k);
