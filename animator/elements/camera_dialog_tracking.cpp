// The camera dialog's tracking page, as far as the camera's track data
// reaches it today: the Tracker button, live while the camera has footage.
#include "animator/elements/camera_dialog_parts.h"
#include "animator/elements/camera_tracker_data.h"
#include "animator/elements/records/camera_record.h"
#include "animator/elements/records/match_move_record.h"
#include "framework/view.h"
#include "framework/window.h"

namespace {

constexpr std::int32_t kTrackerButton = 128;

bool HasFootage(const CameraElement* c) { return c && c->matchMove && !c->matchMove->file.Locator().IsEmpty(); }

}  // namespace

void CameraDialogFillTracking(FWWindow* dialog, const CameraElement* camera) {
  if (FWView* button = dialog->ViewMngr().FindViewById(kTrackerButton)) button->SetDisabled(!HasFootage(camera));
}

bool CameraDialogTrackingControl(Element* camera, std::int32_t item) {
  if (item != kTrackerButton) return false;
  CameraOpenTracker(camera);
  return true;
}
