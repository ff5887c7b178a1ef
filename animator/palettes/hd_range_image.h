#pragma once
// One frame of a floating-point ("dynamic") image and its mapping to the
// 8-bit display: an exposure window or the luminance range, and the display
// gamma of 8-bit buffers.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "animator/media/vid_input.h"
#include "base/fw_rect.h"

class ImageBuffer;

class HDRangeImage {
 public:
  virtual ~HDRangeImage() = default;
  // Red, green and blue of [centre - width/2, centre + width/2] to 0..255,
  // alpha as stored; a width of 0.01 or less maps 0..1.  The target has the
  // image's size.
  virtual void ToneMapWindow(ImageBuffer& target, float centre, float width) const = 0;
  // [lo, hi] to 0..255, opaque.  A range of no width (a constant frame) gives
  // a flat 128.
  virtual void ToneMapRange(ImageBuffer& target, float lo, float hi) const = 0;
  virtual void GetPixel(std::int32_t column, std::int32_t row, float* red, float* green, float* blue,
                        float* alpha) const = 0;
  virtual void SetPixel(std::int32_t column, std::int32_t row, float red, float green, float blue, float alpha) = 0;
  virtual float* Pixels() = 0;
  virtual std::ptrdiff_t RowBytes() const = 0;
  virtual void LuminanceRange(float& minimum, float& maximum) const = 0;
  virtual float Luminance(std::int32_t column, std::int32_t row) const = 0;
  // The centre-weighted mean luminance, with the smallest and largest.
  virtual float AverageLuminance(float* minimum, float* maximum) const = 0;
};

class HDRangeImageScalar final : public HDRangeImage {
 public:
  // Throws std::bad_alloc for a size whose pixels do not fit in 32 bits of
  // bytes (or no size at all).
  HDRangeImageScalar(std::int32_t width, std::int32_t height);

  void ToneMapWindow(ImageBuffer& target, float centre, float width) const override;
  void ToneMapRange(ImageBuffer& target, float lo, float hi) const override;
  void GetPixel(std::int32_t column, std::int32_t row, float* red, float* green, float* blue,
                float* alpha) const override;
  void SetPixel(std::int32_t column, std::int32_t row, float red, float green, float blue, float alpha) override;
  float* Pixels() override { return pixels_.get(); }
  std::ptrdiff_t RowBytes() const override { return std::ptrdiff_t(stride_) * 16; }
  void LuminanceRange(float& minimum, float& maximum) const override;
  float Luminance(std::int32_t column, std::int32_t row) const override;
  float AverageLuminance(float* minimum, float* maximum) const override;

  std::int32_t Width() const { return width_; }
  std::int32_t Height() const { return height_; }
  std::int32_t Stride() const { return stride_; }

 private:
  const float* At(std::int32_t column, std::int32_t row) const {
    return pixels_.get() + (std::size_t(row) * std::size_t(stride_) + std::size_t(column)) * 4;
  }

  std::int32_t width_, height_, stride_;
  std::unique_ptr<float[]> pixels_;
};

// The engines' float reading straight into an image (alpha, red, green,
// blue per pixel).
class RangeBuffer final : public VideoImage::Vid_RBuffer {
 public:
  RangeBuffer(HDRangeImage& image, const FWRect& bounds) : image_(image), bounds_(bounds) {}
  std::int32_t Width() const override { return bounds_.Width(); }
  std::int32_t Height() const override { return bounds_.Height(); }
  float* Pixels() override { return image_.Pixels(); }
  std::ptrdiff_t RowStep() const override { return image_.RowBytes(); }

 private:
  HDRangeImage& image_;
  FWRect bounds_;
};

// t[i] = int(pow(i / (n - 1), e) x 255) for i = 0 .. n - 1.
void MakeGammaTable(float exponent, std::int32_t count, std::uint8_t* table);
// Red, green and blue of every pixel of a 32-bit buffer through the table
// of the exponent; alpha stays.
void ApplyGamma(ImageBuffer& image, float exponent);
