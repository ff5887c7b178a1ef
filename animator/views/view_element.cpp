/*
 * Keeps the camera or light that the camera window looks through, and applies settings to all 3-D
 * windows at once. A project read leaves a kind and index with RememberViewElement and sets a
 * pending flag; the finish callback later turns them into an element. SetViewElement then checks
 * it, falls back to the first camera and posts the changes.
 */
#include "animator/views/view_element.h"

#include <utility>
#include <vector>

#include "animator/channels/channel.h"
#include "animator/channels/channel_reads.h"
#include "animator/channels/channel_values.h"
#include "animator/display/primitives/element_view_matrix.h"
#include "animator/elements/records/light_record.h"
#include "animator/files/chunk_body.h"
#include "animator/files/element_chunks.h"
#include "animator/files/project_forms.h"
#include "animator/files/project_references.h"
#include "animator/files/project_state.h"
#include "animator/handoff/light_render_services.h"
#include "animator/scene/change_queue.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_registry.h"
#include "animator/views/tw_window_view.h"
#include "animator/views/view_colours.h"
#include "animator/views/view_window_records.h"
#include "animator/rigging/world_element.h"
#include "base/files/chunk_io.h"
#include "framework/application.h"

namespace {

// Not owned. It may be null, so readers of its channels check it first.
Element* gViewElement = nullptr;
// The project's choice, kind 0 when none is remembered.
std::int32_t gRememberedKind = 0, gRememberedIndex = 0;

template <class F>
void ForEachView(F f) {
  if (!FWHasApp()) return;
  // A copy, so f may alter the application's window list. It must not destroy windows the loop has
  // yet to reach, as the copy still points to them.
  const std::vector<FWWindow*> windows = FWGetApp()->Windows();
  for (FWWindow* w : windows)
    if (auto* view = dynamic_cast<TWWindowView*>(w)) f(view);
}

bool IsCameraWindow(TWWindowView* view) { return view->GetViewSet().Record(1).kind == 7; }

double ViewCameraChannel(std::int32_t id) {
  // Gives 0 when the view element is a light or missing; otherwise the channel's value at time 0.
  return gViewElement && gViewElement->kind == kKindCamera ? ChannelList_DoubleAt(Element_GetChannels(gViewElement), id, 0.0) : 0;
}

}  // namespace

Element* GetViewElement() { return gViewElement; }

void ViewElement_Reset() {
  // Unlike SetViewElement, this posts no change.
  gViewElement = nullptr;
  gRememberedKind = gRememberedIndex = 0;
}

void RememberViewElement(std::int32_t kind, std::int32_t index) { gRememberedKind = kind, gRememberedIndex = index; }

void RestoreViewElement() {
  Element* element = gRememberedKind ? Element_NthOfKind(gRememberedKind, gRememberedIndex) : nullptr;
  // The choice is used once: a second restore finds kind 0 and ends at the first camera.
  gRememberedKind = gRememberedIndex = 0;
  // SetViewElement puts the first camera in place of a missing or unusable one.
  SetViewElement(element);
}

namespace {

bool gRestorePending = false;

// After a project read that named the camera window's view element.
void RestoreReadViewElement() {
  // A merge reads no window records: a pending restore is a failed read's,
  // and would take an element of the merged file.
  if (std::exchange(gRestorePending, false) && !Project_State().merging) RestoreViewElement();
}

}  // namespace

// Only raises the flag. The element is looked up in the finish callback, which clears the flag
// even when a merge skips the restore.
void ViewElement_RestoreAfterRead() { gRestorePending = true; }

void ViewElement_RegisterProjectChunks() {
  ProjectForms_Register(kFormWindowRecord, WriteWindowStates, ReadWindowState);
  // The view element is settled before the window records finish.
  ProjectResolvers_RegisterFinish([] {
    RestoreReadViewElement();
    ViewWindowRecords_FinishRead();
  });
}

bool IsViewElementPhotonLight(std::int32_t kind, const Element* element) {
  if (kind != kKindLight || !element || element->kind != kKindLight || element != gViewElement) return false;
  const LightElement* light = Light_Record(element);
  return light && light->type == kLightInfinite && LightGetPhotonsOn(element);
}

double GetViewElementChannel2060() { return ViewCameraChannel(2060); }
double GetViewElementChannel2070() { return ViewCameraChannel(2070); }

bool IsUsableViewElement(const Element* element) {
  if (!element) return false;
  if (element->kind == kKindCamera) return true;
  if (element->kind != kKindLight) return false;
  const LightElement* light = Light_Record(element);
  if (!light) return false;
  if (light->type == kLightInfinite || light->type == kLightSpot) return true;
  LightRenderServices* render = LightRender::Get();
  // A radial light qualifies only while a render service is installed and reports a shadow map for
  // it, so the answer can change for the same element.
  return light->type == kLightRadial && render && render->LightUsesShadowMap(element);
}

bool IsNotViewElement(std::int32_t kind, const Element* element) {
  // False only for the light being looked through; a camera gives true even when it is the view
  // element.
  return !(kind == kKindLight && element && element == gViewElement);
}

void SetViewElement(Element* element) {
  // Without any camera in the scene this can leave null, which is then stored as the view element.
  if (!IsUsableViewElement(element)) element = Element_FirstOfKind(kKindCamera);
  if (element == gViewElement) return;
  // Stored before the changes are posted, so whoever handles them reads the new element.
  gViewElement = element;
  const ChangeObject camera = ChangeNumber(kCameraView);
  Element_PostChange(7, camera, 0x7ffff000);
  Element_PostChange(10, camera, 0x7ffff000);
  Element_PostChange(1, camera, 0x7fffff00);
  Element_PostChange(46, camera, 0x7fffffff);
}

void GetViewElementMatrix(Atlas::Matrix4* out) {
  // Checked again because a light can stop being usable after it was chosen. The fallback serves
  // this call only and leaves gViewElement as it is.
  const Element* element = IsUsableViewElement(gViewElement) ? gViewElement : Element_FirstOfKind(kKindCamera);
  Element_ViewMatrix(element, out);
}

FWColor GetWorldBackgroundColor() {
  constexpr std::int32_t kWorldKind = 13, kBackgroundChannel = 2410, kBackgroundSwitch = 2;
  Element* world = Element_FirstOfKind(kWorldKind);
  FWColor colour = kFWBlack;
  if (ElementFlagTest(world, kBackgroundSwitch)) {
    // The channel delivers alpha first. Its alpha is dropped for 255, and black leaves the
    // function as (1, 1, 1) because of ColorNoZero.
    std::uint8_t argb[4] = {255, 0, 0, 0};
    if (ChannelList_ValueAt(Element_GetChannels(world), kBackgroundChannel, 0.0, ValueTypeColour, argb))
      colour = FWColor::RGB(argb[1], argb[2], argb[3], 255);
  }
  return ColorNoZero(colour);
}

bool AnyViewShowsRulers() {
  bool any = false;
  ForEachView([&any](TWWindowView* v) { any = any || (!IsCameraWindow(v) && v->RulersShown()); });
  return any;
}

void SetRulersInAllViews(bool on) {
  ForEachView([on](TWWindowView* v) {
    // Camera windows are passed over here just as AnyViewShowsRulers does, so the two agree.
    if (!IsCameraWindow(v)) v->SetRulersShown(on);
  });
}

void SetShadingModeInAllViews(std::int32_t mode) { ForEachView([mode](TWWindowView* v) { v->SetShadingMode(mode); }); }
void SetEngineKindInAllViews(std::int32_t kind) { ForEachView([kind](TWWindowView* v) { v->SetEngineKind(kind); }); }
void SetViewOptionInAllViews(int bit, bool on) { ForEachView([bit, on](TWWindowView* v) { v->SetViewOption(bit, on); }); }
void ResetAllViewsFromPreferences() { ForEachView([](TWWindowView* v) { v->ResetFromPreferences(); }); }
void InvalidateAllViews() { ForEachView([](TWWindowView* v) { v->InvalidateView(); }); }
void InvalidateAllViewsB() { ForEachView([](TWWindowView* v) { v->InvalidateViewB(); }); }
void UpdateRulersInAllViews() { ForEachView([](TWWindowView* v) { v->UpdateRulers(); }); }

TWWindowView* FindAnyTWWindowView() {
  // The window at layer 0 wins if it is a 3-D view; otherwise the first one in the application's
  // list is returned, or null if there is none.
  if (auto* front = dynamic_cast<TWWindowView*>(FWFindWindowByLayer(0))) return front;
  TWWindowView* first = nullptr;
  ForEachView([&first](TWWindowView* v) {
    if (!first) first = v;
  });
  return first;
}
