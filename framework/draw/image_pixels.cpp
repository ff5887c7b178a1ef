// The free pixel functions of off-screen images.
#include <algorithm>
#include <cstring>
#include <utility>

#include "framework/draw/image_buffer.h"

namespace {

// Accepts null, so the 32-bit operations below can test their images with this alone before they
// touch Row32.
bool Is32(const ImageBuffer* b) { return b && b->HasPixels() && b->GetDepth() == 32; }

// Pixel at row r, column c of an 8- or 32-bit image.
std::uint8_t* PixelAt(const ImageBuffer* b, int r, int c) {
  // The byte offset needs whole bytes per pixel, so callers rule out 1-bit images first.
  return b->Row(r) + std::ptrdiff_t(c) * b->GetBytesPerPixel();
}

// A quarter turn counter-clockwise, with row 0 at the top: in a source 3 wide and 2 high, pixel
// (row 0, column 2) lands at (0, 0) and (0, 0) at (2, 0). The destination must have the same depth
// and swapped dimensions, and be a separate image, or pixels would be overwritten before they are
// read.
void RotateInto(const ImageBuffer* src, ImageBuffer* dst) {
  const int w = src->Width(), h = src->Height(), n = src->GetBytesPerPixel();
  for (int r = 0; r < h; ++r)
    for (int c = 0; c < w; ++c) std::memcpy(PixelAt(dst, w - 1 - c, r), PixelAt(src, r, c), std::size_t(n));
}

bool RotatableDepth(const ImageBuffer* b) { return b->GetDepth() == 8 || b->GetDepth() == 32; }

// Clips two equal-sized rectangles to their images, cutting both alike;
// false when nothing is left.
bool ClipPair(const ImageBuffer* sb, const ImageBuffer* db, FWRect& s, FWRect& d) {
  if (s.Width() != d.Width() || s.Height() != d.Height()) return false;
  int w = s.Width(), h = s.Height(), sx = s.left, sy = s.top, dx = d.left, dy = d.top;
  // The larger overhang is cut from both rectangles, so pixels stay paired: with sx = -2, dx = -5
  // and w = 10, k is 5, giving sx = 3, dx = 0 and w = 5.
  int k = std::max({0, -sx, -dx});
  sx += k, dx += k, w -= k;
  k = std::max({0, -sy, -dy});
  sy += k, dy += k, h -= k;
  // Must follow the left and top cuts, as the room left in each image is counted from the shifted
  // corners. A rectangle wholly outside ends with a size of zero or less.
  w = std::min({w, sb->Width() - sx, db->Width() - dx});
  h = std::min({h, sb->Height() - sy, db->Height() - dy});
  if (w <= 0 || h <= 0) return false;
  s.Set(sx, sy, sx + w, sy + h);
  d.Set(dx, dy, dx + w, dy + h);
  return true;
}

// Calls op(source pixel, destination pixel) for each clipped pair and stores the result. The
// rectangles are taken by value because ClipPair rewrites them; unsuitable images or unequal sizes
// leave the destination untouched.
template <typename Op>
void RectOp(const ImageBuffer* src, ImageBuffer* dst, FWRect s, FWRect d, Op op) {
  if (!Is32(src) || !Is32(dst) || !ClipPair(src, dst, s, d)) return;
  for (int y = 0; y < s.Height(); ++y)
    for (int x = 0; x < s.Width(); ++x) {
      std::uint32_t& out = dst->Row32(d.top + y)[d.left + x];
      out = op(src->Row32(s.top + y)[s.left + x], out);
    }
}

// Works on the low three bytes and leaves the top byte 0. f must return 0 to 255, or its result
// would spill into the next channel.
std::uint32_t PerChannel(std::uint32_t s, std::uint32_t d, int (*f)(int, int)) {
  std::uint32_t out = 0;
  for (int shift = 0; shift < 24; shift += 8)
    out |= std::uint32_t(f(int((s >> shift) & 0xFF), int((d >> shift) & 0xFF))) << shift;
  return out;
}

}  // namespace

std::unique_ptr<ImageBuffer> ImageRotatedCopy(const ImageBuffer* source, std::uint8_t flag) {
  if (!source || !source->HasPixels() || !RotatableDepth(source)) return nullptr;
  const FWRect& r = source->GetRect();
  FWRect turned;
  // The corner's coordinates swap along with the size: left 10, top 20, right 40, bottom 30
  // becomes left 20, top 10, right 30, bottom 40.
  turned.top = r.left, turned.left = r.top, turned.bottom = r.right, turned.right = r.bottom;
  auto out = std::make_unique<ImageBuffer>(turned, source->GetDepth(), flag);
  if (!out->HasPixels()) return nullptr;
  RotateInto(source, out.get());
  return out;
}

void ImageRotateInto(const ImageBuffer* source, ImageBuffer* destination) {
  if (!source || !destination || !source->HasPixels() || !destination->HasPixels() || !RotatableDepth(source) ||
      source->GetDepth() != destination->GetDepth() || destination->Width() != source->Height() ||
      destination->Height() != source->Width())
    return;
  RotateInto(source, destination);
}

void ImageMirrorH(ImageBuffer* image) {
  if (!image || !image->HasPixels() || !RotatableDepth(image)) return;
  const int n = image->GetBytesPerPixel(), w = image->Width();
  // Stopping at half the width keeps pairs from being swapped back; with 5 columns, 0 and 4 then 1
  // and 3 change places and 2 stays.
  for (int r = 0; r < image->Height(); ++r)
    for (int c = 0; c < w / 2; ++c) std::swap_ranges(PixelAt(image, r, c), PixelAt(image, r, c) + n, PixelAt(image, r, w - 1 - c));
}

// Unlike ImageMirrorH this also takes 1-bit images, since whole rows move and no bit changes its
// place within a row.
void ImageMirrorV(ImageBuffer* image) {
  if (!image || !image->HasPixels()) return;
  // A 1-bit row is rounded up to whole bytes: 10 pixels take 2.
  const std::size_t rowLength =
      image->GetDepth() == 1 ? std::size_t(image->Width() + 7) / 8
                             : std::size_t(image->Width()) * std::size_t(image->GetBytesPerPixel());
  const int h = image->Height();
  for (int r = 0; r < h / 2; ++r) {
    std::uint8_t* a = image->Row(r);
    std::uint8_t* b = image->Row(h - 1 - r);
    std::swap_ranges(a, a + rowLength, b);
  }
}

void ImageCopyPixels(const ImageBuffer* source, ImageBuffer* destination) {
  if (!Is32(source) || !Is32(destination) || source->Width() != destination->Width() ||
      source->Height() != destination->Height())
    return;
  for (int y = 0; y < source->Height(); ++y)
    std::memcpy(destination->Row32(y), source->Row32(y), std::size_t(source->Width()) * 4);
}

// The key is compared with all 32 bits, alpha included: key 0x00FF00FF does not skip a pixel
// 0xFFFF00FF.
void ImageCopyRectSkipping(const ImageBuffer* source, ImageBuffer* destination, const FWRect& sourceRect,
                           const FWRect& destinationRect, std::uint32_t key) {
  RectOp(source, destination, sourceRect, destinationRect,
         [key](std::uint32_t s, std::uint32_t d) { return s == key ? d : s; });
}

// Opaque black, 0xFF000000, is not zero and is therefore copied.
void ImageCopyRectNonZero(const ImageBuffer* source, ImageBuffer* destination, const FWRect& sourceRect,
                          const FWRect& destinationRect) {
  ImageCopyRectSkipping(source, destination, sourceRect, destinationRect, 0);
}

void ImageBlendRect(const ImageBuffer* source, ImageBuffer* destination, const FWRect& sourceRect,
                    const FWRect& destinationRect) {
  RectOp(source, destination, sourceRect, destinationRect, [](std::uint32_t s, std::uint32_t d) -> std::uint32_t {
    const int a = int(s >> 24);
    if (a == 0) return d;
    if (a == 255) return s;
    std::uint32_t out = 0;
    // Weights source by alpha and destination by the rest, truncating: 200 over 100 at alpha 128
    // gives 38300 / 255 = 150. The result's own alpha byte stays 0.
    for (int shift = 0; shift < 24; shift += 8)
      out |= std::uint32_t((int((s >> shift) & 0xFF) * a + int((d >> shift) & 0xFF) * (255 - a)) / 255) << shift;
    return out;
  });
}

void ImageAddRect(const ImageBuffer* source, ImageBuffer* destination, const FWRect& sourceRect,
                  const FWRect& destinationRect) {
  RectOp(source, destination, sourceRect, destinationRect, [](std::uint32_t s, std::uint32_t d) {
    // Sums stop at 255, so 200 + 100 cannot carry into the next channel.
    return PerChannel(s, d, [](int a, int b) { return std::min(255, a + b); });
  });
}

void ImageSetAlpha(ImageBuffer* image, std::uint8_t alpha) {
  if (!Is32(image)) return;
  for (int y = 0; y < image->Height(); ++y)
    for (int x = 0; x < image->Width(); ++x)
      image->Row32(y)[x] = (image->Row32(y)[x] & 0x00FFFFFF) | (std::uint32_t(alpha) << 24);
}
