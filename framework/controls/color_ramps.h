#pragma once
// Colour ramps: the byte colour-model conversions, the row painters that
// compute a slider's ramp (one component varied across, the others from a
// base colour) and the off-screen ramp image they paint.  Pixels are
// 0xAARRGGBB words; t = x * 255 / max x runs 0 to 255 across a ramp.
#include <cstdint>
#include <memory>

#include "framework/draw/image_buffer.h"

// Byte conversions, integer arithmetic; a hue byte maps 0-255 onto the circle.
void RGBToHSVBytes(int r, int g, int b, int* h, int* s, int* v);
void HSVToRGBBytes(int h, int s, int v, int* r, int* g, int* b);
void HueToRGBBytes(int h, int* r, int* g, int* b);
void RGBToHWBBytes(int r, int g, int b, int* h, int* w, int* bl);
void HWBToRGBBytes(int h, int w, int bl, int* r, int* g, int* b);
void RGBToCMYKBytes(int r, int g, int b, int* c, int* m, int* y, int* k);
void CMYKToRGBBytes(int c, int m, int y, int k, int* r, int* g, int* b);
// Full saturation at hue byte h and lightness l (0 black, 255 white).
void HueLightnessToRGB(int h, int l, int* r, int* g, int* b);

// Float conversions: components 0 to 1, the hue in degrees 0 to 360.
void RGBToHSVFloat(float r, float g, float b, float* h, float* s, float* v);
// A negative hue leaves the outputs as they were.
void HSVToRGBFloat(float h, float s, float v, float* r, float* g, float* b);
void RGBToCMYKFloat(float r, float g, float b, float* c, float* m, float* y, float* k);
void CMYKToRGBFloat(float c, float m, float y, float k, float* r, float* g, float* b);

class CSlicePainter {
 public:
  virtual ~CSlicePainter() = default;
  virtual std::uint32_t Paint(int x, int y, int maxX, int maxY) const = 0;
  // The colour the painter varies (its other components).
  virtual void SetBaseColor(std::uint32_t argb) { base_ = argb; }
  // Model painters: the model's bytes packed from bit 0 up (H, S, V or C, M,
  // Y, K); the base colour follows.  Others ignore it.
  virtual void SetModelColor(std::uint32_t packed) { (void)packed; }
  std::uint32_t BaseColor() const { return base_; }

 protected:
  std::uint32_t base_ = 0;
};

// The painter of a colour slider type (0 grey ... 12 blackness); null for
// any other type.
std::unique_ptr<CSlicePainter> MakeRowPainter(int type);

// A ramp image that asks its painter once per column and repeats the value
// down the column.
class HorizontalColorSlice : public ImageBuffer {
 public:
  HorizontalColorSlice(const FWRect& rect, CSlicePainter* painter) : ImageBuffer(rect, 32), painter_(painter) {}
  void SetPainter(CSlicePainter* painter) { painter_ = painter; }
  // Nothing without a painter or pixels; the pixels are stored opaque.
  void Render();
  // Column x's value as the painter gives it; 0 outside the image.
  std::uint32_t GetPixel(int x, int y) const;

 private:
  CSlicePainter* painter_;
};

// The mixer's field: hue across, lightness from white at the top through
// full colours to black at seven eighths down, a grey ramp below.
class CHueLightnessGrayPainter : public CSlicePainter {
 public:
  std::uint32_t Paint(int x, int y, int maxX, int maxY) const override;
};

// A two-dimensional ramp: the painter is asked for every pixel.
class ColorSlice : public ImageBuffer {
 public:
  ColorSlice(const FWRect& rect, CSlicePainter* painter) : ImageBuffer(rect, 32), painter_(painter) {}
  // Nothing without a painter or pixels; the pixels are stored opaque.
  void Render();
  // The painter's value at the point; 0 outside the image.
  std::uint32_t GetPixel(int x, int y) const;

 private:
  CSlicePainter* painter_;
};
