#include "animator/views/snapshot_popup.h"

#include "animator/handoff/scene_render_commands.h"
#include "animator/media/image_output_spec.h"
#include "animator/views/camera_image_frame.h"
#include "animator/views/tw_window.h"
#include "framework/op_menu.h"
#include "framework/popup_menu.h"
#include "framework/resource_popup_menus.h"

namespace {

constexpr std::int32_t kSnapshotMenu = 255;
constexpr std::int32_t kEntries = 6, kFirstArming = 3;
// The preview kinds of the render hand-off: the view unchanged, at the
// output size, in the output rectangle.
constexpr std::int32_t kPreviewAsIs = 0, kPreviewOutputSize = 1, kPreviewOutputRect = 2;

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
  for (std::int32_t i = 0; i < kEntries && i < menu->CountItems(); ++i) {
    // The entries that arm a snapshot for a click in the window stay off:
    // no click takes one yet.
    const bool armed = i >= kFirstArming;
    const bool enabled = !armed && (windowKind == kCameraView ? i != 2 || region : i < 2);
    menu->SetItemEnabled(i, enabled);
  }
}

bool SnapshotPopupChoose(std::int32_t windowKind, std::int32_t command) {
  switch (command) {
    case 1: RenderSnapshot(windowKind, kPreviewAsIs, nullptr); return true;
    case 2: {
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
    default: return false;
  }
}

void TakeSnapshotPopup(std::int32_t windowKind, const FWPoint* at) {
  TakeSnapshotPopupModify prep(windowKind);
  const std::int32_t answer = FWPopUpMenuResource(kSnapshotMenu, 1, 0, at, &prep);
  // Entries answer the menu's id over their number.
  if ((answer >> 16) == kSnapshotMenu) SnapshotPopupChoose(windowKind, answer & 0xffff);
}
