// Item 73 of the lighting stage dialog: the stage's image fitted into the
// preview with its crop frame, which the user drags.
#include <algorithm>
#include <cmath>

#include "animator/dialogs/image_preview_services.h"
#include "animator/elements/light_dialog_parts.h"
#include "animator/elements/lighting_stage_dialog.h"
#include "animator/elements/records/lighting_stage_record.h"
#include "animator/shell/dialog_helpers.h"
#include "base/translator_services.h"
#include "framework/controls/control_access.h"
#include "framework/controls/user_control.h"
#include "framework/draw_context.h"

namespace {

constexpr std::int32_t kPreview = 73;

bool HasImageFile(const StageElement* s) { return s && !s->mapp.image.Locator().IsEmpty(); }

// The rectangle mapped from one frame onto another, held inside the second;
// nothing to map from an empty frame.
FWRect MapRectBetween(const FWRect& r, const FWRect& from, const FWRect& to) {
  // Each edge is scaled on its own, rounded to the nearest whole number and clamped. With from
  // running 0 to 1920 and to running 10 to 202, an edge at 960 becomes 10 + 960 * 192 / 1920 =
  // 106. std::clamp needs its bounds in order, so to must not be inverted.
  const double w = from.right - from.left, h = from.bottom - from.top;
  if (!(w > 0) || !(h > 0)) return FWRect();
  auto x = [&](int v) {
    const double t = to.left + (v - from.left) * (to.right - to.left) / w;
    return int(std::clamp(std::lround(t), long(to.left), long(to.right)));
  };
  auto y = [&](int v) {
    const double t = to.top + (v - from.top) * (to.bottom - to.top) / h;
    return int(std::clamp(std::lround(t), long(to.top), long(to.bottom)));
  };
  return FWRect(x(r.left), y(r.top), x(r.right), y(r.bottom));
}

void DrawPreviewControl(FWUserControl*, FWDrawContext* context) {
  if (DFWDialogLightingStage* d = LightingStageDialog()) d->DrawPreview(context);
}

std::int32_t PressPreview(FWUserControl*, FWDrawContext*, std::uint32_t modifiers, std::int32_t h, std::int32_t v) {
  DFWDialogLightingStage* d = LightingStageDialog();
  // Returning 0 leaves the press unhandled when there is no dialog or the stage has no image to
  // work on.
  if (!d || !HasImageFile(LightingStage_Record(LightingStageDialogElement()))) return 0;
  const bool doubleClick = d->IsDoubleClick();
  FWPoint where;
  where.Set(h, v);
  // Bit 2 of the modifiers goes on as control and bit 0 as shift.
  return d->PreviewClick(where, doubleClick, (modifiers & 4u) != 0, (modifiers & 1u) != 0) ? 1 : 0;
}

}  // namespace

// The callbacks are plain functions that carry no dialog pointer, so each looks up the current
// dialog again when it runs.
void LightingStageDialogInstallPreview(DFWDialogLightingStage* d) {
  if (auto* preview = FWFindControl<FWUserControl>(d, kPreview)) {
    preview->SetDrawCallback(DrawPreviewControl);
    preview->SetClickCallback(PressPreview);
  }
}

void DFWDialogLightingStage::LayOutPreview(StageElement* s) {
  // Both frames are emptied first, so every case that can't be laid out leaves them empty, and
  // PreviewClick and DoIdle test for that.
  imageFrame_ = cropFrame_ = FWRect();
  FWRect preview;
  Dialog_GetControlBounds(this, kPreview, preview);
  // DrawPreview and NextArea inset the bounds by the same one pixel; the three must agree or the
  // crop frame would not lie over the picture.
  preview.Inflate(-1);
  const FWRect image = s ? s->mapp.rects[0] : FWRect();
  if (HasImageFile(s) && !image.IsEmpty() && !preview.IsEmpty()) {
    imageFrame_ = image;
    imageFrame_.FitAspect(preview, 0);
    // rects[0] is the image's full rectangle and rects[1] the crop in the same coordinates, so the
    // crop is scaled exactly as the image was.
    cropFrame_ = MapRectBetween(s->mapp.rects[1], image, imageFrame_);
  }
  // Set even when both are empty, so the tracker does not keep the crop of an earlier stage.
  cropTracker_.Set(cropFrame_, imageFrame_);
  // The preview restarts only for another file; a missing one shows none.
  VideoImage::Vid_FileLocator file;
  if (HasImageFile(s) && s->mapp.image.Exists()) file = s->mapp.image;
  if (imagePreview_ && !(file == previewFile_)) {
    if (file.Locator().IsEmpty())
      imagePreview_->Clear();
    else
      imagePreview_->SetSource(&file);
  }
  // Remembered for the comparison above: PreviewClick lays out again after each changed crop, and
  // the same file must not be loaded anew.
  previewFile_ = file;
}

// The finished picture replaces the progress text.
void DFWDialogLightingStage::ImageReady(VideoImage::Vid_Input&) { Dialog_InvalidateControl(this, kPreview); }

// Not while its page is hidden: the preview's texts would land on another.
bool DFWDialogLightingStage::NextArea(FWWindow*& window, FWRect& out, std::int32_t area, std::int32_t kind) {
  // There is a single area, number 0 of kind 0; window and out are left untouched when the answer
  // is false.
  if (area != 0 || kind != 0 || !Dialog_IsControlShown(this, kPreview)) return false;
  window = this;
  Dialog_GetControlBounds(this, kPreview, out);
  out.Inflate(-1);
  return true;
}

void DFWDialogLightingStage::DrawPreview(FWDrawContext* context) {
  if (!context || !HasImageFile(LightingStage_Record(LightingStageDialogElement()))) return;
  FWRect preview;
  Dialog_GetControlBounds(this, kPreview, preview);
  preview.Inflate(-1);
  FWClipSaver clip(context, preview);
  // The picture goes first so that the crop frame is drawn over it.
  if (imagePreview_) imagePreview_->DrawArea(context, preview, 1);
  cropTracker_.Draw(context);
}

// True means that the click was used up, even when the crop stays as it was. A double click is
// dealt with before tracking, so it starts no drag.
bool DFWDialogLightingStage::PreviewClick(FWPoint where, bool doubleClick, bool control, bool shift) {
  StageElement* s = LightingStage_Record(LightingStageDialogElement());
  if (!HasImageFile(s) || imageFrame_.IsEmpty()) return false;
  if (doubleClick) {
    ShowSourceInAnalysisWindow(s->mapp.image);
    return true;
  }
  if (!TrackCrop(cropTracker_, this, where, control, shift,
                 [this](const FWRect&) { Dialog_InvalidateControl(this, kPreview); }))
    return true;
  // The stage may have gone while the mouse was held.
  s = LightingStage_Record(LightingStageDialogElement());
  if (!HasImageFile(s)) return true;
  // The reverse of the mapping in LayOutPreview. With an image 1920 wide shown 192 wide, one
  // preview pixel stands for ten image pixels, so a dragged edge moves in steps of ten.
  const FWRect crop = MapRectBetween(cropTracker_.Rect(), imageFrame_, s->mapp.rects[0]);
  // An empty crop is not stored, and an unchanged one would discard the samples for nothing.
  if (crop == s->mapp.rects[1] || crop.IsEmpty()) return true;
  s->mapp.rects[1] = crop;
  LightingStageForgetSamples(s);
  // The items run left, right, top, bottom, which is not the order in which FWRect takes its
  // edges.
  LightShowInteger(this, 49, crop.left);
  LightShowInteger(this, 50, crop.right);
  LightShowInteger(this, 51, crop.top);
  LightShowInteger(this, 52, crop.bottom);
  // Sets the tracker again from the stored crop, so the frame shows the rounded and clamped result
  // instead of the raw drag.
  LayOutPreview(s);
  Dialog_InvalidateControl(this, kPreview);
  return true;
}

void DFWDialogLightingStage::DoIdle() {
  TWDialog::DoIdle();
  const bool cropShown = IsVisible() && Dialog_IsControlShown(this, kPreview) &&
                         HasImageFile(LightingStage_Record(LightingStageDialogElement())) && !cropFrame_.IsEmpty();
  // Without a crop to show the tracker still takes back a cursor it set.
  cropTracker_.Idle(cropShown ? this : nullptr);
  // Depends on the dialog being visible but not on the preview's page, so the preview keeps
  // getting idle time while another page is in front.
  if (IsVisible() && imagePreview_) imagePreview_->Idle();
}
