/*
 * Fills a snapshot menu, carries out its answer and holds the one snapshot armed between the
 * choice and the drag. Commands 1 to 3 go straight to RenderSnapshot, while 4 to 6 arm a kind and
 * switch to the snapshot tool. SnapshotTake later turns a press into a dragged band and renders
 * that. The armed record is shared by all windows and counts only while the snapshot tool is
 * current, so code here asks for it through SnapshotArmedKind, which drops a stale one.
 */
#include "animator/views/snapshot_popup.h"

#include <algorithm>

#include "animator/handoff/scene_render_commands.h"
#include "animator/media/image_output_spec.h"
#include "animator/views/camera_image_frame.h"
#include "animator/shell/tool_modes.h"
#include "animator/views/tw_window.h"
#include "animator/views/tw_window_view.h"
#include "animator/views/view_mouse_tracking.h"
#include "framework/op_menu.h"
#include "framework/popup_menu.h"
#include "framework/resource_popup_menus.h"

namespace {

constexpr std::int32_t kSnapshotMenu = 255;
// kFirstArming serves as an entry index from 0 and as the distance from a command to its kind:
// command 4 is entry 3 and arms kind 1.
constexpr std::int32_t kEntries = 6, kFirstArming = 3;
// The preview kinds of the render hand-off: the view unchanged, at the
// output size, in the output rectangle; then the armed snapshots' kinds 1-3.
constexpr std::int32_t kPreviewAsIs = 0, kPreviewOutputSize = 1, kPreviewOutputRect = 2, kPreviewArmed = 2;

// A kind of 0 means nothing is armed, whatever the window kind says.
struct ArmedSnapshot {
  std::int32_t windowKind = 0;
  std::int32_t kind = 0;
};
// Armed only while the snapshot tool is current: leaving the tool disarms.
ArmedSnapshot gArmed;

// The record is cleared first, so anything asking during the cancel finds nothing armed. The check
// keeps another tool from being cancelled.
void Disarm() {
  gArmed = ArmedSnapshot{};
  if (App_ToolState().current == kToolSnapshot) App_CancelToolMode(true);
}

// The largest rectangle of the image's shape centred in the frame.
FWRect FitInside(std::int32_t width, std::int32_t height, const FWRect& frame) {
  // The smaller ratio limits: 640 x 480 in a 500 x 300 frame scales by 0.625 to 400 x 300,
  // starting 50 in from the left. Width and height must not be 0.
  const double scale = std::min(double(frame.Width()) / width, double(frame.Height()) / height);
  const int w = int(width * scale), h = int(height * scale);
  const int left = frame.left + (frame.Width() - w) / 2, top = frame.top + (frame.Height() - h) / 2;
  return FWRect(left, top, left + w, top + h);
}

class TakeSnapshotPopupModify final : public FWMenuPopupPrep {
 public:
  explicit TakeSnapshotPopupModify(std::int32_t windowKind) : windowKind_(windowKind) {}
  void Prepare(FWPopupMenu* popup) override { SnapshotPopupEnableEntries(popup, windowKind_); }

 private:
  std::int32_t windowKind_;
};

}  // namespace

void SnapshotPopupEnableEntries(FWPopupMenu* popup, std::int32_t windowKind) {
  FWOpMenu* menu = popup ? popup->GetMenu() : nullptr;
  if (!menu) return;
  const bool region = windowKind == kCameraView && ViewElementHasRenderRegion();
  // The armed snapshot is checked: choosing it again disarms it.
  const std::int32_t armed = SnapshotArmedKind(windowKind);
  for (std::int32_t i = 0; i < kEntries && i < menu->CountItems(); ++i) {
    // Entries 2 and 5 need the output rectangle; windows other than the camera's get entries 0 and
    // 1 alone.
    menu->SetItemEnabled(i, windowKind == kCameraView ? (i != 2 && i != kEntries - 1) || region : i < 2);
    menu->SetItemChecked(i, armed && i == kFirstArming + armed - 1);
  }
}

// True says the command was known, not that a picture was rendered or a snapshot armed.
bool SnapshotPopupChoose(std::int32_t windowKind, std::int32_t command) {
  switch (command) {
    case 1: RenderSnapshot(windowKind, kPreviewAsIs, nullptr); return true;
    case 2: {
      // The camera window passes no rectangle; other windows pass the whole default output size.
      if (windowKind == kCameraView) {
        RenderSnapshot(windowKind, kPreviewOutputSize, nullptr);
        return true;
      }
      ImageOutputSpec spec;
      GetDefaultImageOutputSpec(&spec);
      const FWRect output(0, 0, spec.width, spec.height);
      RenderSnapshot(windowKind, kPreviewOutputSize, &output);
      return true;
    }
    case 3: {
      std::int32_t width = 0, height = 0;
      GetViewElementImageSize(&width, &height);
      const FWRect output(0, 0, width, height);
      RenderSnapshot(windowKind, kPreviewOutputRect, &output);
      return true;
    }
    case 4:
    case 5:
    case 6: SnapshotSetOptions(windowKind, command - kFirstArming); return true;
    default: return false;
  }
}

void SnapshotSetOptions(std::int32_t windowKind, std::int32_t kind) {
  if (kind < 1 || kind > 3) return;
  if (SnapshotArmedKind(windowKind) == kind) return Disarm();
  // The record is written after the switch, since a query made while another tool is current would
  // wipe it. With the tool already current, the arming just moves to the new window or kind.
  if (App_ToolState().current != kToolSnapshot) {
    App_LeaveCurrentTool(kToolSnapshot);
    App_SetToolMode(kToolSnapshot);
  }
  gArmed = ArmedSnapshot{windowKind, kind};
}

std::int32_t SnapshotArmedKind(std::int32_t windowKind) {
  if (App_ToolState().current != kToolSnapshot) gArmed = ArmedSnapshot{};
  return gArmed.windowKind == windowKind ? gArmed.kind : 0;
}

FWRect SnapshotFrame(std::int32_t windowKind, std::int32_t kind) {
  const TWWindowView* view = FindTWWindowViewByKind(windowKind);
  if (!view) return FWRect();
  if (windowKind != kCameraView) return view->GetViewArea();
  const FWRect frame = GetCameraImageFrame();
  // Without a camera image frame the drag may cover the whole view area.
  if (frame.IsEmpty()) return view->GetViewArea();
  if (kind != 3) return frame;
  std::int32_t width = 0, height = 0;
  GetViewElementImageSize(&width, &height);
  return FitInside(width, height, frame);
}

bool SnapshotTake(std::int32_t windowKind, FWPoint point) {
  // Kept in a local because Disarm clears the record before the render needs the kind.
  const std::int32_t kind = SnapshotArmedKind(windowKind);
  TWWindowView* view = kind ? FindTWWindowViewByKind(windowKind) : nullptr;
  if (!view) return false;
  FWRect band;
  if (!TrackRubberBandInWindow(view, point, SnapshotFrame(windowKind, kind), band)) return false;
  // Disarmed before the render, whose alerts would otherwise meet the tool.
  Disarm();
  // Kinds 1 to 3 become previews 3 to 5, just above kPreviewOutputRect.
  RenderSnapshot(windowKind, kPreviewArmed + kind, &band);
  return true;
}

void TakeSnapshotPopup(std::int32_t windowKind, const FWPoint* at) {
  TakeSnapshotPopupModify prep(windowKind);
  const std::int32_t answer = FWPopUpMenuResource(kSnapshotMenu, 1, 0, at, &prep);
  // Entries answer the menu's id over their number.
  if ((answer >> 16) == kSnapshotMenu) SnapshotPopupChoose(windowKind, answer & 0xffff);
}
