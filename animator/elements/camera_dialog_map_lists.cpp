// The camera dialog's three map lists: installing and filling them, their
// rows' marks, buttons and order, the projection popup of list 1100, the map
// target popup, the lit focus frame and the maps pasted or dropped on them.
// The lists themselves are the materials' shared map lists.
#include <memory>

#include "animator/elements/camera_dialog.h"
#include "animator/elements/camera_dialog_parts.h"
#include "animator/elements/camera_element.h"
#include "animator/elements/camera_map_fields.h"
#include "animator/materials/map_list_services.h"
#include "animator/materials/maps/map_record_lists.h"
#include "animator/media/vid_file_locator.h"
#include "animator/scene/element_access.h"
#include "animator/scene/selection_set.h"
#include "animator/shell/dialog_helpers.h"
#include "base/object_list.h"
#include "base/string_lists.h"
#include "framework/controls/control_access.h"
#include "framework/controls/list_box.h"
#include "framework/controls/list_box_item.h"
#include "framework/controls/popup.h"
#include "framework/draw/disk_image.h"
#include "framework/icon_cache.h"
#include "framework/op_menu.h"
#include "framework/view_manager.h"

namespace {

// String list whose items 3 and 4 name the target popup's two fixed entries.
constexpr std::int16_t kTargetTexts = 25206;
constexpr std::int32_t kNoObjectsItem = 3;
constexpr std::int32_t kAllObjectsItem = 4;
constexpr std::int32_t kProjectionPopup = 102;
constexpr std::int32_t kTargetPopup = 103;

// List 1100 takes the maps that are neither type 21 nor type 22, and the projection and target
// popups are refreshed for it alone.
bool IsOtherMapsList(std::int32_t list) { return list == 1100; }

// Null for a null dialog, for an id with no view and for a view that is not a list box, so callers
// have one pointer to test.
ListBox* ListOf(FWWindow* dialog, std::int32_t list) {
  FWView* view = dialog ? dialog->ViewMngr().FindViewById(list) : nullptr;
  return dynamic_cast<ListBox*>(view);
}

// The dialog must not be null here, unlike in ListOf; an id with no view is passed over.
void SetDisabled(FWWindow* dialog, std::int32_t id, bool disabled) {
  if (FWView* view = dialog->ViewMngr().FindViewById(id)) {
    view->SetDisabled(disabled);
    view->Invalidate();
  }
}

// Delete and Replace act on selected rows only.
void DimButtons(FWWindow* dialog, std::int32_t list) {
  ListBox* box = ListOf(dialog, list);
  // A list that cannot be found counts as one without a selection, so both buttons go dim.
  const bool none = !box || !box->HasSelection();
  SetDisabled(dialog, CameraDialogListLookup(kListId, list, kListDelete), none);
  SetDisabled(dialog, CameraDialogListLookup(kListId, list, kListReplace), none);
}

// Rebuilds the menu from the current selection sets, so sets added, renamed or removed since the
// last call show up. Commands 1 and 2 are the two fixed items, and the sets follow from 3 in list
// order.
void ShowTargetPopup(FWWindow* dialog, const Element* camera) {
  auto* popup = FWFindControl<Popup>(dialog, kTargetPopup);
  if (!popup) return;
  try {
    auto menu = std::make_unique<FWOpMenu>("", 0, kOpSubMenu);
    FWDynamicString text;
    GetIndStringToFWString(text, kTargetTexts, kNoObjectsItem);
    menu->AppendItem(new FWOpItem(text, 1, 0));
    GetIndStringToFWString(text, kTargetTexts, kAllObjectsItem);
    menu->AppendItem(new FWOpItem(text, 2, 0));
    std::int32_t command = 3;
    for (SelectionSet* set = SelectionSet_ListHead(); set;
         set = static_cast<SelectionSet*>(Atlas::ObjectNodeNext(set))) {
      FWDynamicString name;
      NamedEntry_GetName(set, name);
      menu->AppendItem(new FWOpItem(name, command++, 0));
    }
    // Until this point the unique_ptr frees a half-built menu if an append throws; release() gives
    // it up once it is complete.
    popup->SetMenu(menu.release(), true);
  } catch (const std::bad_alloc&) {
    return;  // the popup keeps the menu it had
  }
  // This follows SetMenu because the value picks an entry of the new menu. Entries count from 0
  // and commands from 1: the first selection set is entry 2 with command 3.
  FWSetPopupValue(dialog, kTargetPopup, CameraMapTargetEntry(camera), nullptr);
  popup->Invalidate();
}

void ShowProjectionPopup(FWWindow* dialog, Element* camera) {
  MapListServices* lists = MapLists::Get();
  // Without the list services there is no map either, and the popup is disabled just as for an
  // empty selection. Its last value then stays, since a value is set for a selected map only.
  const Atlas::ObjectNode* map = lists ? lists->TextureListGetSelectedMap(camera, dialog, 1100) : nullptr;
  SetDisabled(dialog, kProjectionPopup, !map);
  if (map) FWSetPopupValue(dialog, kProjectionPopup, CameraProjectionEntry(CameraMap_Mode(map), CameraMap_Type(map)),
                           nullptr);
}

// Maps dropped on one of the camera's lists join the camera as that list's.
class CameraTextureShaderDrop final : public CTextureDrop {
 public:
  using CTextureDrop::CTextureDrop;
  void AddMaps(Atlas::ObjectNode* maps, Channel* channels, std::int32_t list) override {
    UpdateCameraDialogField(maps, channels, list);
  }
};

}  // namespace

void CameraDialogInstallMapLists(FWWindow* dialog, Element* const* shown) {
  MapListServices* lists = MapLists::Get();
  if (!lists) return;
  // One camera dialog at a time: its lists share the one drop target.
  static std::unique_ptr<CameraTextureShaderDrop> drop;
  // The lists are given the bare pointer to this object, and the assignment destroys the one made
  // for an earlier dialog. An earlier dialog's lists must therefore no longer use theirs when this
  // runs.
  drop = std::make_unique<CameraTextureShaderDrop>(dialog, shown);
  // The first number is the list and the last three are its New, Replace and Delete items. The
  // table behind CameraDialogListLookup holds the same items with Delete before Replace, so a
  // changed item number has to be changed in both.
  const MapListSetup setups[] = {
      {1100, 100, 97, 101, 98},
      {1068, 68, 65, 69, 66},
      {1062, 62, 59, 63, 60},
  };
  for (const MapListSetup& setup : setups) lists->TextureListCreate(dialog, shown, setup, drop.get());
}

// Rebuilds one list from the camera's maps and then brings its buttons and popups into step. Call
// it after maps were added, deleted or replaced; without a dialog or a camera record it does
// nothing.
void CameraDialogFillMapList(std::int32_t list) {
  DFWDialogCamera* dialog = CameraDialog();
  Element* camera = CameraDialogElement();
  if (!dialog || !Camera_Record(camera)) return;
  MapListServices* lists = MapLists::Get();
  if (ListBox* box = ListOf(dialog, list)) {
    // The list's rows are its maps; what each row shows is the lists' own.
    box->RemoveAllItems();
    // The camera keeps all its maps in one chain, and CameraMapListOf decides which of the three
    // lists a map belongs to. Rows carry the map's node id and an empty text, and the refresh
    // comes after them because it works on existing rows.
    for (Atlas::ObjectNode* map = Element_GetTextureMaps(camera); map; map = Atlas::ObjectNodeNext(map))
      if (CameraMapListOf(map) == list) box->AddItem(FWDynamicString(), Atlas::ObjectNodeID(map), nullptr);
    if (lists) lists->TextureListRefreshItems(camera, dialog, list);
  }
  // Refilling replaces the rows, so the buttons are set again from the selection that is left.
  DimButtons(dialog, list);
  if (IsOtherMapsList(list)) {
    ShowProjectionPopup(dialog, camera);
    ShowTargetPopup(dialog, camera);
  }
}

// Handles the lists and their New, Delete and Replace buttons. The table tells which role the item
// has: 60 gives 0 as a list, as New and as Replace, but 1062 as Delete. An item with no role in
// the table falls through without effect.
void CameraDialogMapListControl(std::int32_t item) {
  DFWDialogCamera* dialog = CameraDialog();
  Element* camera = CameraDialogElement();
  MapListServices* lists = MapLists::Get();
  if (!dialog || !Camera_Record(camera) || !lists) return;
  std::int32_t list = CameraDialogListLookup(kListId, item, kListId);
  const std::int32_t newList = CameraDialogListLookup(kListNew, item, kListId);
  const std::int32_t deleteList = CameraDialogListLookup(kListDelete, item, kListId);
  const std::int32_t replaceList = CameraDialogListLookup(kListReplace, item, kListId);
  if (list) {
    ListBox* box = ListOf(dialog, list);
    // A list that cannot be found gives kind 0, which goes to the default case.
    switch (box ? box->GetNotificationKind() : 0) {
      case kOutlineChecksChanged: lists->TextureListApplyOnChecks(camera, dialog, list); break;
      case kOutlineMarksChanged: lists->TextureListApplyFlagChecks(camera, dialog, list); break;
      case kOutlineSelectionChanged:
        // Both popups follow the selection of list 1100; the other two lists have no popup to
        // update.
        if (IsOtherMapsList(list)) {
          ShowProjectionPopup(dialog, camera);
          ShowTargetPopup(dialog, camera);
        }
        break;
      case kOutlineRowsMoved: lists->TextureListApplyOrder(camera, dialog, list); break;
      case kOutlineActivated:
        if (Atlas::ObjectNode* map = lists->TextureListGetSelectedMap(camera, dialog, list)) lists->TextureDialog_OpenForMap(map);
        break;
      default: break;
    }
    DimButtons(dialog, list);
    return;
  }
  // The item numbers in the table are distinct, so at most one of the three lookups is nonzero and
  // the order of these tests does not matter.
  if ((list = newList) != 0) {
    // List 1062 gives type 21, 1068 gives 22 and 1100 gives 9. The list is refilled only if a map
    // was made, so a failed call leaves its rows and selection as they were.
    const std::int16_t type = std::int16_t(CameraDialogListLookup(kListId, list, kListMapType));
    const bool made = IsOtherMapsList(list) ? lists->MapRecordAddFromChosenFile(camera, 1, type, 6)
                                            : lists->MapRecordAddFromChosenFile(camera, 2, type, 1);
    if (made) CameraDialogFillMapList(list);
  } else if ((list = deleteList) != 0) {
    if (lists->TextureListDeleteSelected(camera, dialog, list)) CameraDialogFillMapList(list);
  } else if ((list = replaceList) != 0) {
    if (lists->TextureListReplaceSelectedImages(camera, dialog, list)) CameraDialogFillMapList(list);
  }
}

// Applies the chosen entry to the selected maps of list 1100 in three steps: mark the selected
// maps, change the marked ones, clear the marks. Entry 5, for instance, sets mode 2 and type 11.
void CameraDialogProjectionChosen(std::int32_t entry) {
  DFWDialogCamera* dialog = CameraDialog();
  Element* camera = CameraDialogElement();
  MapListServices* lists = MapLists::Get();
  std::int16_t mode = 0, type = 0;
  if (!dialog || !Camera_Record(camera) || !lists || !CameraProjectionOfEntry(entry, &mode, &type)) return;
  if (!lists->TextureListMarkSelected(camera, dialog, 1100)) return;
  // The list is tested as well as the mark, so a marked map of type 21 or 22 keeps its mode and
  // type; a changed type would move it to another list.
  for (Atlas::ObjectNode* map = Element_GetTextureMaps(camera); map; map = Atlas::ObjectNodeNext(map))
    if (CameraMapListOf(map) == 1100 && CameraMap_IsMarked(map)) CameraMap_SetModeAndType(map, mode, type);
  // Marks left behind would make the next choice change these maps too.
  lists->MapRecordListClearMarks(camera);
}

void UpdateCameraDialogField(Atlas::ObjectNode* maps, Channel* channels, std::int32_t list) {
  Element* camera = CameraDialogElement();
  MapListServices* lists = MapLists::Get();
  if (!Camera_Record(camera) || !lists) return;
  // A negative list means the one whose focus frame is lit: frame 67 gives 1068. With no frame lit
  // the lookup gives 0, and the function returns below without adding anything.
  if (list < 0) list = CameraDialogListLookup(kListFrame, CameraDialog() ? CameraDialog()->litFrame : 0, kListId);
  try {
    // The two background lists differ in the map type alone, 21 for 1062 and 22 for 1068.
    if (list == 1062 || list == 1068)
      lists->AddMapsToElement(camera, maps, channels, list == 1062 ? 21 : 22, 2, 0);
    else if (list == 1100)
      lists->AddMapsToElement(camera, maps, channels, 9, 0, 6);
    else
      return;
  } catch (...) {
    return;  // what was added stays; the list is not refilled
  }
  CameraDialogFillMapList(list);
}

void CameraDialogRevealMapList(std::int16_t mapType) {
  DFWDialogCamera* dialog = CameraDialog();
  // Types 21, 22 and 9 are found. Another type gives 0, and neither the page nor the focus
  // changes.
  const std::int32_t list = CameraDialogListLookup(kListMapType, mapType, kListId);
  if (!dialog || list == 0) return;
  Dialog_RevealControl(dialog, list);
  dialog->FocusChanged(dialog->ViewMngr().FindViewById(list));
}

// Returns 1 to 3 for the focused list or 0 for none; a null holdsMaps skips the counting.
std::int32_t CameraDialogFocusedMapListState(bool* holdsMaps) {
  const std::int32_t row = CameraDialogFocusedMapList();
  if (!holdsMaps) return row;
  // Rows 1 and 2 list the background maps (types 21, 22), row 3 the others.
  const Atlas::ObjectNode* maps = Element_GetTextureMaps(CameraDialogElement());
  // Row 3 is counted by what remains: with 5 maps, 2 of type 21 and 1 of type 22, 5 is greater
  // than 3, so it holds maps. Row 0 gives false.
  const std::int32_t first = CountNodesOfType(maps, 21), second = CountNodesOfType(maps, 22);
  *holdsMaps = row == 1   ? first > 0
               : row == 2 ? second > 0
                          : row == 3 && Atlas::ObjectNodeCount(maps) > first + second;
  return row;
}

void CameraDialogCopyFocusedMaps() {
  DFWDialogCamera* dialog = CameraDialog();
  MapListServices* lists = MapLists::Get();
  if (!dialog || !lists || !Camera_Record(CameraDialogElement())) return;
  // The lit frame picks the list, and with none lit nothing is copied.
  const std::int32_t list = CameraDialogListLookup(kListFrame, dialog->litFrame, kListId);
  if (list) lists->TextureListCopySelected(CameraDialogElement(), dialog, list);
}
