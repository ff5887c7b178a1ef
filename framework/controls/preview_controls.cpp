#include "framework/controls/preview_controls.h"

#include <algorithm>
#include <cmath>

#include "framework/controls/control_support.h"
#include "framework/draw/image_buffer.h"
#include "framework/draw_context.h"
#include "framework/platform_utilities.h"
#include "framework/window.h"

namespace {
constexpr double kInverseE = 0.36787944123356736;
constexpr double kE = 2.718281828;

FWPoint MouseIn(FWView* view) {
  FWPoint p;
  view->GetWindow()->GetMouse(p);
  return view->WindowToLocal(p);
}

template <class T>
T* MakeIn(FWWindow* window, std::int32_t placeholderId) {
  FWView* placeholder = window && FWIsLiveWindow(window) ? window->ViewMngr().FindViewById(placeholderId) : nullptr;
  if (!placeholder) return nullptr;
  auto* control = new T(window, placeholder->GetFrame());
  placeholder->AddLastChild(control);
  return control;
}
}  // namespace

std::int32_t ExposureValueToPosition(const FWRect& r, double minimum, double maximum, double value) {
  if (maximum == minimum) return r.top;
  const double t = (value - minimum) / (maximum - minimum);
  // Beyond the maximum lies below the bottom; not numbers lie at the top.
  const double p = !(t > 0) ? 0 : std::min(std::pow(t, kInverseE), 4.0);
  return r.top + std::int32_t(std::floor(p * (r.bottom - r.top)));
}

double ExposurePositionToValue(const FWRect& r, double minimum, double maximum, std::int32_t v) {
  if (maximum == minimum || r.bottom == r.top) return minimum;
  const double s = double(v - r.top) / (r.bottom - r.top);
  if (s <= 0) return minimum;
  return minimum + std::pow(s, kE) * (maximum - minimum);
}

void DrawExposureStrip(const FWRect& r, double minimum, double maximum, double centre, double width,
                       FWDrawContext* c) {
  FWColorSaver saver(c);
  const int height = r.bottom - r.top;
  for (int v = r.top; v < r.bottom; ++v) {
    const auto grey = std::uint8_t(height > 0 ? (v - r.top) * (255 / height) : 0);
    c->SetForeColorRGB(grey, grey, grey);
    c->MoveTo(r.left, v);
    c->LineTo(r.right, v);
  }
  const int top = std::max<int>(r.top, ExposureValueToPosition(r, minimum, maximum, centre - width / 2));
  const int bottom = std::min<int>(r.bottom, ExposureValueToPosition(r, minimum, maximum, centre + width / 2));
  if (bottom > top) {
    FWRect band(r.left, top, r.right, bottom);
    c->PaintRectWithColor(&band, FWColor::RGB(255, 0, 0));
  }
  const int mark = ExposureValueToPosition(r, minimum, maximum, centre), x0 = r.right - 3;
  c->SetForeColorRGB(255, 255, 0);
  const int lengths[7] = {0, 1, 2, 3, 2, 1, 0};
  for (int i = 0; i < 7; ++i) {
    c->MoveTo(x0, mark - 3 + i);
    c->LineTo(x0 + lengths[i], mark - 3 + i);
  }
  FWRect frame = r;
  frame.Inflate(1);
  c->SetForeColor(kFWBlack);
  c->FrameRect(frame);
}

// --- The exposure controller.

FWExposureController::FWExposureController(FWWindow* window, const FWRect& frame) {
  SetWindow(window);
  SetFrame(frame);
}

FWRect FWExposureController::Inner() const {
  FWRect r = GetFrame();
  r.Inflate(-1);
  return r;
}

void FWExposureController::SetRange(double minimum, double maximum) {
  minimum_ = minimum;
  maximum_ = maximum;
  centre_ = minimum + (maximum - minimum) * 0.25;
  width_ = (centre_ - minimum) * 2;
}

void FWExposureController::SetCentreAndWidth(double centre, double width, FWDrawContext* context) {
  centre = std::clamp(centre, std::min(minimum_, maximum_), std::max(minimum_, maximum_));
  width = std::max(width, 1e-7);
  if (centre == centre_ && width == width_) return;
  centre_ = centre;
  width_ = width;
  if (context) Draw(context);
}

void FWExposureController::Draw(FWDrawContext* c) { DrawExposureStrip(Inner(), minimum_, maximum_, centre_, width_, c); }

void FWExposureController::DrawNowInWindow() {
  if (!GetWindow() || !IsVisible() || !IsShown()) return;
  FWDrawContext c(GetWindow());
  Draw(&c);
}

bool FWExposureController::DoMouseDown(FWEvent* event) {
  const FWRect r = Inner();
  const FWPoint press = WindowToLocal(event->where);
  if (!FWStrictlyInside(r, press) || !GetWindow()) return false;
  auto near = [&](double value) { return std::abs(press.v - ExposureValueToPosition(r, minimum_, maximum_, value)) <= 3; };
  int zone;
  if (near(centre_)) zone = 0;
  else if (near(centre_ - width_ / 2)) zone = 1;
  else if (near(centre_ + width_ / 2)) zone = 2;
  else return false;
  FWNotifyTrackingPhase(this, 0);
  std::int16_t lastRow = press.v;
  while (FWIsMouseButtonDown()) {
    const FWPoint mouse = MouseIn(this);
    if (mouse.v == lastRow) continue;
    lastRow = mouse.v;
    const double value = ExposurePositionToValue(r, minimum_, maximum_, mouse.v);
    bool changed = false;
    if (zone == 0) {
      const double c = std::clamp(value, std::min(minimum_, maximum_), std::max(minimum_, maximum_));
      if (c != centre_) {
        centre_ = c;
        if (FWIsKeyDown(FWKey::kShift)) width_ = (centre_ - minimum_) * 2;
        changed = true;
      }
    } else {
      const double w = std::max(zone == 1 ? (centre_ - value) * 2 : (value - centre_) * 2, 0.00001);
      if (w != width_) width_ = w, changed = true;
    }
    if (!changed) continue;
    DrawNowInWindow();
    FWNotifyTrackingPhase(this, 1);
  }
  FWNotifyTrackingPhase(this, 2);
  DrawNowInWindow();
  NotifyControl(0);
  return true;
}

// --- The previews.

float LinearPreviewFunction(float t, float x) { return t * x; }
float FogPreviewFunction(float t, float a, float b) { return a + (a + b) * t; }

FWFunctionPreview::FWFunctionPreview(FWWindow* window, const FWRect& frame) {
  SetWindow(window);
  SetFrame(frame);
  imageRect_ = frame;
  imageRect_.Offset(-frame.left, -frame.top);
  auto image = std::make_unique<ImageBuffer>(imageRect_, 32);
  if (image->GetPixels()) image_ = std::move(image);
  Render(0, nullptr);
}

FWFunctionPreview::~FWFunctionPreview() = default;

void FWFunctionPreview::Begin(FWDrawContext* c) const {
  c->SetForeColorRGB(240, 240, 240);
  c->PaintRectWithColor(&imageRect_, FWColor::RGB(100, 100, 100));
}

void FWFunctionPreview::Column(FWDrawContext* c, int h, float y) const {
  const int bottom = imageRect_.bottom - 1, height = (imageRect_.bottom - imageRect_.top) - 3;
  // Values that are not numbers (a damaged project's) draw nothing; others
  // are cut to the image.
  const float lift = std::isfinite(y) ? std::clamp(y * float(height), -1.0f, float(height + 2)) : 0.0f;
  c->MoveTo(h, bottom);
  c->LineTo(h, bottom - int(lift));
}

void FWFunctionPreview::Finish(FWDrawContext* c, FWDrawContext* window) const {
  c->SetForeColor(kFWBlack);
  c->FrameRect(imageRect_);
  if (window) window->DrawImage(image_.get(), GetFrame());
}

void FWFunctionPreview::Render(float x, FWDrawContext* context) {
  if (!image_) return;
  FWDrawContext c(image_.get());
  Begin(&c);
  const int n = (imageRect_.right - imageRect_.left) - 2;
  for (int i = 0; i < n; ++i) Column(&c, imageRect_.left + i + 1, LinearPreviewFunction(float(i) / float(n), x));
  Finish(&c, context);
}

void FWFunctionPreview::Draw(FWDrawContext* c) {
  if (image_) c->DrawImage(image_.get(), GetFrame());
}

FWFogPreview::FWFogPreview(FWWindow* window, const FWRect& frame) : FWFunctionPreview(window, frame) {
  Render(0, 0, nullptr);
}

void FWFogPreview::Render(float a, float b, FWDrawContext* context) {
  if (!image_) return;
  FWDrawContext c(image_.get());
  Begin(&c);
  const int n = (imageRect_.right - imageRect_.left) - 7;
  for (int h = imageRect_.left + 1; h <= imageRect_.left + 3; ++h) Column(&c, h, curve_(-1, a, b));
  for (int i = 0; i < n; ++i) Column(&c, imageRect_.left + i + 4, curve_(float(i) / float(n), a, b));
  for (int h = imageRect_.right - 3; h <= imageRect_.right - 1; ++h) Column(&c, h, curve_(2, a, b));
  Finish(&c, context);
}

FWFunctionPreview* MakeFunctionPreview(FWWindow* window, std::int32_t placeholderId) {
  return MakeIn<FWFunctionPreview>(window, placeholderId);
}

FWFogPreview* MakeFogPreview(FWWindow* window, std::int32_t placeholderId) {
  return MakeIn<FWFogPreview>(window, placeholderId);
}
