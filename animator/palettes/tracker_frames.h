#pragma once
// The tracker display's frames: the sequence reader, the frame as read and
// the frame as shown (and tracked) after the channel view.  A float
// sequence reads each new frame's range data and takes that frame's range
// and exposure, so every frame shows its own pixels.
#include <array>
#include <cstdint>
#include <memory>

#include "animator/palettes/tracker_channel_view.h"
#include "base/fw_rect.h"

class HDRangeImageScalar;
class ImageBuffer;
namespace VideoImage {
class Vid_Input;
}

class TrackerFrames {
 public:
  explicit TrackerFrames(std::unique_ptr<VideoImage::Vid_Input> input);
  ~TrackerFrames();

  // Reads sequence frame n when it is not the one held, then builds the
  // shown frame; false (the held and shown frames kept) when it cannot be
  // read.
  bool Load(std::int32_t n, const TrackerChannelView& view);
  // Builds the shown frame again from the held one (a new channel view or
  // exposure).
  void Rebuild(const TrackerChannelView& view);
  // A float sequence's exposure, shown again on the next build; the width
  // held within the frame's range span and above 0.
  void SetExposure(float centre, float width);
  // The probe at image pixel (x, y): the centre becomes the mean of the
  // 2 x 2 pixels up to and left of it that lie in the image and, unless the
  // width is kept, the width twice (centre - low).  False off the image or
  // for a byte sequence.
  bool ProbeAt(std::int32_t x, std::int32_t y, bool keepWidth);

  bool IsDynamic() const { return dynamic_; }
  std::int32_t SequenceFrames() const { return sequenceFrames_; }
  std::int32_t LoadedFrame() const { return loaded_; }
  const FWRect& Bounds() const { return bounds_; }
  const ImageBuffer& Shown() const { return *display_; }
  const HDRangeImageScalar* Range() const { return range_.get(); }
  float RangeLow() const { return low_; }
  float RangeHigh() const { return high_; }
  float ExposureCentre() const { return centre_; }
  float ExposureWidth() const { return width_; }
  // The sequence's own background of the frame read last (blue, green,
  // red, alpha in 0..1).
  const std::array<float, 4>& Background() const { return background_; }

 private:
  std::unique_ptr<VideoImage::Vid_Input> input_;
  bool dynamic_ = false;
  std::int32_t sequenceFrames_ = 0, loaded_ = 0;
  FWRect bounds_;
  std::unique_ptr<ImageBuffer> raw_, display_;
  std::unique_ptr<HDRangeImageScalar> range_;
  float low_ = 0, high_ = 0, centre_ = 0, width_ = 0;
  std::array<float, 4> background_{0, 0, 0, 1};
};
