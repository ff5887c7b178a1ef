#pragma once
// The program's texture lists: the plain map-list operations with the
// dialogs' keyed list boxes (rows found by map id, with their context menu)
// and the links of the cameras' projected maps, which the second check of a
// camera map's row switches after asking.
#include "animator/handoff/map_list_provider.h"

class TextureLists : public MapListProviderBase {
 public:
  void TextureListCreate(FWWindow* dialog, Element* const* element, const MapListSetup& setup) override;
  void TextureListApplyFlagChecks(Element* element, FWWindow* dialog, std::int32_t list) override;
};

// Installs the texture lists in the MapLists slot; the row icons 750 to 759
// join the program's icon cache.
void TextureLists_Install();
void TextureLists_Uninstall();
