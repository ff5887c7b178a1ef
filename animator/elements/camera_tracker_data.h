#pragma once
// A camera's match-move record as the tracker display edits it: its targets
// are the tracks, their points the samples.  Every call finds the camera
// again, so a display whose camera was deleted shows no tracks.
#include <cstdint>
#include <vector>

#include "animator/palettes/tw_display_tracker.h"
#include "base/fw_rect.h"

struct Element;
struct MatchMoveRecord;
struct TrackingTarget;

class CameraTrackerData final : public TrackerData {
 public:
  explicit CameraTrackerData(Element* camera) : camera_(camera) {}

  const Element* Camera() const override { return camera_; }
  std::int32_t FirstFrame() const override;
  std::int32_t FrameCount() const override;
  std::uint32_t Colour() const override;
  std::int32_t TrackPatternSize(std::int32_t track) const override;
  std::int32_t TrackSearchSize(std::int32_t track) const override;
  void PostChange() override;
  void UseOptions(const TrackerOptions& options) override { options_ = options; }
  // Through the feature tracker on the targets as track points; their
  // samples and flags come back into the targets.
  std::int32_t TrackFrames(const VideoImage::Vid_FileLocator& source, std::int32_t patternSize, std::int32_t start,
                           std::int32_t frames, bool prepare, std::unique_ptr<MatchMovie::Modifier> modifier,
                           std::unique_ptr<MatchMovie::Feedback> feedback) override;

  std::int32_t TrackCount() const override;
  void TrackName(std::int32_t track, FWString& out) const override;
  bool TrackActive(std::int32_t track) const override;
  void SetTrackActive(std::int32_t track, bool on) override;
  std::uint32_t TrackFlags(std::int32_t track, std::int32_t frame) const override;
  void SetTrackFlags(std::int32_t track, std::int32_t frame, std::uint32_t flags) override;
  void SmoothTrack(std::int32_t track) override;
  void PredictTrack(std::int32_t track, std::int32_t frame) override;
  void TrackSample(std::int32_t track, std::int32_t frame, float out[4]) const override;
  void SetTrackSample(std::int32_t track, std::int32_t frame, const float sample[4]) override;

 private:
  MatchMoveRecord* Record() const;
  TrackingTarget* Target(std::int32_t track) const;

  Element* camera_;
  TrackerOptions options_;
  // Whether each track is tracked and drawn: the display's own, not saved.
  mutable std::vector<bool> inactive_;
};

// The camera dialog's Tracker button: the camera's display to the front, or
// a new one on its footage; false when the camera has no footage or it
// cannot be read.
bool CameraOpenTracker(Element* camera);

// Fills the views' slot: a camera's track points are shown while it has
// some and its record shows points; a click grabs one within its marker's
// half side.
// Whether the camera shows its track points in the window being picked in
// and one lies within its hit radius of the window point there.
bool CameraHitTrackPoint(const Element* camera, FWPoint point);
void CameraTrackPoints_Install();
void CameraTrackPoints_Uninstall();
