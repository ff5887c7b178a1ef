#pragma once
// What the camera's tracking job calls in the tracker display while it
// runs: the filter every frame passes through before it is searched, and
// the progress drawn over the shown frame.  The display, below the
// cameras, owns the interfaces; the job holds one of each.
#include <cstdint>
#include <functional>

#include "animator/palettes/tracker_channel_view.h"
#include "animator/palettes/tracker_geometry.h"

class ImageBuffer;

namespace MatchMovie {

class Modifier {
 public:
  virtual ~Modifier() = default;
  virtual void ModifyFrame(ImageBuffer& frame) = 0;
};

class Feedback {
 public:
  virtual ~Feedback() = default;
  // A frame (0-based) is about to be searched; `image` is it as read.
  virtual void FrameStarted(std::int32_t frame, const ImageBuffer& image) = 0;
  // A track was placed in that frame: its sample (x, y in image pixels).
  virtual void TrackPlaced(std::int32_t track, float x, float y) = 0;
  virtual void FrameDone() = 0;
};

}  // namespace MatchMovie

// The display's channel view as tracking sees it: its mode and grey flag,
// and the background colour when compositing is on (each component a byte,
// value x 255 truncated).
class MatchMoveModifier final : public MatchMovie::Modifier {
 public:
  // Components in 0..1, blue, green, red, alpha; null without compositing.
  MatchMoveModifier(std::int32_t mode, bool grey, const float* background);
  void ModifyFrame(ImageBuffer& frame) override;
  const TrackerChannelView& View() const { return view_; }

 private:
  TrackerChannelView view_;
};

// The tracking job's progress in the tracker display: each frame stretched
// into the display's composite buffer as the display shows it, a cross at
// every placed track, and the buffer shown when the frame is done.
class MatchMoveFeedback final : public MatchMovie::Feedback {
 public:
  // `composite` covers the destination of both axes (its pixel 0, 0 at
  // their destination starts); `colour` is 0xAARRGGBB.
  MatchMoveFeedback(ImageBuffer& composite, const TrackerAxis& horizontal, const TrackerAxis& vertical,
                    std::uint32_t colour, std::int32_t crossSize, std::function<void(const ImageBuffer&)> show);
  void FrameStarted(std::int32_t frame, const ImageBuffer& image) override;
  void TrackPlaced(std::int32_t track, float x, float y) override;
  void FrameDone() override;
  std::int32_t Frame() const { return frame_; }

 private:
  ImageBuffer& composite_;
  TrackerAxis h_, v_;
  std::uint32_t colour_;
  std::int32_t crossSize_;
  std::function<void(const ImageBuffer&)> show_;
  std::int32_t frame_ = -1;
};
