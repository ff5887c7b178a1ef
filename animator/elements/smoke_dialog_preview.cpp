// The smoke dialog's preview: the texture of the shown smoke rendered a few
// rows at each idle call into the pane's image, and the texture view's pan
// and zoom by the buttons and by presses in the preview.
#include <algorithm>
#include <cmath>

#include "animator/elements/records/element_kind_records.h"
#include "animator/elements/smoke_dialog.h"
#include "animator/elements/smoke_records.h"
#include "animator/elements/smoke_texture_view.h"
#include "animator/palettes/modifier_key_state.h"
#include "animator/scene/element_access.h"
#include "animator/scene/smoke_field_services.h"
#include "animator/scene/transform_access.h"
#include "animator/scene/undo_ring.h"
#include "animator/scene/undo_services.h"
#include "animator/shell/tool_modes.h"
#include "animator/views/view_mouse_tracking.h"
#include "base/noise.h"
#include "framework/draw/image_buffer.h"
#include "framework/draw_context.h"
#include "framework/view_manager.h"

namespace {

// Rows the preview renders per idle call.
constexpr std::int32_t kRowsPerStep = 10;
// Each octave doubles the point: past 277 doublings every float but 0 is
// infinite and the noise no longer changes, so more octaves (a count may be
// keyed up to 2^31) would only hold up the event loop.
constexpr std::int32_t kMostOctaves = 300;

// FWPoint takes the vertical value first. Halves are cut to whole pixels: left 10, right 111, top
// 20 and bottom 80 give h 60 and v 50.
FWPoint Centre(const FWRect& r) { return FWPoint(std::int16_t((r.top + r.bottom) / 2), std::int16_t((r.left + r.right) / 2)); }

}  // namespace

// Collects the texture's parameters from the element and hands them to the renderer; the rows
// themselves are produced by the steps in DoIdle.
void DFWDialogSmoker::RefreshPreview() {
  SmokeElement* s = Shown();
  if (!s || !pane_.renderer) return;
  Atlas::SmokeTextureParams p{};
  // The braces above leave the transform all zero, so ones on the diagonal make it the identity.
  for (int i = 0; i < 4; ++i) p.texture.transform[i][i] = 1;
  SmokeAttributeRecord reals;  // channels 2000 .. 2060
  SmokeColorFromElement(element_, &reals, nullptr);
  const auto* r = reals.values;
  // The record follows channel order in steps of ten, not the order of the parameters: r[6] is
  // channel 2060 and r[0] channel 2000.
  p.texture.gain = float(r[6]);
  p.texture.lowThreshold = float(r[3]);
  p.texture.exponent = float(r[2]);
  p.texture.floor = float(r[1]);
  p.texture.marbleTurbulence = float(r[4]);
  p.texture.amplitude = float(r[5]);
  p.texture.frequency = float(r[0]);
  // The same bit as the dialog's variant switch; the rest of the value is kept from the renderer.
  p.texture.flags = std::uint32_t(s->value) & 0x80000000u;
  SmokeParticleRecord whole;
  SmokeParticlesFromElement(element_, &whole, nullptr);
  p.texture.samplesPerUnit = whole.values[0];
  p.texture.maxSamples = whole.values[1];
  // The limit applies to the preview's copy alone: a channel value of 1000 is rendered with 300
  // and stays 1000 in the element.
  p.texture.octaves = std::min(whole.values[2], kMostOctaves);
  p.texture.lastOctave = std::min(whole.values[3], kMostOctaves);
  // One pane width spans one unit before scaling, so a pane 200 wide steps 0.005 per pixel. The
  // lower bound of 1 prevents a division by zero.
  const double step = 1.0 / std::max(pane_.rect.Width(), 1);
  double scale[3] = {1, 1, 1};
  Element_GetScale(element_, nullptr, scale);
  // An element flattened to nothing in Y shows its texture unstretched.
  const double aspect = scale[1] != 0 && std::isfinite(scale[0] / scale[1]) ? scale[0] / scale[1] : 1;
  // Y uses the step taken from the width too, which keeps pixels square. With element scales 2 and
  // 1, texture scales 1 and a pane 200 wide, X moves 0.01 per pixel and Y 0.005.
  p.axisScale[0] = aspect * s->secondVector[0] * step;
  p.axisScale[1] = s->secondVector[1] * step;
  p.depthScale = s->secondVector[2];
  for (int i = 0; i < 3; ++i) p.offset[i] = s->point[i];
  Atlas::SmokeParamsNormalise(&p);
  Atlas::SmokePreviewSetParams(pane_.renderer.get(), p, kRowsPerStep);
}

bool DFWDialogSmoker::PreviewDone() const { return Atlas::SmokePreviewDone(pane_.renderer.get()); }

void DFWDialogSmoker::DoIdle() {
  RiggingElementDialog::DoIdle();
  // The order of the tests matters: the renderer steps before visibility is checked, so rows go on
  // being rendered in a hidden dialog and only the repaint is left out.
  if (!pane_.renderer || !Atlas::SmokePreviewStep(pane_.renderer.get(), Atlas::NoiseTable()) || !IsVisible()) return;
  if (FWView* preview = ViewMngr().FindViewById(kPreview)) preview->Invalidate();
}

void DFWDialogSmoker::DrawUserView(FWDrawContext* context, FWView* view) {
  if (context && view && view->GetItemId() == kPreview) DrawPane(context);
}

void DFWDialogSmoker::DrawPane(FWDrawContext* context) {
  if (!pane_.image || !pane_.image->HasPixels()) return;
  const FWColor fore = context->SetForeColorRGB(0, 0, 0);
  context->DrawImage(pane_.image.get(), pane_.rect);
  // Drawn one pixel outside the image, on the border the constructor left free around the pane.
  context->FrameRect(FWRect(pane_.rect.left - 1, pane_.rect.top - 1, pane_.rect.right + 1, pane_.rect.bottom + 1));
  context->SetForeColor(fore);
}

// ---------------------------------------------------------------------------
// The texture view

void DFWDialogSmoker::AfterTextureEdit(bool changed) {
  // Closes the step BeginTextureStep opened, before the fields and preview are brought up to date.
  if (changed) Undo_EndStep();
  ShowTextureView();
}

namespace {
// Both fields the view changes, recorded before it changes them.
void BeginTextureStep(SmokeElement* s) {
  // Leaves the step open, so each caller must go on to AfterTextureEdit(true). Both vectors are
  // saved even for a pan, which lets the four view operations share one start.
  Undo_BeginStep();
  if (UndoServices* undo = Undo::Get()) {
    undo->Undo_RecordObject(s, kSmokeFieldTextureOffsets, sizeof s->point, s->point);
    undo->Undo_RecordObject(s, kSmokeFieldTextureScales, sizeof s->secondVector, s->secondVector);
  }
}
}  // namespace

void DFWDialogSmoker::ResetView() {
  if (SmokeElement* s = Shown()) {
    BeginTextureStep(s);
    SmokeTextureViewReset(s);
    AfterTextureEdit(true);
  }
}

void DFWDialogSmoker::PanBy(double dh, double dv) {
  if (SmokeElement* s = Shown()) {
    BeginTextureStep(s);
    SmokeTextureViewPanBy(s, dh, dv);
    AfterTextureEdit(true);
  }
}

void DFWDialogSmoker::ZoomBy(double f) {
  if (SmokeElement* s = Shown()) {
    BeginTextureStep(s);
    SmokeTextureViewZoomBy(s, f);
    AfterTextureEdit(true);
  }
}

// dh and dv are pixel distances from the pane's centre, as ClickZoom and ZoomBox compute them.
void DFWDialogSmoker::ZoomAt(double f, double dh, double dv) {
  if (SmokeElement* s = Shown()) {
    BeginTextureStep(s);
    SmokeTextureViewZoomAt(s, f, dh, dv);
    AfterTextureEdit(true);
  }
}

void DFWDialogSmoker::PressPreview(FWPoint where, std::int16_t tool, std::uint32_t keys) {
  using namespace ModifierBit;
  // Other modifier bits are dropped so that they can't spoil the exact comparisons below.
  const std::uint32_t k = keys & (kAlt | kShift | kControl | kContext | kSpace);
  switch (tool) {
    case kToolNone:
      if (k == kAlt) ZoomBox(where);
      else if (k == kSpace) PanDrag(where);
      break;
    case kToolPalette110:
      if (k == kSpace) PanDrag(where);
      else ClickZoom(where, (k & kContext) ? 2 : 0.5);
      break;
    case kToolPalette150: PanDrag(where); break;
    default:
      // Here the context key is required and Alt or Control rules the box out, while Shift and
      // Space make no difference.
      if ((k & kContext) && !(k & kAlt) && !(k & kControl)) ZoomBox(where);
      break;
  }
}

void DFWDialogSmoker::ClickZoom(FWPoint where, double f) {
  const FWRect& pane = pane_.rect;
  const int w = std::max(pane.Width() / 4, 1), h = std::max(pane.Height() / 4, 1);
  // Keeps the quarter-size box inside the pane: for a pane from 10 to 110 the box is 25 wide, and
  // a press at 12 would start it at 0, so it starts at 10.
  const int left = std::clamp<int>(where.h - w / 2, pane.left, pane.right - w);
  const int top = std::clamp<int>(where.v - h / 2, pane.top, pane.bottom - h);
  const FWRect small(left, top, left + w, top + h);
  if (f > 1) AnimateZoomRect(this, pane, small);
  else AnimateZoomRect(this, small, pane);
  const FWPoint c = Centre(pane);
  // Zooms about the press itself, not the shifted box, which serves only the animation.
  ZoomAt(f, where.h - c.h, where.v - c.v);
}

void DFWDialogSmoker::ZoomBox(FWPoint where) {
  FWRect box;
  // A rubber band that yields no box ends here, before any undo step is opened.
  if (!TrackRubberBandInWindow(this, where, pane_.rect, box)) return;
  AnimateZoomRect(this, box, pane_.rect);
  const double f = SmokeTextureViewBoxFactor(box.Width(), box.Height(), pane_.rect.Width(), pane_.rect.Height());
  const FWPoint from = Centre(box), to = Centre(pane_.rect);
  // The box's centre measured from the pane's: centres at 35 and 60 across give -25.
  ZoomAt(f, from.h - to.h, from.v - to.v);
}

void DFWDialogSmoker::PanDrag(FWPoint where) {
  SmokeElement* s = Shown();
  if (!s) return;
  // The fields show the offsets the pan would give; the image moves with
  // the mouse when the pan is applied.
  const FWPoint last = FWFollowMouse(this, where, [&](FWPoint p) {
    // Only the fields change during the drag. From an offset of 5, dragging 20 to the right shows
    // -15; the vertical sign is opposite, so dragging 20 down adds 20.
    ShowNumber(kOffsetX, s->point[0] + (where.h - p.h));
    ShowNumber(kOffsetX + 1, s->point[1] - (where.v - p.v));
  });
  // The whole drag becomes one pan and one undo step. A drag ending where it began records nothing
  // and just puts the stored offsets back in the fields.
  if (last.h != where.h || last.v != where.v) PanBy(where.h - last.h, where.v - last.v);
  else ShowTextureView();
}
