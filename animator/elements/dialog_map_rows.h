#pragma once
// What the element dialogs' texture-map lists share: a row's text (the
// map's image file) and its icon (the map's own, from the program's icon
// cache).
#include "base/fw_string.h"

class ImageBuffer;
class MapListServices;
namespace Atlas {
struct ObjectNode;
}

FWDynamicString DialogMapRowText(MapListServices* lists, const Atlas::ObjectNode* map);
// Null when the map has no icon or the cache holds none for it.
ImageBuffer* DialogMapRowIcon(MapListServices* lists, const Atlas::ObjectNode* map);
