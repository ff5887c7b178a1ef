/*
 * Gives a list box whose row ids are map keys two shortcuts to the maps behind its rows: keys
 * typed while P is held, and a context menu. Both turn a row's id into a map with FindMap, which
 * searches the element in the slot and then the extra elements. Menu choices open dialogs through
 * the popup services, reveal the image file, or select the row and trigger one of the window's own
 * buttons, so replacing and deleting stay with the window.
 */
#include "animator/materials/texture_ui/keyed_list_box.h"

#include <utility>

#include "animator/materials/map_popup_services.h"
#include "animator/materials/texture_ui/map_dialog_operations.h"
#include "animator/scene/element_access.h"
#include "animator/scene/map_record.h"
#include "base/fw_string.h"
#include "base/object_list.h"
#include "framework/controls/list_box_item.h"
#include "framework/op_menu.h"
#include "framework/platform_utilities.h"
#include "framework/popup_menu.h"
#include "framework/view_manager.h"
#include "framework/window.h"

namespace {

constexpr std::uint16_t kShaderKey = 'P';
// The reveal item's title in menus of older resource files, and this
// system's.
constexpr const char* kOldRevealTitle = "Reveal in Finder";
constexpr const char* kRevealTitle = "Show in Folder";

// A static inside the function is made on first use, so a shower can be installed at any time;
// while it is empty, ShowMenu falls back to the framework's menu.
MapMenuShower& Shower() {
  static MapMenuShower shower;
  return shower;
}

std::int32_t ShowMenu(std::int32_t menuId, FWPoint point, FWMenuPopupPrep* prep) {
  if (const MapMenuShower& shower = Shower()) return shower(menuId, point, prep);
  return FWPopUpMenuResource(menuId, 0, 0, &point, prep);
}

// No element, an element without a map list and an unknown key all give null, so callers need a
// single test.
MapRecord* MapOf(const Element* element, std::int32_t key) {
  Atlas::ObjectNode* maps = element ? Element_GetTextureMaps(element) : nullptr;
  return static_cast<MapRecord*>(maps ? Atlas::ObjectNodeFindID(maps, key) : nullptr);
}

void OpenInTextureDialog(MapRecord* map) {
  if (MapPopupServices* popups = MapPopups::Get()) popups->TextureDialog_OpenForMap(map);
}
void OpenShaderSettings(MapRecord* map) {
  if (MapPopupServices* popups = MapPopups::Get()) popups->MapRecordOpenShaderSettings(map);
}

}  // namespace

// Hands back the shower that was in place, which lets a caller restore it afterwards.
MapMenuShower SetMapMenuShower(MapMenuShower shower) { return std::exchange(Shower(), std::move(shower)); }

MapRecord* ListBoxPKey::FindMap(std::int32_t key) const {
  // The slot is read anew on each call, so a change of the element it holds is followed. If two
  // elements have a map with the same key, the slot's element wins.
  if (elementSlot_)
    if (MapRecord* map = MapOf(*elementSlot_, key)) return map;
  for (const Element* element : extra_)
    if (MapRecord* map = MapOf(element, key)) return map;
  return nullptr;
}

void ListBoxPKey::SetExtraElement(std::int32_t index, Element* element) {
  if (index < 0) return;
  // Gaps are filled with null, which the search passes over: setting index 2 in an empty list
  // leaves entries 0 and 1 null.
  if (std::size_t(index) >= extra_.size()) extra_.resize(std::size_t(index) + 1, nullptr);
  extra_[std::size_t(index)] = element;
}

bool ListBoxPKey::DoKeyDown(FWEvent* event) {
  if (!FWIsKeyDown(kShaderKey)) return ListBox::DoKeyDown(event);
  // With P held every key opens the selected map's shader settings and
  // never edits the list.
  const std::int32_t first = GetFirstSelectedIndex();
  // Without a selection there is no item and no map, yet the key still counts as handled, so it
  // cannot reach the list.
  ListBoxItem* item = first >= 0 ? GetItem(first) : nullptr;
  if (MapRecord* map = item ? FindMap(item->GetId()) : nullptr) OpenShaderSettings(map);
  return true;
}

std::int32_t ListBoxPKey::RowOfKey(std::int32_t key) {
  std::int32_t row = 0;
  for (ListNode<ListBoxItem>* n = Items().Head(); n; n = n->next, ++row)
    if (n->item->GetId() == key) return row;
  return -1;
}

void ListBoxPKey::UseButton(std::int32_t row, std::int32_t buttonId) {
  // The selection is cut down to this one row before the button is notified, so a handler that
  // reads the selection finds nothing else in it.
  DeselectAll();
  SelectItem(row);
  FWWindow* window = GetWindow();
  if (FWView* button = window ? window->ViewMngr().FindViewById(buttonId) : nullptr) button->NotifyControl(0);
}

bool ListBoxPKey::DoContextClick(FWEvent* event) {
  std::int32_t slot = -1;
  FWRect cell;
  FWViewableNode* node = nullptr;
  const std::int32_t part = HitTest(WindowToLocal(event->where), slot, cell, node);
  // Only a hit on a row's icon or text counts; a click elsewhere, or on a row without a map, goes
  // to the base view.
  auto* item = part == kHitIcon || part == kHitText ? dynamic_cast<ListBoxItem*>(node) : nullptr;
  MapRecord* map = item ? FindMap(item->GetId()) : nullptr;
  if (!map) return FWView::DoContextClick(event);
  // The key is copied before the menu opens, because the item may no longer exist when it closes.
  const std::int32_t key = item->GetId();
  const std::int32_t menu = map->projection == kProjectionShaderMap ? kShaderMapMenu : kMapMenu;
  MapRecordPopupModify prep;
  const std::int32_t chosen = ShowMenu(menu, event->globalWhere, &prep);
  // The upper 16 bits of the result name the menu and the lower 16 the item. Any other upper half
  // means nothing was chosen from this menu, and the click still counts as handled.
  if ((chosen >> 16) != menu) return true;
  // While the menu was open the map may have gone (an undo replayed from
  // another window) and the rows been filled again: only the map found
  // again by its key is acted on, through the row that now holds it.
  map = FindMap(key);
  slot = RowOfKey(key);
  if (!map || slot < 0) return true;
  const std::int32_t choice = chosen & 0xFFFF;
  // The number is read by the menu that was shown, not by the map's projection now: 2 means
  // replace in one menu and shader settings in the other.
  if (menu == kMapMenu) {
    switch (choice) {
      case 1: OpenInTextureDialog(map); break;
      case 2: UseButton(slot, descriptor_.replaceButton); break;
      case 4: UseButton(slot, descriptor_.deleteButton); break;
      case 6: MapRecordRevealImageFile(map); break;
      default: break;
    }
  } else {
    switch (choice) {
      case 1: OpenInTextureDialog(map); break;
      case 2: OpenShaderSettings(map); break;
      case 3:
        OpenInTextureDialog(map);
        OpenShaderSettings(map);
        break;
      case 5: UseButton(slot, descriptor_.deleteButton); break;
      case 7: MapRecordRevealImageFile(map); break;
      default: break;
    }
  }
  return true;
}

void MapRecordPopupModify::Prepare(FWPopupMenu* popup) {
  FWOpMenu* menu = popup ? popup->GetMenu() : nullptr;
  if (!menu) return;
  const FWDynamicString old(kOldRevealTitle);
  for (FWUserOp* item = menu->FirstItem(); item; item = item->next) {
    // Only an exact match is renamed, and only the first one; a menu without the old title stays
    // as it is.
    if (item->Text() == old) {
      item->SetText(kRevealTitle);
      return;
    }
  }
}
