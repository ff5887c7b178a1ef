#pragma once
// The output settings of a render: image size and aspect, region, option
// bits, output kind, QuickTime VR and strip settings, motion-blur timing,
// recursion limit and the output name.  The program keeps one default
// record that the render dialog edits and the project stores; a camera may
// carry its own size and film values; every render and every render pass
// works on a copy (assignment copies every field).
#include <cstdint>

#include "base/files/fs_locator.h"
#include "base/fw_rect.h"
#include "base/fw_string.h"

namespace VideoImage {
class Vid_CompressorQTV;
}

// Output kinds (`formatCode`).
enum OutputKind : std::int16_t {
  kOutputImage = 1,        // the suite's own image format
  kOutputMovie = 2,        // QuickTime movie
  kOutputPict = 3,         // PICT images
  kOutputDepth = 4,        // z-buffer file
  kOutputDepth2 = 5,       // z-buffer file, second form
  kOutputSixViews = 6,     // six views per frame
  kOutputEffect1 = 7,      // video effect outputs, rendered as kind 1
  kOutputEffect2 = 8,
  kOutputPng = 9,
  kOutputTarga = 10,
  kOutputFarmMovie = 1000,  // a movie rendered on the farm: frames stitched later
};

struct ImageOutputSpec {
  FWStr<255> name;
  Atlas::FS_Locator outputFolder;
  std::int32_t width = 640;   // the reset takes the main screen's size
  std::int32_t height = 480;
  float pixelAspect = 1.0f;
  float viewFactor = 1.0f;
  std::int32_t shiftX = 0;
  std::int32_t shiftY = 0;
  double regionLeft = 0, regionRight = 1, regionTop = 0, regionBottom = 1;
  std::uint32_t outputFlags = 0x036FDF79;
  std::uint32_t outputFlags2 = 0;  // bits 0, 1 motion blur; bit 2 multi-pass blur
  // 0 plain images; 1 a QuickTime VR scene movie in four quarters; 2 a
  // QuickTime VR object movie in tiles.
  std::int32_t layoutMode = 0;
  std::int16_t renderOption1 = 3;
  std::int16_t renderOption2 = 2;
  std::int16_t renderOption3 = 0;
  std::int16_t level1 = 0;
  std::int16_t level2 = 255;
  double frameOption = 0;
  double blurTiming1 = 0;
  double shutter = 0.5;  // a fraction of a full turn
  double blurTiming3 = 0;
  std::int16_t blurSamples = 4;
  std::int32_t blurSubFrames = 1;
  std::int32_t recursionLimit = 10;
  std::int16_t compressorMode = 0;  // 1: still-image compression settings
  std::int16_t qualityLevel = 8;
  std::int16_t formatCode = kOutputImage;
  std::int16_t mapQuality = 4;
  std::int16_t auxValue2 = 1;
  std::int16_t filmFormat = 5;
  double filmWidth = 0, filmHeight = 0;  // the reset takes film format 5's values
  std::int16_t filmFormatValue = 1;
  std::int16_t resolutionPreset = 8;
  std::int16_t sizeReduction = 0;
  std::int32_t objectRows = 19;
  double tiltStart = 90, tiltEnd = -90;
  std::int32_t objectColumns = 36;
  double panStart = 0, panEnd = 360;
  std::int32_t stripCount = 1;
  // The movie compressor; null stands for the program's one
  // (Vid_CompressorQTV::Instance), so the record needs no construction code.
  VideoImage::Vid_CompressorQTV* compressor = nullptr;
  FWStr<255> secondName;
};

// Bits of `outputFlags` the hand-off reads itself.
enum OutputFlagBit : int {
  kOutputDepthShadows = 0,
  kOutputGlow = 4,
  kOutputReflectionMaps = 5,
  kOutputRegion = 23,
};

// The compressor the settings use.
VideoImage::Vid_CompressorQTV& SpecCompressor(const ImageOutputSpec& spec);

// The program's default settings.
void GetDefaultImageOutputSpec(ImageOutputSpec* out);
void SetDefaultImageOutputSpec(const ImageOutputSpec& spec);

// The region as pixels of a frame rectangle: floor(fraction x extent +
// origin), kept in the 16-bit range; and back.
void RegionToPixels(const ImageOutputSpec& spec, const FWRect& frame, FWRect* out);
void PixelsToRegion(ImageOutputSpec* spec, const FWRect& frame, const FWRect& rect);
// Strip `index` of `count` horizontal strips of the frame rectangle.
void StripBounds(const ImageOutputSpec& spec, const FWRect& frame, FWRect* out, std::int32_t count,
                 std::int32_t index);
