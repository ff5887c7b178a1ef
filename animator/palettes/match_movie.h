#pragma once
// What the camera's tracking job calls in the tracker display while it
// runs: the filter every frame passes through before it is searched.  The
// display, below the cameras, owns the interface; the job holds one.
#include <cstdint>

#include "animator/palettes/tracker_channel_view.h"

class ImageBuffer;

namespace MatchMovie {

class Modifier {
 public:
  virtual ~Modifier() = default;
  virtual void ModifyFrame(ImageBuffer& frame) = 0;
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
