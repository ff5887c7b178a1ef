#include "animator/media/vid_compressor_qtv.h"

#include <algorithm>
#include <cmath>

#include "animator/media/vid_compression_dialog.h"
#include "animator/media/vid_exceptions.h"
#include "base/fourcc.h"
#include "framework/draw/disk_image.h"

namespace VideoImage {

namespace {

Vid_CompressorQTV*& TheInstance() {
  static Vid_CompressorQTV* instance = nullptr;
  return instance;
}

std::int32_t Fixed(double v) { return std::int32_t(std::clamp(v, -32768.0, 32767.0) * 65536.0); }

struct PictureRelease {
  void operator()(DiskImage* image) const { DiskImage::Release(image); }
};

}  // namespace

Vid_CompressorQTV& Vid_CompressorQTV::Instance() {
  Vid_CompressorQTV*& instance = TheInstance();
  if (!instance) instance = new Vid_CompressorQTV;  // lives until the program ends
  return *instance;
}

Vid_CompressorQTV* Vid_CompressorQTV::Existing() { return TheInstance(); }

void Vid_CompressorQTV::Init() {
  keyFrameRate = 0;
  dataRate = 0;
  frameRate = 30 << 16;
  frameDuration = 33;
  depth = 24;
  codecType = Atlas::MakeFourCC("rle ");
  spatialQuality = 1024;
  minSpatialQuality = 256;
  temporalQuality = 0;
  minTemporalQuality = 256;
}

void Vid_CompressorQTV::AdjustQuality() {
  if (spatialQuality == 0) spatialQuality = 1;
  if (spatialQuality == 1024) spatialQuality = 1023;
}

bool Vid_CompressorQTV::RequestSettings(bool stillImage) {
  try {
    Vid_CompressionDialog* dialog = Vid_CompressionDialogSlot::Get();
    if (!dialog) throw Vid_QuickTimeX();
    const std::unique_ptr<DiskImage, PictureRelease> picture(DiskImage::Acquire(128, Atlas::MakeFourCC("PICT")));
    if (!picture) throw Vid_QuickTimeX();
    Vid_CompressorQTV chosen(*this);
    dialog->Run(stillImage, *picture, chosen);
    *this = chosen;
    AdjustQuality();
    return true;
  } catch (...) {
    // A cancel keeps the settings, and so does any failure.
    return false;
  }
}

void Vid_CompressorQTV::SetFrameRate(double framesPerSecond) {
  if (framesPerSecond == 0.0 || !std::isfinite(framesPerSecond)) return;
  frameRate = Fixed(framesPerSecond);
  frameDuration = Fixed(1.0 / framesPerSecond);
  AdjustQuality();
}

std::int32_t Vid_CompressorQTV::JpegQuality() const {
  const std::int32_t quality = std::int32_t(std::lround(double(spatialQuality) * 100.0 / 1024.0));
  return std::clamp(quality, 1, 100);
}

CompressorWords ControlOrderWords(const Vid_CompressorQTV& c) {
  return {c.codecType,
          std::uint32_t(c.depth),
          std::uint32_t(c.spatialQuality),
          std::uint32_t(c.temporalQuality),
          std::uint32_t(c.frameRate),
          std::uint32_t(c.keyFrameRate),
          std::uint32_t(c.dataRate),
          std::uint32_t(c.frameDuration),
          std::uint32_t(c.minSpatialQuality),
          std::uint32_t(c.minTemporalQuality)};
}

void SetFromControlOrderWords(Vid_CompressorQTV& c, const CompressorWords& w) {
  c.codecType = w[0];
  c.depth = std::int32_t(w[1]);
  c.spatialQuality = std::int32_t(w[2]);
  c.temporalQuality = std::int32_t(w[3]);
  c.frameRate = std::int32_t(w[4]);
  c.keyFrameRate = std::int32_t(w[5]);
  c.dataRate = std::int32_t(w[6]);
  c.frameDuration = std::int32_t(w[7]);
  c.minSpatialQuality = std::int32_t(w[8]);
  c.minTemporalQuality = std::int32_t(w[9]);
}

}  // namespace VideoImage
