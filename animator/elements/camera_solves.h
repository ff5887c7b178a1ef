#pragma once
// The match-move solves of a camera from its track data: one frame's
// calibration into the camera's current values, and a solve over a range of
// footage frames written as keys.  Footage index k is keyed at animation
// frame k + 1, the frame that shows that image.  Each write is one undo step.
#include <cstdint>

#include "base/fw_rect.h"

class TrackData;

struct Element;

// True when the camera's position, target, roll, lens and frame offsets
// were set from the points usable at the footage index.
bool TrackData_CalibrateAtFrame(Element* camera, std::int32_t frame);
// True when it ran; false with a note when it could not (too few points,
// a locked channel, a rotation mode it cannot key, no frame of the range
// that solves).
bool TrackData_SolveCamera(Element* camera, std::int32_t first, std::int32_t count);
// The Tools menu's calibration of the camera the view looks through, at
// the current frame.
void CameraCalibrate_Install();
void CameraCalibrate_Uninstall();

// Only the rotation: pan and tilt from one track point's image motion, and
// the roll from a second one in the track data's two-point mode.  A frame
// whose reference point is not usable repeats the one before; false with a
// note when no frame of the range has one.
bool TrackData_SolvePan(Element* camera, std::int32_t first, std::int32_t count);

// The pan solve's reference points over a range: the points whose motion it
// follows, chosen again where one stops being usable.
class SolveFrameCursor {
 public:
  SolveFrameCursor(const TrackData& data, std::int32_t first, std::int32_t count);
  // Row i of the range: true when the references were (re)set here, false
  // while the ones before still hold.
  bool Step(std::int32_t row);
  // Whether the references were ever set: before, the points are no
  // track points the range can use.
  bool Anchored() const { return !firstStep_; }
  bool Usable(std::int32_t point, std::int32_t frame) const;

  std::int32_t referenceFrame = 0, point1 = 0, point2 = 0;

 private:
  // The first point other than `other` usable at the frame and the one
  // before it; -1 when none is.
  std::int32_t UsableTwice(std::int32_t frame, std::int32_t other) const;

  const TrackData& data_;
  std::int32_t first_, count_;
  FWRect bounds_;
  bool firstStep_ = true;
};
