#pragma once
// The world dialog's drop target: maps dragged onto one of its texture lists
// and image files dropped there join the shown world as that slot's maps.
#include <cstdint>

#include "animator/materials/map_list_services.h"

class DFWDialogWorld;
namespace VideoImage {
class Vid_FileLocator;
}

class WorldTextureDrop final : public CTextureDrop {
 public:
  // `shown` is the dialog's variable of the world it shows.
  WorldTextureDrop(FWWindow* dialog, Element* const* shown) : CTextureDrop(dialog, shown) {}
  void AddMaps(Atlas::ObjectNode* maps, Channel* channels, std::int32_t list) override;
  void DropImages(const VideoImage::Vid_FileLocator* files, std::int32_t count, std::int32_t list);
};

// Puts the three slots' lists into their placeholders, taking drops through
// the target; nothing before the materials' lists are installed.
void WorldDialogInstallTextureLists(DFWDialogWorld* dialog, Element* const* shown, CTextureDrop* drop);
