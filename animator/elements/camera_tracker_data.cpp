/*
 * Reads and edits a camera's match-move record for a tracker display, and answers the views'
 * questions about its track points. The track accessors go through Record and Target, which look
 * the camera up again on each call; once it is gone, getters give defaults and setters do nothing.
 * Smoothing, prediction and tracking work on TrackPoint copies of the targets and write the
 * results back. These edits post no change themselves, so PostChange has to follow them. A
 * deletion holder separately unlinks points from deleted elements.
 */
#include "animator/elements/camera_tracker_data.h"

#include <algorithm>
#include <cstdint>
#include <memory>

#include "animator/elements/camera_feature_tracker.h"
#include "animator/elements/camera_track_services.h"
#include "animator/elements/records/camera_record.h"
#include "animator/elements/records/camera_track_data.h"
#include "animator/elements/records/match_move_record.h"
#include "animator/files/match_move_chunks.h"
#include "animator/scene/change_queue.h"
#include "animator/scene/element_deleted_notice.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_registry.h"
#include "animator/views/camera_image_frame.h"
#include "animator/views/view_drags.h"
#include "base/fw_string.h"

namespace {

constexpr std::int32_t kChangeTrackData = 3, kChangeViews = 39;

// Compares pointers against the registry, numbered from 1, without reading through the argument,
// so it can be asked about a camera that was already deleted.
bool IsCamera(const Element* camera) {
  for (std::int32_t n = 1; n <= Element_CountOfKind(kKindCamera); ++n)
    if (Element_NthOfKind(kKindCamera, n) == camera) return true;
  return false;
}

}  // namespace

MatchMoveRecord* CameraTrackerData::Record() const {
  // This test must stay ahead of Camera_Record, since the stored pointer may outlive its camera.
  // For the same reason callers fetch the record anew and do not keep it between calls.
  if (!IsCamera(camera_)) return nullptr;
  CameraElement* c = Camera_Record(camera_);
  return c ? c->matchMove.get() : nullptr;
}

TrackingTarget* CameraTrackerData::Target(std::int32_t track) const {
  MatchMoveRecord* r = Record();
  if (!r || track < 0 || track >= std::int32_t(r->targets.size())) return nullptr;
  return &r->targets[std::size_t(track)];
}

std::int32_t CameraTrackerData::FirstFrame() const {
  const MatchMoveRecord* r = Record();
  return r ? r->frames[0] : 0;
}

std::int32_t CameraTrackerData::FrameCount() const {
  const MatchMoveRecord* r = Record();
  return r ? r->frames[1] : 0;
}

std::uint32_t CameraTrackerData::Colour() const {
  const MatchMoveRecord* r = Record();
  if (!r) return 0xFFFF0000u;
  // The first colour entry lands in the highest byte: 0x11, 0x22, 0x33, 0x44 pack to 0x11223344.
  return std::uint32_t(r->colour[0]) << 24 | std::uint32_t(r->colour[1]) << 16 | std::uint32_t(r->colour[2]) << 8 |
         r->colour[3];
}

std::int32_t CameraTrackerData::TrackPatternSize(std::int32_t track) const {
  const TrackingTarget* t = Target(track);
  return t ? t->values[0] : 0;
}

std::int32_t CameraTrackerData::TrackSearchSize(std::int32_t track) const {
  // The target keeps the search's half size; a project's may be any
  // integer, whose whole size would pass them.
  const TrackingTarget* t = Target(track);
  if (!t || t->values[1] <= 0) return 0;
  // A half size of 7 gives 15, the centre pixel plus seven on each side. The sum is done in 64
  // bits because 1073741823 is the largest half size whose whole size still fits; larger ones are
  // capped.
  return std::int32_t(std::min<std::int64_t>(2 * std::int64_t(t->values[1]) + 1, INT32_MAX));
}

void CameraTrackerData::PostChange() {
  // The first notice names the record that changed, the second is general and carries no object.
  // With the camera gone the first carries null as well.
  Element_PostChange(kChangeTrackData, Record(), 0x7fffff00u);
  Element_PostChange(kChangeViews, nullptr, 0x7fffffffu);
}

std::int32_t CameraTrackerData::TrackCount() const {
  const MatchMoveRecord* r = Record();
  return r ? std::int32_t(r->targets.size()) : 0;
}

void CameraTrackerData::TrackName(std::int32_t track, FWString& out) const {
  if (const TrackingTarget* t = Target(track)) out = t->name;
  else out.SetLength(0);
}

bool CameraTrackerData::TrackActive(std::int32_t track) const {
  // The list holds exceptions and may be shorter than the tracks, so a track beyond its end counts
  // as active. A target added later therefore starts out active without any bookkeeping here.
  return Target(track) && !(std::size_t(track) < inactive_.size() && inactive_[std::size_t(track)]);
}

void CameraTrackerData::SetTrackActive(std::int32_t track, bool on) {
  if (!Target(track)) return;
  // Grows just far enough to hold this track. Switching off track 3 on an empty list makes four
  // entries, of which 0 to 2 are false and so stay active.
  if (inactive_.size() <= std::size_t(track)) inactive_.resize(std::size_t(track) + 1, false);
  inactive_[std::size_t(track)] = !on;
}

std::uint32_t CameraTrackerData::TrackFlags(std::int32_t track, std::int32_t frame) const {
  const TrackingTarget* t = Target(track);
  if (!t || frame < 0 || frame >= std::int32_t(t->points.size())) return 0;
  return t->points[std::size_t(frame)].word;
}

void CameraTrackerData::SetTrackFlags(std::int32_t track, std::int32_t frame, std::uint32_t flags) {
  TrackingTarget* t = Target(track);
  if (t && frame >= 0 && frame < std::int32_t(t->points.size())) t->points[std::size_t(frame)].word = flags;
}

void CameraTrackerData::TrackSample(std::int32_t track, std::int32_t frame, float out[4]) const {
  const TrackingTarget* t = Target(track);
  if (!t || frame < 0 || frame >= std::int32_t(t->points.size())) {
    // A missing sample reads as 0, 0, 0, 1, so the caller's array is filled in either case.
    out[0] = out[1] = out[2] = 0, out[3] = 1;
    return;
  }
  for (int i = 0; i < 4; ++i) out[i] = t->points[std::size_t(frame)].values[i];
}

void CameraTrackerData::SetTrackSample(std::int32_t track, std::int32_t frame, const float sample[4]) {
  TrackingTarget* t = Target(track);
  if (!t || frame < 0 || frame >= std::int32_t(t->points.size())) return;
  for (int i = 0; i < 4; ++i) t->points[std::size_t(frame)].values[i] = sample[i];
}

void CameraTrackerData::SmoothTrack(std::int32_t track) {
  TrackingTarget* t = Target(track);
  if (!t) return;
  TrackPoint point = TrackPointFromTarget(*t);
  // Smoothing happens on a copy, so when it reports failure the target still has its old samples.
  if (!point.Smooth(options_.smoothKind, options_.smoothHorizontal, options_.smoothVertical)) return;
  for (std::int32_t f = 0; f < point.SampleCount(); ++f) {
    const ::TrackSample s = point.GetSample(f);
    // Just the x and y values go back; the other two values and the flag word of each sample stay
    // as they were.
    t->points[std::size_t(f)].values[0] = s.x;
    t->points[std::size_t(f)].values[1] = s.y;
  }
}

void CameraTrackerData::PredictTrack(std::int32_t track, std::int32_t frame) {
  TrackingTarget* t = Target(track);
  // Frame 0 is refused because no earlier sample exists to extrapolate from. Only the given frame
  // is written back, whatever else the copy now holds.
  if (!t || frame < 1 || frame >= std::int32_t(t->points.size())) return;
  TrackPoint point = TrackPointFromTarget(*t);
  point.ExtrapolateForward(frame);
  const ::TrackSample s = point.GetSample(frame);
  const float sample[4] = {s.x, s.y, s.z, s.w};
  SetTrackSample(track, frame, sample);
}

std::int32_t CameraTrackerData::TrackFrames(const VideoImage::Vid_FileLocator& source, std::int32_t patternSize,
                                            std::int32_t start, std::int32_t frames, bool prepare,
                                            std::unique_ptr<MatchMovie::Modifier> modifier,
                                            std::unique_ptr<MatchMovie::Feedback> feedback) {
  MatchMoveRecord* r = Record();
  if (!r || r->targets.empty()) return -1;
  std::vector<TrackPoint> points;
  points.reserve(r->targets.size());
  for (std::size_t i = 0; i < r->targets.size(); ++i) {
    points.push_back(TrackPointFromTarget(r->targets[i]));
    // The display's own active state decides which points are selected for this run; it is set on
    // the copies and is not written to the record.
    points.back().selected = TrackActive(std::int32_t(i));
  }
  FeatureTracker tracker(source, r->frames[0], patternSize);
  // The tracker gets a pointer into the vector and its results are read from there afterwards. The
  // vector must not be resized from here on, and being declared first it also outlives the
  // tracker.
  tracker.SetTrackPoints(points.data(), std::int32_t(points.size()));
  tracker.SetModifier(std::move(modifier));
  tracker.SetFeedback(std::move(feedback));
  if (prepare) tracker.ReacquireTemplates(start);
  // A failed run returns before the copy back, so the targets keep the samples they had. On
  // success the points alone are replaced, which leaves names, sizes and links untouched.
  if (!tracker.Track(start, frames, prepare)) return -1;
  for (std::size_t i = 0; i < points.size(); ++i) r->targets[i].points = TargetFromTrackPoint(points[i]).points;
  return tracker.lastFrame;
}

bool CameraOpenTracker(Element* camera) {
  CameraElement* c = Camera_Record(camera);
  if (!c || !c->matchMove || c->matchMove->file.Locator().IsEmpty()) return false;
  if (TrackerWindowSelect(camera)) return true;
  return TrackerWindowForCamera(c->matchMove->file, std::make_unique<CameraTrackerData>(camera));
}

namespace {

bool TrackPointsShown(const Element* camera) {
  const CameraElement* c = Camera_Record(camera);
  // A true result also guarantees that the record and its match-move part exist, which
  // CameraHitTrackPoint relies on when it dereferences both.
  return c && c->matchMove && c->matchMove->booleans[0] && !c->matchMove->targets.empty();
}

float TrackHitRadius(const Element* camera) {
  const CameraElement* c = Camera_Record(camera);
  // The camera window draws the square's half side up to 1000.
  return c && c->matchMove && c->matchMove->size > 0 ? float(std::min(c->matchMove->size, 1000)) : 3.0f;
}

class CameraTrackPointSlot final : public CameraTrackServices {
 public:
  bool Camera_TrackPointsShown(const Element* camera) override { return TrackPointsShown(camera); }
  float Camera_TrackHitRadius(const Element* camera) override { return TrackHitRadius(camera); }
};

// A point linked to an element that is freed goes back to its fixed point:
// the page, the solves and the project file would read the freed element.
void UnlinkDeleted(const Element* deleted) {
  // All cameras are searched to the end, because several points, in one camera or in many, may be
  // linked to the same element.
  for (Element* e = Element_FirstOfKind(kKindCamera); e; e = Element_NextOfKind(e)) {
    CameraElement* c = Camera_Record(e);
    if (!c || !c->matchMove) continue;
    for (TrackingTarget& t : c->matchMove->targets) {
      if (t.kind != TrackingTarget::kAttached || t.attached != deleted) continue;
      TrackPoint point = TrackPointFromTarget(t);
      point.UnlinkFrom(deleted);
      TargetTakeTrackPoint(t, point);
    }
  }
}

}  // namespace

bool CameraHitTrackPoint(const Element* camera, FWPoint point) {
  if (!TrackPointsShown(camera)) return false;
  std::int32_t frame = 1;
  double scale[2] = {1, 1}, origin[2] = {0, 0}, window[2];
  if (!CameraViewTrackMapping(View_PickingWindow(), &frame, scale, origin)) return false;
  // The mapping gives an animation frame counted from 1 while samples are counted from 0, so frame
  // 1 looks at sample 0.
  return MatchMove_TargetAt(*Camera_Record(camera)->matchMove, frame - 1, scale, origin, TrackHitRadius(camera), point,
                            window) >= 0;
}

void CameraTrackPoints_Install() {
  ElementDeleted_AddHolder(UnlinkDeleted);
  // Static, because the slot keeps this address after the function returns.
  static CameraTrackPointSlot slot;
  CameraTracks::Install(&slot);
}

void CameraTrackPoints_Uninstall() { CameraTracks::Install(nullptr); }
