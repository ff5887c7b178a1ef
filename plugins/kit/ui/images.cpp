#include "plugins/kit/ui/images.h"

#include <algorithm>

#include "plugins/kit/plugin_shell.h"
#include "plugins/kit/ui/bindings.h"

CTWU_ImgArr::CTWU_ImgArr(const std::int16_t* ids, int count) { Load(ids, count); }

// Every picture held, also past an empty slot: a scroller loads its sets by
// slot and may miss one picture of a set.
CTWU_ImgArr::~CTWU_ImgArr() {
  for (TW_DiskImageRef slot : slots_)
    if (slot) TW_DestroyDiskImage(slot);
  Clear();
}

void CTWU_ImgArr::Clear() {
  for (TW_DiskImageRef& slot : slots_) slot = nullptr;
}

void CTWU_ImgArr::Load(const std::int16_t* ids, int count) {
  if (!ids) return;
  for (int i = 0; i < std::min(count, kSlots); ++i)
    if (!LoadOne(i, ids[i])) break;
}

namespace {

// The host makes an image of a damaged or cut resource too, with no pixels:
// that is no picture, and the next kind is tried.
TW_DiskImageRef MakePicture(TW_ResourceFileRef file, std::uint32_t kind, std::int16_t id) {
  const TW_DiskImageRef image = TW_MakeDiskImage(file, kind, id);
  if (!image) return nullptr;
  TW_Rect bounds{};
  if (const TW_ImageBuffer buffer = TW_GetDiskImageBuffer(image)) TW_GetBufferBounds(buffer, &bounds);
  if (bounds.right > bounds.left && bounds.bottom > bounds.top) return image;
  TW_DestroyDiskImage(image);
  return nullptr;
}

}  // namespace

bool CTWU_ImgArr::LoadOne(int index, std::int16_t id) {
  if (id == 0 || index < 0 || index >= kSlots) return false;
  const TW_ResourceFileRef file = PlugInShell_ResourceFile();
  if (slots_[index]) TW_DestroyDiskImage(slots_[index]);
  slots_[index] = MakePicture(file, FourCharCode("PICT"), id);
  if (!slots_[index]) slots_[index] = MakePicture(file, FourCharCode("cicn"), id);
  return slots_[index] != nullptr;
}

TW_DiskImageRef CTWU_ImgArr::Get(int index) const {
  return index >= 0 && index < kSlots ? slots_[index] : nullptr;
}

TW_ImageBuffer CTWU_ImgArr::GetBuffer(int index) const {
  const TW_DiskImageRef image = Get(index);
  return image ? TW_GetDiskImageBuffer(image) : nullptr;
}
