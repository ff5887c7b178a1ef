#pragma once
// The texture-map lists that element dialogs share, and the map-record
// operations those dialogs call: the list control with its buttons, the
// marks and order of its rows, the selected maps, and new, replaced,
// deleted, copied and added maps.  Each list is addressed by the dialog
// and its item id; the element is the one whose maps the list shows.
#include <cstdint>

#include "base/service_slot.h"
#include "framework/controls/list_box.h"

class FWString;
class FWWindow;
struct Element;
struct Channel;
struct MapRecord;
namespace Atlas {
struct ObjectNode;
}
namespace VideoImage {
class Vid_FileLocator;
}

// One list of a dialog: the list's id, the placeholder view whose frame it
// takes and its three buttons.  The rows' icons are their maps' own
// (MapRecordGetIconID).
struct MapListSetup {
  std::int32_t list = 0;
  std::int32_t placeholder = 0;
  std::int32_t newButton = 0;
  std::int32_t replaceButton = 0;
  std::int32_t deleteButton = 0;
};

// The fitting code with which each map added to an element keeps its own
// placement; other codes fit the copy with that alignment.
constexpr std::int32_t kMapFittingOwn = 6;

class CTextureDrop;

class MapListServices {
 public:
  virtual ~MapListServices() = default;
  // Puts a keyed list box with the setup's id into the placeholder's frame;
  // it shows the maps of *element, read when it acts, and takes texture
  // and shader drops through the dialog's drop target (none: no drops).  A
  // list the dialog made itself (`existing`) is installed in place of a new
  // one, the dialog then owning it.  Answers the list; null when the
  // placeholder is missing or the id is taken, the list (also an existing
  // one) deleted.
  virtual ListBox* TextureListCreate(FWWindow* dialog, Element* const* element, const MapListSetup& setup,
                                     CTextureDrop* drop = nullptr, ListBox* existing = nullptr) = 0;
  // The same with a plain list box, without drops or a context menu.
  virtual void TextureListCreatePlain(FWWindow* dialog, std::int32_t placeholder, std::int32_t list) = 0;
  // Each row shows its map anew: the image file's name, the map's icon,
  // its check mark and second check; then the list is laid out again.
  virtual void TextureListRefreshItems(Element* element, FWWindow* dialog, std::int32_t list) = 0;
  // Bit 0 of each listed map's state word becomes the opposite of its row's
  // check; the second checks go to the map's list flag bit (camera maps ask
  // first and carry their links along); the maps take the rows' order.
  // Each with undo.
  virtual void TextureListApplyOnChecks(Element* element, FWWindow* dialog, std::int32_t list) = 0;
  virtual void TextureListApplyFlagChecks(Element* element, FWWindow* dialog, std::int32_t list) = 0;
  virtual void TextureListApplyOrder(Element* element, FWWindow* dialog, std::int32_t list) = 0;
  // Marks the maps of the selected rows (option bit 2); false when none is
  // selected.  ClearMarks clears the mark of every map of the element.
  virtual bool TextureListMarkSelected(Element* element, FWWindow* dialog, std::int32_t list) = 0;
  virtual void MapRecordListClearMarks(Element* element) = 0;
  virtual void TextureListCopySelected(Element* element, FWWindow* dialog, std::int32_t list) = 0;
  // True when maps were removed (one undo step) or given new images.
  virtual bool TextureListDeleteSelected(Element* element, FWWindow* dialog, std::int32_t list) = 0;
  virtual bool TextureListReplaceSelectedImages(Element* element, FWWindow* dialog, std::int32_t list) = 0;
  // The map of the first selected row, or null.
  virtual Atlas::ObjectNode* TextureListGetSelectedMap(Element* element, FWWindow* dialog, std::int32_t list) = 0;

  // Asks for an image file and adds a new map of the type to the element;
  // null when cancelled.
  virtual Atlas::ObjectNode* MapRecordAddFromChosenFile(Element* element, std::int32_t code, std::int16_t mapType,
                                                   std::int32_t secondCode) = 0;
  // A new map of the file (an image an engine reads, or a classic shader)
  // added to the element with its channels, its creation recorded for undo;
  // null, after the "not a picture" note, for any other file.
  virtual MapRecord* MapRecordAddFromFile(const VideoImage::Vid_FileLocator& file, Element* element,
                                          std::int16_t role, std::int16_t mapType, std::int16_t projection) = 0;
  // The map's image file; false when it has none.
  virtual bool MapRecordCopyFileRef(const Atlas::ObjectNode* map, VideoImage::Vid_FileLocator* out) = 0;
  virtual std::int16_t MapRecordGetIconID(const Atlas::ObjectNode* map) = 0;
  virtual void TextureDialog_OpenForMap(Atlas::ObjectNode* map) = 0;
  // Adds copies of the maps, fitted to the element, with the type and mode
  // when non-zero and the fitting code (6: each copy keeps its own), with
  // an undo record of their creation.
  virtual void AddMapsToElement(Element* element, Atlas::ObjectNode* maps, Channel* channels,
                                std::int16_t mapType, std::int16_t mode, std::int32_t fitting) = 0;

  // The drop target's work (CTextureDrop): whether a drag holds texture
  // maps or shaders; a drop on a list (false when nothing was taken); a
  // drag of the selected rows' maps out of a list.
  virtual bool TextureDropCanAccept(FWDragBundle* bundle) = 0;
  virtual bool TextureDropReceive(CTextureDrop& drop, FWDragBundle* bundle, ListBox* target) = 0;
  virtual bool TextureDropBeginDrag(CTextureDrop& drop, FWEvent* event, ListBox* source) = 0;
};

using MapLists = ServiceSlot<MapListServices>;

// The drop target of one dialog's map lists: texture maps dragged from
// another list or the texture dialog, and shader plug-ins, become maps of
// the dialog's element through AddMaps, which each dialog gives; the
// selected rows of a list drag out as texture maps.  It lives as long as
// its dialog.
class CTextureDrop : public ListBoxDrop {
 public:
  CTextureDrop(FWWindow* dialog, Element* const* element) : dialog_(dialog), element_(element) {}

  bool CanAccept(FWDragBundle* bundle) override {
    MapListServices* lists = MapLists::Get();
    return lists && lists->TextureDropCanAccept(bundle);
  }
  void Drop(FWDragBundle* bundle, ListBox* list) override {
    if (MapListServices* lists = MapLists::Get()) lists->TextureDropReceive(*this, bundle, list);
  }
  bool StartDrag(FWEvent* event, ListBox* list) override {
    MapListServices* lists = MapLists::Get();
    return lists && lists->TextureDropBeginDrag(*this, event, list);
  }
  // Adds copies of the maps, with their channels, to the element for the
  // list with the id.  The maps and channels stay the caller's.
  virtual void AddMaps(Atlas::ObjectNode* maps, Channel* channels, std::int32_t list) = 0;

  FWWindow* Dialog() const { return dialog_; }
  Element* ShownElement() const { return element_ ? *element_ : nullptr; }
  // The list the running drag started from; null outside its own drag.
  ListBox* SourceList() const { return source_; }
  void SetSourceList(ListBox* list) { source_ = list; }

 protected:
  // A target that outlives its dialog's windows takes the new one.
  void SetDialog(FWWindow* dialog) { dialog_ = dialog; }

 private:
  FWWindow* dialog_;
  Element* const* element_;  // the dialog's variable; not owned
  ListBox* source_ = nullptr;
};
