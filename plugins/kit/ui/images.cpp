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

bool CTWU_ImgArr::LoadOne(int index, std::int16_t id) {
  if (id == 0 || index < 0 || index >= kSlots) return false;
  const TW_ResourceFileRef file = PlugInShell_ResourceFile();
  if (slots_[index]) TW_DestroyDiskImage(slots_[index]);
  slots_[index] = TW_MakeDiskImage(file, FourCharCode("PICT"), id);
  if (!slots_[index]) slots_[index] = TW_MakeDiskImage(file, FourCharCode("cicn"), id);
  return slots_[index] != nullptr;
}

TW_DiskImageRef CTWU_ImgArr::Get(int index) const {
  return index >= 0 && index < kSlots ? slots_[index] : nullptr;
}

TW_ImageBuffer CTWU_ImgArr::GetBuffer(int index) const {
  const TW_DiskImageRef image = Get(index);
  return image ? TW_GetDiskImageBuffer(image) : nullptr;
}
