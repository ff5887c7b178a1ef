#pragma once
// The pattern matcher of 2-D feature tracking: a square of green samples
// cut from one frame is found again in another by normalised
// cross-correlation (means not subtracted, so a uniform change of
// brightness leaves the score), and the best whole-pixel place is refined
// by a parabola through the peak and its four axis neighbours.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class ImageBuffer;

class IGCorrelate {
 public:
  virtual ~IGCorrelate() = default;
  // The size x size pattern centred on pixel (x, y); nothing changes for a
  // null image, a size that is not a positive odd number, or a square that
  // does not fit.
  virtual void SetPattern(const ImageBuffer* image, std::int32_t x, std::int32_t y, std::int32_t size) = 0;
  // The largest odd square at the image's top-left corner.
  virtual void SetPatternFromImage(const ImageBuffer* image) = 0;
  // Centred on a fractional place, sampled bilinearly; needs one pixel more
  // to the right and below than SetPattern.
  virtual void SetPatternSubpixel(const ImageBuffer* image, float fx, float fy, std::int32_t size) = 0;
  // The peak score of the candidates r to the left and above (cx, cy) and
  // r - 1 to the right and below; 0 with the outputs untouched when the
  // search cannot run, 0 and (0, 0) when nothing scored above 0.
  virtual float MatchNear(const ImageBuffer* image, std::int32_t cx, std::int32_t cy, std::int32_t radius, float* x,
                          float* y) = 0;
  virtual float MatchImage(const ImageBuffer* image, float* x, float* y) = 0;
  // A grey picture of the pattern, owned by the caller; null without one.
  virtual std::unique_ptr<ImageBuffer> PatternImage() const = 0;
};

class IGCorrelateScalar final : public IGCorrelate {
 public:
  IGCorrelateScalar() = default;
  void SetPattern(const ImageBuffer* image, std::int32_t x, std::int32_t y, std::int32_t size) override;
  void SetPatternFromImage(const ImageBuffer* image) override;
  void SetPatternSubpixel(const ImageBuffer* image, float fx, float fy, std::int32_t size) override;
  float MatchNear(const ImageBuffer* image, std::int32_t cx, std::int32_t cy, std::int32_t radius, float* x,
                  float* y) override;
  float MatchImage(const ImageBuffer* image, float* x, float* y) override;
  std::unique_ptr<ImageBuffer> PatternImage() const override;

  // Keeps the sample array when n is the current size; the energy is 0.
  void Resize(std::int32_t n);
  std::int32_t Size() const { return size_; }
  const float* Samples() const { return samples_.empty() ? nullptr : samples_.data(); }
  float Energy() const { return energy_; }

 private:
  void ReadSquare(const ImageBuffer* image, std::int32_t left, std::int32_t top, std::int32_t n);
  float Search(const ImageBuffer* image, std::int32_t x0, std::int32_t x1, std::int32_t y0, std::int32_t y1, float* x,
               float* y) const;

  std::int32_t size_ = 0;
  std::vector<float> samples_;
  float energy_ = 0;
};

// Green of a 32-bit pixel word (alpha, red, green, blue from the top) in 0..1.
inline float CorrelateSample(std::uint32_t pixel) { return float((pixel >> 8) & 0xFF) * 0.003921569f; }

// The score of the pattern against the window whose top-left pixel is
// (x - h, y - h); false (score untouched) for a black window.
bool CorrelateAt(const std::uint8_t* pixels, std::ptrdiff_t rowBytes, std::int32_t x, std::int32_t y, std::int32_t h,
                 std::int32_t size, const float* samples, float energy, float* score);
// The vertex of the parabolas through the peak and its axis neighbours; a
// neighbour whose window leaves the image (width x height) or is black
// counts as the peak, and a flat axis keeps the whole-pixel place.
void RefinePeak(const std::uint8_t* pixels, std::ptrdiff_t rowBytes, std::int32_t width, std::int32_t height,
                std::int32_t x, std::int32_t y, float peak, std::int32_t h, std::int32_t size, const float* samples,
                float energy, float* fx, float* fy);

// One track's place in a frame: searched within the radius of its
// predicted place.  A match stores x, y, 0 and the score and marks the
// frame present; no match (a black or featureless window, a place too near
// the edge) keeps the predicted place with score 0 and marks the frame
// absent (flag bit 0), so the track is never put at (0, 0).  True on a match.
bool IGCorrelateTrackFrame(IGCorrelate& correlator, const ImageBuffer* image, float predictedX, float predictedY,
                           std::int32_t radius, float sample[4], std::uint32_t& flags);
