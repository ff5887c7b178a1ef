#pragma once
// The program's map-list operations (MapLists): the element dialogs' lists
// of texture maps, whose rows carry the maps' node ids, and the maps they
// add, replace, delete, mark and reorder, each edit one undo step.  The
// lists made here are plain list boxes; the dialogs' own keyed lists and
// the camera maps' links are added above (texture_lists.h).
#include "animator/materials/map_list_services.h"

class ListBox;
struct MapRecord;

class MapListProviderBase : public MapListServices {
 public:
  void TextureListCreate(FWWindow* dialog, Element* const* element, const MapListSetup& setup) override;
  void TextureListApplyOnChecks(Element* element, FWWindow* dialog, std::int32_t list) override;
  void TextureListApplyFlagChecks(Element* element, FWWindow* dialog, std::int32_t list) override;
  void TextureListApplyOrder(Element* element, FWWindow* dialog, std::int32_t list) override;
  bool TextureListMarkSelected(Element* element, FWWindow* dialog, std::int32_t list) override;
  void MapRecordListClearMarks(Element* element) override;
  void TextureListCopySelected(Element* element, FWWindow* dialog, std::int32_t list) override;
  bool TextureListDeleteSelected(Element* element, FWWindow* dialog, std::int32_t list) override;
  bool TextureListReplaceSelectedImages(Element* element, FWWindow* dialog, std::int32_t list) override;
  Atlas::ObjectNode* TextureListGetSelectedMap(Element* element, FWWindow* dialog, std::int32_t list) override;
  Atlas::ObjectNode* MapRecordAddFromChosenFile(Element* element, std::int32_t code, std::int16_t mapType,
                                                std::int32_t secondCode) override;
  bool MapRecordCopyFileRef(const Atlas::ObjectNode* map, VideoImage::Vid_FileLocator* out) override;
  std::int16_t MapRecordGetIconID(const Atlas::ObjectNode* map) override;
  void TextureDialog_OpenForMap(Atlas::ObjectNode* map) override;
  void ApplyMapListToElement(Element* element, Atlas::ObjectNode* maps, MapChannelData* channels,
                             std::int16_t mapType, std::int16_t mode, std::int32_t fitting) override;

  // Adds a map of the file (an image or movie, or a shader plug-in, which
  // makes a shader map) with its channels, fitted to the element, in one
  // undo step; any other file gets the "not a picture" note and no map.
  MapRecord* MapRecordAddFromFile(const VideoImage::Vid_FileLocator& file, Element* element, std::int16_t role,
                                  std::int16_t mapType, std::int16_t projection);

 protected:
  // Lays the list over the setup's placeholder in the dialog; false (the
  // list deleted) when the dialog has no such placeholder or the list is
  // there already.
  static bool InstallList(FWWindow* dialog, const MapListSetup& setup, ListBox* list);
};

// A map whose environment link is switched on takes the rotation curves of
// the first other linked environment map (the cameras' first, then the
// world's), with undo; nothing without one.
void LinkedEnvironmentMapsShareRotation(MapRecord* map);
// For a linked environment map: its angle about the axis (0 x, 1 y, 2 z) now
// goes to every other linked environment map, through their channels or,
// recorded for undo, their fields.
void LinkedEnvironmentMapsSetRotation(MapRecord* map, int axis);

MapListServices& MapListProvider();
// Gives a map the sub-records its undo record carries, when it lacks them.
void MapListProvider_PrepareForUndo(Atlas::ObjectNode* map);
// Start-up and exit; the start also gives maps their sub-records (empty:
// the program keeps nothing in them) when nothing else does.  A caller may
// install its own lists in place of the plain ones.
void MapListProvider_Install(MapListServices* lists = nullptr);
void MapListProvider_Uninstall();
