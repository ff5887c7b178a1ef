#pragma once
// The image caches of high-dynamic-range formats: the frame stays in memory
// in the file's own compact form and each read converts the pixels it needs
// to floats.  Row reads widen the cache's value range until it is fixed and
// turn pixels into words through the marker-aware conversion.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "animator/media/vid_cache.h"

namespace VideoImage {

class Vid_CacheFloat : public Vid_Cache {
 public:
  void ReadRowsFloat(float* rows, std::int32_t count, std::ptrdiff_t rowStep) override;
  void ReadRows(std::uint32_t* rows, std::int32_t count, std::ptrdiff_t rowStep) override;
  void ReadPixelsFloat(float* out, std::int32_t x, std::int32_t y, std::int32_t count) override;
  void ReadPixels(std::uint32_t* out, std::int32_t x, std::int32_t y, std::int32_t count) override;

  // Drops the pixels; the cache holds no frame.
  virtual void Empty() = 0;

 protected:
  // count pixels of row y from column x, all inside the frame, as four
  // floats alpha, red, green, blue each.
  virtual void PixelsFloat(std::int32_t x, std::int32_t y, std::int32_t count, float* out) const = 0;
  virtual bool HasPixels() const = 0;
  // Row reads limit values to 0 .. 1 000 000.
  bool clampRows_ = false;

 private:
  // Row `row_` into the scratch row, with the range widened; false at the end.
  bool NextRow();
  // The part of a pixel request inside the frame; false when none is.
  bool Clip(std::int32_t x, std::int32_t y, std::int32_t& count) const;

  std::vector<float> scratch_;
};

}  // namespace VideoImage
