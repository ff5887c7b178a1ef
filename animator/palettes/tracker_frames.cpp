/*
 * Holds one frame of a sequence as it was read and derives the shown image from it. Load fetches a
 * frame only if its number differs from the held one; Rebuild then starts from the held data, so
 * changes of channel or exposure need no second read and do not pile up. Byte sequences go through
 * raw_, float ones through range_ and the exposure window that SetExposure and ProbeAt move.
 */
#include "animator/palettes/tracker_frames.h"

#include <algorithm>

#include "animator/media/vid_input.h"
#include "animator/palettes/hd_range_image.h"
#include "framework/draw/image_buffer.h"

TrackerFrames::TrackerFrames(std::unique_ptr<VideoImage::Vid_Input> input) : input_(std::move(input)) {
  dynamic_ = input_->IsDynamic();
  sequenceFrames_ = input_->FrameCount();
  input_->Bounds(bounds_);
  const FWRect at(0, 0, bounds_.Width(), bounds_.Height());
  raw_ = std::make_unique<ImageBuffer>(at, 32);
  display_ = std::make_unique<ImageBuffer>(at, 32);
  if (dynamic_) range_ = std::make_unique<HDRangeImageScalar>(bounds_.Width(), bounds_.Height());
}

TrackerFrames::~TrackerFrames() = default;

bool TrackerFrames::Load(std::int32_t n, const TrackerChannelView& view) {
  if (n != loaded_) {
    try {
      if (dynamic_) {
        RangeBuffer rows(*range_, FWRect(0, 0, bounds_.Width(), bounds_.Height()));
        input_->ReadFrameFloat(n, rows);
        // Each frame's own range and typical value: frame 1's would leave
        // later, brighter or darker frames clipped.
        centre_ = range_->AverageLuminance(&low_, &high_);
        // A constant frame has no width to show; 0 would divide the tone map.
        width_ = std::max(2 * (centre_ - low_), 0.0000000001f);
      } else {
        input_->ReadFrame(n, *raw_);
        float bgra[4];
        input_->GetBackgroundColor(bgra);
        background_ = {bgra[0], bgra[1], bgra[2], bgra[3]};
      }
      // Set only after the reads succeed, so a frame that threw is read again when next asked for.
      loaded_ = n;
    } catch (...) {
      return false;
    }
  }
  Rebuild(view);
  return true;
}

void TrackerFrames::SetExposure(float centre, float width) {
  centre_ = centre;
  const float span = high_ - low_;
  // The negated test also sends a NaN width to the span. With low 0 and high 4, a width of 10
  // becomes 4.
  if (!(width <= span)) width = span;
  // Never 0: the tone map divides by it.
  width_ = width > 0 ? width : 0.0000000001f;
}

bool TrackerFrames::ProbeAt(std::int32_t x, std::int32_t y, bool keepWidth) {
  // The dynamic_ test comes first because range_ is null for a byte sequence.
  if (!dynamic_ || x < 0 || y < 0 || x >= range_->Width() || y >= range_->Height()) return false;
  float sum = 0;
  std::int32_t n = 0;
  for (std::int32_t row = std::max(0, y - 1); row <= y; ++row)
    for (std::int32_t column = std::max(0, x - 1); column <= x; ++column) sum += range_->Luminance(column, row), ++n;
  // n is never 0: the loops take 1 pixel at (0, 0), 2 along the top or left edge and 4 elsewhere.
  const float centre = sum / float(n);
  SetExposure(centre, keepWidth ? width_ : 2 * (centre - low_));
  return true;
}

void TrackerFrames::Rebuild(const TrackerChannelView& view) {
  if (dynamic_) {
    range_->ToneMapWindow(*display_, centre_, width_);
  } else {
    for (int y = 0; y < raw_->Height(); ++y) std::copy_n(raw_->Row32(y), raw_->Width(), display_->Row32(y));
  }
  // A copy, so the caller's background setting survives a float frame.
  TrackerChannelView filter = view;
  // Float frames are tone-mapped opaque: nothing to lay over a background.
  if (dynamic_) filter.hasBackground = false;
  TrackerApplyChannelView(*display_, filter);
}
