#pragma once
// The program-wide movie compression settings: the ten words of the standard
// compression component's spatial, temporal and data-rate settings.  The
// fields keep the component's own order; the control file and the farm job
// record copy them by name in an order of their own.
#include <cstdint>

#include "animator/media/vid_compressor.h"

namespace VideoImage {

class Vid_CompressorQTV : public Vid_Compressor {
 public:
  // The one instance, with its defaults on first request.
  static Vid_CompressorQTV& Instance();

  Vid_CompressorQTV() { Vid_CompressorQTV::Init(); }
  void Init() override;

  std::int32_t keyFrameRate;        // temporal: key-frame rate
  std::int32_t dataRate;            // data rate
  std::int32_t frameRate;           // temporal: frames per second, 16.16 fixed point
  std::int32_t frameDuration;       // data rate: frame duration
  std::int32_t depth;               // spatial: pixel depth
  std::uint32_t codecType;          // spatial: compressor type code
  std::int32_t spatialQuality;      // spatial: quality
  std::int32_t minSpatialQuality;   // data rate
  std::int32_t temporalQuality;     // temporal: quality
  std::int32_t minTemporalQuality;  // data rate
};

}  // namespace VideoImage
