/*
 * Draws the light dialog's falloff preview and turns drags of its handle into new values of the
 * first dropoff parameter. LightDialogInstallPreview hooks DrawPreview and DragHandle to the
 * control. From then on edit fields 36 and 38 are the state the two share: a drag writes field 38
 * and invalidates the control, and the next draw reads the field back. Rendering goes into an
 * off-screen image with its origin at 0, 0, while clicks arrive in the control frame's
 * coordinates. LightPreviewCurveArea serves both, so the picture and the hit test agree.
 */
#include "animator/elements/light_dialog_preview.h"

#include <algorithm>
#include <cmath>

#include "animator/elements/light_dialog.h"
#include "animator/elements/light_dialog_parts.h"
#include "animator/elements/records/light_record.h"
#include "framework/controls/control_access.h"
#include "framework/controls/edit_text.h"
#include "framework/controls/user_control.h"
#include "framework/draw/disk_image.h"
#include "framework/draw/image_buffer.h"
#include "framework/draw_context.h"
#include "framework/platform_utilities.h"
#include "framework/view_manager.h"

namespace {

constexpr std::int32_t kPreview = 173;

// The square runs from 2 pixels left of and above the point to 3 right of
// and below it.
FWRect Square(int h, int v) { return FWRect(h - 2, v - 2, h + 3, v + 3); }

// Row at which the curve passes the handle's column, at 1/t of the height. With an area from 10 to
// 110, t = 1 gives 109 - 99 = 10, the top row, and t = 2 gives 109 - 49 = 60. Callers pass t of at
// least 1, or the row would lie above the area.
int HandleV(const FWRect& area, double t) {
  const int height = area.bottom - area.top - 1;
  return area.bottom - 1 - int(std::trunc(height / t));
}

// Plots the parametric curve (s, m) with u running from 0 to 2 across the area. Since m is divided
// by t, the value t lies on the top row and u = 1 lands on the row HandleV gives, so the handle
// sits on the curve.
void DrawCurve(FWDrawContext* c, const FWRect& r, double k, double t) {
  const int w = r.right - r.left, h = r.bottom - r.top - 1;
  c->MoveTo(r.left, r.top);
  for (int x = r.left + 1; x <= r.right - 1; ++x) {
    const double u = 2.0 * (x - r.left) / w;
    double s = u, m = 0;
    if (u < 1) {
      const double h00 = 2 * u * u * u - 3 * u * u + 1, h10 = u * u * u - 2 * u * u + u;
      const double h01 = -2 * u * u * u + 3 * u * u, h11 = u * u * u - u * u;
      // Cubic Hermite blends: s goes from 0 to 1 with slopes k and 1, and m from t to 1 with end
      // slope -2. Those end slopes are the ones of s = u and 1 / (u * u) at u = 1, so the two
      // branches join without a kink.
      s = h01 + k * h10 + h11;
      m = std::min(t, t * h00 + h01 - 2 * h11);
    } else {
      m = std::min(t, 1 / (u * u));
    }
    c->LineTo(r.left + int(std::trunc(s * w / 2)), r.bottom - 1 - int(std::trunc(h * m / t)));
  }
}

void DrawPreview(FWUserControl* control, FWDrawContext* context) {
  DFWDialogLight* d = LightDialog();
  if (!d || !context) return;
  const FWRect frame = control->GetFrame();
  const LightElement* l = Light_Record(LightDialogElement());
  const std::unique_ptr<ImageBuffer> image = LightRenderFalloffPreview(
      l, frame, FWGetEditTextFloat(d, 36), FWGetEditTextFloat(d, 38), d->previewBackground);
  if (image) context->DrawImage(image.get(), frame);
}

// Polls the mouse until the button is released, so the whole drag happens inside this one call. It
// starts only for dropoff type 1 and a press inside the handle's square.
std::int32_t DragHandle(FWUserControl* control, FWDrawContext*, std::uint32_t, std::int32_t h, std::int32_t v) {
  DFWDialogLight* d = LightDialog();
  LightElement* l = Light_Record(LightDialogElement());
  if (!d || !l || l->dropoffType != 1) return 0;
  const FWRect area = LightPreviewCurveArea(control->GetFrame());
  const FWRect handle = LightPreviewHandle(area, FWGetEditTextFloat(d, 38));
  if (h < handle.left || h >= handle.right || v < handle.top || v >= handle.bottom) return 0;
  const int start = HandleV(area, std::max(1.0, double(FWGetEditTextFloat(d, 38))));
  int last = start;
  while (FWIsMouseButtonDown()) {
    FWPoint mouse;
    FWGetGlobalMouse(mouse);
    d->GlobalToLocal(mouse);
    // The clamp keeps the divisor below between 1 and the area's height, so a 100-row area yields
    // values from 100 down to 1. This inverts HandleV: row 60 of an area from 10 to 110 gives 100
    // / 50 = 2.
    const int now = std::clamp<int>(mouse.v, area.top, area.bottom - 1);
    if (now == last) continue;
    last = now;
    // The field must be written before the redraw, because DrawPreview takes the parameter from
    // it.
    LightShowNumber(d, 38, double(area.bottom - area.top) / (area.bottom - now));
    LightDialogRedrawPreview(d);
  }
  if (last == start) return 0;
  // Committed as if typed: one undo step, then what posting items post.
  d->HandleControl(d->ViewMngr().FindViewById(38));
  LightPostViews();
  return 0;
}

}  // namespace

// A 200 by 100 rectangle at a fixed offset from the frame's corner, whatever the frame's size.
FWRect LightPreviewCurveArea(const FWRect& frame) {
  return FWRect(frame.left + 17, frame.top + 10, frame.left + 217, frame.top + 110);
}

FWRect LightPreviewHandle(const FWRect& area, double t) {
  return Square(area.left + int(std::trunc((area.right - area.left) * 0.5)), HandleV(area, std::max(1.0, t)));
}

std::unique_ptr<ImageBuffer> LightRenderFalloffPreview(const LightElement* l, const FWRect& frame, double k,
                                                       double t, const ImageBuffer* background) {
  const FWRect local(0, 0, frame.right - frame.left, frame.bottom - frame.top);
  auto image = std::make_unique<ImageBuffer>(local, 32);
  image->Allocate();
  if (!image->HasPixels()) return nullptr;
  image->Fill(FWColor::RGB(255, 255, 255));
  FWDrawContext* c = image->GetDrawContext();
  if (!c) return nullptr;
  if (background && background->HasPixels()) c->DrawImage(background, background->GetRect());
  // Without a light the result is the background alone; null is returned just when the image has
  // no pixels or no draw context.
  if (!l) return image;
  c->SetForeColorRGB(0, 0, 255);
  const FWRect r = LightPreviewCurveArea(local);
  if (l->dropoffType == 0) {
    // The line is drawn before the half-transparent grey goes over the area, so it is greyed along
    // with the background.
    c->MoveTo(r.left - 1, r.top);
    c->LineTo(r.right, r.bottom);
    ImageBuffer grey(FWRect(0, 0, r.right - r.left, r.bottom - r.top), 32);
    grey.Allocate();
    grey.Fill(FWColor::RGB(192, 192, 192, 128));
    ImageBlendRect(&grey, image.get(), grey.GetRect(), r);
    ImageSetAlpha(image.get(), 255);  // the blend leaves its pixels' alpha 0
  } else if (l->dropoffType == 1) {
    // The fields show channel values, which a damaged project can make any
    // double: what is not a finite number draws as the nearest sound value.
    const double tt = std::isfinite(t) ? std::max(t, 1.0) : 1.0;
    // Shown k of 0 to 1 becomes a start slope of 0 to 3; within that range s never runs backwards.
    DrawCurve(c, r, std::isfinite(k) ? 3 * std::clamp(k, 0.0, 1.0) : 0.0, tt);
    const FWRect handle = LightPreviewHandle(r, tt);
    c->PaintRect(&handle);
  }
  return image;
}

void LightDialogInstallPreview(DFWDialogLight* d) {
  if (auto* preview = FWFindControl<FWUserControl>(d, kPreview)) {
    preview->SetDrawCallback(DrawPreview);
    preview->SetClickCallback(DragHandle);
  }
}

// Drawing is left to the control's callback; a null dialog or a missing control is ignored.
void LightDialogRedrawPreview(DFWDialogLight* d) {
  if (FWView* preview = d ? d->ViewMngr().FindViewById(kPreview) : nullptr) preview->Invalidate();
}
