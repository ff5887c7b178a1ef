#include "animator/elements/camera_feature_tracker.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "animator/elements/records/camera_track_data.h"
#include "animator/elements/camera_match_progress.h"
#include "animator/feedback/user_feedback_services.h"
#include "animator/media/vid_exceptions.h"
#include "animator/media/vid_file_locator.h"
#include "animator/media/vid_input.h"
#include "animator/media/vid_minput.h"
#include "base/fw_string.h"
#include "framework/draw/image_buffer.h"

namespace {

constexpr std::int16_t kAlertTexts = 25102;
constexpr std::int16_t kTrackingStatus = 17, kTrackingPhase = 42, kCancelledText = 246;

}  // namespace

FeatureTracker::FeatureTracker(const VideoImage::Vid_FileLocator& source, std::int32_t frameOffset,
                               std::int32_t templateSize)
    : FeatureTracker(VideoImage::Vid_FileLocator(source).OpenInput(), frameOffset, templateSize) {}

FeatureTracker::FeatureTracker(std::unique_ptr<VideoImage::Vid_Input> input, std::int32_t frameOffset,
                               std::int32_t templateSize)
    : input_(std::move(input)), frameOffset_(frameOffset), templateSize_((templateSize & 1) ? templateSize : templateSize + 1) {
  if (!input_) return;
  FWRect bounds;
  input_->Bounds(bounds);
  frameTotal_ = input_->FrameCount();
  image_ = std::make_unique<ImageBuffer>(FWRect(0, 0, bounds.Width(), bounds.Height()), 32);
  image_->Allocate();
  if (!image_->HasPixels()) input_.reset();
}

FeatureTracker::~FeatureTracker() = default;

void FeatureTracker::SetTrackPoints(TrackPoint* first, std::int32_t count) {
  points_ = first;
  pointCount_ = first ? std::max(0, count) : 0;
  correlators_.assign(std::size_t(pointCount_), IGCorrelateScalar());
}

bool FeatureTracker::Ready() const { return input_ && points_ && pointCount_ > 0 && !correlators_.empty(); }

void FeatureTracker::ReadFrame(std::int32_t k) {
  input_->ReadFrame(frameOffset_ + k + 1, *image_);
  // A sequence whose frame file has gone reads nothing: the picture left in
  // the buffer is another frame's, and tracking on it would report places
  // the footage never showed.
  if (const auto* sequence = dynamic_cast<const VideoImage::Vid_MInput*>(input_.get()); sequence && !sequence->Current())
    throw VideoImage::Vid_ExceptionX();
  loaded_ = k;
  framesRead_.push_back(k);
  if (modifier_) modifier_->ModifyFrame(*image_);
  if (feedback_) feedback_->FrameStarted(k, *image_);
}

void FeatureTracker::TakeTemplate(std::int32_t i, std::int32_t k) {
  const TrackPoint& p = points_[i];
  const TrackSample s = p.GetSample(k);
  // A place in no image (a file's NaN, an infinity, a number past the
  // pixels) takes no template, as one at the border does.
  if (!(std::fabs(s.x) < 1e7f && std::fabs(s.y) < 1e7f)) return;
  const std::int32_t side = p.templateSize > 0 ? p.templateSize : templateSize_;
  correlators_[std::size_t(i)].SetPattern(image_.get(), std::int32_t(s.x + 0.5f), std::int32_t(s.y + 0.5f), side);
}

bool FeatureTracker::ReacquireTemplates(std::int32_t f) {
  if (!Ready() || f < 0 || f >= frameTotal_ - frameOffset_) return true;
  std::vector<std::pair<std::int32_t, std::int32_t>> keys;  // key frame, point
  for (std::int32_t i = 0; i < pointCount_; ++i) {
    if (!points_[i].selected) continue;
    std::int32_t key = 0;
    for (std::int32_t k = std::min(f, points_[i].SampleCount() - 1); k >= 0; --k) {
      const std::uint32_t w = points_[i].Flags(k);
      if (!(w & kTrackSampleOff) && (w & kTrackSampleKey)) {
        key = k;
        break;
      }
    }
    keys.push_back({key, i});
  }
  // Earliest keys first, so each frame is read once.
  std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  try {
    for (const auto& [key, i] : keys) {
      if (key != loaded_) {
        ReadFrame(key);
        if (feedback_) feedback_->FrameDone();
      }
      TakeTemplate(i, key);
    }
  } catch (...) {
    // A frame that cannot be read leaves the templates taken so far.
  }
  return true;
}

bool FeatureTracker::Track(std::int32_t s, std::int32_t n, bool templatesReady) {
  if (!Ready() || s < 0 || s >= frameTotal_ - frameOffset_) return false;
  // A count to the end of any footage passes the integers when added.
  const std::int32_t last = std::int32_t(std::min<std::int64_t>(std::int64_t(s) + n, frameTotal_ - frameOffset_ - 1));
  MatchMoveProgress progress(last - s + 1, kTrackingStatus, kTrackingPhase);
  auto present = [&](std::int32_t i, std::int32_t k) {
    // Only a point's own samples are tracked: its count may lag the footage.
    return points_[i].selected && k < points_[i].SampleCount() && !(points_[i].Flags(k) & kTrackSampleOff);
  };
  try {
    if (!templatesReady) {
      ReadFrame(s);
      for (std::int32_t i = 0; i < pointCount_; ++i) {
        if (!present(i, s)) continue;
        TakeTemplate(i, s);
        const TrackSample at = points_[i].GetSample(s);
        if (feedback_) feedback_->TrackPlaced(i, at.x, at.y);
      }
      if (feedback_) feedback_->FrameDone();
    }
  } catch (...) {
    // No start frame to take the templates from: the run cannot start.
    return false;
  }
  try {
    lastFrame = s;
    for (std::int32_t k = s + 1; k <= last; ++k) {
      progress.Step(k - s);
      if (MatchMoveCancelled()) return true;
      lastFrame = k;
      ReadFrame(k);
      for (std::int32_t i = 0; i < pointCount_; ++i) {
        if (!present(i, k)) continue;
        TrackPoint& p = points_[i];
        if (p.Flags(k) & kTrackSampleKey) {
          TakeTemplate(i, k);
        } else {
          const TrackSample before = p.GetSample(k - 1);
          float sample[4] = {};
          std::uint32_t flags = p.Flags(k);
          // No match keeps the previous place and marks the frame off.
          IGCorrelateTrackFrame(correlators_[std::size_t(i)], image_.get(), std::trunc(before.x),
                                std::trunc(before.y), p.searchRadius * searchFactor, sample, flags);
          if (flags & kTrackSampleOff) sample[0] = before.x, sample[1] = before.y;
          p.SetSample(k, TrackSample{sample[0], sample[1], sample[2], sample[3]});
          p.SetFlags(k, flags);
        }
        const TrackSample at = p.GetSample(k);
        if (feedback_) feedback_->TrackPlaced(i, at.x, at.y);
      }
      if (feedback_) feedback_->FrameDone();
    }
  } catch (...) {
    // A frame that cannot be read ends the run where it stands.
    return true;
  }
  lastFrame = 0;
  return true;
}

void FeatureTrackerStatus(std::int32_t lastFrame, FWString& out) {
  out.SetLength(0);
  if (lastFrame == 0) return;
  FWDynamicString text;
  text.SetFromStringList(kAlertTexts, kCancelledText);
  FWDynamicString number;
  number.AppendCString(std::to_string(lastFrame).c_str());
  text.SubstituteParam(number, 0);
  out = text;
}
