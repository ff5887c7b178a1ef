/*
 * Filters frames for the tracker's search and draws the job's progress into a composite buffer.
 * The modifier fixes its view settings at construction and applies them to each frame it is given.
 * The feedback expects FrameStarted, then TrackPlaced for the tracks, then FrameDone: the first
 * repaints the buffer over earlier crosses, the second draws on top, the last hands the buffer to
 * the callback.
 */
#include "animator/palettes/match_movie.h"

#include <algorithm>
#include <cmath>

#include "framework/draw/image_buffer.h"

MatchMoveModifier::MatchMoveModifier(std::int32_t mode, bool grey, const float* background) {
  view_.mode = mode;
  view_.grey = grey;
  view_.hasBackground = background != nullptr;
  if (background)
    for (int i = 0; i < 4; ++i) {
      // Clamped before the conversion, since a float outside a byte's range has no defined result;
      // 0.5 becomes 127.
      const float v = std::isfinite(background[i]) ? std::clamp(background[i], 0.0f, 1.0f) : 0.0f;
      view_.background[i] = std::uint8_t(v * 255.0f);
    }
}

void MatchMoveModifier::ModifyFrame(ImageBuffer& frame) { TrackerApplyChannelView(frame, view_); }

// The composite is kept by reference and must outlive this object; the axes are copied.
MatchMoveFeedback::MatchMoveFeedback(ImageBuffer& composite, const TrackerAxis& horizontal,
                                     const TrackerAxis& vertical, std::uint32_t colour, std::int32_t crossSize,
                                     std::function<void(const ImageBuffer&)> show)
    : composite_(composite), h_(horizontal), v_(vertical), colour_(colour), crossSize_(crossSize),
      show_(std::move(show)) {}

namespace {

// The image pixel a destination pixel shows along one axis.
std::int32_t SourcePixel(const TrackerAxis& axis, std::int32_t d, std::int32_t imageSpan) {
  if (axis.destinationSpan <= 0) return 0;
  // Samples at the destination pixel's centre: start 10, source span 4 and destination span 8 put
  // pixel 3 at 10 + 3.5 * 4 / 8 = 11.75, image pixel 11.
  const float s = axis.sourceStart + (float(d) + 0.5f) * axis.sourceSpan / float(axis.destinationSpan);
  return std::clamp(std::int32_t(std::floor(s)), 0, std::max(0, imageSpan - 1));
}

// An image coordinate's place in the buffer: the centre of its magnified pixel.
std::int32_t Place(const TrackerAxis& axis, float v) {
  if (axis.sourceSpan <= 0) return 0;
  const float m = float(axis.destinationSpan) / axis.sourceSpan;
  // With those numbers m is 2, and v = 11 gives 1 * 2 + 1 = 3.
  const float p = std::floor((v - axis.sourceStart) * m + m / 2);
  // Far outside the buffer: kept off it without overflowing.
  return p > -1e6f && p < 1e6f ? std::int32_t(p) : -1000000;
}

}  // namespace

void MatchMoveFeedback::FrameStarted(std::int32_t frame, const ImageBuffer& image) {
  frame_ = frame;
  if (!image.HasPixels() || image.GetDepth() != 32 || !composite_.HasPixels() || composite_.GetDepth() != 32) return;
  const std::int32_t w = std::min(composite_.Width(), h_.destinationSpan);
  const std::int32_t rows = std::min(composite_.Height(), v_.destinationSpan);
  for (std::int32_t y = 0; y < rows; ++y) {
    const std::uint32_t* from = image.Row32(SourcePixel(v_, y, image.Height()));
    std::uint32_t* to = composite_.Row32(y);
    for (std::int32_t x = 0; x < w; ++x) to[x] = from[SourcePixel(h_, x, image.Width())];
  }
}

void MatchMoveFeedback::TrackPlaced(std::int32_t, float x, float y) {
  if (!composite_.HasPixels() || composite_.GetDepth() != 32 || !std::isfinite(x) || !std::isfinite(y)) return;
  const std::int32_t cx = Place(h_, x), cy = Place(v_, y);
  const std::int32_t w = composite_.Width(), rows = composite_.Height();
  // Each arm is clipped by itself, so a centre just outside one edge still shows the part of its
  // arm that reaches in.
  if (cy >= 0 && cy < rows)
    for (std::int32_t i = std::max(0, cx - crossSize_); i <= std::min(w - 1, cx + crossSize_); ++i)
      composite_.Row32(cy)[i] = colour_;
  if (cx >= 0 && cx < w)
    for (std::int32_t j = std::max(0, cy - crossSize_); j <= std::min(rows - 1, cy + crossSize_); ++j)
      composite_.Row32(j)[cx] = colour_;
}

void MatchMoveFeedback::FrameDone() {
  if (show_) show_(composite_);
}
