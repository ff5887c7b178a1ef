/*
 * Remembers one camera and one track point index in a function-local static until an element is
 * picked. TrackPick_Begin stores the pair, TrackPick_Apply links the point by way of a TrackPoint
 * copy, and TrackPick_End clears the pair, as does the camera's deletion.
 */
#include "animator/elements/camera_track_pick.h"

#include "animator/elements/records/camera_record.h"
#include "animator/elements/records/camera_track_data.h"
#include "animator/elements/records/match_move_record.h"
#include "animator/files/match_move_chunks.h"
#include "animator/scene/change_queue.h"
#include "animator/scene/element_deleted_notice.h"
#include "animator/shell/tool_modes.h"

namespace {

constexpr std::int32_t kCameraDialog = 400;

struct PendingPick {
  Element* camera = nullptr;
  std::int32_t index = -1;
};

PendingPick& Pending() {
  static PendingPick pending;
  return pending;
}

// A camera deleted while the pick waits leaves nothing to link.
void ForgetDeleted(const Element* deleted) {
  // Clearing here keeps TrackPick_Apply from looking up a record through a freed camera.
  if (Pending().camera == deleted) TrackPick_End();
}

}  // namespace

void TrackPick_Begin(Element* camera, std::int32_t trackPoint) {
  ElementDeleted_AddHolder(ForgetDeleted);
  Pending() = {camera, trackPoint};
}

void TrackPick_End() { Pending() = {}; }

bool TrackPick_Apply(Element* picked) {
  const PendingPick pending = Pending();
  CameraElement* c = Camera_Record(pending.camera);
  // The targets may have changed since the pick began, so the index is tested against their
  // present number: with three, index 3 is refused.
  if (!picked || !c || !c->matchMove || pending.index < 0 ||
      std::size_t(pending.index) >= c->matchMove->targets.size())
    return false;
  TrackingTarget& target = c->matchMove->targets[std::size_t(pending.index)];
  TrackPoint point = TrackPointFromTarget(target);
  point.LinkTo(picked);
  TargetTakeTrackPoint(target, point);
  Element_PostChange(12, ChangeNumber(kCameraDialog), 0x7ffff0ffu);
  TrackPick_End();
  App_CancelToolMode(true);
  return true;
}
