#include "animator/views/preview_views.h"

#include "animator/handoff/preview_view_services.h"
#include "animator/views/snapshot_popup.h"
#include "animator/views/tw_window_view.h"
#include "animator/views/view_set.h"

namespace {

// The window views a preview looks through with their own matrix.
TWWindowView* WindowView(int view) { return view >= 1 && view <= 3 ? FindTWWindowViewByKind(view) : nullptr; }

class ViewWindowPreviewsImpl final : public PreviewViewServices {
 public:
  // The port the view records draw into: a preview of that size at the
  // view's scale shows what the window shows.
  bool ViewContentRect(int view, FWRect* out) override {
    const TWWindowView* window = view >= 1 && view <= 4 ? FindTWWindowViewByKind(view) : nullptr;
    if (!window) return false;
    *out = window->GetDrawArea();
    return true;
  }
  // Where an area snapshot is dragged: the image frame, or the view area
  // while no frame is fitted.
  bool CameraFrameRect(FWRect* out) override {
    const FWRect frame = SnapshotFrame(kCameraView, 1);
    if (frame.IsEmpty()) return false;
    *out = frame;
    return true;
  }
  bool ViewMatrix(int view, Atlas::Matrix4* out) override {
    TWWindowView* window = WindowView(view);
    if (!window) return false;
    *out = window->GetViewSet().Current().GetMatrix();
    return true;
  }
  double ViewScale(int view, const FWRect& previewRect) override {
    TWWindowView* window = WindowView(view);
    if (!window) return 1;
    float scale = 1;
    window->GetViewSet().Current().GetFitScale(previewRect.IsEmpty() ? nullptr : &previewRect, &scale);
    return scale;
  }
};

ViewWindowPreviewsImpl gPreviews;

}  // namespace

void PreviewViews_Install(bool on) { PreviewViews::Install(on ? &gPreviews : nullptr); }
