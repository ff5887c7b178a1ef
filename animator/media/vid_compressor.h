#pragma once
// The compression settings of a writable image or movie format: one instance
// per format, made on first request and kept until the program ends, so the
// settings a user chose are used by every later write of that format.
#include <cstdint>

namespace VideoImage {

class Vid_Compressor {
 public:
  virtual ~Vid_Compressor() = default;
  virtual std::int32_t FormatVersion() const { return 1000; }
  // Back to the format's default settings.
  virtual void Init() = 0;
  // Lets the user choose the settings for a still image or for a sequence of
  // frames; true when the user accepted.  Formats without a dialog answer
  // without asking: false unless they override it.
  virtual bool RequestSettings(bool /*stillImage*/) { return false; }
  // Only formats whose settings hold a frame rate take it.
  virtual void SetFrameRate(double /*framesPerSecond*/) {}
};

}  // namespace VideoImage
