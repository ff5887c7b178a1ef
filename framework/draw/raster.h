#pragma once
// Raster operations on 32-bit pixel memory (the FWColor layout), with the
// pixel rules of the platform's drawing: lines leave out their last pixel,
// the NOTXOR pen inverts under black, and copies combine source and
// destination by the four raster operations the framework uses.  Every
// write is clipped to the raster's clip rectangle.
#include <cstddef>
#include <cstdint>

#include "framework/window_system.h"

enum class FWPenMode : std::uint8_t { kCopy, kNotXor };
enum class FWRasterOp : std::uint8_t { kSrcCopy, kSrcAnd, kSrcPaint };

// Read access to pixels of depth 1 (bit 0 black, bit 1 white), 8 (an
// inverted grey ramp: index i is grey 255 - i) or 32.
struct FWPixelSource {
  const std::uint8_t* pixels = nullptr;
  int width = 0;
  int height = 0;
  std::ptrdiff_t rowBytes = 0;
  int depth = 32;
  // 0xAARRGGBB; black and white of a 1-bit source keep every bit of alpha
  // and colour at 0 and 1 respectively, so masks combine with AND and OR.
  std::uint32_t At(int x, int y) const;
};

class FWRaster {
 public:
  FWRaster() = default;
  FWRaster(std::uint8_t* pixels, int width, int height, std::ptrdiff_t rowBytes);

  bool IsValid() const { return pixels_ != nullptr && width_ > 0 && height_ > 0; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  // Narrows the clip (it never reaches outside the pixels).
  void ClipTo(const FWPixelRect& r);
  const FWPixelRect& Clip() const { return clip_; }
  bool IsVisible(int x, int y) const { return clip_.Contains({x, y}); }
  std::uint32_t Get(int x, int y) const { return Row(y)[x]; }
  FWPixelSource AsSource() const { return {pixels_, width_, height_, rowBytes_, 32}; }

  // Colours are 0xAARRGGBB words; the pen writes them whole in copy mode and
  // inverts (pen xor pixel) in red, green and blue in NOTXOR mode.
  void SetPixel(int x, int y, std::uint32_t color, FWPenMode mode = FWPenMode::kCopy);
  // From (x0, y0) towards (x1, y1), without the last pixel.
  void Line(int x0, int y0, int x1, int y1, std::uint32_t color, FWPenMode mode = FWPenMode::kCopy);
  void FillRect(const FWPixelRect& r, std::uint32_t color, FWPenMode mode = FWPenMode::kCopy);
  // Inverts red, green and blue (DSTINVERT).
  void InvertRect(const FWPixelRect& r);
  // The ellipse inscribed in a rectangle: all its pixels, or its boundary.
  void FillEllipse(const FWPixelRect& box, std::uint32_t color, FWPenMode mode);
  void FrameEllipse(const FWPixelRect& box, std::uint32_t color, FWPenMode mode);
  // Moves `color` over a pixel by `coverage` of 255 (text).
  void Blend(int x, int y, std::uint32_t color, int coverage);

  // Moves the pixels of a rectangle by (dx, dy) within it and returns the
  // bounding rectangle of the part left uncovered (all of it when the move
  // is at least its size, and then nothing moves).
  FWPixelRect Scroll(const FWPixelRect& r, int dx, int dy);
  // Copies a source rectangle of the same size to (dx, dy).
  void Copy(int dx, int dy, const FWPixelSource& src, const FWPixelRect& from, FWRasterOp op);
  // Stretches a source rectangle into a destination rectangle, averaging the
  // source area under each destination pixel (the halftone stretch).
  void Stretch(const FWPixelRect& to, const FWPixelSource& src, const FWPixelRect& from, FWRasterOp op);

 private:
  std::uint32_t* Row(int y) const { return reinterpret_cast<std::uint32_t*>(pixels_ + y * rowBytes_); }
  void Put(int x, int y, std::uint32_t color, FWPenMode mode);
  // The inclusive span of pixels of row y inside the ellipse; false for none.
  static bool EllipseSpan(const FWPixelRect& box, int y, int& left, int& right);

  std::uint8_t* pixels_ = nullptr;
  int width_ = 0;
  int height_ = 0;
  std::ptrdiff_t rowBytes_ = 0;
  FWPixelRect clip_;
};

// Cohen-Sutherland clipping of a segment to the square -limit .. limit, in
// double precision; false when nothing is left.
bool FWClipSegment(double& x0, double& y0, double& x1, double& y1, double limit = 30000.0);
