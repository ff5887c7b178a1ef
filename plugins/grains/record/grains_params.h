#pragma once
// The image grains plug-in's settings record, stored by the host with the
// group in native byte order.
#include <cstddef>
#include <cstdint>

#include "base/fourcc.h"

inline constexpr std::uint32_t kGrainsMagic = Atlas::MakeFourCC("TDWL");
inline constexpr std::int32_t kGrainsVersion = 2;
inline constexpr std::uint32_t kGrainsParamsSize = 1120;
inline constexpr std::uint32_t kGrainsV1Size = 60;
inline constexpr std::size_t kGrainsFileNameBytes = 1024;

enum GrainShape : std::int32_t {
  kGrainPlane = 0,
  kGrainCube = 1,
  kGrainRoundedCube = 2,
  kGrainCylinder = 3,
  kGrainRoundedCylinder = 4,
  kGrainCone = 5,
  kGrainChildCopy = 6,
};

struct ImageGrainsParams {
  std::uint32_t magic;
  std::int32_t version;
  double widthFactor;  // x
  double depthFactor;  // z
  std::uint8_t reserved24;
  std::uint8_t pad25[7];
  double spacingX;
  double heightScale;
  double spacingZ;
  std::int32_t shape;
  std::int16_t reserved60;
  std::int16_t pad62;
  std::int32_t reserved64;
  char fileName[kGrainsFileNameBytes];  // looked up in the plug-in's folder
  std::int32_t imageWidth;   // of the current frame
  std::int32_t imageHeight;
  std::int32_t firstFrame;   // the animation frame that shows image 0
  std::int32_t lastFrame;    // no image after it
  std::int32_t threshold;    // per colour channel
  std::uint8_t reserved1112[8];
};
static_assert(sizeof(ImageGrainsParams) == kGrainsParamsSize);
static_assert(offsetof(ImageGrainsParams, widthFactor) == 8);
static_assert(offsetof(ImageGrainsParams, reserved24) == 24);
static_assert(offsetof(ImageGrainsParams, spacingX) == 32);
static_assert(offsetof(ImageGrainsParams, spacingZ) == 48);
static_assert(offsetof(ImageGrainsParams, shape) == 56);
static_assert(offsetof(ImageGrainsParams, reserved64) == 64);
static_assert(offsetof(ImageGrainsParams, fileName) == 68);
static_assert(offsetof(ImageGrainsParams, imageWidth) == 1092);
static_assert(offsetof(ImageGrainsParams, firstFrame) == 1100);
static_assert(offsetof(ImageGrainsParams, threshold) == 1108);

void ImageGrainsDefaultParams(ImageGrainsParams* p);
// Reverses the fields a big-endian host wrote (magic and version are set
// native); the name and the reserved fields stay as they are.
void ImageGrainsParamsSwap(ImageGrainsParams* p);
// A 60-byte version-1 record: its five fields move to their new places,
// every other field takes its default.
void ImageGrainsParamsFromV1(const unsigned char* old, ImageGrainsParams* p);
// The stored name, cut at its first 0 and at 1023 bytes, into out (1024
// bytes); false when it cannot name a file of the plug-in's folder (empty,
// a "/" in it, "." or "..").
bool ImageGrainsFileName(const ImageGrainsParams& p, char out[kGrainsFileNameBytes]);
