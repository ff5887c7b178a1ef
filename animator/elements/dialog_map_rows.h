#pragma once
// What the element dialogs' texture-map lists share: a row's text (the
// map's image file); their row icons are the framework's HeldIcons.
#include "base/fw_string.h"

class MapListServices;
namespace Atlas {
struct ObjectNode;
}

FWDynamicString DialogMapRowText(MapListServices* lists, const Atlas::ObjectNode* map);
