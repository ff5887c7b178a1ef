/*
 * Converts colours between RGB and HSV, HWB, CMYK and hue-lightness, and paints ramps that show
 * how a colour changes along one or two axes. A painter turns a position and the largest
 * coordinate into a pixel; the slices loop over their own size and store what it returns. The byte
 * conversions use integers with 255 as full scale, so divisions truncate and a round trip may be
 * off by a step, while the float versions use 0 to 1 with hue in degrees. A model painter needs
 * its base or model colour set before painting, since it varies one component and holds the rest.
 */
#include "framework/controls/color_ramps.h"

#include <algorithm>
#include <cmath>

namespace {

// Each component is masked to eight bits, so a value outside 0 to 255 wraps instead of spilling
// into its neighbour.
std::uint32_t Word(int a, int r, int g, int b) {
  return std::uint32_t(a & 255) << 24 | std::uint32_t(r & 255) << 16 | std::uint32_t(g & 255) << 8 |
         std::uint32_t(b & 255);
}
int Red(std::uint32_t c) { return int(c >> 16 & 255); }
int Green(std::uint32_t c) { return int(c >> 8 & 255); }
int Blue(std::uint32_t c) { return int(c & 255); }

// The six sectors of the colour circle; any other sector leaves the outputs.
template <typename T>
void Sector(int i, T v, T p, T q, T t, T* r, T* g, T* b) {
  // v is the highest channel value and p the lowest; t rises and q falls across a sector, which
  // makes neighbouring sectors meet without a jump.
  switch (i) {
    case 0: *r = v, *g = t, *b = p; break;
    case 1: *r = q, *g = v, *b = p; break;
    case 2: *r = p, *g = v, *b = t; break;
    case 3: *r = p, *g = q, *b = v; break;
    case 4: *r = t, *g = p, *b = v; break;
    case 5: *r = v, *g = p, *b = q; break;
    default: break;
  }
}

// Hue 255 is the same point as 0. Without this case it would give 1530, which is sector 6; the
// highest other hue, 254, gives 1524, in sector 5.
int Hue6(int h) { return h == 255 ? 0 : 6 * h; }

// The hue byte of a colour whose extremes differ (step 1 of the conversions).
int HueOf(int r, int g, int b, int max, int min) {
  // Callers must rule out max == min, or this divisor is zero. Each primary starts a third of the
  // circle, 85 steps apart.
  const int d6 = 6 * (max - min);
  int h;
  if (r == max) h = (g - b) * 255 / d6;
  else if (g == max) h = (b - r) * 255 / d6 + 85;
  else h = (r - g) * 255 / d6 + 170;
  // Reds leaning to blue come out negative and wrap: (255, 0, 128) gives -32640 / 1530 = -21, so
  // the hue is 235.
  return ((h % 256) + 256) % 256;
}

// Maps 0..maxX onto 0..255. A ramp one pixel wide has maxX 0 and stays at 0 rather than dividing
// by it.
int Ramp(int x, int maxX) { return maxX > 0 ? x * 255 / maxX : 0; }

class RGBPainter : public CSlicePainter {
 public:
  explicit RGBPainter(int component) : component_(component) {}
  std::uint32_t Paint(int x, int, int maxX, int) const override {
    const int t = Ramp(x, maxX);
    if (component_ < 0) return Word(0, t, t, t);
    // Component 0, 1 or 2 gives shift 16, 8 or 0. The other channels, alpha included, come from
    // the base colour.
    const int shift = 16 - 8 * component_;
    return (base_ & ~(0xFFu << shift)) | std::uint32_t(t) << shift;
  }

 private:
  int component_;  // 0 red, 1 green, 2 blue, -1 grey
};

class HuePainter : public CSlicePainter {
 public:
  std::uint32_t Paint(int x, int, int maxX, int) const override {
    int r, g, b;
    HueToRGBBytes(Ramp(x, maxX), &r, &g, &b);
    return Word(0, r, g, b);
  }
};

// Model painters: the base colour in a model, one of its components varied.
class ModelPainter : public CSlicePainter {
 public:
  enum Model { kHSV, kCMYK, kHWB };
  ModelPainter(Model model, int component) : model_(model), component_(component) {}
  void SetBaseColor(std::uint32_t argb) override {
    base_ = argb;
    const int r = Red(argb), g = Green(argb), b = Blue(argb);
    if (model_ == kHSV) RGBToHSVBytes(r, g, b, &m_[0], &m_[1], &m_[2]);
    else if (model_ == kHWB) RGBToHWBBytes(r, g, b, &m_[0], &m_[1], &m_[2]);
    else RGBToCMYKBytes(r, g, b, &m_[0], &m_[1], &m_[2], &m_[3]);
  }
  // The first component sits in the lowest byte, the reverse of an RGB word: 0x00FF8040 unpacks to
  // 64, 128, 255, 0. Setting the components directly keeps a hue that a grey RGB colour could not
  // carry.
  void SetModelColor(std::uint32_t packed) override {
    for (int i = 0; i < 4; ++i) m_[i] = int(packed >> (8 * i) & 255);
    int r, g, b;
    if (model_ == kHSV) HSVToRGBBytes(m_[0], m_[1], m_[2], &r, &g, &b);
    else if (model_ == kHWB) HWBToRGBBytes(m_[0], m_[1], m_[2], &r, &g, &b);
    else CMYKToRGBBytes(m_[0], m_[1], m_[2], m_[3], &r, &g, &b);
    base_ = Word(0, r, g, b);
  }
  std::uint32_t Paint(int x, int, int maxX, int) const override {
    // Works on a copy, so the stored components stay the same for every pixel.
    int m[4] = {m_[0], m_[1], m_[2], m_[3]};
    m[component_] = Ramp(x, maxX);
    int r, g, b;
    if (model_ == kHSV) HSVToRGBBytes(m[0], m[1], m[2], &r, &g, &b);
    else if (model_ == kHWB) HWBToRGBBytes(m[0], m[1], m[2], &r, &g, &b);
    else CMYKToRGBBytes(m[0], m[1], m[2], m[3], &r, &g, &b);
    return Word(0, r, g, b);
  }

 private:
  Model model_;
  int component_;
  int m_[4] = {0, 0, 0, 0};
};

}  // namespace

void RGBToHSVBytes(int r, int g, int b, int* h, int* s, int* v) {
  const int max = std::max({r, g, b}), min = std::min({r, g, b});
  *v = max;
  *h = *s = 0;
  if (max == 0) return;
  *s = (max - min) * 255 / max;
  // Since max is at most 255, the saturation truncates to 0 only when max equals min, so HueOf
  // gets a nonzero divisor.
  if (*s == 0) return;
  *h = HueOf(r, g, b, max, min);
}

void HSVToRGBBytes(int h, int s, int v, int* r, int* g, int* b) {
  if (s == 0) {
    *r = *g = *b = v;
    return;
  }
  const int h6 = Hue6(h), i = h6 / 255, f = h6 - 255 * i;
  // 65025 is 255 * 255, the scale of s * f. Hue 21 at full s and v gives h6 126, sector 0, f 126
  // and t 126, hence (255, 126, 0).
  const int p = (255 - s) * v / 255, q = (65025 - s * f) * v / 65025, t = (65025 - s * (255 - f)) * v / 65025;
  Sector(i, v, p, q, t, r, g, b);
}

void HueToRGBBytes(int h, int* r, int* g, int* b) {
  // The full saturation, full value case: d rises and e falls through the sector. Hue 100 gives h6
  // 600, sector 2, d 90, hence (0, 255, 90).
  const int h6 = Hue6(h), i = h6 / 255, d = h6 - 255 * i, e = 255 - d;
  switch (i) {
    case 0: *r = 255, *g = d, *b = 0; break;
    case 1: *r = e, *g = 255, *b = 0; break;
    case 2: *r = 0, *g = 255, *b = d; break;
    case 3: *r = 0, *g = e, *b = 255; break;
    case 4: *r = d, *g = 0, *b = 255; break;
    default: *r = 255, *g = 0, *b = e; break;
  }
}

void RGBToHWBBytes(int r, int g, int b, int* h, int* w, int* bl) {
  const int max = std::max({r, g, b}), min = std::min({r, g, b});
  *w = min;
  *bl = 255 - max;
  *h = (max == min || max == 0) ? 0 : HueOf(r, g, b, max, min);
}

void HWBToRGBBytes(int h, int w, int bl, int* r, int* g, int* b) {
  const int v = 255 - bl;
  // Whiteness and blackness together exceed 255, so no hue is left: w 200 with bl 100 gives v 155
  // and a grey of 155.
  if (v < w) {
    *r = *g = *b = v;
    return;
  }
  const int h6 = Hue6(h), i = h6 / 255;
  int f = h6 - 255 * i;
  // The middle channel falls in odd sectors, so mirroring f lets one formula serve all six.
  if (i % 2 == 1) f = 255 - f;
  const int n = w + (v - w) * f / 255;
  switch (i) {
    case 0: *r = v, *g = n, *b = w; break;
    case 1: *r = n, *g = v, *b = w; break;
    case 2: *r = w, *g = v, *b = n; break;
    case 3: *r = w, *g = n, *b = v; break;
    case 4: *r = n, *g = w, *b = v; break;
    default: *r = v, *g = w, *b = n; break;
  }
}

void RGBToCMYKBytes(int r, int g, int b, int* c, int* m, int* y, int* k) {
  // The black share is what all three inks have in common. (200, 100, 50) gives k 55, then c 0, m
  // 127, y 191; converting back yields (200, 101, 51).
  const int c1 = 255 - r, m1 = 255 - g, y1 = 255 - b;
  *k = std::min({c1, m1, y1});
  // Pure black would make the divisor 255 - k zero.
  if (*k == 255) {
    *c = *m = *y = 0;
    return;
  }
  *c = (c1 - *k) * 255 / (255 - *k);
  *m = (m1 - *k) * 255 / (255 - *k);
  *y = (y1 - *k) * 255 / (255 - *k);
}

void CMYKToRGBBytes(int c, int m, int y, int k, int* r, int* g, int* b) {
  *r = 255 - std::min(255, c * (255 - k) / 255 + k);
  *g = 255 - std::min(255, m * (255 - k) / 255 + k);
  *b = 255 - std::min(255, y * (255 - k) / 255 + k);
}

std::unique_ptr<CSlicePainter> MakeRowPainter(int type) {
  using M = ModelPainter;
  switch (type) {
    case 0: return std::make_unique<RGBPainter>(-1);
    case 1: case 2: case 3: return std::make_unique<RGBPainter>(type - 1);
    case 4: return std::make_unique<HuePainter>();
    // Component 0 of HSV is the hue, so types 5 and 6 vary saturation and value; 11 and 12
    // likewise vary whiteness and blackness.
    case 5: case 6: return std::make_unique<M>(M::kHSV, type - 4);
    case 7: case 8: case 9: case 10: return std::make_unique<M>(M::kCMYK, type - 7);
    case 11: case 12: return std::make_unique<M>(M::kHWB, type - 10);
    default: return nullptr;
  }
}

void HorizontalColorSlice::Render() {
  if (!painter_ || !GetPixels()) return;
  const int w = GetRect().Width(), h = GetRect().Height();
  // The colour depends on x alone, so it is computed once per column and copied down.
  for (int x = 0; x < w; ++x) {
    // Most painters leave alpha 0; the image is drawn opaque.
    const std::uint32_t p = painter_->Paint(x, 0, w - 1, 0) | 0xFF000000u;
    for (int y = 0; y < h; ++y) Row32(y)[x] = p;
  }
}

std::uint32_t HorizontalColorSlice::GetPixel(int x, int y) const {
  const int w = GetRect().Width();
  // Asks the painter, not the image, so it works before rendering and returns the painter's own
  // alpha without the opaque bits.
  if (!painter_ || x < 0 || y < 0 || x >= w || y >= GetRect().Height()) return 0;
  return painter_->Paint(x, 0, w - 1, 0);
}

namespace {
int HueValue(int m1, int m2, int x) {
  // One wrap is enough, because callers pass at most 510 beyond either end of the 0..1530 circle.
  if (x > 1530) x -= 1530;
  else if (x < 0) x += 1530;
  if (x < 255) return m1 + (m2 - m1) * x / 255;
  if (x < 765) return m2;
  if (x < 1020) return m1 + (m2 - m1) * (1020 - x) / 255;
  return m1;
}
}  // namespace

void HueLightnessToRGB(int h, int l, int* r, int* g, int* b) {
  // m1 and m2 are the lowest and highest channel values, scaled by 255. Hue 0 at lightness 64
  // gives m2 32640, hence (128, 0, 0); lightness 255 makes both 65025, which is white.
  const int m2 = l <= 127 ? 510 * l : 65025, m1 = l <= 127 ? 0 : 510 * l - 65025;
  const int h6 = 6 * h;
  *r = HueValue(m1, m2, h6 + 510) / 255;
  *g = HueValue(m1, m2, h6) / 255;
  *b = HueValue(m1, m2, h6 - 510) / 255;
}

void RGBToHSVFloat(float r, float g, float b, float* h, float* s, float* v) {
  const float max = std::max({r, g, b}), min = std::min({r, g, b});
  *v = max;
  *h = *s = 0;
  if (std::abs(max) < 1e-7f) return;
  const float d = max - min;
  *s = d / max;
  if (std::abs(*s) < 1e-7f) return;
  float hue;
  if (r == max) hue = (g - b) / d;
  else if (g == max) hue = 2 + (b - r) / d;
  else hue = 4 + (r - g) / d;
  hue *= 60;
  // Red with more blue than green lands below zero: (1, 0, 0.5) gives -30, which becomes 330.
  if (hue < 0) hue += 360;
  *h = hue;
}

void HSVToRGBFloat(float h, float s, float v, float* r, float* g, float* b) {
  if (std::abs(s) < 1e-7f) {
    *r = *g = *b = v;
    return;
  }
  if (h > 360) h = std::fmod(h, 360.0f);
  // Exactly 360 would be sector 6, for which Sector leaves the outputs unset.
  if (h >= 359.9999999f && h <= 360.0000001f) h = 0;
  const float sector = std::floor(h / 60);
  const int i = int(sector);
  const float f = h / 60 - sector, p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
  Sector(i, v, p, q, t, r, g, b);
}

void RGBToCMYKFloat(float r, float g, float b, float* c, float* m, float* y, float* k) {
  const float c1 = 1 - r, m1 = 1 - g, y1 = 1 - b;
  *k = std::min({c1, m1, y1});
  // The tolerance also catches a k just short of 1, where the division below would blow up
  // rounding errors.
  if (*k >= 0.9999999f && *k <= 1.0000001f) {
    *c = *m = *y = 0;
    return;
  }
  *c = (c1 - *k) / (1 - *k);
  *m = (m1 - *k) / (1 - *k);
  *y = (y1 - *k) / (1 - *k);
}

void CMYKToRGBFloat(float c, float m, float y, float k, float* r, float* g, float* b) {
  *r = 1 - std::min(1.0f, c * (1 - k) + k);
  *g = 1 - std::min(1.0f, m * (1 - k) + k);
  *b = 1 - std::min(1.0f, y * (1 - k) + k);
}

std::uint32_t CHueLightnessGrayPainter::Paint(int x, int y, int maxX, int maxY) const {
  // The top seven eighths run from white at y 0 to black at y = c, and the rows below are a grey
  // ramp. With maxY 79, c is 69, so rows 70 to 79 are grey.
  const int t = Ramp(x, maxX), c = maxY * 7 / 8;
  if (y > c) return Word(0, t, t, t);
  // A field one row high has no lightness range: its row is white.
  const int l = c > 0 ? (c - y) * 255 / c : 255;
  int r, g, b;
  HueLightnessToRGB(t, l, &r, &g, &b);
  return Word(0, r, g, b);
}

void ColorSlice::Render() {
  if (!painter_ || !GetPixels()) return;
  const int w = Width(), h = Height();
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) Row32(y)[x] = painter_->Paint(x, y, w - 1, h - 1) | 0xFF000000u;
}

std::uint32_t ColorSlice::GetPixel(int x, int y) const {
  if (!painter_ || x < 0 || y < 0 || x >= Width() || y >= Height()) return 0;
  // Passes the same maxima as Render, so the colour picked at a point matches the one drawn there,
  // apart from alpha.
  return painter_->Paint(x, y, Width() - 1, Height() - 1);
}
