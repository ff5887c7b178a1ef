#pragma once
// The program's texture lists: the plain map-list operations with the
// dialogs' keyed list boxes (rows found by map id, with their context menu),
// the texture maps and shaders dropped on them and dragged out of them, and
// the links of the cameras' projected maps, which the second check of a
// camera map's row switches after asking.
#include "animator/handoff/map_list_provider.h"

class TextureLists : public MapListProviderBase {
 public:
  ListBox* TextureListCreate(FWWindow* dialog, Element* const* element, const MapListSetup& setup,
                             CTextureDrop* drop, ListBox* existing) override;
  void TextureListApplyFlagChecks(Element* element, FWWindow* dialog, std::int32_t list) override;
  bool TextureDropCanAccept(FWDragBundle* bundle) override;
  bool TextureDropReceive(CTextureDrop& drop, FWDragBundle* bundle, ListBox* target) override;
  bool TextureDropBeginDrag(CTextureDrop& drop, FWEvent* event, ListBox* source) override;
};

// Installs the texture lists in the MapLists slot; the row icons 750 to 759
// join the program's icon cache.
void TextureLists_Install();
void TextureLists_Uninstall();
