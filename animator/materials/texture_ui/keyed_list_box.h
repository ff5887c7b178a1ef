#pragma once
// The list of texture maps of an element dialog: a list box whose rows
// carry the ids of map records, found again among the maps of the dialog's
// current element (read through the dialog's own variable, so the list
// follows it) or of further elements.  A right click on a row's icon or
// text opens the map's menu (470, or 471 for a shader map); a key pressed
// while P is held opens the selected map's shader settings.
#include <cstdint>
#include <functional>
#include <vector>

#include "animator/materials/map_list_services.h"
#include "framework/controls/list_box.h"
#include "framework/resource_popup_menus.h"

struct Element;
struct MapRecord;

constexpr std::int32_t kMapMenu = 470, kShaderMapMenu = 471;

// Shows a menu resource at a global point and answers (menu << 16) | item,
// 0 for none.  Tests install one that chooses; null puts the popup back.
using MapMenuShower = std::function<std::int32_t(std::int32_t menuId, FWPoint point, FWMenuPopupPrep* prep)>;
MapMenuShower SetMapMenuShower(MapMenuShower shower);

class ListBoxPKey : public ListBox {
 public:
  // The descriptor's list, placeholder, new, replace and delete ids; the
  // list uses the replace and delete buttons for its menu.
  ListBoxPKey(Element* const* elementSlot, const MapListSetup& descriptor)
      : elementSlot_(elementSlot), descriptor_(descriptor) {}

  // The map with the id among the maps of the slot's element, then of the
  // further elements in order; null when none has it.
  MapRecord* FindMap(std::int32_t key) const;
  // Grows the further elements (new entries null) to hold the index.
  void SetExtraElement(std::int32_t index, Element* element);
  const std::vector<Element*>& ExtraElements() const { return extra_; }
  const MapListSetup& Descriptor() const { return descriptor_; }

  bool DoKeyDown(FWEvent* event) override;
  bool DoContextClick(FWEvent* event) override;

 private:
  // The index of the row carrying the key; -1 when none does.
  std::int32_t RowOfKey(std::int32_t key);
  // The clicked row alone selected, then the dialog's button used.
  void UseButton(std::int32_t row, std::int32_t buttonId);

  Element* const* elementSlot_;  // the dialog's variable; not owned
  std::vector<Element*> extra_;
  MapListSetup descriptor_;
};

// Retitles a reveal item read from an older resource file for this system.
class MapRecordPopupModify : public FWMenuPopupPrep {
 public:
  void Prepare(FWPopupMenu* popup) override;
};
