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
#include "animator/elements/camera_solver.h"
#include "animator/elements/records/camera_record.h"
#include "animator/elements/records/camera_track_data.h"
#include "animator/elements/records/match_move_record.h"
#include "animator/feedback/user_feedback_services.h"
#include "animator/files/match_move_chunks.h"
#include "animator/scene/change_queue.h"
#include "animator/scene/element_access.h"
#include "animator/scene/transform_access.h"
#include "animator/scene/undo_services.h"
#include "animator/shell/app_services.h"

namespace {

constexpr std::int16_t kAlertList = 25102;
constexpr std::int16_t kTooFewItem = 167, kLockedItem = 168, kNoConvergenceItem = 169, kAnglesItem = 170;
constexpr std::int32_t kLens = 2000, kRoll = 1110, kVerticalOffset = 2060, kHorizontalOffset = 2070;
constexpr std::int32_t kSetWithUndo = 4;
constexpr std::int32_t kCameraLayout = 400;

void Note(std::int16_t item) { ShowAlertFromList(kAlertNote, kAlertList, item); }

bool ReadTrackData(Element* camera, TrackData& data) {
  CameraElement* c = Camera_Record(camera);
  if (!c || !c->matchMove) return false;
  data.camera = camera;
  TrackDataFromRecord(*c->matchMove, data);
  return !data.trackPoints.empty();
}

std::vector<SolveCorrespondence> UsableAt(const TrackData& data, std::int32_t frame, const FWRect& bounds) {
  std::vector<SolveCorrespondence> list;
  for (std::int32_t i = 0; i < std::int32_t(data.trackPoints.size()); ++i) {
    if (!data.trackPoints[std::size_t(i)].IsUsableAt(frame, bounds)) continue;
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

}  // namespace

bool TrackData_CalibrateAtFrame(Element* camera, std::int32_t frame) {
  TrackData data;
  if (frame < 0 || !ReadTrackData(camera, data)) return false;
  const FWRect bounds = data.SolveBounds();
  CameraSolver solver(bounds, 1.0);
  double position[3], target[3];
  Element_GetPosition(camera, nullptr, position);
  Element_GetRotation(camera, nullptr, target);
  solver.SetStartPose(position, target, kUp);
  solver.SetLens(CameraChannelValue(camera, kLens));
  solver.SetMinDistance(TargetDistance(position, target));
  solver.SetCorrespondences(UsableAt(data, frame, bounds));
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
  CameraElement* c = Camera_Record(camera);
  if (!c || !c->matchMove) return false;
  ReadTrackData(camera, data);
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
  std::vector<std::array<float, 10>> table(static_cast<std::size_t>(count));
  table[0] = {float(position[0]), float(position[1]), float(position[2]),
              float(target[0]),   float(target[1]),   float(target[2]),
              float(roll),        float(lens),        float(CameraChannelValue(camera, kHorizontalOffset)),
              float(CameraChannelValue(camera, kVerticalOffset))};
  for (std::int32_t k = 0; k < count; ++k) {
    if (k > 0) table[std::size_t(k)] = table[std::size_t(k - 1)];
    solver.SetStartPose(position, target, up);
    solver.SetLens(lens);
    solver.SetCorrespondences(UsableAt(data, first + k, bounds));
    if (!solver.Solve()) continue;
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
  if (data.smoothOn)
    for (std::int32_t pass = 0; pass < data.smoothPasses; ++pass) SolvedTable_Smooth(table, data.smoothKind);

  {
    CameraUndoStep step;
    if (UndoServices* undo = Undo::Get())
      for (std::int32_t id : all) {
        undo->Undo_RecordChannel(camera, id);
        undo->Undo_RecordChannelKeys(camera, id);
      }
    for (std::int32_t k = 0; k < count; ++k) {
      const std::array<float, 10>& row = table[std::size_t(k)];
      const std::int32_t frame = first + k + 1;
      KeyPart(camera, ids.position, frame, &row[0]);
      KeyPart(camera, ids.target, frame, &row[3]);
      const double values[4] = {row[6], row[7], row[9], row[8]};
      for (int i = 0; i < 4; ++i) KeyAt(Find(camera, all[all.size() - 4 + std::size_t(i)]), frame, ValueTypeDouble, &values[i]);
    }
    for (std::int32_t id : all) Channel_NotifyChanged(Find(camera, id));
  }
  Element_PostChange(kChangeRefreshDialog, ChangeNumber(kCameraLayout), 0x7ffff0ff);
  return true;
}
