#pragma once
// The element side of every deformer context: the one place where the
// deformers change the owner's channels, channel names and undo state, and
// post its change notices.  Channels live in the owner's deformation folder
// (kDeformationFolderId), a folder per region inside it and a folder per
// deformer inside its region's.
#include <cstdint>
#include <optional>

#include "animator/deformers/deformer_requests.h"

std::int32_t ElementDeformerContextCallback(Atlas::FourCC code, DeformerRequest* request);

// While one is alive, 'GDCH' evaluates channels at this time instead of
// taking their current values (the hand-off builds a frame's streams at
// the frame time and at the motion-blur time).
class DeformerChannelTime {
 public:
  explicit DeformerChannelTime(double time);
  ~DeformerChannelTime();
  DeformerChannelTime(const DeformerChannelTime&) = delete;
  DeformerChannelTime& operator=(const DeformerChannelTime&) = delete;

 private:
  std::optional<double> previous_;
};
