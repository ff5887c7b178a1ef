#include "animator/media/vid_compressor_qtv.h"

#include "base/fourcc.h"

namespace VideoImage {

Vid_CompressorQTV& Vid_CompressorQTV::Instance() {
  static Vid_CompressorQTV* instance = new Vid_CompressorQTV;  // lives until the program ends
  return *instance;
}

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

}  // namespace VideoImage
