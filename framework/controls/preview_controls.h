#pragma once
// Read-out controls made in code inside placeholder views: the exposure
// controller, a vertical grey ramp between a minimum and a maximum with a
// marked window (a centre and a width) the user drags; and the function and
// fog previews, graphs of a one-parameter ramp and of a fog falloff drawn
// into an off-screen image.  None takes the keyboard focus.
#include <cstdint>
#include <memory>

#include "framework/view.h"

class FWDrawContext;
class ImageBuffer;

// The strip's value axis runs from the inner rectangle's top to its bottom.
std::int32_t ExposureValueToPosition(const FWRect& inner, double minimum, double maximum, double value);
double ExposurePositionToValue(const FWRect& inner, double minimum, double maximum, std::int32_t v);
void DrawExposureStrip(const FWRect& inner, double minimum, double maximum, double centre, double width,
                       FWDrawContext* context);

class FWExposureController : public FWView {
 public:
  FWExposureController(FWWindow* window, const FWRect& frame);
  bool DoMouseDown(FWEvent* event) override;
  void Draw(FWDrawContext* context) override;
  // The window starts at the minimum and covers half the range.
  void SetRange(double minimum, double maximum);
  // The centre within the range, the width at least 1e-7; drawn at once
  // with a context when either changed.
  void SetCentreAndWidth(double centre, double width, FWDrawContext* context);
  double Minimum() const { return minimum_; }
  double Maximum() const { return maximum_; }
  double Centre() const { return centre_; }
  double Width() const { return width_; }

 private:
  FWRect Inner() const;
  void DrawNowInWindow();
  double minimum_ = 0, maximum_ = 0, centre_ = 0, width_ = 0;
};

// LinearPreviewFunction (t, x) = t x; FogPreviewFunction (t, a, b) = a + (a + b) t.
float LinearPreviewFunction(float t, float x);
float FogPreviewFunction(float t, float a, float b);

class FWFunctionPreview : public FWView {
 public:
  FWFunctionPreview(FWWindow* window, const FWRect& frame);
  ~FWFunctionPreview() override;
  void Draw(FWDrawContext* context) override;
  // Redraws the image for x; with a context the image is copied into the frame.
  void Render(float x, FWDrawContext* context);
  void SetValue(float x) { Render(x, nullptr); }
  const ImageBuffer* Image() const { return image_.get(); }

 protected:
  // Columns of the graph: value at t for one column, the frame and the copy.
  void Begin(FWDrawContext* c) const;
  void Column(FWDrawContext* c, int h, float y) const;
  void Finish(FWDrawContext* c, FWDrawContext* window) const;
  std::unique_ptr<ImageBuffer> image_;
  FWRect imageRect_;
};

class FWFogPreview : public FWFunctionPreview {
 public:
  // The falloff at t between the amounts a and b; a null one is
  // FogPreviewFunction.
  using Curve = float (*)(float t, float a, float b);
  FWFogPreview(FWWindow* window, const FWRect& frame);
  void Render(float a, float b, FWDrawContext* context);
  void SetValues(float a, float b) { Render(a, b, nullptr); }
  // Takes effect with the next Render.
  void SetCurve(Curve curve) { curve_ = curve ? curve : FogPreviewFunction; }
  Curve GetCurve() const { return curve_; }

 private:
  Curve curve_ = FogPreviewFunction;
};

FWFunctionPreview* MakeFunctionPreview(FWWindow* window, std::int32_t placeholderId);
FWFogPreview* MakeFogPreview(FWWindow* window, std::int32_t placeholderId);
