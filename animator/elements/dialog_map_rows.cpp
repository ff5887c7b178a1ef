#include "animator/elements/dialog_map_rows.h"

#include "animator/materials/map_list_services.h"
#include "animator/media/vid_file_locator.h"

FWDynamicString DialogMapRowText(MapListServices* lists, const Atlas::ObjectNode* map) {
  FWDynamicString text;
  VideoImage::Vid_FileLocator file;
  if (lists && lists->MapRecordCopyFileRef(map, &file)) file.GetDisplayName(text);
  return text;
}
