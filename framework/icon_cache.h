#pragma once
// The program-wide cache of the small colour icons dialogs and lists show
// over and over: filled once at start-up by id, looked up by id, freed at
// exit.  Other icons are drawn straight from the resource file.
#include <cstdint>

#include "base/fw_rect.h"

class DiskImage;
class FWDrawContext;

// Appends an entry holding the 'cicn' image of the id, else its 'PICT' image,
// else none (an id already cached is added again); false only when the entry
// cannot be allocated.
bool AddCachedIcon(std::int32_t id);
// The image of the first entry with the id; null when none.
DiskImage* FindCachedIcon(std::int32_t id);
// The bounds of that image; all 0 when the id is not cached or has no image.
void GetCachedIconBounds(std::int32_t id, FWRect& bounds);
// Draws the 'cicn' image of the id into the rectangle, not through the cache
// and leaving it alone; nothing when there is none.
void DrawColorIcon(std::int32_t id, FWDrawContext& context, const FWRect& rect);
// Releases every image and empties the cache.
void FreeIconCache();
// Entries in the cache.
std::int32_t CachedIconCount();
