/*
 * Keeps a program-wide list in which an entry holds one use of a shared disk image from
 * AddCachedIcon until FreeIconCache. Lookups borrow that image without acquiring it, so the cache
 * vouches for the returned pointer only until it is freed.
 */
#include "framework/icon_cache.h"

#include <new>

#include "base/fourcc.h"
#include "base/object_list.h"
#include "framework/draw/disk_image.h"
#include "framework/draw_context.h"

namespace {

struct CachedIcon : Atlas::ObjectNode {
  DiskImage* image = nullptr;  // one user of the shared image
};

Atlas::ObjectNode* gFirst = nullptr;

constexpr Atlas::FourCC kColorIcon = Atlas::MakeFourCC("cicn");
constexpr Atlas::FourCC kPicture = Atlas::MakeFourCC("PICT");

// Ids are cut to 16 bits both here and when stored, so 65664 finds the entry added as 128.
CachedIcon* Find(std::int32_t id) {
  return static_cast<CachedIcon*>(Atlas::ObjectNodeFindID(gFirst, std::int16_t(id)));
}

}  // namespace

bool AddCachedIcon(std::int32_t id) {
  auto* entry = new (std::nothrow) CachedIcon;
  if (!entry) return false;
  Atlas::ObjectNodeInitPlain(entry);
  Atlas::ObjectNodeSetID(entry, std::int16_t(id));
  entry->image = DiskImage::Acquire(id, kColorIcon);
  if (!entry->image) entry->image = DiskImage::Acquire(id, kPicture);
  // An entry without an image is kept too, so it is counted but its lookup gives null.
  gFirst = Atlas::ListAppend(gFirst, entry);
  return true;
}

DiskImage* FindCachedIcon(std::int32_t id) {
  const CachedIcon* entry = Find(id);
  return entry ? entry->image : nullptr;
}

void GetCachedIconBounds(std::int32_t id, FWRect& bounds) {
  const DiskImage* image = FindCachedIcon(id);
  bounds = image ? image->GetRect() : FWRect();
}

void DrawColorIcon(std::int32_t id, FWDrawContext& context, const FWRect& rect) {
  DiskImage* image = DiskImage::Acquire(id, kColorIcon);
  if (!image) return;
  context.DrawImage(image, rect);
  DiskImage::Release(image);
}

void FreeIconCache() {
  while (gFirst) {
    auto* entry = static_cast<CachedIcon*>(gFirst);
    // The head moves on first, because the next link is read from the entry about to be deleted.
    gFirst = Atlas::ObjectNodeNext(gFirst);
    DiskImage::Release(entry->image);
    delete entry;
  }
}

std::int32_t CachedIconCount() { return Atlas::ObjectNodeCount(gFirst); }
