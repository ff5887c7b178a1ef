#include "framework/draw/image_buffer.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>

ImageBuffer::ImageBuffer() : context_(std::make_unique<FWDrawContext>()) {}

ImageBuffer::ImageBuffer(const FWRect& rect, std::int32_t depth, std::uint8_t flag, FWRowLayout layout)
    : rect_(rect), depth_(depth), context_(std::make_unique<FWDrawContext>()), flag_(flag), layout_(layout) {
  Allocate();
}

ImageBuffer::~ImageBuffer() {
  mask_.reset();
  FreeBitmap();
  context_.reset();
}

void ImageBuffer::Allocate() {
  FreeBitmap();
  const int bits = depth_ == 1 ? 1 : depth_ == 8 ? 8 : 32;
  bytesPerPixel_ = bits / 8;
  const std::int64_t width = rect_.Width(), height = rect_.Height();
  // Rows of whole 32-bit words, as device-independent bitmaps have them.
  rowBytes_ = std::ptrdiff_t((std::max<std::int64_t>(width, 0) * bits + 31) / 32 * 4);
  if (layout_ == FWRowLayout::kSpread) {
    // An odd number of 64-byte cache lines a row: a column's pixels then use
    // every set of the caches.  Rows of a length with a large power of two
    // in it (1920 pixels are 120 lines) crowd a column into a few sets, and
    // a tall run of pixels down it misses the first-level cache at each row.
    constexpr std::ptrdiff_t kLine = 64;
    rowBytes_ = (rowBytes_ + kLine - 1) / kLine * kLine;
    if (rowBytes_ / kLine % 2 == 0) rowBytes_ += kLine;
  }
  if (width <= 0 || height <= 0) return;
  if (std::uint64_t(rowBytes_) > std::uint64_t(PTRDIFF_MAX) / std::uint64_t(height)) return;
  auto cell = std::make_unique<FWBitmapCell>();
  cell->memory.reset(new (std::nothrow) std::uint8_t[std::size_t(rowBytes_) * std::size_t(height)]);
  if (cell->memory) bitmap_ = std::move(cell);
}

void ImageBuffer::FreeBitmap() { bitmap_.reset(); }

void ImageBuffer::SetRect(const FWRect& rect) {
  rect_ = rect;
  Allocate();
  if (mask_) {
    mask_.reset();
    BuildMask();
  }
}

FWDrawContext* ImageBuffer::GetDrawContext() {
  if (HasPixels()) {
    context_->SetImageBuffer(this);
    context_->Reset();
  }
  return context_.get();
}

void ImageBuffer::Fill(const FWColor& color) {
  if (!HasPixels()) return;
  if (depth_ == 32 && Height() > 0) {
    // One row word by word, the others copied from it (the library's block
    // copy is many times faster than the word loop over a large image).
    std::fill_n(Row32(0), Width(), color.Word());
    for (int y = 1; y < Height(); ++y) std::memcpy(Row(y), Row(0), std::size_t(Width()) * 4);
    return;
  }
  for (int y = 0; y < Height(); ++y)
    if (depth_ == 8) std::memset(Row(y), color.alpha, std::size_t(Width()));
}

bool ImageBuffer::IsOpaque() const {
  if (!HasPixels()) return false;
  if (depth_ != 32) return true;
  for (int y = 0; y < Height(); ++y)
    for (int x = 0; x < Width(); ++x)
      if ((Row32(y)[x] >> 24) != 255) return false;
  return true;
}

void ImageBuffer::BuildMask() {
  if (depth_ != 32 || IsOpaque()) return;
  mask_ = std::make_unique<ImageBuffer>(rect_, 1, 1);
  if (!mask_->HasPixels()) {
    mask_.reset();
    return;
  }
  FWRaster bits = mask_->Raster();
  bits.FillRect({0, 0, Width(), Height()}, kFWBlack.Word());
  for (int y = 0; y < Height(); ++y)
    for (int x = 0; x < Width(); ++x) {
      std::uint32_t& p = Row32(y)[x];
      if ((p >> 24) == 0) {
        p = 0;
        bits.SetPixel(x, y, kFWWhite.Word());
      }
    }
}

void ImageBuffer::CopyMaskFrom(const ImageBuffer* other) {
  if (!other || !HasPixels() || !other->HasPixels()) return;
  const ImageBuffer* from = other->GetMask();
  if (!from) {
    mask_.reset();
    return;
  }
  auto mask = std::make_unique<ImageBuffer>(rect_, 1, 1);
  if (!mask->HasPixels()) return;
  mask->GetDrawContext()->DrawImage(from, rect_);
  mask_ = std::move(mask);
}

void ImageBuffer::OverlayNonZero(const ImageBuffer* other) {
  if (!other || !HasPixels() || !other->HasPixels() || depth_ != 32 || other->depth_ != 32) return;
  const int h = std::min(Height(), other->Height()), w = std::min(Width(), other->Width());
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (const std::uint32_t p = other->Row32(y)[x]) Row32(y)[x] = p;
}

FWPixelSource ImageBuffer::AsSource() const {
  if (!HasPixels()) return {};
  return {GetPixels(), Width(), Height(), rowBytes_, FWPixelFormat(depth_)};
}

FWRaster ImageBuffer::Raster() const {
  if (!HasPixels()) return {};
  return FWRaster(GetPixels(), Width(), Height(), rowBytes_, FWPixelFormat(depth_));
}
