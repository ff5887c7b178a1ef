/*
 * Turns a texture map into the text and icon of a dialog's list row by asking the map-list
 * service; without one the text stays empty and the icon null.
 */
#include "animator/elements/dialog_map_rows.h"

#include "animator/materials/map_list_services.h"
#include "animator/media/vid_file_locator.h"
#include "framework/draw/disk_image.h"
#include "framework/icon_cache.h"

FWDynamicString DialogMapRowText(MapListServices* lists, const Atlas::ObjectNode* map) {
  FWDynamicString text;
  VideoImage::Vid_FileLocator file;
  if (lists && lists->MapRecordCopyFileRef(map, &file)) file.GetDisplayName(text);
  return text;
}

ImageBuffer* DialogMapRowIcon(MapListServices* lists, const Atlas::ObjectNode* map) {
  // An id of 0 or less counts as no icon.
  const std::int16_t id = lists ? lists->MapRecordGetIconID(map) : 0;
  return id > 0 ? FindCachedIcon(id) : nullptr;
}
