#pragma once
// What the element dialogs' texture-map lists share: the row icons a
// dialog holds while it lives, and a row's text (the map's image file).
#include <cstdint>
#include <utility>
#include <vector>

#include "base/fw_string.h"

class DiskImage;
class ImageBuffer;
class MapListServices;
namespace Atlas {
struct ObjectNode;
}

class DialogMapRowIcons {
 public:
  DialogMapRowIcons() = default;
  DialogMapRowIcons(const DialogMapRowIcons&) = delete;
  DialogMapRowIcons& operator=(const DialogMapRowIcons&) = delete;
  ~DialogMapRowIcons();
  // The 'cicn' of the id, held until the holder goes; null for none.
  ImageBuffer* Get(std::int32_t id);

 private:
  std::vector<std::pair<std::int32_t, DiskImage*>> images_;
};

FWDynamicString DialogMapRowText(MapListServices* lists, const Atlas::ObjectNode* map);
