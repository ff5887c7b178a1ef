#pragma once
// What the views ask of a camera's track data beyond its record: whether its
// track points are shown over the footage and how near, in window pixels, a
// click must come to grab one.
#include "base/service_slot.h"

struct Element;

class CameraTrackServices {
 public:
  virtual ~CameraTrackServices() = default;
  virtual bool Camera_TrackPointsShown(const Element* camera) = 0;
  virtual float Camera_TrackHitRadius(const Element* camera) = 0;
};

using CameraTracks = ServiceSlot<CameraTrackServices>;
