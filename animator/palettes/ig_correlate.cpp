/*
 * Cuts a square of green samples from one frame and finds where it fits best in another. The
 * pattern setters check their input, then fill the samples and their summed squares, the energy
 * that later scores divide by; a pattern must therefore be set before a match can run. Both match
 * calls reduce their request to a range of centres whose windows lie inside the image and hand it
 * to one search. That search scores the whole-pixel centres, keeps the highest and refines it to a
 * fraction of a pixel. The tracking function at the end turns a match or a miss into a stored
 * sample and a flag.
 */
#include "animator/palettes/ig_correlate.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "framework/draw/image_buffer.h"

namespace {

// The depth must be 32 because pixel rows are read as 32-bit words.
bool Usable(const ImageBuffer* image) { return image && image->HasPixels() && image->GetDepth() == 32; }

// The row offset is in bytes, so it is added before the cast; x then counts whole pixels. Bounds
// are the caller's duty.
float SampleAt(const std::uint8_t* pixels, std::ptrdiff_t rowBytes, std::int32_t x, std::int32_t y) {
  return CorrelateSample(reinterpret_cast<const std::uint32_t*>(pixels + y * rowBytes)[x]);
}

// An odd side has a centre pixel with size / 2 pixels on both sides: 5 gives 2 + 1 + 2.
bool PositiveOdd(std::int32_t size) { return size > 0 && (size & 1) == 1; }

}  // namespace

// Sums the window's squares and its products with the pattern in one pass, then divides by the
// root of both energies. A window twice as bright as the pattern has spw = 2E and sww = 4E, so it
// still scores 2E / sqrt(4E * E) = 1. The window must lie inside the image, as nothing here checks
// it.
bool CorrelateAt(const std::uint8_t* pixels, std::ptrdiff_t rowBytes, std::int32_t x, std::int32_t y, std::int32_t h,
                 std::int32_t size, const float* samples, float energy, float* score) {
  float sww = 0, spw = 0;
  for (std::int32_t r = 0; r < size; ++r) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(pixels + (y - h + r) * rowBytes) + (x - h);
    const float* p = samples + r * size;
    for (std::int32_t c = 0; c < size; ++c) {
      const float w = CorrelateSample(row[c]);
      sww += w * w;
      spw += p[c] * w;
    }
  }
  // A black window would divide by zero.
  if (!(sww > 0)) return false;
  *score = spw / std::sqrt(sww * energy);
  return true;
}

void RefinePeak(const std::uint8_t* pixels, std::ptrdiff_t rowBytes, std::int32_t width, std::int32_t height,
                std::int32_t x, std::int32_t y, float peak, std::int32_t h, std::int32_t size, const float* samples,
                float energy, float* fx, float* fy) {
  auto at = [&](std::int32_t cx, std::int32_t cy) {
    float s = peak;
    // Returning the peak makes this side's difference zero, so a missing neighbour adds nothing to
    // the denominator.
    if (cx - h < 0 || cy - h < 0 || cx + h >= width || cy + h >= height) return peak;
    if (!CorrelateAt(pixels, rowBytes, cx, cy, h, size, samples, energy, &s)) return peak;
    return s;
  };
  // With a peak of 0.9 and neighbours 0.8 and 0.7, d is 0.1 + 0.2 and the offset is 0.5 * -0.1 /
  // 0.3, about -0.17, towards the higher neighbour. While neither neighbour exceeds the peak, the
  // offset stays within half a pixel.
  auto vertex = [peak](float before, float after) {
    const float d = (peak - before) + (peak - after);
    // Both neighbours as high as the peak: no vertex, the whole pixel stays.
    return d != 0 ? 0.5f * (after - before) / d : 0.0f;
  };
  const float sl = at(x - 1, y), sr = at(x + 1, y), su = at(x, y - 1), sd = at(x, y + 1);
  *fx = float(x) + vertex(sl, sr);
  *fy = float(y) + vertex(su, sd);
}

void IGCorrelateScalar::Resize(std::int32_t n) {
  if (n != size_ || samples_.empty()) samples_.assign(std::size_t(n) * std::size_t(n), 0.0f);
  size_ = n;
  // Both readers add to the energy sample by sample, so it has to restart here.
  energy_ = 0;
}

// Stores the square row by row from the top. It checks no bounds; both callers have made sure the
// square fits.
void IGCorrelateScalar::ReadSquare(const ImageBuffer* image, std::int32_t left, std::int32_t top, std::int32_t n) {
  Resize(n);
  const std::uint8_t* pixels = image->GetPixels();
  const std::ptrdiff_t rowBytes = image->GetRowBytes();
  float* out = samples_.data();
  for (std::int32_t r = 0; r < n; ++r)
    for (std::int32_t c = 0; c < n; ++c) {
      const float v = SampleAt(pixels, rowBytes, left + c, top + r);
      *out++ = v;
      energy_ += v * v;
    }
}

void IGCorrelateScalar::SetPattern(const ImageBuffer* image, std::int32_t x, std::int32_t y, std::int32_t size) {
  if (!Usable(image) || !PositiveOdd(size)) return;
  const std::int32_t h = size / 2;
  // x + h is the last column read, so in a width of 10 a size of 5 allows x from 2 to 7.
  if (x - h < 0 || x + h >= image->Width() || y - h < 0 || y + h >= image->Height()) return;
  ReadSquare(image, x - h, y - h, size);
}

void IGCorrelateScalar::SetPatternFromImage(const ImageBuffer* image) {
  if (!Usable(image)) return;
  std::int32_t n = std::min(image->Width(), image->Height());
  // An even side loses one pixel: 640 x 480 gives a square of 479.
  if ((n & 1) == 0) --n;
  if (n < 1) return;
  ReadSquare(image, 0, 0, n);
}

void IGCorrelateScalar::SetPatternSubpixel(const ImageBuffer* image, float fx, float fy, std::int32_t size) {
  if (!Usable(image) || !PositiveOdd(size) || !std::isfinite(fx) || !std::isfinite(fy)) return;
  const std::int32_t h = size / 2;
  // The floor stays in double until the range check has passed, so a huge coordinate is rejected
  // before it is converted to an integer.
  const double flx = std::floor(double(fx)), fly = std::floor(double(fy));
  // The extra 1 covers the right and lower neighbours, which are read even when their weight is 0.
  if (flx - h < 0 || flx + h + 1 >= image->Width() || fly - h < 0 || fly + h + 1 >= image->Height()) return;
  const std::int32_t ix = std::int32_t(flx), iy = std::int32_t(fly);
  // For fx = 10.25 the weights are 0.75 for column 10 and 0.25 for column 11.
  const float tx = fx - float(ix), ty = fy - float(iy);
  const std::uint8_t* pixels = image->GetPixels();
  const std::ptrdiff_t rowBytes = image->GetRowBytes();
  // Horizontal pass over size + 1 rows, then the vertical one.
  std::vector<float> table(std::size_t(size + 1) * std::size_t(size));
  // One row more than the pattern has, because output row r blends table rows r and r + 1.
  for (std::int32_t r = 0; r <= size; ++r)
    for (std::int32_t c = 0; c < size; ++c) {
      const std::int32_t col = ix - h + c, row = iy - h + r;
      table[std::size_t(r) * size + c] =
          (1 - tx) * SampleAt(pixels, rowBytes, col, row) + tx * SampleAt(pixels, rowBytes, col + 1, row);
    }
  Resize(size);
  for (std::int32_t r = 0; r < size; ++r)
    for (std::int32_t c = 0; c < size; ++c) {
      const float v = (1 - ty) * table[std::size_t(r) * size + c] + ty * table[std::size_t(r + 1) * size + c];
      samples_[std::size_t(r) * size + c] = v;
      energy_ += v * v;
    }
}

namespace {

// Sixteen neighbouring candidates of a row are scored at once, one in each
// lane; each lane sums in the order CorrelateAt does, so every score is the
// one it gives.
constexpr std::int32_t kLanes = 16;
typedef float Lanes __attribute__((vector_size(kLanes * sizeof(float))));

}  // namespace

// The ranges are half-open and hold window centres; the caller must have kept their windows inside
// the image. An empty range returns 0 and the place (0, 0).
float IGCorrelateScalar::Search(const ImageBuffer* image, std::int32_t x0, std::int32_t x1, std::int32_t y0,
                                std::int32_t y1, float* x, float* y) const {
  const std::uint8_t* pixels = image->GetPixels();
  const std::ptrdiff_t rowBytes = image->GetRowBytes();
  const std::int32_t h = size_ / 2;
  float best = 0;
  std::int32_t bx = 0, by = 0;
  // Strictly greater: among equal scores the first in scan order wins.
  auto consider = [&](float s, std::int32_t cx, std::int32_t cy) {
    // A black pattern has energy 0 and gives NaN scores, which fail this comparison too.
    if (s > best) {
      best = s;
      bx = cx;
      by = cy;
    }
  };
  // The searched window's samples, converted once rather than once for
  // every candidate that covers them.
  const std::int32_t columns = x1 - x0 + size_ - 1, rows = y1 - y0 + size_ - 1;
  std::vector<float> window;
  // A range narrower than one group of lanes leaves the window empty, and the single-candidate
  // loop below does all the work.
  if (x1 - x0 >= kLanes && y1 > y0) {
    window.resize(std::size_t(columns) * std::size_t(rows));
    for (std::int32_t r = 0; r < rows; ++r)
      for (std::int32_t c = 0; c < columns; ++c)
        window[std::size_t(r) * columns + c] = SampleAt(pixels, rowBytes, x0 - h + c, y0 - h + r);
  }
  const float* p = samples_.data();
  for (std::int32_t cy = y0; cy < y1; ++cy) {
    std::int32_t cx = x0;
    // Twenty candidates in a row are scored as 16 here and 4 in the loop that follows.
    for (; !window.empty() && cx + kLanes <= x1; cx += kLanes) {
      Lanes sww = {}, spw = {};
      for (std::int32_t r = 0; r < size_; ++r) {
        const float* row = window.data() + std::size_t(cy - y0 + r) * columns + (cx - x0);
        const float* pr = p + std::size_t(r) * size_;
        for (std::int32_t c = 0; c < size_; ++c) {
          Lanes w;
          // Lane k receives the sample under pattern column c for candidate cx + k. The copy
          // allows any alignment, and the last group's last load ends exactly at the end of the
          // window's row.
          __builtin_memcpy(&w, row + c, sizeof w);
          sww += w * w;
          spw += pr[c] * w;
        }
      }
      // Lanes are taken from left to right to keep the scan order that decides ties.
      for (std::int32_t k = 0; k < kLanes; ++k)
        if (sww[k] > 0) consider(spw[k] / std::sqrt(sww[k] * energy_), cx + k, cy);
    }
    for (; cx < x1; ++cx) {
      float s;
      if (CorrelateAt(pixels, rowBytes, cx, cy, h, size_, p, energy_, &s)) consider(s, cx, cy);
    }
  }
  float fx = float(bx), fy = float(by);
  if (best > 0)
    RefinePeak(pixels, rowBytes, image->Width(), image->Height(), bx, by, best, h, size_, samples_.data(), energy_,
               &fx, &fy);
  *x = fx;
  *y = fy;
  return best;
}

float IGCorrelateScalar::MatchNear(const ImageBuffer* image, std::int32_t cx, std::int32_t cy, std::int32_t radius,
                                   float* x, float* y) {
  if (!Usable(image) || size_ <= 0) return 0;
  const std::int32_t width = image->Width(), height = image->Height();
  // The pattern must be smaller than the image on both axes; an equal side is refused.
  if (size_ >= width || size_ >= height) return 0;
  const std::int32_t h = size_ / 2;
  if (cx < h || cx >= width - h || cy < h || cy >= height - h) return 0;
  // 64 bits keep cx - r and cx + r from overflowing for a very large radius.
  const std::int64_t r = radius;
  // The upper bounds are exclusive: cx = 50 and radius 8 search 42 to 57. A radius of 0 or less
  // leaves nothing to search.
  const auto x0 = std::int32_t(std::max<std::int64_t>(h, cx - r)), x1 = std::int32_t(std::min<std::int64_t>(width - h, cx + r));
  const auto y0 = std::int32_t(std::max<std::int64_t>(h, cy - r)), y1 = std::int32_t(std::min<std::int64_t>(height - h, cy + r));
  return Search(image, x0, x1, y0, y1, x, y);
}

float IGCorrelateScalar::MatchImage(const ImageBuffer* image, float* x, float* y) {
  if (!Usable(image) || size_ <= 0) return 0;
  const std::int32_t width = image->Width(), height = image->Height();
  if (size_ >= width || size_ >= height) return 0;
  const std::int32_t h = size_ / 2;
  return Search(image, h, width - h, h, height - h, x, y);
}

std::unique_ptr<ImageBuffer> IGCorrelateScalar::PatternImage() const {
  if (size_ <= 0 || samples_.empty()) return nullptr;
  auto image = std::make_unique<ImageBuffer>(FWRect(0, 0, std::int16_t(size_), std::int16_t(size_)), 32);
  image->Allocate();
  if (!image->HasPixels()) return nullptr;
  for (std::int32_t r = 0; r < size_; ++r) {
    std::uint32_t* row = image->Row32(r);
    for (std::int32_t c = 0; c < size_; ++c) {
      // The fraction is cut off, so 0.5 becomes 127; the same byte goes to red, green and blue
      // under full alpha.
      const std::uint32_t v = std::uint32_t(std::int32_t(samples_[std::size_t(r) * size_ + c] * 255.0f)) & 0xFF;
      row[c] = 0xFF000000u | (v << 16) | (v << 8) | v;
    }
  }
  return image;
}

bool IGCorrelateTrackFrame(IGCorrelate& correlator, const ImageBuffer* image, float predictedX, float predictedY,
                           std::int32_t radius, float sample[4], std::uint32_t& flags) {
  float x = predictedX, y = predictedY;
  float score = 0;
  // The limit keeps the rounded coordinates well within 32 bits.
  if (std::isfinite(predictedX) && std::isfinite(predictedY) && std::fabs(predictedX) < 1e7f &&
      std::fabs(predictedY) < 1e7f)
    score = correlator.MatchNear(image, std::int32_t(std::lround(predictedX)), std::int32_t(std::lround(predictedY)),
                                 radius, &x, &y);
  // A search without a result may have set x and y to (0, 0), so the predicted values are stored
  // instead.
  if (!(score > 0)) {
    sample[0] = predictedX;
    sample[1] = predictedY;
    sample[2] = 0;
    sample[3] = 0;
    flags |= 1u;
    return false;
  }
  sample[0] = x;
  sample[1] = y;
  sample[2] = 0;
  sample[3] = score;
  flags &= ~1u;
  return true;
}
