#pragma once
// The program's map-list operations (MapLists): the element dialogs' lists
// of texture maps, whose rows carry the maps' node ids, and the maps they
// add, replace, delete, mark and reorder, each edit one undo step.  The
// lists made here are plain list boxes; the dialogs' own keyed lists, their
// drops and drags and the camera maps' links are added above
// (texture_lists.h).
#include <vector>

#include "animator/materials/map_list_services.h"
#include "animator/scene/map_record.h"

class ListBox;
struct MapRecord;

// Chooses the maps an operation works on by setting their list mark (bit 2
// of listMarks).
class CMapRecordMarker {
 public:
  // False when nothing can be marked.
  virtual bool MarkMaps(Element* element) = 0;
  static void MarkMap(MapRecord* map) {
    if (map) map->listMarks |= kMapListMark;
  }

 protected:
  ~CMapRecordMarker() = default;
};

// The maps of a list's rows: every row's, or the selected rows' (the others
// lose their mark).  Nothing without a list or a selected row.
class CMapRecordMarkerListBox final : public CMapRecordMarker {
 public:
  enum Mode : std::uint8_t { kAllRows = 0, kSelectedRows = 1 };
  CMapRecordMarkerListBox(ListBox* list, Mode mode) : list_(list), mode_(mode) {}
  bool MarkMaps(Element* element) override;

 private:
  ListBox* list_;
  Mode mode_;
};

// The one map with the id among the element's maps.
class CMapRecordMarker1Texture final : public CMapRecordMarker {
 public:
  explicit CMapRecordMarker1Texture(std::int32_t id) : id_(id) {}
  bool MarkMaps(Element* element) override;

 private:
  std::int32_t id_;
};

// The marked maps to the clipboard as 'TWMP' (false when nothing was
// marked, or when they could not be written: the user is told); the marks
// are cleared after.
bool MapRecordListCopyMarked(Element* element, CMapRecordMarker& marker);
// The marked maps leave the scene with their channels in one undo step;
// true when a map went.
bool MapRecordListDeleteMarked(Element* element, CMapRecordMarker& marker);
// A new image chosen for each marked map (shader maps, shader files and
// files that are no picture get a note and stay); true when an image
// changed.
bool MapRecordListReplaceMarkedImages(Element* element, CMapRecordMarker& marker);

class MapListProviderBase : public MapListServices {
 public:
  ListBox* TextureListCreate(FWWindow* dialog, Element* const* element, const MapListSetup& setup,
                             CTextureDrop* drop, ListBox* existing) override;
  void TextureListCreatePlain(FWWindow* dialog, std::int32_t placeholder, std::int32_t list) override;
  void TextureListRefreshItems(Element* element, FWWindow* dialog, std::int32_t list) override;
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
  void AddMapsToElement(Element* element, Atlas::ObjectNode* maps, Channel* channels,
                        std::int16_t mapType, std::int16_t mode, std::int32_t fitting) override;
  // Plain lists take no drops and start no drags.
  bool TextureDropCanAccept(FWDragBundle* bundle) override;
  bool TextureDropReceive(CTextureDrop& drop, FWDragBundle* bundle, ListBox* target) override;
  bool TextureDropBeginDrag(CTextureDrop& drop, FWEvent* event, ListBox* source) override;

  // Adds a map of the file (an image or movie, or a shader plug-in, which
  // makes a shader map) with its channels, fitted to the element, in one
  // undo step; any other file gets the "not a picture" note and no map.
  MapRecord* MapRecordAddFromFile(const VideoImage::Vid_FileLocator& file, Element* element, std::int16_t role,
                                  std::int16_t mapType, std::int16_t projection) override;

 protected:
  // Lays the list over the setup's placeholder in the dialog; false (the
  // list deleted) when the dialog has no such placeholder or the list is
  // there already.
  static bool InstallList(FWWindow* dialog, const MapListSetup& setup, ListBox* list);
};

// A map whose environment link is switched on takes the rotation curves of
// the first other linked environment map (the cameras' first, then the
// world's), or its angles as they are now where either map has no rotation
// channel, with undo; nothing without one.
void LinkedEnvironmentMapsShareRotation(MapRecord* map);
// The other linked environment maps (cameras' first, then the world's)
// take the rotation angle of the axis (0 x, 1 y, 2 z) in degrees; nothing
// unless the map is linked itself.
void LinkedEnvironmentMapsSetRotation(MapRecord* map, int axis, double degrees);
// Every linked environment map of the elements of the kind, in element and
// map order.
void LinkedEnvironmentMaps(std::int32_t kind, std::vector<MapRecord*>& out);
// What removing a map from the scene does to it last: its channels leave
// its owner (with undo when asked), it leaves the owner's list and is freed.
void MapListProvider_RemoveMap(Atlas::ObjectNode* map, bool recordUndo);
// A map's channels leave its owner, unrecorded; the map stays.
void MapListProvider_DeleteChannels(Atlas::ObjectNode* map);

MapListServices& MapListProvider();
// Gives a map the sub-records its undo record carries, when it lacks them.
void MapListProvider_PrepareForUndo(Atlas::ObjectNode* map);
// Start-up and exit; the start also gives maps their sub-records (empty:
// the program keeps nothing in them) when nothing else does.  A caller may
// install its own lists in place of the plain ones.
void MapListProvider_Install(MapListServices* lists = nullptr);
void MapListProvider_Uninstall();
