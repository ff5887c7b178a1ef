#pragma once
// One tracking run over a camera's footage: from the frames where a track
// point's place is known (its keys) each selected point is found again in
// every following frame by correlating its key's template, and the found
// place and score become its sample there.  A run the user cancels still
// answers true; lastFrame tells where it stopped (0 after a whole run).
#include <cstdint>
#include <memory>
#include <vector>

#include "animator/palettes/ig_correlate.h"
#include "animator/palettes/match_movie.h"

class FWString;
class ImageBuffer;
class TrackPoint;
namespace VideoImage {
class Vid_FileLocator;
class Vid_Input;
}  // namespace VideoImage

class FeatureTracker {
 public:
  // Index k reads image frameOffset + k (0-based) of the footage; an even
  // template size is raised by 1.
  FeatureTracker(const VideoImage::Vid_FileLocator& source, std::int32_t frameOffset, std::int32_t templateSize);
  FeatureTracker(std::unique_ptr<VideoImage::Vid_Input> input, std::int32_t frameOffset, std::int32_t templateSize);
  ~FeatureTracker();
  FeatureTracker(const FeatureTracker&) = delete;
  FeatureTracker& operator=(const FeatureTracker&) = delete;

  void SetTrackPoints(TrackPoint* first, std::int32_t count);
  void SetModifier(std::unique_ptr<MatchMovie::Modifier> modifier) { modifier_ = std::move(modifier); }
  void SetFeedback(std::unique_ptr<MatchMovie::Feedback> feedback) { feedback_ = std::move(feedback); }
  // Every selected point takes the template of its latest key at or before
  // the frame, the frames read in key order.
  bool ReacquireTemplates(std::int32_t frame);
  // Tracks the selected points through the frames after `start`; false when
  // it cannot start.
  bool Track(std::int32_t start, std::int32_t count, bool templatesReady);

  std::int32_t FrameTotal() const { return frameTotal_; }
  std::int32_t TemplateSize() const { return templateSize_; }
  const std::vector<std::int32_t>& FramesRead() const { return framesRead_; }
  std::int32_t lastFrame = 0;
  std::int32_t searchFactor = 1;

 private:
  bool Ready() const;
  void ReadFrame(std::int32_t k);
  void TakeTemplate(std::int32_t i, std::int32_t k);

  std::unique_ptr<VideoImage::Vid_Input> input_;
  std::int32_t frameTotal_ = 0, frameOffset_ = 0, templateSize_ = 15;
  std::unique_ptr<ImageBuffer> image_;
  TrackPoint* points_ = nullptr;
  std::int32_t pointCount_ = 0;
  std::vector<IGCorrelateScalar> correlators_;
  std::unique_ptr<MatchMovie::Modifier> modifier_;
  std::unique_ptr<MatchMovie::Feedback> feedback_;
  std::int32_t loaded_ = -1;
  std::vector<std::int32_t> framesRead_;
};

// What the tracking page shows after a run: cancelled after lastFrame, or
// nothing for a whole run.
void FeatureTrackerStatus(std::int32_t lastFrame, FWString& out);
