// Images and scrolling through the drawing context.
#include <algorithm>

#include "framework/draw/context_device.h"
#include "framework/draw/image_buffer.h"
#include "framework/draw_context.h"
#include "framework/window.h"

// The source is in the image's coordinates, the destination in the context's. A missing image or
// one without pixels draws nothing.
void FWDrawContext::CopyBits(const ImageBuffer* image, const FWRect& source, const FWRect& destination) {
  if (!image || !image->HasPixels()) return;
  Device device(*this);
  if (!device.raster.IsValid()) return;
  const FWPixelRect to = DeviceRect(destination);
  const FWRect& at = image->GetRect();
  // An image's rectangle needn't start at 0, so its corner is taken off to get pixel positions. In
  // an image at (10, 10), a source from 10 to 42 reads pixels 0 to 32.
  const FWPixelRect from{source.left - at.left, source.top - at.top, source.right - at.left, source.bottom - at.top};
  // Compared in device pixels: 32 units drawn to 32 units at scale 2 are 64 pixels, and so are
  // stretched.
  const bool sameSize = to.Width() == from.Width() && to.Height() == from.Height();
  auto put = [&](const FWPixelSource& src, FWRasterOp op) {
    if (sameSize) device.raster.Copy(to.left, to.top, src, from, op);
    else device.raster.Stretch(to, src, from, op);
  };
  if (const ImageBuffer* mask = image->GetMask(); mask && mask->HasPixels()) {
    // The mask clears where the image is opaque; the image, 0 where
    // transparent, is then added in.
    put(mask->AsSource(), FWRasterOp::kSrcAnd);
    // Has to come second. The mask would otherwise clear the image just drawn wherever it is
    // opaque.
    put(image->AsSource(), FWRasterOp::kSrcPaint);
  } else {
    put(image->AsSource(), FWRasterOp::kSrcCopy);
  }
  device.Touch(to);
}

void FWDrawContext::DrawImage(const ImageBuffer* image, const FWRect& destination) {
  // The check is needed here as well, since GetRect is called before CopyBits can test the
  // pointer.
  if (image) CopyBits(image, image->GetRect(), destination);
}

// Reads back from the context's target into an image. Null as destination means the source's own
// numbers.
void FWDrawContext::CopyToImage(ImageBuffer* image, const FWRect& source, const FWRect* destination) {
  if (!image || !image->HasPixels()) return;
  Device device(*this);
  if (!device.raster.IsValid()) return;
  const FWPixelRect from = DeviceRect(source);
  const FWRect& d = destination ? *destination : source;
  // Used as image pixels without scaling. At scale 2 a source 10 units wide is 20 device pixels,
  // and is shrunk to 10 on the way.
  const FWPixelRect to{d.left, d.top, d.right, d.bottom};
  FWRaster target = image->Raster();
  if (to.Width() == from.Width() && to.Height() == from.Height())
    target.Copy(to.left, to.top, device.raster.AsSource(), from, FWRasterOp::kSrcCopy);
  else
    target.Stretch(to, device.raster.AsSource(), from, FWRasterOp::kSrcCopy);
}

namespace {
// A phase as an offset into a tile of `size`, never negative.
int ReducePhase(int p, int size) { return p >= 0 ? p % size : (p - size + 1) % size + size - 1; }
}  // namespace

// Fills the destination with copies of one part of the image; the phases say where inside the tile
// the top left corner starts.
void FWDrawContext::TileRect(const ImageBuffer* image, const FWRect& imageRect, int phaseH, int phaseV,
                             const FWRect& destination) {
  const int w = imageRect.Width(), h = imageRect.Height();
  // An empty tile would mean a division by zero in ReducePhase.
  if (destination.IsEmpty() || w <= 0 || h <= 0) return;
  // Phases may be negative: -3 in a tile of 8 gives -10 % 8 + 7 = 5, and -8 gives 0.
  int sy = ReducePhase(phaseV, h);
  for (int y = destination.top; y < destination.bottom;) {
    const int th = std::min(h - sy, destination.bottom - y);
    // Starts afresh for each row of tiles, so that the columns line up.
    int sx = ReducePhase(phaseH, w);
    for (int x = destination.left; x < destination.right;) {
      // The first piece runs from the phase to the tile's end, the later ones are whole, and the
      // last is cut at the edge. A width of 20 with tiles of 8 and phase 5 is drawn as 3, 8, 8 and
      // 1. Since sx is less than w, every turn moves forward.
      const int tw = std::min(w - sx, destination.right - x);
      CopyBits(image, FWRect(imageRect.left + sx, imageRect.top + sy, imageRect.left + sx + tw, imageRect.top + sy + th),
               FWRect(x, y, x + tw, y + th));
      x += tw;
      sx = 0;
    }
    y += th;
    sy = 0;
  }
}

void FWDrawContext::TileRectWithBuffer(const ImageBuffer* image, int phaseH, int phaseV, const FWRect& destination) {
  if (image) TileRect(image, image->GetRect(), phaseH, phaseV, destination);
}

// Moves pixels on the window's surface and leaves the uncovered strip to be repainted. Image
// targets are ignored.
void FWDrawContext::ScrollRect(const FWRect& rect, int dh, int dv) {
  if (state_->kind == CWin32DCStuff::kMemoryDevice || !state_->HasDevice()) return;
  const FWNativeWindow native = state_->nativeWindow;
  const FWSurface s = FWGetWindowSystem().GetSurface(native);
  // Built directly on the surface and not through Device, so the context's clip isn't applied.
  FWRaster surface(s.pixels, s.width, s.height, s.rowBytes);
  const FWPixelRect r = DeviceRect(rect);
  const float scale = Scale();
  const FWPixelRect uncovered = surface.Scroll(r, int(float(dh) * scale), int(float(dv) * scale));
  FWGetWindowSystem().Invalidate(native, &uncovered);
  FWGetWindowSystem().PresentSurface(native, r);
}

// Like ScrollRect, but paints the uncovered strip at once instead of invalidating it, and reports
// it to the caller.
void FWDrawContext::ScrollRectAndErase(const FWRect& rect, FWRect* uncovered, int dh, int dv) {
  // Emptied first, so that each early return reports nothing uncovered.
  if (uncovered) *uncovered = FWRect();
  if ((dh == 0 && dv == 0) || state_->kind == CWin32DCStuff::kMemoryDevice || !state_->HasDevice()) return;
  FWRect within;
  // Only the part inside the context's clip is moved.
  if (!rect.Intersect(GetClipRect(), &within)) return;
  const FWNativeWindow native = state_->nativeWindow;
  const FWSurface s = FWGetWindowSystem().GetSurface(native);
  FWRaster surface(s.pixels, s.width, s.height, s.rowBytes);
  const FWPixelRect r = DeviceRect(within);
  const float scale = Scale();
  const FWPixelRect bare = surface.Scroll(r, int(float(dh) * scale), int(float(dv) * scale));
  surface.FillRect(bare, FWGetStandardColor(0).Word() | 0xFF000000);
  FWGetWindowSystem().PresentSurface(native, r);
  if (uncovered && !bare.IsEmpty()) {
    // DeviceRect backwards: offset off, scale out, origin off. Pixel 30 at scale 1.5 with origin 5
    // and no offset gives 20 - 5 = 15.
    auto back = [scale](int device, int offset, int origin) { return int(float(device - offset) / scale) - origin; };
    uncovered->Set(back(bare.left, state_->offsetH, OriginH()), back(bare.top, state_->offsetV, OriginV()),
                   back(bare.right, state_->offsetH, OriginH()), back(bare.bottom, state_->offsetV, OriginV()));
  }
}
