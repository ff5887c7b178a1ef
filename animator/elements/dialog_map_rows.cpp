#include "animator/elements/dialog_map_rows.h"

#include "animator/materials/map_list_services.h"
#include "animator/media/vid_file_locator.h"
#include "base/fourcc.h"
#include "framework/draw/disk_image.h"

DialogMapRowIcons::~DialogMapRowIcons() {
  for (auto& [id, image] : images_) DiskImage::Release(image);
}

ImageBuffer* DialogMapRowIcons::Get(std::int32_t id) {
  if (id <= 0) return nullptr;
  for (auto& [held, image] : images_)
    if (held == id) return image;
  DiskImage* image = DiskImage::Acquire(id, Atlas::MakeFourCC("cicn"));
  if (image) images_.push_back({id, image});
  return image;
}

FWDynamicString DialogMapRowText(MapListServices* lists, const Atlas::ObjectNode* map) {
  FWDynamicString text;
  VideoImage::Vid_FileLocator file;
  if (lists && lists->MapRecordCopyFileRef(map, &file)) file.GetDisplayName(text);
  return text;
}
