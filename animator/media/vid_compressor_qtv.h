#pragma once
// The program-wide movie compression settings: the ten words of the standard
// compression component's spatial, temporal and data-rate settings.  The
// fields keep the component's own order; the control file and the farm job
// record copy them by name in an order of their own.
#include <array>
#include <cstdint>

#include "animator/media/vid_compressor.h"

namespace VideoImage {

class Vid_CompressorQTV : public Vid_Compressor {
 public:
  // The one instance, with its defaults on first request.
  static Vid_CompressorQTV& Instance();
  // The instance when it was requested before, else null.
  static Vid_CompressorQTV* Existing();

  Vid_CompressorQTV() { Vid_CompressorQTV::Init(); }
  void Init() override;
  // Shows the compression dialog over the program's test picture ('PICT'
  // 128); true with the chosen settings when the user accepts, false with
  // the settings kept when the user cancels or anything fails.
  bool RequestSettings(bool stillImage) override;
  // The frame rate in 16.16 fixed point and the frame duration 1 / rate in
  // the same form; a rate of 0 changes nothing.
  void SetFrameRate(double framesPerSecond) override;
  // The quality a movie writer asks of the JPEG codec: spatialQuality x 100
  // / 1024, rounded, 1 to 100.
  std::int32_t JpegQuality() const;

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

 private:
  // The standard component never hands back the extremes of its quality.
  void AdjustQuality();
};

// The ten words in the order of the control file's compression settings
// (also that of the project's 'optn' chunk and the farm job record), not the
// compressor's field order.
using CompressorWords = std::array<std::uint32_t, 10>;
CompressorWords ControlOrderWords(const Vid_CompressorQTV& c);
void SetFromControlOrderWords(Vid_CompressorQTV& c, const CompressorWords& words);

}  // namespace VideoImage
