#pragma once
// Resampling of 32-bit pixels (0xAARRGGBB): a one-dimensional box filter
// with precomputed taps, and the two-pass image resampler built on it, which
// scales rows as they arrive and the columns at the end.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace VideoImage {

class WeightSampler {
 public:
  virtual ~WeightSampler() = default;
  // Fills the destination row from the source row.
  virtual void Sample(const std::uint32_t* source, std::uint32_t* destination) const = 0;
};

class WeightSamplerScalar : public WeightSampler {
 public:
  struct Tap {
    std::int32_t index;
    std::int32_t weight;
  };

  // Raises Vid_ResamplerException when the taps cannot be allocated, and for
  // counts above the longest side of an image.
  WeightSamplerScalar(std::int32_t sourceCount, std::int32_t targetCount, float radius);

  // Each byte channel separately: the weighted sum over the taps divided by
  // the sum of the weights, rounded, so a uniform area keeps its value.
  void Sample(const std::uint32_t* source, std::uint32_t* destination) const override;

  std::int32_t SourceCount() const { return sourceCount_; }
  std::int32_t TargetCount() const { return targetCount_; }
  std::int32_t TapCount() const { return tapCount_; }
  // The taps of destination pixel j; none when the sizes are equal.
  const Tap* TapsOf(std::int32_t j) const { return taps_.data() + std::size_t(j) * std::size_t(tapCount_); }

 private:
  std::int32_t sourceCount_;
  std::int32_t targetCount_;
  std::int32_t tapCount_ = 0;
  std::int64_t weightSum_ = 0;
  std::vector<Tap> taps_;
};

// Fed the rows of a source region one by one; Finish scales the columns into
// the destination, bottom-up when flipped.
class Vid_RowResampler {
 public:
  // Raises Vid_ResamplerException when its buffers cannot be had or a side
  // is longer than an image may be.  Sizes
  // below 1, a null destination or a row step shorter than the destination
  // row leave it unusable: rows are ignored and Finish answers false.
  Vid_RowResampler(std::int32_t sourceWidth, std::int32_t sourceHeight, std::uint32_t* target,
                   std::int32_t targetWidth, std::int32_t targetHeight, std::ptrdiff_t targetStep, bool flip);
  ~Vid_RowResampler();

  // Rows past the source height are ignored.
  void AddRow(const std::uint32_t* row);
  bool Finish();

 private:
  std::uint32_t* TargetRow(std::int32_t y) const;
  std::uint32_t* OverflowRow(std::int32_t i) const;

  bool flip_;
  std::int32_t sourceWidth_, sourceHeight_;
  std::int32_t rowsFed_ = 0;
  std::uint32_t* target_;
  std::ptrdiff_t targetStep_;
  std::int32_t targetWidth_, targetHeight_;
  std::vector<std::uint32_t> column_;
  std::vector<std::uint32_t> result_;
  std::unique_ptr<WeightSamplerScalar> vertical_;
  std::unique_ptr<WeightSamplerScalar> horizontal_;
  // Horizontally scaled rows that do not fit into a shorter destination.
  std::vector<std::uint32_t> overflow_;
  std::int32_t overflowRows_ = 0;
};

// The same two passes on an image in memory; false for null pointers, sizes
// below 1 or when memory runs out.
bool Vid_ResampleBlock(const std::uint32_t* source, std::ptrdiff_t sourceStep, std::int32_t sourceWidth,
                       std::int32_t sourceHeight, std::uint32_t* target, std::ptrdiff_t targetStep,
                       std::int32_t targetWidth, std::int32_t targetHeight, bool flip);

}  // namespace VideoImage
