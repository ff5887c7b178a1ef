/*
 * Carries one preview from set-up to restoration. The constructor builds the draw list, swaps in
 * an off-screen engine if asked, sets the output range and installs an overlay; the caller then
 * moves the frame, prepares it and counts it once drawn. The overlays call back into the renderer
 * for the time labels and the rate box, so both show the state of the same timing and counter.
 * Small guard members undo the set-up, which makes their declaration order part of the design.
 */
#include "animator/views/preview_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

#include "animator/channels/curves/project_time.h"
#include "animator/plugin_host/group_plugin_services.h"
#include "animator/plugin_host/plugin_instance.h"
#include "animator/plugin_host/plugin_instance_calls.h"
#include "animator/scene/change_queue.h"
#include "animator/scene/element.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_stack.h"
#include "animator/scene/group_element.h"
#include "animator/views/TriD/trid_engine.h"
#include "animator/views/TriD/trid_port.h"
#include "animator/views/camera_image_frame.h"
#include "animator/views/cursor_idlers.h"
#include "animator/views/shade_rec.h"
#include "animator/views/tw_window_view.h"
#include "animator/views/view_engines.h"
#include "base/fw_exception.h"
#include "base/string_lists.h"
#include "base/ticks.h"
#include "framework/draw/fonts.h"
#include "framework/draw/image_buffer.h"
#include "framework/draw_context.h"

namespace {

constexpr int kRateStrings = 25120;
constexpr std::uint32_t kRatePeriod = 60;
constexpr std::int32_t kSceneWideKind = 11;

PreviewRendererSettings gRendererSettings;

// The project's decimal places for rates: whole rates show none.
std::string RateNumber(double rate) {
  char text[32];
  // 24 prints as "24" and 12.5 as "12.50".
  std::snprintf(text, sizeof text, rate == std::floor(rate) ? "%.0f" : "%.2f", rate);
  return text;
}

}  // namespace

PreviewRendererSettings& GetPreviewRendererSettings() { return gRendererSettings; }

PreviewRenderer::QueueHold::QueueHold() { ChangeQueue_SuspendPush(); }
PreviewRenderer::QueueHold::~QueueHold() { ChangeQueue_SuspendPop(); }

// A window without a draw area has no engine of its own: it gets that back
// too, never keeps the preview's.
PreviewRenderer::EngineSwap::~EngineSwap() {
  // The record stays null until a swap is made, so an on-screen preview, or a constructor that
  // throws earlier, leaves the window's engine alone.
  if (record) record->SwapEngine(saved);
}

PreviewRenderer::OverlaySwap::~OverlaySwap() {
  if (record) record->SetOverlayProc(previous);
}

// Being a member, the flag is raised before the constructor's body runs, and is lowered again if
// that body throws.
PreviewRenderer::RunningFlag::RunningFlag() { SetPreviewRunning(true); }
PreviewRenderer::RunningFlag::~RunningFlag() { SetPreviewRunning(false); }

PreviewRenderer::PreviewRenderer(TWWindowView* window, const FWRect& viewArea, const FWRect& imageFrame,
                                 std::int16_t shadeMode, std::int16_t drawMode, std::int32_t offscreenKind)
    : window_(window), viewArea_(viewArea), imageFrame_(imageFrame), shadeMode_(shadeMode), drawMode_(drawMode) {
  // The scene's hierarchy, the light-weight elements, then the grid entry.
  const Atlas::ValueStack& order = ElementStack_HierarchyOrder();
  if (!window_ || !ElementStack_FillHierarchy(drawList_) || !ElementStack_PushLightweight(drawList_))
    throw FWException("hierarchy stack could not be build");
  // The hierarchy order's first entry is added only when it has the scene-wide kind and the list
  // does not hold it yet, so it is not drawn twice.
  if (!order.IsEmpty() && Atlas::ObjectNodeKind(IntStack_At(order, 0)) == kSceneWideKind &&
      drawList_.Find(order.At(0)) < 0)
    drawList_.Push(order.At(0));

  WShadeRec& record = window_->GetShadeRec();
  if (offscreenKind != 0) {
    const FWRect content = window_->GetDrawArea();
    // The image has the draw area's size but its own origin at 0, 0.
    offscreenImage_ = std::make_unique<ImageBuffer>(FWRect(0, 0, content.Width(), content.Height()), 32);
    offscreenPort_ = std::make_unique<Engine3D::TriD_OffscreenPort>(offscreenImage_.get());
    offscreenEngine_.reset(MakeEngineForView(offscreenKind, offscreenPort_.get()));
    if (!offscreenEngine_) throw FWException("the preview's engine could not be made");
    engineSwap_.record = &record;
    engineSwap_.saved = record.SwapEngine(offscreenEngine_.get());
  }

  range_ = Time_OutputRange();
  timing_ = range_.frame;
  // Any frame but the first makes the first count as changed; a damaged range
  // may start at either end of the int range.
  const int away = range_.first < range_.last ? -1 : 1;
  // A range from 1 to 30 starts at 0, and one from 30 to 1 at 31. The sum is taken in 64 bits
  // because a range rising from INT32_MIN would overflow; that one starts a frame above its first
  // instead.
  const std::int64_t beside = std::int64_t(range_.first) + away;
  timing_.frame = beside >= INT32_MIN && beside <= INT32_MAX ? std::int32_t(beside) : range_.first - away;
  lastReported_ = timing_.frame;
  rateText_ = FWDynamicString("0");
  rateTick_ = FWTickCount() + kRatePeriod;

  overlaySwap_.previous = record.GetOverlayProc();
  if (window_->GetKind() == kCameraView && window_->RotoscopeHasPicture())
    overlay_ = std::make_unique<PreviewMatchCode>(this);
  else
    overlay_ = std::make_unique<PreviewTimeCode>(this, overlaySwap_.previous);
  // Set only once the overlay exists: if making it throws, the guard has nothing to restore and
  // the previous overlay is still in place.
  overlaySwap_.record = &record;
  record.SetOverlayProc(overlay_.get());
  if (window_->GetKind() >= 1 && window_->GetKind() <= 3) record.ForegroundChanged();
}

// Members end in reverse order of declaration: the window gets its overlay and engine back before
// the preview's own are freed, and the change queue is released last. Defined here because the
// header only forward-declares the owned types.
PreviewRenderer::~PreviewRenderer() = default;

void PreviewRenderer::GoToFirst() { SetFrame(range_.first); }

void PreviewRenderer::GoToLast() { SetFrame(range_.last); }

void PreviewRenderer::SetFrame(std::int32_t frame) {
  // The range may run backwards, but clamp needs its bounds in ascending order: with 30 to 1,
  // frame 40 becomes 30.
  const std::int32_t low = std::min(range_.first, range_.last), high = std::max(range_.first, range_.last);
  timing_ = Time_OutputFrameInfo(std::clamp(frame, low, high));
}

void PreviewRenderer::Step(std::int32_t n, int direction) {
  if (n <= 0 || direction == 0) return;
  const std::int32_t low = std::min(range_.first, range_.last), high = std::max(range_.first, range_.last);
  if (n == 1)
    Time_StepWithin(timing_, direction, low, high);
  else
    Time_JumpWithin(timing_, direction, low, high, n);
}

// Compares with the last reported frame, so moving away and back between two calls reports
// nothing.
bool PreviewRenderer::FrameChanged() {
  if (timing_.frame == lastReported_) return false;
  lastReported_ = timing_.frame;
  return true;
}

void PreviewRenderer::PrepareFrame() {
  GroupPlugInServices* groups = GroupPlugIns::Get();
  for (std::int32_t i = IntStack_TopIndex(drawList_); i >= 0; --i) {
    Element* e = IntStack_At(drawList_, i);
    PlugInInstance* instance = e && e->kind == kKindGroup ? Element_GetPlugInInstance(e) : nullptr;
    if (!instance) continue;
    // The time goes in before the channels are loaded, as they are loaded for this frame.
    PlugInSetTime(instance, 5, timing_.frame, timing_.time);
    if (PlugInLoadChannels(instance) && groups)
      groups->RegenerateShownModelPlugInGroup(e, timing_.frame, timing_.time, Time_FrameDuration());
  }
}

const FWDynamicString& PreviewRenderer::RateText(std::uint32_t now) {
  if (gRendererSettings.frameRateMode == 1) {
    const double duration = range_.duration;
    rateText_ = FWDynamicString(RateNumber(duration > 0 ? 1.0 / duration : 0.0).c_str());
    return rateText_;
  }
  if (now < rateTick_) return rateText_;
  // 13 counted frames show as 12; with one or none the text is string 2, without a number.
  if (frameCount_ > 1) {
    GetIndStringToFWString(rateText_, kRateStrings, 3);
    rateText_.SubstituteParam(FWDynamicString(std::to_string(frameCount_ - 1).c_str()), 0);
  } else {
    GetIndStringToFWString(rateText_, kRateStrings, 2);
  }
  frameCount_ = 0;
  // Counted from now, not from the old deadline, so a slow frame is not followed by a run of early
  // renewals.
  rateTick_ = now + kRatePeriod;
  return rateText_;
}

// Measured on a fixed string, so the box keeps its size while the number changes. With the view's
// left at 0, its bottom at 400, ascent 9 and descent 3, the box starts at 5 and spans 382 to 396.
FWRect PreviewRenderer::RateBox(const FWFontSpec& font) const {
  FWDynamicString widest;
  GetIndStringToFWString(widest, kRateStrings, 1);
  std::int32_t ascent = 0, descent = 0, leading = 0;
  FWGetFontMetrics(font, ascent, descent, leading);
  const int width = FWGetTextWidth(font, widest.Data(), std::int32_t(widest.Length())) + 3;
  const int height = ascent + descent + 2;
  const int left = viewArea_.left + 5, bottom = viewArea_.bottom - 4;
  return FWRect(left, bottom - height, left + width, bottom);
}

// The camera's frame is asked for at each call and so follows changes during the preview; the
// other one is fixed at construction.
FWRect PreviewRenderer::LabelFrame() const {
  return window_->GetKind() == kCameraView ? GetCameraImageFrame() : imageFrame_;
}

void PreviewRenderer::DrawTimeAndRate(FWDrawContext* pen) {
  // A file's frames get their labels in the image itself.
  if (!offscreenImage_) DrawPreviewTimeLabels(pen, LabelFrame(), timing_.time);
  const FWRect box = RateBox(pen->GetFont());
  // In the measured mode this call may also restart the count, so drawing the box is what drives
  // the renewal.
  const FWDynamicString& text = RateText(FWTickCount());
  pen->EraseRectWithColor(&box, FWColor::RGB(255, 255, 255));
  pen->SetForeColorRGB(0, 0, 0);
  pen->FrameRect(box);
  pen->DrawStringCentered(box, std::string_view(text.Data(), text.Length()), false);
}

void PreviewTimeCode::Draw(FWDrawContext* pen, const FWRect& portRect) {
  if (previous_) previous_->Draw(pen, portRect);
  if (pen && renderer_) renderer_->DrawTimeAndRate(pen);
}

// The previous overlay is not called here, since its marks are drawn again below. An empty image
// frame skips the marks but still gets the rate box.
void PreviewMatchCode::Draw(FWDrawContext* pen, const FWRect& portRect) {
  if (!pen || !renderer_) return;
  const FWRect frame = GetCameraImageFrame();
  if (!frame.IsEmpty()) {
    ShadeOutsideFrame(pen, portRect, frame);
    DrawRenderRegion(pen, frame);
    DrawSpotCone(pen, frame);
    pen->SetForeColorRGB(0, 0, 0);
    pen->FrameRect(frame);
    DrawTrackedPoints(pen, frame, renderer_->Timing().frame - 1);
  }
  renderer_->DrawTimeAndRate(pen);
}
