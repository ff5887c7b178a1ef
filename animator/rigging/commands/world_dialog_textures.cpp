// The world dialog's three texture slots: their lists (the materials' shared
// map lists), the add, delete and replace buttons, the current slot's frame,
// and maps or images dropped on a slot's list.
#include <exception>

#include "animator/materials/map_list_services.h"
#include "animator/materials/maps/map_record_lists.h"
#include "animator/rigging/commands/world_dialog.h"
#include "animator/rigging/commands/world_texture_drop.h"
#include "animator/rigging/world_element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/map_record.h"
#include "animator/scene/scene_undo_step.h"
#include "animator/shell/dialog_helpers.h"
#include "base/object_list.h"
#include "framework/draw/disk_image.h"
#include "framework/icon_cache.h"
#include "framework/controls/control_access.h"
#include "framework/controls/list_box.h"
#include "framework/controls/outline_view.h"
#include "framework/view_manager.h"

namespace {

struct Slot {
  std::int32_t number;
  std::int32_t list;
  std::int32_t frame;
  std::int16_t mapType;
  std::int32_t add, remove, replace;
  std::int32_t placeholder;
};

// The lists' first mark (a map's list flag) is drawn with the world's own icon.
constexpr std::int32_t kMarkImage = 5;
constexpr std::int32_t kMarkIcon = 41;

constexpr Slot kSlots[] = {
    {1, 1024, 23, 11, 21, 22, 25, 24},
    {2, 1030, 29, 19, 31, 32, 33, 30},
    {3, 1036, 35, 20, 37, 38, 39, 36},
};

template <class Pick>
const Slot* FindSlot(Pick pick) {
  for (const Slot& s : kSlots)
    if (pick(s)) return &s;
  return nullptr;
}

const Slot* SlotOfList(std::int32_t list) {
  return FindSlot([&](const Slot& s) { return s.list == list; });
}

const Slot* SlotOfFrame(std::int32_t frame) {
  return frame ? FindSlot([&](const Slot& s) { return s.frame == frame; }) : nullptr;
}

// The list or one of its buttons.
const Slot* SlotOfItem(std::int32_t item) {
  return FindSlot([&](const Slot& s) {
    return s.list == item || s.add == item || s.remove == item || s.replace == item;
  });
}

std::int16_t MapTypeOf(const Atlas::ObjectNode* node) {
  return node && Atlas::ObjectNodeKind(node) == kObjectTextureMap ? static_cast<const MapRecord*>(node)->mapType
                                                                  : 0;
}

// Delete and Replace act on selected rows only.
void SlotButtons(FWWindow* dialog, const Slot& slot) {
  auto* box = FWFindControl<ListBox>(dialog, slot.list);
  const bool any = box && box->HasSelection();
  Dialog_SetControlActive(dialog, slot.remove, any);
  Dialog_SetControlActive(dialog, slot.replace, any);
}

Element* ShownWorld() {
  DFWDialogWorld* d = WorldDialog();
  Element* e = d ? d->ShownElement() : nullptr;
  return World_Record(e) ? e : nullptr;
}

}  // namespace

std::int16_t WorldSlotMapType(std::int32_t slot) {
  const Slot* s = FindSlot([&](const Slot& x) { return x.number == slot; });
  return s ? s->mapType : 0;
}

void WorldTextureDrop::AddMaps(Atlas::ObjectNode* maps, Channel* channels, std::int32_t list) {
  MapListServices* lists = MapLists::Get();
  const Slot* slot = SlotOfList(list);
  Element* world = ShownElement();
  if (!lists || !slot || !World_Record(world)) return;
  try {
    lists->AddMapsToElement(world, maps, channels, slot->mapType, 2, 0);
  } catch (const std::exception&) {
    return;  // what was added stays; the list is not refilled
  }
  if (WorldDialog()) WorldDialog()->FillTextureList(list);
}

void WorldTextureDrop::DropImages(const VideoImage::Vid_FileLocator* files, std::int32_t count, std::int32_t list) {
  WorldDialogAddImages(files, count, list);
}

void DFWDialogWorld::FillTextureList(std::int32_t list) {
  const Slot* slot = SlotOfList(list);
  auto* box = FWFindControl<ListBox>(this, list);
  if (!slot || !box) return;
  // The rows are the world's maps of the slot's type; what each row shows
  // is the shared lists' own.
  box->RemoveAllItems();
  Element* world = World_Record(element_) ? element_ : nullptr;
  for (Atlas::ObjectNode* map = world ? Element_GetTextureMaps(world) : nullptr; map; map = Atlas::ObjectNodeNext(map))
    if (MapTypeOf(map) == slot->mapType) box->AddItem(FWDynamicString(), Atlas::ObjectNodeID(map), nullptr);
  if (MapListServices* lists = MapLists::Get(); lists && world) lists->TextureListRefreshItems(world, this, list);
  box->Relayout();
  SlotButtons(this, *slot);
}

void DFWDialogWorld::SlotCommand(std::int32_t item) {
  const Slot* slot = SlotOfItem(item);
  MapListServices* lists = MapLists::Get();
  if (!slot || !lists) return;
  Element* world = element_;
  if (item == slot->list) {
    auto* box = FWFindControl<ListBox>(this, slot->list);
    switch (box ? box->GetNotificationKind() : 0) {
      case kOutlineChecksChanged: lists->TextureListApplyOnChecks(world, this, slot->list); break;
      case kOutlineMarksChanged: lists->TextureListApplyFlagChecks(world, this, slot->list); break;
      case kOutlineRowsMoved: lists->TextureListApplyOrder(world, this, slot->list); break;
      case kOutlineActivated:
        if (Atlas::ObjectNode* map = lists->TextureListGetSelectedMap(world, this, slot->list))
          lists->TextureDialog_OpenForMap(map);
        break;
      default: break;
    }
    SlotButtons(this, *slot);
    return;
  }
  bool changed = false;
  try {
    if (item == slot->add) changed = lists->MapRecordAddFromChosenFile(world, 2, slot->mapType, 3) != nullptr;
    else if (item == slot->remove) changed = lists->TextureListDeleteSelected(world, this, slot->list);
    else changed = lists->TextureListReplaceSelectedImages(world, this, slot->list);
  } catch (const std::exception&) {
    changed = true;  // show what the command left
  }
  if (changed) FillTextureList(slot->list);
}

void DFWDialogWorld::FocusChanged(FWView* view) {
  const Slot* slot = SlotOfList(view ? view->GetItemId() : 0);
  currentFrame_ = Dialog_MoveFocusFrame(this, slot ? slot->frame : 0, currentFrame_);
}

void DFWDialogWorld::DrawUserView(FWDrawContext* context, FWView* view) {
  if (view && SlotOfFrame(view->GetItemId())) Dialog_DrawFocusFrame(this, view, currentFrame_, nullptr, context);
}

std::int32_t WorldDialogCurrentPage() {
  const DFWDialogWorld* d = WorldDialog();
  const Slot* slot = d ? SlotOfFrame(d->CurrentSlotFrame()) : nullptr;
  return slot ? slot->number : 0;
}

std::int32_t WorldDialogPageState(bool* holdsMaps) {
  const std::int32_t page = WorldDialogCurrentPage();
  if (page && holdsMaps) *holdsMaps = CountNodesOfType(Element_GetTextureMaps(ShownWorld()), WorldSlotMapType(page)) > 0;
  return page;
}

void WorldDialogShowPage(std::int16_t mapType) {
  DFWDialogWorld* d = WorldDialog();
  const Slot* slot = FindSlot([&](const Slot& s) { return s.mapType == mapType; });
  if (!d || !slot) return;
  Dialog_RevealControl(d, slot->list);
  d->FocusChanged(d->ViewMngr().FindViewById(slot->list));
}

void WorldDialogCopyMaps() {
  DFWDialogWorld* d = WorldDialog();
  MapListServices* lists = MapLists::Get();
  const Slot* slot = d ? SlotOfFrame(d->CurrentSlotFrame()) : nullptr;
  if (slot && lists && ShownWorld()) lists->TextureListCopySelected(ShownWorld(), d, slot->list);
}

void WorldDialogAddImages(const VideoImage::Vid_FileLocator* files, std::int32_t count, std::int32_t list) {
  DFWDialogWorld* d = WorldDialog();
  MapListServices* lists = MapLists::Get();
  Element* world = ShownWorld();
  if (!d || !lists || !world || !files) return;
  const Slot* slot = list > 0 ? SlotOfList(list) : SlotOfFrame(d->CurrentSlotFrame());
  if (!slot) return;
  {
    // The images become maps in one undo step.
    SceneUndoStep step;
    try {
      for (std::int32_t i = 0; i < count; ++i) lists->MapRecordAddFromFile(files[i], world, 2, slot->mapType, 0);
    } catch (const std::exception&) {
      // what was added stays
    }
  }
  d->FillTextureList(slot->list);
}

void WorldDialogRefreshTextures() {
  DFWDialogWorld* d = WorldDialog();
  if (!d || !d->IsVisible()) return;
  for (const Slot& s : kSlots) d->FillTextureList(s.list);
}

void WorldDialogInstallTextureLists(DFWDialogWorld* dialog, Element* const* shown, CTextureDrop* drop) {
  MapListServices* lists = MapLists::Get();
  if (!lists) return;
  for (const Slot& s : kSlots)
    if (ListBox* list =
            lists->TextureListCreate(dialog, shown, MapListSetup{s.list, s.placeholder, s.add, s.replace, s.remove}, drop))
      list->SetImage(kMarkImage, FindCachedIcon(kMarkIcon));
}
