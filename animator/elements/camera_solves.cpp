#include "animator/elements/camera_solves.h"

#include <array>
#include <cmath>
#include <vector>

#include "animator/channels/channel.h"
#include "animator/channels/channel_edit.h"
#include "animator/channels/channel_values.h"
#include "animator/channels/curves/curve_block.h"
#include "animator/channels/curves/project_time.h"
#include "animator/elements/camera_dialog_parts.h"
#include "animator/elements/camera_lens.h"
#include "animator/elements/camera_match_progress.h"
#include "animator/elements/camera_solver.h"
#include "animator/elements/records/camera_record.h"
#include "animator/elements/records/camera_track_data.h"
#include "animator/elements/records/match_move_record.h"
#include "animator/feedback/user_feedback_services.h"
#include "animator/files/match_move_chunks.h"
#include "animator/palettes/camera_calibrate_services.h"
#include "animator/scene/change_queue.h"
#include "animator/scene/element_access.h"
#include "animator/scene/scene_evaluation_services.h"
#include "animator/scene/transform_access.h"
#include "animator/scene/undo_services.h"
#include "animator/scene/views_services.h"
#include "animator/shell/app_services.h"

namespace {

constexpr std::int16_t kAlertList = 25102;
constexpr std::int16_t kTooFewItem = 167, kLockedItem = 168, kNoConvergenceItem = 169, kAnglesItem = 170,
                       kTwoPointsItem = 171, kNoPanPointItem = 172, kPanLockedItem = 173;
constexpr double kDegrees = 57.295780181884766, kRadiansPerDegree = 0.01745329238474369;
constexpr std::int32_t kLens = 2000, kRoll = 1110, kVerticalOffset = 2060, kHorizontalOffset = 2070;
constexpr std::int32_t kSetWithUndo = 4;
constexpr std::int32_t kCameraLayout = 400;
constexpr std::int16_t kSolveStatus = 12, kSolvePhase = 43;

void Note(std::int16_t item) { ShowAlertFromList(kAlertNote, kAlertList, item); }

// False when the camera has no track data.
bool ReadTrackData(Element* camera, TrackData& data) {
  CameraElement* c = Camera_Record(camera);
  if (!c || !c->matchMove) return false;
  data.camera = camera;
  TrackDataFromRecord(*c->matchMove, data);
  return true;
}

// A point linked to an element stands where the element is at the solved
// frame: the scene is brought to each frame for the linked places, and back
// to the current time when the solve is done with them, however it ends.
class SolvedFrameScene {
 public:
  explicit SolvedFrameScene(const TrackData& data) {
    for (const TrackPoint& p : data.trackPoints)
      if (p.LinkedElement()) scene_ = SceneEvaluation::Get();
  }
  ~SolvedFrameScene() {
    if (moved_) scene_->Scene_RestoreCurrentTime();
  }
  SolvedFrameScene(const SolvedFrameScene&) = delete;
  SolvedFrameScene& operator=(const SolvedFrameScene&) = delete;
  // Footage index k shows at animation frame k + 1.
  void BringTo(std::int32_t index) {
    if (!scene_) return;
    scene_->Scene_EvaluateAt(Time_FrameToTime(index + 1), 0, false);
    moved_ = true;
  }

 private:
  SceneEvaluationServices* scene_ = nullptr;
  bool moved_ = false;
};

std::vector<SolveCorrespondence> UsableAt(const TrackData& data, std::int32_t frame, const FWRect& bounds,
                                          SolvedFrameScene& scene) {
  std::vector<std::int32_t> usable;
  bool linked = false;
  for (std::int32_t i = 0; i < std::int32_t(data.trackPoints.size()); ++i) {
    const TrackPoint& p = data.trackPoints[std::size_t(i)];
    if (!p.IsUsableAt(frame, bounds)) continue;
    usable.push_back(i);
    linked = linked || p.LinkedElement() != nullptr;
  }
  // Only a frame where a linked point counts moves the scene (a frame
  // with a sample is one of the footage's, never the integers' last), and
  // before the linked points' positions are read.
  if (linked) scene.BringTo(frame);
  std::vector<SolveCorrespondence> list;
  for (std::int32_t i : usable) {
    SolveCorrespondence c{};
    data.TrackPointPosition(i, c.point.data());
    const TrackSample s = data.SolveSample(i, frame);
    c.sample = {s.x, s.y, s.z, s.w};
    list.push_back(c);
  }
  return list;
}

// The distance the solve keeps its target point at: from the camera to the
// target it has now.
double TargetDistance(const double position[3], const double target[3]) {
  return std::hypot(target[0] - position[0], target[1] - position[1], target[2] - position[2]);
}

constexpr double kUp[3] = {0, 1, 0};

Channel* Find(Element* camera, std::int32_t id) { return Channel_FindById(Element_GetChannels(camera), id); }

// The channels a solve keys, by the camera's position and rotation modes:
// position first (one vector or three scalars), then the target (the same),
// then the roll, lens and frame offsets.  Empty for a rotation mode that
// keeps angles, whose values a target point does not give.
struct SolveChannels {
  std::vector<std::int32_t> position, target;
  bool ok = false;
};

SolveChannels ChannelsOf(Element* camera) {
  SolveChannels s;
  const std::uint32_t p = CameraPositionMode(camera), r = CameraSecondPointMode(camera);
  if (p == 1) s.position = {1010};
  else if (p == 2) s.position = {1030, 1040, 1050};
  if (r == 1) s.target = {1100};
  else if (r == 2) s.target = {1240, 1250, 1260};
  s.ok = !s.position.empty() && !s.target.empty();
  return s;
}

// The key at the frame, and no frame-table value there to hide it.
void KeyAt(Channel* channel, std::int32_t frame, std::int16_t type, const void* value) {
  const double time = Time_FrameToTime(frame);
  // Key numbers count from 1, as the key-at-time edit reads them.
  const std::int32_t index = Channel_KeyIndexAtTime(channel, time);
  if (index > 0)
    Channel_StoreValue(channel, index, type, value);
  else
    Channel_InsertKey(channel, time, type, value);
  CurveBlock* curves[4];
  const int n = Channel_ValueCurves(channel, curves);
  for (int i = 0; i < n; ++i) Curve_FrameTableRemove(curves[i], frame);
}

// A vector channel takes the three values as one key, three scalars one each.
void KeyPart(Element* camera, const std::vector<std::int32_t>& ids, std::int32_t frame, const float* values) {
  if (ids.size() == 1) {
    const double v[3] = {values[0], values[1], values[2]};
    KeyAt(Find(camera, ids[0]), frame, ValueTypeThree, v);
    return;
  }
  for (std::size_t i = 0; i < ids.size(); ++i) {
    const double v = values[i];
    KeyAt(Find(camera, ids[i]), frame, ValueTypeDouble, &v);
  }
}

// A camera's right, up and forward directions in the scene.
struct CameraAxes {
  double right[3], up[3], forward[3];
  // About the right axis, forward towards up for a positive angle.
  void Tilt(double radians) { Turn(forward, up, radians); }
  // About the up axis, forward towards right for a positive angle.
  void Pan(double radians) { Turn(forward, right, radians); }

 private:
  static void Turn(double a[3], double b[3], double radians) {
    const double c = std::cos(radians), s = std::sin(radians);
    for (int i = 0; i < 3; ++i) {
      const double x = a[i], y = b[i];
      a[i] = c * x + s * y;
      b[i] = c * y - s * x;
    }
  }
};

void Normalise(double v[3]) {
  const double n = std::hypot(v[0], v[1], v[2]);
  if (n > 0) v[0] /= n, v[1] /= n, v[2] /= n;
}

// The axes of a camera at `position` aiming at `target`, rolled by `roll`
// degrees (its right axis turned down towards its up axis); a camera
// looking straight along the world's up takes the world's x as its right.
CameraAxes CameraAxesOf(const double position[3], const double target[3], double roll) {
  CameraAxes a;
  for (int i = 0; i < 3; ++i) a.forward[i] = target[i] - position[i];
  Normalise(a.forward);
  // The scene is left-handed (y up): right = (0, 1, 0) x forward and up =
  // forward x right.
  a.right[0] = a.forward[2], a.right[1] = 0, a.right[2] = -a.forward[0];
  if (std::hypot(a.right[0], a.right[2]) < 1e-12) a.right[0] = 1, a.right[2] = 0;
  Normalise(a.right);
  a.up[0] = a.forward[1] * a.right[2] - a.forward[2] * a.right[1];
  a.up[1] = a.forward[2] * a.right[0] - a.forward[0] * a.right[2];
  a.up[2] = a.forward[0] * a.right[1] - a.forward[1] * a.right[0];
  const double c = std::cos(roll * kRadiansPerDegree), s = std::sin(roll * kRadiansPerDegree);
  for (int i = 0; i < 3; ++i) {
    const double r = a.right[i], u = a.up[i];
    a.right[i] = c * r - s * u;
    a.up[i] = c * u + s * r;
  }
  return a;
}

using SolvedTable = std::vector<std::array<float, 10>>;

// Smooths the table as the track data says and keys its rows in one undo
// step: row k at animation frame first + k + 1, through `keyRow`.
template <class KeyRow>
void KeySolvedRows(Element* camera, const std::vector<std::int32_t>& ids, const TrackData& data, SolvedTable& table,
                   std::int32_t first, KeyRow keyRow) {
  if (data.smoothOn)
    for (std::int32_t pass = 0; pass < data.smoothPasses; ++pass) SolvedTable_Smooth(table, data.smoothKind);
  {
    CameraUndoStep step;
    if (UndoServices* undo = Undo::Get())
      for (std::int32_t id : ids) {
        undo->Undo_RecordChannel(camera, id);
        undo->Undo_RecordChannelKeys(camera, id);
      }
    for (std::size_t k = 0; k < table.size(); ++k) keyRow(first + std::int32_t(k) + 1, table[k]);
    for (std::int32_t id : ids) Channel_NotifyChanged(Find(camera, id));
  }
  Element_PostChange(kChangeRefreshDialog, ChangeNumber(kCameraLayout), 0x7ffff0ff);
}

}  // namespace

bool TrackData_CalibrateAtFrame(Element* camera, std::int32_t frame) {
  TrackData data;
  if (frame < 0 || !ReadTrackData(camera, data) || data.trackPoints.empty()) return false;
  const FWRect bounds = data.SolveBounds();
  CameraSolver solver(bounds, 1.0);
  double position[3], target[3];
  Element_GetPosition(camera, nullptr, position);
  Element_GetRotation(camera, nullptr, target);
  solver.SetStartPose(position, target, kUp);
  solver.SetLens(CameraChannelValue(camera, kLens));
  solver.SetMinDistance(TargetDistance(position, target));
  {
    SolvedFrameScene scene(data);
    solver.SetCorrespondences(UsableAt(data, frame, bounds, scene));
  }
  if (!solver.Solve()) {
    if (solver.status == CameraSolver::kTooFewPoints) Note(kTooFewItem);
    if (solver.status == CameraSolver::kNoConvergence) Note(kNoConvergenceItem);
    return false;
  }
  double horizontal = 0, vertical = 0;
  solver.GetPosition(position);
  solver.GetTarget(target);
  solver.GetFrameOffsets(horizontal, vertical);
  {
    CameraUndoStep step;
    Element_SetPosition(camera, position, 7, kSetWithUndo);
    Element_SetRotation(camera, target, 7, kSetWithUndo);
    CameraSetChannelWithUndo(camera, kRoll, solver.GetRoll());
    CameraSetChannelWithUndo(camera, kLens, solver.GetLens());
    CameraSetChannelWithUndo(camera, kVerticalOffset, vertical);
    CameraSetChannelWithUndo(camera, kHorizontalOffset, horizontal);
  }
  Element_PostChange(kChangeRefreshDialog, ChangeNumber(kCameraLayout), 0x7ffff0ff);
  return true;
}

bool TrackData_SolveCamera(Element* camera, std::int32_t first, std::int32_t count) {
  TrackData data;
  if (!ReadTrackData(camera, data)) return false;
  if (data.trackPoints.size() < 5) {
    Note(kTooFewItem);
    return false;
  }
  const SolveChannels ids = ChannelsOf(camera);
  if (!ids.ok && CameraSecondPointMode(camera) == 3) {
    Note(kAnglesItem);
    return false;
  }
  std::vector<std::int32_t> all = ids.position;
  all.insert(all.end(), ids.target.begin(), ids.target.end());
  all.insert(all.end(), {kRoll, kLens, kVerticalOffset, kHorizontalOffset});
  for (std::int32_t id : all)
    if (!ids.ok || !Channel_IsEditable(Find(camera, id))) {
      Note(kLockedItem);
      return false;
    }
  if (count <= 0 || first < 0) return false;

  const FWRect bounds = data.SolveBounds();
  CameraSolver solver(bounds, 1.0);
  double position[3], target[3], up[3] = {kUp[0], kUp[1], kUp[2]}, roll = 0;
  Element_GetPosition(camera, nullptr, position);
  Element_GetRotationRoll(camera, nullptr, target, &roll);
  double lens = CameraChannelValue(camera, kLens);
  SolvedTable table(static_cast<std::size_t>(count));
  table[0] = {float(position[0]), float(position[1]), float(position[2]),
              float(target[0]),   float(target[1]),   float(target[2]),
              float(roll),        float(lens),        float(CameraChannelValue(camera, kHorizontalOffset)),
              float(CameraChannelValue(camera, kVerticalOffset))};
  {
    // A cancel abandons the solve before anything is written.
    MatchMoveProgress progress(count, kSolveStatus, kSolvePhase);
    SolvedFrameScene scene(data);
    bool solvedAny = false;
    for (std::int32_t k = 0; k < count; ++k) {
      progress.Step(k + 1);
      if (MatchMoveCancelled()) return true;
      if (k > 0) table[std::size_t(k)] = table[std::size_t(k - 1)];
      solver.SetStartPose(position, target, up);
      solver.SetLens(lens);
      solver.SetCorrespondences(UsableAt(data, first + k, bounds, scene));
      if (!solver.Solve()) continue;
      solvedAny = true;
      // The next frame starts from this one's camera.
      solver.GetPosition(position);
      solver.GetTarget(target);
      solver.GetUp(up);
      lens = solver.GetLens();
      double horizontal = 0, vertical = 0;
      solver.GetFrameOffsets(horizontal, vertical);
      table[std::size_t(k)] = {float(position[0]), float(position[1]), float(position[2]),
                               float(target[0]),   float(target[1]),   float(target[2]),
                               float(solver.GetRoll()), float(lens), float(horizontal), float(vertical)};
    }
    // No frame solved: keys of the start camera over the whole range would
    // replace the camera's own animation there with nothing found.
    if (!solvedAny) {
      Note(solver.status == CameraSolver::kNoConvergence ? kNoConvergenceItem : kTooFewItem);
      return false;
    }
  }
  KeySolvedRows(camera, all, data, table, first, [&](std::int32_t frame, const std::array<float, 10>& row) {
    KeyPart(camera, ids.position, frame, &row[0]);
    KeyPart(camera, ids.target, frame, &row[3]);
    const double values[4] = {row[6], row[7], row[9], row[8]};
    for (std::size_t i = 0; i < 4; ++i) KeyAt(Find(camera, all[all.size() - 4 + i]), frame, ValueTypeDouble, &values[i]);
  });
  return true;
}

SolveFrameCursor::SolveFrameCursor(const TrackData& data, std::int32_t first, std::int32_t count)
    : data_(data), first_(first), count_(count), bounds_(data.SolveBounds()) {}

bool SolveFrameCursor::Usable(std::int32_t point, std::int32_t frame) const {
  return point >= 0 && point < std::int32_t(data_.trackPoints.size()) &&
         data_.trackPoints[std::size_t(point)].IsUsableAt(frame, bounds_);
}

std::int32_t SolveFrameCursor::UsableTwice(std::int32_t frame, std::int32_t other) const {
  for (std::int32_t i = 0; i < std::int32_t(data_.trackPoints.size()); ++i)
    if (i != other && Usable(i, frame) && Usable(i, frame - 1)) return i;
  return -1;
}

bool SolveFrameCursor::Step(std::int32_t row) {
  const std::int32_t g = first_ + row;
  const std::int32_t n = std::int32_t(data_.trackPoints.size());
  auto firstUsable = [&](std::int32_t from) {
    for (std::int32_t i = from; i < n; ++i)
      if (Usable(i, g)) return i;
    return std::int32_t(-1);
  };
  if (data_.twoPointMode) {
    if (firstStep_) {
      const std::int32_t a = firstUsable(0), b = a >= 0 ? firstUsable(a + 1) : -1;
      if (a >= 0 && b >= 0) point1 = a, point2 = b, firstStep_ = false, referenceFrame = g;
      return true;
    }
    bool replaced = false;
    if (!Usable(point1, g)) {
      const std::int32_t a = UsableTwice(g, point2);
      if (a < 0) return true;
      point1 = a, referenceFrame = g - 1, replaced = true;
    }
    if (Usable(point2, g)) return replaced;
    const std::int32_t b = UsableTwice(g, point1);
    if (b >= 0) point2 = b, referenceFrame = g - 1;
    return true;
  }
  if (firstStep_) {
    const std::int32_t a = firstUsable(0);
    if (a >= 0) point1 = a, firstStep_ = false, referenceFrame = g;
    return true;
  }
  if (Usable(point1, g)) return false;
  const std::int32_t a = UsableTwice(g, -1);
  if (a >= 0) point1 = a, referenceFrame = g - 1;
  return true;
}

bool TrackData_SolvePan(Element* camera, std::int32_t first, std::int32_t count) {
  TrackData data;
  if (!ReadTrackData(camera, data)) return false;
  if (data.twoPointMode && data.trackPoints.size() < 2) {
    Note(kTwoPointsItem);
    return false;
  }
  std::vector<std::int32_t> ids;
  const std::uint32_t mode = CameraSecondPointMode(camera);
  if (mode == 1) ids = {1100};
  else if (mode == 2) ids = {1240, 1250, 1260};
  if (ids.empty() && mode == 3) {
    Note(kAnglesItem);
    return false;
  }
  if (data.twoPointMode) ids.push_back(kRoll);
  for (std::int32_t id : ids)
    if (!Channel_IsEditable(Find(camera, id))) {
      Note(kPanLockedItem);
      return false;
    }
  if (ids.empty() || count <= 0 || first < 0 || data.trackPoints.empty()) return false;

  SolveFrameCursor cursor(data, first, count);
  double position[3], target[3], roll = 0;
  Element_GetPosition(camera, nullptr, position);
  Element_GetRotationRoll(camera, nullptr, target, &roll);
  const double degrees = CameraFieldOfView(camera, CameraLensToDisplay(camera, CameraChannelValue(camera, kLens)), 1);
  const double width = data.SolveBounds().Width();
  // The camera's axes: right, up and forward, turned with every row.
  CameraAxes axes = CameraAxesOf(position, target, roll);
  SolvedTable table(static_cast<std::size_t>(count));
  table[0] = {float(position[0]), float(position[1]), float(position[2]), float(target[0]), float(target[1]),
              float(target[2]),   float(roll),        1,                  0,                0};
  TrackSample a1, a2, c1, c2;
  bool referenced = false;
  MatchMoveProgress progress(count, kSolveStatus, kSolvePhase);
  for (std::int32_t k = 0; k < count; ++k) {
    progress.Step(k + 1);
    if (MatchMoveCancelled()) return true;
    const std::int32_t g = first + k;
    const TrackSample kept1 = a1, kept2 = a2;
    if (cursor.Step(k)) {
      a1 = data.SolveSample(cursor.point1, cursor.referenceFrame);
      a2 = data.SolveSample(cursor.point2, cursor.referenceFrame);
    }
    c1 = data.SolveSample(cursor.point1, g);
    c2 = data.SolveSample(cursor.point2, g);
    if (k > 0) table[std::size_t(k)] = table[std::size_t(k - 1)];
    // A frame the reference point is not usable at (off, outside the image,
    // or no point usable yet) turns nothing: its samples are no place the
    // footage showed.  The references stay for the next frame.
    if (!cursor.Anchored() || !cursor.Usable(cursor.point1, g)) {
      a1 = kept1, a2 = kept2;
      continue;
    }
    const bool rolls = data.twoPointMode && cursor.Usable(cursor.point2, g);
    if (data.twoPointMode && !rolls) c2 = a2 = kept2;
    const double d = TargetDistance(position, target);
    // A point that moved down the image means the camera tilted up; one
    // that moved left, the camera turned right.
    axes.Tilt((c1.y - a1.y) * degrees / width * kRadiansPerDegree);
    axes.Pan((a1.x - c1.x) * degrees / width * kRadiansPerDegree);
    for (int i = 0; i < 3; ++i) target[i] = position[i] + d * axes.forward[i];
    referenced = true;
    std::array<float, 10>& row = table[std::size_t(k)];
    row[3] = float(target[0]), row[4] = float(target[1]), row[5] = float(target[2]);
    if (rolls) {
      // The roll turns the line from point 1 to point 2: its direction at
      // the reference against its direction now.
      const double e[2] = {a2.x - a1.x, a2.y - a1.y}, h[2] = {c2.x - c1.x, c2.y - c1.y};
      // atan2 of the cross and dot products keeps small turns that an
      // arc cosine near 1 would lose; the camera rolls against the turn
      // the image shows.
      const double cross = e[0] * h[1] - e[1] * h[0], dot = e[0] * h[0] + e[1] * h[1];
      if (cross != 0 || dot != 0) roll -= std::atan2(cross, dot) * kDegrees;
      row[6] = float(roll);
    }
    a1 = c1, a2 = c2;
  }
  // No frame had a usable reference: keys of the start aim over the range
  // would replace the camera's own turns there with nothing found.
  if (!referenced) {
    Note(kNoPanPointItem);
    return false;
  }
  const std::vector<std::int32_t> target3(ids.begin(), ids.begin() + (mode == 1 ? 1 : 3));
  KeySolvedRows(camera, ids, data, table, first, [&](std::int32_t frame, const std::array<float, 10>& row) {
    KeyPart(camera, target3, frame, &row[3]);
    if (data.twoPointMode) {
      const double r = row[6];
      KeyAt(Find(camera, kRoll), frame, ValueTypeDouble, &r);
    }
  });
  return true;
}

namespace {

class CalibrateSlot final : public CameraCalibrateServices {
 public:
  bool ViewCameraHasTrackPoints() override {
    const CameraElement* c = Camera_Record(ViewCamera());
    return c && c->matchMove && !c->matchMove->targets.empty();
  }
  // Frame n of the project shows footage index n - 1.
  void CalibrateCameraCommand() override {
    if (Element* camera = ViewCamera()) TrackData_CalibrateAtFrame(camera, gProjectTime.currentFrame - 1);
  }

 private:
  static Element* ViewCamera() {
    ViewsServices* views = Views::Get();
    Element* e = views ? views->GetViewElement() : nullptr;
    return Camera_Record(e) ? e : nullptr;
  }
};

}  // namespace

void CameraCalibrate_Install() {
  static CalibrateSlot slot;
  CameraCalibrate::Install(&slot);
}

void CameraCalibrate_Uninstall() { CameraCalibrate::Install(nullptr); }
