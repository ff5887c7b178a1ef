// Item 116 of the camera dialog's tracking page: the first image of the
// camera's tracking footage, read at idle time by the dialogs' image
// preview.
#include "animator/elements/camera_dialog.h"
#include "animator/elements/camera_dialog_parts.h"
#include "animator/elements/records/camera_record.h"
#include "animator/elements/records/match_move_record.h"
#include "animator/shell/dialog_helpers.h"
#include "framework/controls/control_access.h"
#include "framework/controls/user_control.h"
#include "framework/draw_context.h"
#include "framework/window.h"
#include "framework/view.h"
#include "framework/view_manager.h"

namespace {

// The footage of the camera the dialog shows; null without one.
const VideoImage::Vid_FileLocator* Footage() {
  const CameraElement* c = Camera_Record(CameraDialogElement());
  if (!c || !c->matchMove || c->matchMove->file.Locator().IsEmpty()) return nullptr;
  return &c->matchMove->file;
}

void DrawPreviewItem(FWUserControl* item, FWDrawContext* context) {
  if (auto* d = dynamic_cast<DFWDialogCamera*>(item->GetWindow())) d->DrawPreview(context);
}

}  // namespace

void DFWDialogCamera::MakePreview() {
  // The item is drawn by the dialog; its clicks come as control notices.
  if (auto* item = FWFindControl<FWUserControl>(this, kCameraPreviewItem)) item->SetDrawCallback(DrawPreviewItem);
  if (FWView* name = ViewMngr().FindViewById(kCameraLinkedNameItem)) name->SetUserFlag(1);
  ImagePreviewServices* previews = ImagePreviews::Get();
  if (!previews) return;
  try {
    imagePreview_ = previews->NewImagePreview(*this);
  } catch (...) {
    // The page shows no picture of its footage.
  }
}

void DFWDialogCamera::DoIdle() {
  TWDialog::DoIdle();
  if (!IsVisible() || !CameraDialogElement()) return;
  if (imagePreview_) {
    imagePreview_->SetSourceIfChanged(Footage());
    imagePreview_->Idle();
  }
  CameraDialogTrackingIdle(this, Camera_Record(CameraDialogElement()));
}

void DFWDialogCamera::ImageReady(VideoImage::Vid_Input&) { Dialog_InvalidateControl(this, kCameraPreviewItem); }

// Not while the tracking page is hidden: the preview's texts would land on
// another page.
bool DFWDialogCamera::NextArea(FWWindow*& window, FWRect& out, std::int32_t area, std::int32_t kind) {
  if (area != 0 || kind != 0 || !Dialog_IsControlShown(this, kCameraPreviewItem)) return false;
  window = this;
  Dialog_GetControlBounds(this, kCameraPreviewItem, out);
  out.Inflate(-1);
  return true;
}

bool DFWDialogCamera::WantsArea(std::int32_t kind, std::int32_t) {
  return kind == 0 && CameraDialogElement() != nullptr;
}

void DFWDialogCamera::DrawPreview(FWDrawContext* context) {
  if (!context) return;
  FWRect inset;
  Dialog_GetControlBounds(this, kCameraPreviewItem, inset);
  inset.Inflate(-1);
  context->EraseRect(&inset);
  if (imagePreview_ && Footage()) imagePreview_->DrawArea(context, inset, 1);
}
