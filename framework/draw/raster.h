#pragma once
// Raster operations on pixel memory of depth 32 (the FWColor layout), 8 or 1,
// with the pixel rules of the platform's drawing: lines leave out their last
// pixel, the NOTXOR pen inverts the stored bits where its own are 0 (under
// black, except on the inverted grey ramp, where black is all ones), and
// copies combine source and destination by the four raster operations the
// framework uses.  Every write is clipped to the raster's clip rectangle.
#include <cstddef>
#include <cstdint>

#include "framework/window_system.h"

enum class FWPenMode : std::uint8_t { kCopy, kNotXor };
enum class FWRasterOp : std::uint8_t { kSrcCopy, kSrcAnd, kSrcPaint };

// How pixels of one depth are stored and which colours they show.  32 bits
// hold the colour itself (0xAARRGGBB).  8 bits hold an index into an inverted
// grey ramp (index i is grey 255 - i), 1 bit an index into black (0) and
// white (1).  A colour drawn into a palette format is stored as its nearest
// entry, and pens and copies combine stored values: on palette pixels they
// act on the index bits.
class FWPixelFormat {
 public:
  constexpr FWPixelFormat() = default;
  // Depths other than 1 and 8 are 32.
  constexpr explicit FWPixelFormat(int depth) : depth_(depth == 1 || depth == 8 ? depth : 32) {}

  constexpr int Depth() const { return depth_; }
  constexpr bool HasPalette() const { return depth_ != 32; }
  // The bits that inverting flips: the colour but not the alpha, or the whole index.
  constexpr std::uint32_t InvertBits() const { return depth_ == 32 ? 0x00FFFFFFu : depth_ == 8 ? 0xFFu : 1u; }

  // The stored value of pixel x of a row.
  std::uint32_t Read(const std::uint8_t* row, int x) const {
    switch (depth_) {
      case 1: return (row[x >> 3] >> (7 - (x & 7))) & 1u;
      case 8: return row[x];
      default: return reinterpret_cast<const std::uint32_t*>(row)[x];
    }
  }
  void Write(std::uint8_t* row, int x, std::uint32_t value) const {
    switch (depth_) {
      case 1: {
        const std::uint8_t bit = std::uint8_t(0x80u >> (x & 7));
        row[x >> 3] = std::uint8_t(value & 1u ? row[x >> 3] | bit : row[x >> 3] & ~bit);
        return;
      }
      case 8: row[x] = std::uint8_t(value); return;
      default: reinterpret_cast<std::uint32_t*>(row)[x] = value;
    }
  }

  // The colour a stored value shows; palette entries are opaque.
  std::uint32_t ToColor(std::uint32_t value) const;
  // The stored value that shows a colour best: the colour itself, or the
  // nearest entry by the distance of red, green and blue (the lower index
  // on a tie).
  std::uint32_t FromColor(std::uint32_t color) const;
  // A value of another format, through the colour it shows.
  std::uint32_t Convert(std::uint32_t value, FWPixelFormat from) const {
    return from.depth_ == depth_ ? value : FromColor(from.ToColor(value));
  }

 private:
  int depth_ = 32;
};

// Read access to pixels of any format, for copies.
struct FWPixelSource {
  const std::uint8_t* pixels = nullptr;
  int width = 0;
  int height = 0;
  std::ptrdiff_t rowBytes = 0;
  FWPixelFormat format;
  std::uint32_t Value(int x, int y) const { return format.Read(pixels + y * rowBytes, x); }
  // 0xAARRGGBB.
  std::uint32_t At(int x, int y) const { return format.ToColor(Value(x, y)); }
};

class FWRaster {
 public:
  FWRaster() = default;
  FWRaster(std::uint8_t* pixels, int width, int height, std::ptrdiff_t rowBytes, FWPixelFormat format = {});

  bool IsValid() const { return pixels_ != nullptr && width_ > 0 && height_ > 0; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  FWPixelFormat Format() const { return format_; }
  // Narrows the clip (it never reaches outside the pixels).
  void ClipTo(const FWPixelRect& r);
  const FWPixelRect& Clip() const { return clip_; }
  bool IsVisible(int x, int y) const { return clip_.Contains({x, y}); }
  // The colour a pixel shows (0xAARRGGBB).
  std::uint32_t Get(int x, int y) const { return format_.ToColor(Value(x, y)); }
  FWPixelSource AsSource() const { return {pixels_, width_, height_, rowBytes_, format_}; }

  // Colours are 0xAARRGGBB words, stored as the format shows them best.  The
  // pen writes the stored value whole in copy mode; in NOTXOR mode it writes
  // the inverse of pen xor pixel in the bits that inverting flips.
  void SetPixel(int x, int y, std::uint32_t color, FWPenMode mode = FWPenMode::kCopy);
  // From (x0, y0) towards (x1, y1), without the last pixel.
  void Line(int x0, int y0, int x1, int y1, std::uint32_t color, FWPenMode mode = FWPenMode::kCopy);
  // From (x, y) one column a step to the right through rows[0 .. count - 1]:
  // the pixels of Line from each point to the next with its end pixel, in
  // the copy pen.
  void ColumnSteps(int x, int y, const int* rows, std::size_t count, std::uint32_t color);
  void FillRect(const FWPixelRect& r, std::uint32_t color, FWPenMode mode = FWPenMode::kCopy);
  // Flips the bits that inverting flips (DSTINVERT).
  void InvertRect(const FWPixelRect& r);
  // The ellipse inscribed in a rectangle: all its pixels, or its boundary.
  void FillEllipse(const FWPixelRect& box, std::uint32_t color, FWPenMode mode);
  void FrameEllipse(const FWPixelRect& box, std::uint32_t color, FWPenMode mode);
  // Moves `color` over a pixel by `coverage` of 255 (text).  Palette pixels
  // take no blends: text on them is drawn where coverage reaches half.
  void Blend(int x, int y, std::uint32_t color, int coverage);

  // Moves the pixels of a rectangle by (dx, dy) within it and returns the
  // bounding rectangle of the part left uncovered (all of it when the move
  // is at least its size, and then nothing moves).
  FWPixelRect Scroll(const FWPixelRect& r, int dx, int dy);
  // Copies a source rectangle of the same size to (dx, dy); a source of
  // another format is converted to this one before it is combined.
  void Copy(int dx, int dy, const FWPixelSource& src, const FWPixelRect& from, FWRasterOp op);
  // Stretches a source rectangle into a destination rectangle, averaging the
  // colours of the source area under each destination pixel (the halftone
  // stretch).
  void Stretch(const FWPixelRect& to, const FWPixelSource& src, const FWPixelRect& from, FWRasterOp op);

  // The inclusive span of pixels of row y inside the ellipse inscribed in a
  // box; false for none.
  static bool EllipseSpan(const FWPixelRect& box, int y, int& left, int& right);
  // The same span, as the ellipses are drawn: from a table of the box
  // size's spans where the table holds them (a thousand key marks of one
  // size work their spans out once).
  static bool BoxRowSpan(const FWPixelRect& box, int y, int& left, int& right);

 private:
  std::uint8_t* Row(int y) const { return pixels_ + y * rowBytes_; }
  std::uint32_t Value(int x, int y) const { return format_.Read(Row(y), x); }
  // Stores a value (not a colour) by the pen mode.
  void Put(int x, int y, std::uint32_t value, FWPenMode mode);
  // Moves `count` pixels of row `fromY` starting at `fromX` to row `toY` at `toX`.
  void MoveSpan(int fromY, int fromX, int toY, int toX, int count);

  std::uint8_t* pixels_ = nullptr;
  int width_ = 0;
  int height_ = 0;
  std::ptrdiff_t rowBytes_ = 0;
  FWPixelFormat format_;
  FWPixelRect clip_;
};

// Cohen-Sutherland clipping of a segment to the square -limit .. limit, in
// double precision; false when nothing is left.
bool FWClipSegment(double& x0, double& y0, double& x1, double& y1, double limit = 30000.0);
