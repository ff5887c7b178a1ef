/*
 * Loads, shares and draws the triangles that open and close rows. The pictures live in one static
 * record with a count of users: the first LayoutImages_Load acquires them and builds the dimmed
 * copy, and the matching last LayoutImages_Release frees them. Drawing picks a picture by the
 * cell's state and centres it.
 */
#include "animator/layout/layout_images.h"

#include <memory>

#include "animator/channels/layout_grid.h"
#include "base/fourcc.h"
#include "framework/draw/disk_image.h"
#include "framework/draw/fw_color.h"
#include "framework/draw/image_buffer.h"
#include "framework/draw_context.h"

namespace {

constexpr FWColor kInterfaceGrey = FWColor::RGB(204, 204, 204);

struct TriangleImages {
  int users = 0;
  DiskImage* closed = nullptr;
  DiskImage* open = nullptr;
  std::unique_ptr<ImageBuffer> dimmed;
};

TriangleImages& Images() {
  static TriangleImages images;
  return images;
}

// The closed triangle blended halfway toward the interface grey, with the
// closed triangle's mask.
std::unique_ptr<ImageBuffer> MakeDimmed(const DiskImage* closed) {
  if (!closed || !closed->HasPixels()) return nullptr;
  const FWRect size(0, 0, closed->Width(), closed->Height());
  auto dimmed = std::make_unique<ImageBuffer>(size);
  dimmed->Allocate();
  if (!dimmed->HasPixels()) return nullptr;
  dimmed->Fill(kInterfaceGrey);
  FWDrawContext& context = *dimmed->GetDrawContext();
  context.DrawImage(closed, size);
  context.TintRect(size, 0.5, kInterfaceGrey);
  // The fill and the tint cover the whole rectangle, so the mask is needed to keep the grey around
  // the triangle from being drawn.
  dimmed->CopyMaskFrom(closed);
  return dimmed;
}

void DrawCentred(FWDrawContext& context, const ImageBuffer* image, const FWRect& rect) {
  if (!image || !image->HasPixels()) return;
  const int w = image->Width(), h = image->Height();
  // An 11 pixel picture in a 16 pixel cell starts 2 pixels in. A picture larger than the cell is
  // not scaled or cut here, so it hangs over the edges.
  const int left = rect.left + (rect.Width() - w) / 2, top = rect.top + (rect.Height() - h) / 2;
  context.DrawImage(image, FWRect(left, top, left + w, top + h));
}

}  // namespace

void LayoutImages_Load() {
  TriangleImages& images = Images();
  // The count goes up even if a picture cannot be had, so each load still needs its release.
  if (images.users++ > 0) return;
  images.closed = DiskImage::Acquire(711, Atlas::MakeFourCC("argb"));
  images.open = DiskImage::Acquire(710, Atlas::MakeFourCC("argb"));
  images.dimmed = MakeDimmed(images.closed);
}

void LayoutImages_Release() {
  TriangleImages& images = Images();
  // A release without a load is ignored, which keeps the count from going below zero.
  if (images.users == 0 || --images.users > 0) return;
  images.dimmed.reset();
  DiskImage::Release(images.open);
  DiskImage::Release(images.closed);
  images.open = images.closed = nullptr;
}

void LayoutDraw_TriangleCell(FWDrawContext& context, const LayoutCell& cell, const FWRect& rect) {
  const TriangleImages& images = Images();
  switch (cell.state) {
    case 1: DrawCentred(context, images.closed, rect); break;
    case 2: DrawCentred(context, images.open, rect); break;
    case 0:
    case 3: DrawCentred(context, images.dimmed.get(), rect); break;
    default: break;
  }
}
