/*
 * Turns a press in a camera view into an edit of one track point at the current frame.
 * Drag_TrackPoint checks the element and kind, asks the view for its frame, scale and origin, and
 * hands them to TrackPoint_Apply, which finds the point under the mouse, selects it and writes its
 * entry. The dialog and tracker window are then told whether or not an entry changed, because the
 * selection may have.
 */
#include "animator/display/drag/track_point_drag.h"

#include <cfloat>
#include <cmath>

#include "animator/display/drag/drag_loop.h"
#include "animator/elements/camera_dialog.h"
#include "animator/elements/camera_element.h"
#include "animator/elements/camera_track_services.h"
#include "animator/elements/records/match_move_record.h"
#include "animator/palettes/tracker_window_services.h"
#include "animator/scene/change_queue.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_drag.h"
#include "animator/scene/element_kind.h"
#include "framework/platform_utilities.h"

using namespace drag_kinds;

namespace {

void SetEntry(TrackingPoint& entry, float x, float y) {
  entry.values[0] = x, entry.values[1] = y, entry.values[2] = 0, entry.values[3] = 1.0f;
}

// 2 a - b, all four values.
void Extrapolate(TrackingPoint& entry, const TrackingPoint& a, const TrackingPoint& b) {
  // Values of 0 and 1 in the last two places survive: 2 x 0 - 0 = 0 and 2 x 1 - 1 = 1.
  for (int k = 0; k < 4; ++k) entry.values[k] = 2 * a.values[k] - b.values[k];
}

}  // namespace

bool TrackPoint_Apply(MatchMoveRecord* record, std::int16_t kind, std::int32_t frame, const double scale[2],
                      const double origin[2], double radius, TWWindowView* view, FWPoint start) {
  // An empty camera frame maps every image point to one window point: there
  // is no image point to give back.
  if (!record || scale[0] == 0 || scale[1] == 0) return false;
  const std::int32_t index = frame - 1;
  double window[2];
  const std::int32_t found = MatchMove_TargetAt(*record, index, scale, origin, radius, start, window);
  if (found < 0) return false;
  // The point pressed is the one the tracking page's list shows selected.
  const bool selected = MatchMove_SelectOnly(*record, found);
  std::vector<TrackingPoint>& entries = record->targets[std::size_t(found)].points;
  const std::int32_t last = std::int32_t(entries.size()) - 1;
  // A reference into the vector, also held by the drag's lambda: the entries must not be resized
  // until this function returns.
  TrackingPoint& entry = entries[std::size_t(index)];
  bool edited = false;
  if (kind == 200) {
    // The distance from the press to the point is kept, so the point does not jump to the mouse.
    // With scale 2, origin 10, the point at 110 and a press at 107, the offset is 3; the mouse at
    // 117 then gives (117 + 3 - 10) / 2 = 55.
    const double offsetH = window[0] - start.h, offsetV = window[1] - start.v;
    Follow(view, start, [&](FWPoint mouse) {
      const double x = std::floor((mouse.h + offsetH - origin[0]) / scale[0]);
      const double y = std::floor((mouse.v + offsetV - origin[1]) / scale[1]);
      // A frame of almost no width sends the point past a float's range.
      if (!(std::fabs(x) <= FLT_MAX && std::fabs(y) <= FLT_MAX)) return false;
      SetEntry(entry, float(x), float(y));
      edited = true;
      return true;
    });
    // The press may have changed the selection without the drag writing anything, and that still
    // has to be shown.
    if (selected && !edited) Redraws(view).Continue(true);
    return edited;
  }
  if (kind == 201) {
    SetEntry(entry, 100, 100);
    edited = true;
  } else if (kind == 202 && index >= 1) {
    // Frame 2 has only one frame before it and copies it. Later ones continue the line: 7 then 10
    // gives 2 x 10 - 7 = 13. The first frame has nothing to go by and stays as it is.
    if (index == 1)
      entry = entries[0];
    else
      Extrapolate(entry, entries[std::size_t(index - 1)], entries[std::size_t(index - 2)]);
    edited = true;
  } else if (kind == 203 && index < last) {
    // The mirror case: the last frame but one copies the last, and earlier ones use the two that
    // follow.
    if (index == last - 1)
      entry = entries[std::size_t(last)];
    else
      Extrapolate(entry, entries[std::size_t(index + 1)], entries[std::size_t(index + 2)]);
    edited = true;
  }
  Redraws redraws(view);
  redraws.Continue(true);
  return edited;
}

bool Drag_TrackPoint(Element* camera, std::int16_t kind, TWWindowView* view, FWPoint start) {
  if (!camera || Atlas::ObjectNodeKind(camera) != kKindCamera || kind < 200 || kind > 203) return false;
  CameraElement* record = Camera_Record(camera);
  CameraTrackServices* tracks = CameraTracks::Get();
  if (!record || !tracks || !tracks->Camera_TrackPointsShown(camera)) return false;
  DragViewServices* drag = DragViews::Get();
  std::int32_t frame = 1;
  double scale[2] = {1, 1}, origin[2] = {0, 0};
  if (!drag || !drag->DragView_CameraImageMapping(view, &frame, scale, origin)) return false;
  const bool edited = TrackPoint_Apply(record->matchMove.get(), kind, frame, scale, origin,
                                       tracks->Camera_TrackHitRadius(camera), view, start);
  CameraDialogTrackSelectionChanged(camera);
  if (TrackerWindowServices* windows = TrackerWindows::Get()) windows->DisplayFindTrackerWindow(camera);
  // No undo step, but the project has changed: Quit must ask.
  if (edited) Element_PostChange(kChangeUndoStepClosed, nullptr);
  return true;
}
