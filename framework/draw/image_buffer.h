#pragma once
// The framework's off-screen image: 1, 8 or 32 bits a pixel with direct
// access to its pixel memory, a rectangle that places it in its users'
// coordinates, an optional 1-bit mask for transparent copies, and its own
// drawing context.  32-bit pixels have the FWColor layout; an 8-bit image
// shows index i as grey 255 - i; a 1-bit one shows bit 0 black, bit 1 white.
// Rows run top to bottom.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "base/fw_rect.h"
#include "framework/draw/fw_color.h"
#include "framework/draw/raster.h"
#include "framework/draw_context.h"

// The pixel memory of an image; an image has pixels while it has one.
struct FWBitmapCell {
  std::unique_ptr<std::uint8_t[]> memory;
};

// How an image's rows lie in memory: packed, as device-independent bitmaps
// have them, or spread over the processor's caches for images drawn mostly
// down their columns (curve graphs: tall runs of one pixel a row).
enum class FWRowLayout : std::uint8_t { kPacked, kSpread };

class ImageBuffer {
 public:
  ImageBuffer();
  ImageBuffer(const FWRect& rect, std::int32_t depth = 32, std::uint8_t flag = 0,
              FWRowLayout layout = FWRowLayout::kPacked);
  virtual ~ImageBuffer();
  ImageBuffer(const ImageBuffer&) = delete;
  ImageBuffer& operator=(const ImageBuffer&) = delete;

  // Pixel memory for the rectangle and depth, contents undefined; none for
  // an empty rectangle, a size the machine cannot address, or when memory
  // runs out.
  void Allocate();
  void FreeBitmap();
  // New rectangle and pixels; a mask is built again from the new pixels.
  void SetRect(const FWRect& rect);
  const FWBitmapCell* GetBitmap() const { return bitmap_.get(); }
  bool HasPixels() const { return bitmap_ != nullptr; }
  // The image's own context, aimed at it (when it has pixels) and reset.
  FWDrawContext* GetDrawContext();

  // 8-bit images take the colour's alpha byte, 32-bit ones the whole colour.
  void Fill(const FWColor& color);
  // Every alpha 255 (also when empty); false without pixels.
  bool IsOpaque() const;
  // A mask white where alpha is 0 (those pixels become 0); none when opaque.
  void BuildMask();
  void CopyMaskFrom(const ImageBuffer* other);
  // Every non-zero 32-bit pixel of the other image, at the same row and column.
  void OverlayNonZero(const ImageBuffer* other);

  const FWRect& GetRect() const { return rect_; }
  ImageBuffer* GetMask() const { return mask_.get(); }
  std::int32_t GetDepth() const { return depth_; }
  std::int32_t GetBytesPerPixel() const { return bytesPerPixel_; }
  std::ptrdiff_t GetRowBytes() const { return rowBytes_; }
  std::uint8_t* GetPixels() const { return bitmap_ ? bitmap_->memory.get() : nullptr; }
  std::uint8_t GetFlag() const { return flag_; }
  int Width() const { return rect_.Width(); }
  int Height() const { return rect_.Height(); }
  // Rows of an image with pixels.  Offsets are 64-bit: the largest images
  // pass 2 GB.
  std::uint8_t* Row(int y) const { return bitmap_->memory.get() + y * rowBytes_; }
  std::uint32_t* Row32(int y) const { return reinterpret_cast<std::uint32_t*>(Row(y)); }

  // The pixels for copies and for drawing, in the format of the depth.
  FWPixelSource AsSource() const;
  FWRaster Raster() const;

 private:
  FWRect rect_;
  std::unique_ptr<ImageBuffer> mask_;
  std::int32_t depth_ = 32;
  std::int32_t bytesPerPixel_ = 4;
  std::ptrdiff_t rowBytes_ = 0;
  std::unique_ptr<FWDrawContext> context_;
  std::uint8_t flag_ = 0;
  FWRowLayout layout_ = FWRowLayout::kPacked;
  std::unique_ptr<FWBitmapCell> bitmap_;
};

// Free pixel functions on 32-bit images (others as stated).
// A new image (depth 8 or 32) holding the source turned a quarter turn
// anticlockwise, its rectangle with rows and columns exchanged; null when it
// cannot be made.
std::unique_ptr<ImageBuffer> ImageRotatedCopy(const ImageBuffer* source, std::uint8_t flag);
// The same into an image of the same depth whose width is the source's
// height and whose height its width; any other destination is left alone.
void ImageRotateInto(const ImageBuffer* source, ImageBuffer* destination);
void ImageMirrorH(ImageBuffer* image);  // depths 8 and 32
void ImageMirrorV(ImageBuffer* image);  // depths 1, 8 and 32
// All pixels, when both are 32-bit and of the same size.
void ImageCopyPixels(const ImageBuffer* source, ImageBuffer* destination);
// Rectangles are pixel positions from each image's first pixel, clipped to
// the images (what is cut from one is cut from the other); both must be of
// the same size.
void ImageCopyRectSkipping(const ImageBuffer* source, ImageBuffer* destination, const FWRect& sourceRect,
                           const FWRect& destinationRect, std::uint32_t key);
void ImageCopyRectNonZero(const ImageBuffer* source, ImageBuffer* destination, const FWRect& sourceRect,
                          const FWRect& destinationRect);
// Source over destination by the source's alpha; the result's alpha is 0
// unless the source pixel is copied whole (alpha 255).
void ImageBlendRect(const ImageBuffer* source, ImageBuffer* destination, const FWRect& sourceRect,
                    const FWRect& destinationRect);
// Red, green and blue added, limited to 255; alpha 0.
void ImageAddRect(const ImageBuffer* source, ImageBuffer* destination, const FWRect& sourceRect,
                  const FWRect& destinationRect);
void ImageSetAlpha(ImageBuffer* image, std::uint8_t alpha);
