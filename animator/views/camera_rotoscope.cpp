// The camera window's rotoscope: its plate follows the view element's
// background footage and the current frame, and its jog control steps it.
#include <cstring>
#include <memory>

#include "animator/channels/curves/project_time.h"
#include "animator/elements/records/match_move_record.h"
#include "animator/elements/records/rotoscope_layer_record.h"
#include "animator/scene/change_queue.h"
#include "animator/scene/element.h"
#include "animator/scene/element_kind.h"
#include "animator/views/camera_background_services.h"
#include "animator/views/rotoscope_plate.h"
#include "animator/views/tw_window_view.h"
#include "animator/views/view_element.h"
#include "animator/views/view_strip_layout.h"
#include "framework/controls/jog_controller.h"
#include "framework/draw/image_buffer.h"
#include "framework/draw_context.h"

namespace {

void EraseBackdrop(WShadeRec& record) {
  if (ImageBuffer* backdrop = record.GetBackgroundImage()) {
    FWDrawContext pen(backdrop);
    pen.EraseRectWithColor(nullptr, kRotoscopeBackdrop);
    record.BackgroundChanged();
  }
}

// The map behind the view element, drawn for the view when it says so;
// false when it has none.
bool LoadViewElementMap(TWWindowView& window, CameraBackgroundServices* backgrounds, Element* element) {
  VideoImage::Vid_FileLocator map;
  std::int32_t mode = 0;
  bool viewDependent = false;
  if (!backgrounds || !backgrounds->ViewElementMap(element, &map, &mode, &viewDependent)) return false;
  window.LoadRotoscope(map, viewDependent ? element : nullptr, mode);
  return true;
}

// A preview frame draws over the whole window: the strip is left to it.
bool DrawingPreviewFrame(const RotoscopePlate* plate) { return plate && plate->PreviewFrame(); }

}  // namespace

RotoscopePlate& TWWindowView::Rotoscope() {
  if (!rotoscope_) rotoscope_ = std::make_unique<RotoscopePlate>();
  return *rotoscope_;
}

void TWWindowView::ClearRotoscopeJog() {
  if (FWView* jog = FindControl(kJogControl); jog && jog->IsVisible()) {
    jog->SetVisible(false);
    if (!DrawingPreviewFrame(rotoscope_.get())) InvalidateControl(kJogControl);
  }
  if (rotoscope_ && rotoscope_->HasSource()) {
    Element_PostChange(kChangeRedrawView, ChangeNumber(kCameraView), 0x7ffff000);
    rotoscope_->Clear();
  }
  EraseBackdrop(*shadeRec_);
}

bool TWWindowView::LoadRotoscope(const VideoImage::Vid_FileLocator& source, const Element* element,
                                 std::int32_t mode) {
  if (!Rotoscope().Load(source, element, mode)) {
    // Footage that cannot be read leaves the plain backdrop and no jog.
    ClearRotoscopeJog();
    return false;
  }
  auto* jog = dynamic_cast<FWJogController*>(FindControl(kJogControl));
  if (jog && rotoscope_->FrameCount() > 1) {
    jog->SetMinimumNoDraw(1);
    jog->SetMaximumNoDraw(rotoscope_->FrameCount());
    jog->SetVisible(true);
    if (!DrawingPreviewFrame(rotoscope_.get())) InvalidateControl(kJogControl);
  }
  return true;
}

void TWWindowView::LoadRotoscopeFor(Element* camera) {
  CameraBackgroundServices* backgrounds = CameraBackgrounds::Get();
  if (!backgrounds || !camera) return ClearRotoscopeJog();
  // Only a map is drawn through its placement; footage shows as it is.
  if (const MatchMoveRecord* record = backgrounds->CameraMatchMove(camera)) {
    LoadRotoscope(record->file, nullptr, 0);
    return;
  }
  if (const RotoscopeLayer* layer = backgrounds->CameraRotoscopeLayer(camera)) {
    LoadRotoscope(layer->source, nullptr, layer->mode);
    return;
  }
  if (!LoadViewElementMap(*this, backgrounds, camera)) ClearRotoscopeJog();
}

void TWWindowView::SetRotoscopeJog(std::int32_t value) {
  if (auto* jog = dynamic_cast<FWJogController*>(FindControl(kJogControl)); jog && jog->GetValue() != value) {
    jog->SetValueNoDraw(value);
    InvalidateControl(kJogControl);
  }
}

void TWWindowView::RefreshRotoscope(bool force) {
  if (GetKind() != kCameraView) return;
  Element* element = GetViewElement();
  if (force || !element) ClearRotoscopeJog();
  if (element && element->kind == kKindCamera)
    LoadRotoscopeFor(element);
  else if (!(element && element->kind == kKindLight && LoadViewElementMap(*this, CameraBackgrounds::Get(), element)))
    ClearRotoscopeJog();
  if (!rotoscope_) return;
  rotoscope_->SetViewMatrix(viewSet_->Current().GetMatrix());
  if (!rotoscope_->HasSource()) return;
  rotoscope_->SetFrame(gProjectTime.currentFrame);
  PlaceRotoscope();
  SetRotoscopeJog(rotoscope_->CurrentFrame());
}

bool TWWindowView::UpdateRotoscope() {
  if (!rotoscope_ || !rotoscope_->HasSource()) return false;
  // A damaged frame leaves no image, but the plate goes on with the time.
  // A preview frame is drawn over the plate as it is.
  if (!DrawingPreviewFrame(rotoscope_.get()) && rotoscope_->FrameCount() > 1 &&
      rotoscope_->CurrentFrame() != gProjectTime.currentFrame) {
    rotoscope_->SetFrame(gProjectTime.currentFrame);
    SetRotoscopeJog(rotoscope_->CurrentFrame());
  }
  // Both are read (and kept) each time, so neither change is missed.
  const bool placementChanged = rotoscope_->PlacementChanged();
  const bool lensChanged = rotoscope_->LensChanged();
  if (!placementChanged && !lensChanged) {
    // Footage that is not drawn for the view stays when the camera moves.
    const Atlas::Matrix4 view = viewSet_->Current().GetMatrix();
    if (!rotoscope_->ViewDependent() || std::memcmp(view.m, rotoscope_->GetViewMatrix().m, sizeof view.m) == 0)
      return false;
  }
  RefreshRotoscope(true);
  return true;
}

bool TWWindowView::RotoscopeLensChanged(std::optional<double> value) {
  if (!rotoscope_ || !rotoscope_->LensChanged(value)) return false;
  PlaceRotoscope();
  InvalidateView();
  return true;
}

void TWWindowView::RotoscopeTimeChanged(std::int32_t reason) {
  if (!rotoscope_ || !rotoscope_->HasSource() || reason == 1) return;
  PlaceRotoscope();
  UpdateRotoscope();
  UpdateRulers();
  InvalidateView();
}

bool TWWindowView::DrawRotoscope() {
  ImageBuffer* backdrop = shadeRec_->GetBackgroundImage();
  if (!rotoscope_ || !backdrop) return false;
  const bool drawn = rotoscope_->DrawInto(backdrop, GetDrawArea());
  shadeRec_->BackgroundChanged();
  return drawn;
}

void TWWindowView::PlaceRotoscope() {
  if (rotoscope_) rotoscope_->Place(GetDrawArea());
}

std::int32_t TWWindowView::GetRotoscopeFrame() const { return rotoscope_ ? rotoscope_->CurrentFrame() : 1; }

bool TWWindowView::DoControlTracking(FWEventHandler* control, FWEvent* phaseWord) {
  auto* jog = dynamic_cast<FWJogController*>(control);
  if (!jog || jog->GetItemId() != kJogControl || !phaseWord || !rotoscope_)
    return PreviewSliderTracking(control, phaseWord) || TWWindow::DoControlTracking(control, phaseWord);
  // The jog passes its phase (0 press, 1 a change, 2 release) in place of
  // an event.
  std::int32_t phase = 0;
  std::memcpy(&phase, phaseWord, sizeof phase);
  if (phase == 0) SetImageLayers();
  if (phase == 1) {
    PlaceRotoscope();
    rotoscope_->SetFrame(jog->GetValue());
    shadeRec_->SetBackgroundEnabled(DrawRotoscope());
    drawInterrupt_->Restart();
  }
  if (phase == 1 || phase == 2) InvalidateView();
  return true;
}

bool TWWindowView::RotoscopeHasPicture() const { return rotoscope_ && rotoscope_->HasImage(); }

void TWWindowView::SetRotoscopePreviewFrame(const OutputFrame* frame) {
  if (frame || rotoscope_) Rotoscope().SetPreviewFrame(frame);
}

bool TWWindowView::RotoscopeElementChanged(const void* element) {
  if (GetKind() != kCameraView || !element || !rotoscope_ || !rotoscope_->HasSource()) return false;
  Element* viewElement = GetViewElement();
  CameraBackgroundServices* backgrounds = CameraBackgrounds::Get();
  const bool shown = viewElement && (viewElement->kind == kKindLight
                                         ? element == viewElement
                                         : viewElement->kind == kKindCamera && backgrounds &&
                                               backgrounds->CameraBackgroundSourceIs(viewElement, element));
  if (!shown) return false;
  rotoscope_->SetFrame(gProjectTime.currentFrame);
  SetRotoscopeJog(rotoscope_->CurrentFrame());
  Element_PostChange(kChangeRedrawView, ChangeNumber(kCameraView), 0x7fffff00);
  return true;
}
