/*
 * Scales 32-bit pixel images with a box filter in two passes. A sampler works out at construction
 * which source pixels feed each destination pixel, then applies that table to any number of rows.
 * The row resampler scales each arriving row in width and parks it in the destination itself, or
 * in a spare buffer once the destination has no rows left. Its final call scales the columns in
 * place, so all source rows must be fed before it.
 */
#include "animator/media/vid_resample.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "animator/media/vid_exceptions.h"
#include "animator/media/vid_image_limits.h"

namespace VideoImage {

namespace {

template <typename T>
void Resize(std::vector<T>& v, std::size_t n) {
  try {
    v.assign(n, T{});
  } catch (const std::bad_alloc&) {
    throw Vid_ResamplerException{Vid_ResamplerException::kOutOfMemory};
  }
}

}  // namespace

WeightSamplerScalar::WeightSamplerScalar(std::int32_t sourceCount, std::int32_t targetCount, float radius)
    : sourceCount_(sourceCount), targetCount_(targetCount) {
  // Rows and columns longer than an image may be are refused as memory the
  // program will not give.
  if (sourceCount > kVid_MaxImageSide || targetCount > kVid_MaxImageSide)
    throw Vid_ResamplerException{Vid_ResamplerException::kOutOfMemory};
  // Leaves the tap table empty, which Sample takes as a plain copy for equal sizes and as nothing
  // to do for sizes below 1.
  if (sourceCount == targetCount || sourceCount < 1 || targetCount < 1) return;
  const float ratio = float(targetCount) / float(sourceCount);
  // Shrinking widens the filter by the shrink factor.
  const float halfWidth = targetCount >= sourceCount ? radius : radius / ratio;
  tapCount_ = std::int32_t(2.0f * halfWidth + 1.0f);
  // A box filter; past 255 taps the integer weight would be 0 and every
  // pixel black, so each tap then weighs 1.
  const std::int32_t weight = std::max(1, 255 / tapCount_);
  // The weight is cut to a whole number, so the sum can fall short of 255: 8 pixels to 2 give 9
  // taps of 28, in all 252. Sample divides by this sum to keep the brightness.
  weightSum_ = std::int64_t(weight) * tapCount_;
  Resize(taps_, std::size_t(targetCount) * std::size_t(tapCount_));
  Tap* tap = taps_.data();
  for (std::int32_t j = 0; j < targetCount; ++j) {
    // For 4 pixels scaled to 2 there are 5 taps. Pixel 0 starts at -1.5, cut to -1, and its taps
    // -1 to 3 fold to 1, 0, 1, 2, 3; pixel 1 starts at 0 and its last tap, 4, folds to 3.
    const std::int32_t first = std::int32_t(float(std::int32_t(float(j) / ratio)) - halfWidth + 0.5f);
    for (std::int32_t t = 0; t < tapCount_; ++t, ++tap) {
      std::int64_t k = std::int64_t(first) + t;
      // One fold may not be enough for a very short row: with a single source pixel, position 2
      // folds to -1 and the clamp brings it to 0.
      if (k < 0) k = -k;
      if (k >= sourceCount) k = 2 * std::int64_t(sourceCount) - 1 - k;
      tap->index = std::int32_t(std::clamp<std::int64_t>(k, 0, sourceCount - 1));
      tap->weight = weight;
    }
  }
}

void WeightSamplerScalar::Sample(const std::uint32_t* source, std::uint32_t* destination) const {
  if (taps_.empty()) {
    if (sourceCount_ == targetCount_ && targetCount_ > 0) std::copy_n(source, targetCount_, destination);
    return;
  }
  const Tap* tap = taps_.data();
  for (std::int32_t j = 0; j < targetCount_; ++j) {
    std::uint64_t sum[4] = {0, 0, 0, 0};
    for (std::int32_t t = 0; t < tapCount_; ++t, ++tap) {
      const std::uint32_t p = source[tap->index];
      for (int c = 0; c < 4; ++c) sum[c] += std::uint64_t((p >> (8 * c)) & 0xFF) * std::uint64_t(tap->weight);
    }
    std::uint32_t out = 0;
    for (int c = 0; c < 4; ++c) {
      // Adding half the divisor rounds to nearest: weights of 51 over 10, 10, 11, 11, 11 sum to
      // 2703, and (2703 + 127) / 255 gives 11.
      const std::uint64_t v = (sum[c] + std::uint64_t(weightSum_ / 2)) / std::uint64_t(weightSum_);
      out |= std::uint32_t(std::min<std::uint64_t>(v, 255)) << (8 * c);
    }
    destination[j] = out;
  }
}

Vid_RowResampler::Vid_RowResampler(std::int32_t sourceWidth, std::int32_t sourceHeight, std::uint32_t* target,
                                   std::int32_t targetWidth, std::int32_t targetHeight, std::ptrdiff_t targetStep,
                                   bool flip)
    : flip_(flip),
      sourceWidth_(sourceWidth),
      sourceHeight_(sourceHeight),
      target_(target),
      targetStep_(targetStep),
      targetWidth_(targetWidth),
      targetHeight_(targetHeight) {
  // Both samplers stay null after this return, which is what AddRow and Finish test. The step
  // counts bytes, hence 4 per pixel.
  if (!target || sourceWidth < 1 || sourceHeight < 1 || targetWidth < 1 || targetHeight < 1 ||
      targetStep < std::ptrdiff_t(targetWidth) * 4)
    return;
  const std::int32_t overflowRows = std::max(0, sourceHeight - targetHeight);
  // The working rows are an image of their own, held to the same limits.
  if (overflowRows > 0 && !Vid_ImageSizeAllowed(targetWidth, overflowRows))
    throw Vid_ResamplerException{Vid_ResamplerException::kOutOfMemory};
  std::unique_ptr<WeightSamplerScalar> vertical, horizontal;
  try {
    vertical = std::make_unique<WeightSamplerScalar>(sourceHeight, targetHeight, 1.0f);
    horizontal = std::make_unique<WeightSamplerScalar>(sourceWidth, targetWidth, 1.0f);
  } catch (const std::bad_alloc&) {
    throw Vid_ResamplerException{Vid_ResamplerException::kOutOfMemory};
  }
  Resize(column_, std::size_t(sourceHeight));
  Resize(result_, std::size_t(targetHeight));
  Resize(overflow_, std::size_t(overflowRows) * std::size_t(targetWidth));
  overflowRows_ = overflowRows;
  vertical_ = std::move(vertical);
  horizontal_ = std::move(horizontal);
}

Vid_RowResampler::~Vid_RowResampler() = default;

std::uint32_t* Vid_RowResampler::TargetRow(std::int32_t y) const {
  return reinterpret_cast<std::uint32_t*>(reinterpret_cast<std::uint8_t*>(target_) + y * targetStep_);
}

std::uint32_t* Vid_RowResampler::OverflowRow(std::int32_t i) const {
  return const_cast<std::uint32_t*>(overflow_.data()) + std::size_t(i) * std::size_t(targetWidth_);
}

// Until Finish runs, the destination holds rows scaled in width only. A null row is not counted,
// so the next one takes its place.
void Vid_RowResampler::AddRow(const std::uint32_t* row) {
  if (!horizontal_ || !row || rowsFed_ >= sourceHeight_) return;
  std::uint32_t* into = rowsFed_ < targetHeight_ ? TargetRow(rowsFed_) : OverflowRow(rowsFed_ - targetHeight_);
  horizontal_->Sample(row, into);
  ++rowsFed_;
}

// Call it once: a second call would scale the finished columns again. It does not check rowsFed_,
// so an unfed row would mix the destination's old content into the result.
bool Vid_RowResampler::Finish() {
  if (!vertical_ || !horizontal_) return false;
  const std::int32_t inTarget = std::min(sourceHeight_, targetHeight_);
  for (std::int32_t x = 0; x < targetWidth_; ++x) {
    // The whole column is copied out before any of it is written, which lets the result overwrite
    // its own input, even in reverse order.
    for (std::int32_t y = 0; y < inTarget; ++y) column_[std::size_t(y)] = TargetRow(y)[x];
    for (std::int32_t i = 0; i < overflowRows_; ++i) column_[std::size_t(inTarget + i)] = OverflowRow(i)[x];
    vertical_->Sample(column_.data(), result_.data());
    for (std::int32_t y = 0; y < targetHeight_; ++y)
      TargetRow(flip_ ? targetHeight_ - 1 - y : y)[x] = result_[std::size_t(y)];
  }
  return true;
}

// On false the target is untouched, because every failure comes before the first row is stored.
// The source must not overlap the target, which is written while source rows are still to be read.
bool Vid_ResampleBlock(const std::uint32_t* source, std::ptrdiff_t sourceStep, std::int32_t sourceWidth,
                       std::int32_t sourceHeight, std::uint32_t* target, std::ptrdiff_t targetStep,
                       std::int32_t targetWidth, std::int32_t targetHeight, bool flip) {
  if (!source || !target) return false;
  try {
    Vid_RowResampler resampler(sourceWidth, sourceHeight, target, targetWidth, targetHeight, targetStep, flip);
    const auto* row = reinterpret_cast<const std::uint8_t*>(source);
    for (std::int32_t y = 0; y < sourceHeight; ++y, row += sourceStep)
      resampler.AddRow(reinterpret_cast<const std::uint32_t*>(row));
    return resampler.Finish();
  } catch (const Vid_ResamplerException&) {
    return false;
  }
}

}  // namespace VideoImage
