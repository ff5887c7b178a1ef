// The view's side of a deformer click: the window's mouse and Shift key,
// the dragged amount in the dialog's field, and the view redrawn after each
// step of a drag through a context callback of its own for the drag.
#include "animator/deformers/dialog/deform_view_click.h"

#include <optional>

#include "animator/deformers/deformer_requests.h"
#include "animator/deformers/deformer_view_click.h"
#include "animator/deformers/dialog/deform_dialog.h"
#include "animator/display/drag/drag_loop.h"
#include "animator/display/drawing/view_record.h"
#include "animator/scene/element_access.h"
#include "animator/views/shade_rec.h"
#include "animator/views/tw_window_view.h"
#include "animator/views/view_mouse_tracking.h"
#include "base/math/matrix.h"
#include "framework/platform_utilities.h"

namespace {

constexpr std::uint16_t kKeyShift = 0x10;

class WindowInput final : public DeformerViewInput {
 public:
  explicit WindowInput(TWWindowView* view) : view_(view) {}
  bool WaitMoved(FWPoint start) override { return FWWaitMouseMoved(view_, start); }
  bool ButtonDown() override { return FWIsMouseButtonDown(); }
  FWPoint Mouse() override { return drag_kinds::Mouse(view_); }
  bool ShiftDown() override { return (FWIsKeyDown(kKeyShift) & 1) != 0; }
  void ShowValue(std::int32_t code, double value) override { DeformDialogShowValue(code, &value); }

 private:
  TWWindowView* view_;
};

// For the length of a click the context's requests pass through here: the
// 'TRAK' steps redraw the view, everything else goes on to the element.
class TrackingCallback {
 public:
  TrackingCallback(DeformerContext* context, TWWindowView* view)
      : context_(context), saved_(context->callback), view_(view), previous_(Active()) {
    Active() = this;
    context_->callback = &Forward;
  }
  ~TrackingCallback() {
    context_->callback = saved_;
    Active() = previous_;
  }
  TrackingCallback(const TrackingCallback&) = delete;
  TrackingCallback& operator=(const TrackingCallback&) = delete;

 private:
  static TrackingCallback*& Active() {
    static TrackingCallback* active = nullptr;
    return active;
  }
  static std::int32_t Forward(Atlas::FourCC code, DeformerRequest* request) {
    TrackingCallback* self = Active();
    if (!self) return 0;
    if (code == DeformRequest::kTrack && request) {
      self->Track(request->code);
      return 0;
    }
    return self->saved_ ? self->saved_(code, request) : 0;
  }
  void Track(Atlas::FourCC code) {
    namespace T = DeformTrack;
    if (code == T::kBegin) redraws_.emplace(view_, drag_kinds::RedrawSubject{nullptr, context_->owner});
    else if (code == T::kEnd) redraws_.reset();
    else if (redraws_ && (code == T::kLoop || code == T::kResume)) redraws_->Continue(code == T::kResume);
  }

  DeformerContext* context_;
  ElementContextCallback saved_;
  TWWindowView* view_;
  TrackingCallback* previous_;
  std::optional<drag_kinds::Redraws> redraws_;
};

}  // namespace

bool DeformDialogViewClick(TWWindowView* view, FWPoint point, DeformerContext* context) {
  if (!view || !context || context != DeformDialogGetContext()) return false;
  DeformRegion* region = DeformDialogGetRegion();
  DeformerNode* deformer = DeformDialogGetInstance();
  ViewRecord record;
  view->GetView(0, &record);
  Atlas::Matrix4 world;
  Element_GetWorldMatrix(context->owner, &world);
  WindowInput input(view);
  bool clicked;
  {
    const TrackingCallback tracking(context, view);
    clicked = DeformerViewClick(context, &region, &deformer, &record, view->GetShadeRec().GetDrawContext(), &world,
                                point, input);
  }
  // An options dialog's Undo may have replaced the context meanwhile.
  if (clicked && context == DeformDialogGetContext()) DeformDialogSelect(region, deformer);
  return clicked;
}
