// The group dialog's map list 1061: one row per strength or image map of
// the shown group, its check mark the map's enabled bit, and the buttons
// round it: new strength map (78), new image map (81), delete (79), show in
// the strength palette (80), duplicate (84), give to the selected bones (82)
// and select the bones that use a map (83).
#include <string>
#include <vector>

#include "animator/dialogs/ask_for_name_services.h"
#include "animator/display/vertex/vertex_list.h"
#include "animator/elements/records/effector_bone_maps.h"
#include "animator/groups/group_dialog.h"
#include "animator/groups/group_map_entries.h"
#include "animator/display/drawing/region.h"
#include "animator/groups/mesh_accessors.h"
#include "animator/feedback/user_feedback_services.h"
#include "animator/materials/map_list_services.h"
#include "animator/materials/maps/map_record_life.h"
#include "animator/media/image_file_dialog_services.h"
#include "animator/media/vid_file_info.h"
#include "animator/palettes/strength_palette_services.h"
#include "animator/scene/change_queue.h"
#include "animator/scene/deformers_services.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_display.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/group_caches.h"
#include "animator/scene/group_element.h"
#include "animator/scene/group_map_entry.h"
#include "animator/scene/scene_owner_services.h"
#include "animator/scene/scene_undo_step.h"
#include "animator/scene/selection.h"
#include "animator/scene/undo_subobject_records.h"
#include "animator/shell/app_services.h"
#include "animator/shell/dialog_helpers.h"
#include "base/object_list.h"
#include "base/string_lists.h"
#include "framework/controls/list_box.h"
#include "framework/controls/list_box_item.h"
#include "framework/controls/outline_view.h"
#include "framework/draw/disk_image.h"
#include "framework/icon_cache.h"
#include "framework/view_manager.h"

namespace {

constexpr std::int32_t kMapList = 1061;
constexpr std::int32_t kMapListStyle = 0x21020;
constexpr std::uint32_t kStandardGreen = 0xff00ff00;
constexpr std::int16_t kNameList = 30004;
constexpr std::int16_t kNewMapName = 17;
constexpr std::int32_t kNameLength = 255;
constexpr std::int32_t kStrengthMapIcon = 760;
constexpr std::int32_t kStrengthMap = 1, kImageMap = 2;
constexpr std::int16_t kImageMapRole = 4;
constexpr std::int16_t kAlertList = 25102, kUnreadableImage = 143;
constexpr std::int16_t kBoneSubtype = 4;

ListBox* MapList(FWWindow* dialog) {
  return dialog ? dynamic_cast<ListBox*>(dialog->ViewMngr().FindViewById(kMapList)) : nullptr;
}

bool AnySelected(ListBox* list) { return list && list->GetFirstSelectedIndex() >= 0; }

bool SelectionHoldsEffector() {
  for (auto* n = Selection_Head(); n; n = static_cast<SelectionNode*>(Atlas::ObjectNodeNext(n)))
    if (n->element && Atlas::ObjectNodeKind(n->element) == kKindEffector) return true;
  return false;
}

std::vector<Element*> SelectedBones() {
  std::vector<Element*> out;
  for (auto* n = Selection_Head(); n; n = static_cast<SelectionNode*>(Atlas::ObjectNodeNext(n)))
    if (n->element && Atlas::ObjectNodeKind(n->element) == kKindEffector && Element_GetSubtype(n->element) == kBoneSubtype)
      out.push_back(n->element);
  return out;
}

GroupMapEntry* Next(GroupMapEntry* e) { return static_cast<GroupMapEntry*>(Atlas::ObjectNodeNext(e)); }

GroupMapEntry* EntryWithId(GroupElement* g, std::int32_t id) {
  for (auto* e = static_cast<GroupMapEntry*>(g->strengthMaps); e; e = Next(e))
    if (Atlas::ObjectNodeID(e) == id) return e;
  return nullptr;
}

// The entries whose rows are selected, in list order.
std::vector<GroupMapEntry*> SelectedEntries(ListBox* list, GroupElement* g) {
  std::vector<GroupMapEntry*> out;
  if (!list) return out;
  for (std::int32_t i = 0; ListBoxItem* item = list->GetItem(i); ++i)
    if (item->IsSelected())
      if (GroupMapEntry* e = EntryWithId(g, item->GetId())) out.push_back(e);
  return out;
}

// A shown group that no other plug-in group controls takes new maps; it
// needs a vertex list for their weights.
bool AcceptsMaps(GroupElement* g) {
  return Element_IsVisible(g) && !g->plugInParent && g->mesh && MeshGetVertices(g->mesh);
}

bool AskName(std::string& name) {
  AskForNameServices* names = AskForNameDialogs::Get();
  return names && names->AskForName(name, kNameLength);
}

void Post9114() {
  Element_PostChange(kChangeSceneBounds, nullptr, 0x7ffff000);
  Element_PostChange(kChangeRedrawViews, nullptr, 0x7fffff00);
  Element_PostChange(kChangeRebuildDialogs, ChangeNumber(5), 0x7fffff00);
}

// The maps weight the group's deformation: it is run again.
void MapsChanged(GroupElement* g) {
  if (DeformersServices* deformers = Deformers::Get()) deformers->Element_RefreshDeformedGeometry(g);
  Group_RebuildDerivedGeometry(g);
  Post9114();
}

ImageBuffer* IconOf(GroupMapEntry* e) {
  if (e->entryKind == kImageMap && e->map) {
    MapListServices* maps = MapLists::Get();
    return maps ? FindCachedIcon(maps->MapRecordGetIconID(e->map)) : nullptr;
  }
  return FindCachedIcon(kStrengthMapIcon);
}

FWDynamicString TextOf(GroupMapEntry* e) {
  FWDynamicString text;
  if (e->entryKind == kImageMap && e->map) e->map->imageFile.GetDisplayName(text);
  else text.Set(e->name.CString());
  return text;
}

void ShowInPalette(GroupMapEntry* e) {
  StrengthPaletteServices* palette = StrengthPalette::Get();
  if (!palette || !e) return;
  palette->StrengthPalette_SetCurrentMap(e);
  palette->StrengthPalette_Show();
  Post9114();
}

void NewStrengthMap(FWWindow* dialog, GroupElement* g) {
  if (!AcceptsMaps(g)) return;
  FWDynamicString prefill;
  prefill.SetFromStringList(kNameList, kNewMapName);
  std::string name = prefill.CString();
  if (!AskName(name)) return;
  GroupMapEntry* entry = NewGroupMapEntry(g);
  entry->entryKind = kStrengthMap;
  entry->name.Set(name.c_str());
  entry->colour = kStandardGreen;
  entry->value = 1;
  entry->data.assign(std::size_t(MeshGetVertices(g->mesh)->Count()), 255);
  g->strengthMaps = Atlas::ListAppend(g->strengthMaps, entry);
  GroupDialogFillMapList(dialog, g);
}

// An image map of a file the user chooses, projected from the group's
// centre; an image that cannot be read makes none and says so.
void NewImageMap(FWWindow* dialog, GroupElement* g) {
  if (!AcceptsMaps(g)) return;
  ImageFileDialogServices* files = ImageFileDialog::Get();
  VideoImage::Vid_FileLocator source;
  if (!files || !files->AskForImageFile(source)) return;
  FWRect bounds;
  std::int32_t frames = 0;
  if (!VideoImage::Vid_GetFileInfo(source, &bounds, nullptr, nullptr, nullptr, &frames, nullptr)) {
    ShowAlertFromList(kAlertNote, kAlertList, kUnreadableImage);
    return;
  }
  RegionBox box;
  Group_GetBoundsRecord(g, &box);
  double centre[3] = {0, 0, 0};
  RegionGetCenter(box, centre);
  MapRecord* map = MapRecordCreate(g, kImageMapRole, 1, 0, 1, centre);
  map->imageFile = source;
  map->imageRect = bounds;
  MapRecordUpdateFrameCount(map);
  GroupMapEntry* entry = NewGroupMapEntry(g);
  entry->entryKind = kImageMap;
  entry->map = map;
  entry->colour = kStandardGreen;
  entry->value = 1;
  entry->data.assign(std::size_t(MeshGetVertices(g->mesh)->Count()), 0);
  entry->changed = true;
  g->strengthMaps = Atlas::ListAppend(g->strengthMaps, entry);
  GroupDialogFillMapList(dialog, g);
}

// Each selected map leaves the palette and the list, recorded for undo.
void DeleteSelected(FWWindow* dialog, GroupElement* g) {
  const std::vector<GroupMapEntry*> doomed = SelectedEntries(MapList(dialog), g);
  if (doomed.empty()) return;
  SceneUndoStep step;
  for (GroupMapEntry* e : doomed) {
    if (e->map) SceneViewer_CloseIfShowing(kViewerTextureDialog, e->map);
    UndoServices* undo = step.Service();
    // The bones that weigh by the map are recorded before the map goes, so
    // that undoing the deletion, which replays the later record first,
    // gives the map back before it gives it to them.
    if (undo && !Effectors_UsingStrengthMap(e).empty()) undo->Undo_RecordObject(e, kFieldEntryBones, 0, nullptr);
    // An image map's undo record carries the map's sub-records.
    if (e->map) MapRecordPrepareForUndo(*e->map);
    if (undo) undo->Undo_RecordDeletion(e);
    g->strengthMaps = Atlas::ObjectNodeUnlink(g->strengthMaps, e);
    FreeGroupMapEntry(e);  // which takes it off the palette and the bones
  }
  GroupDialogFillMapList(dialog, g);
  MapsChanged(g);
}

// A copy of each selected map under a name the user gives; a cancelled
// name skips that map only.
void DuplicateSelected(FWWindow* dialog, GroupElement* g) {
  if (!AcceptsMaps(g)) return;
  for (GroupMapEntry* source : SelectedEntries(MapList(dialog), g)) {
    std::string name = std::string(source->name.CString()) + " copy";
    if (name.size() > std::size_t(kNameLength)) name.resize(std::size_t(kNameLength));
    if (!AskName(name)) continue;
    GroupMapEntry* copy = NewGroupMapEntry(g);
    GroupMapEntryCopy(*source, copy, g);
    copy->name.Set(name.c_str());
    g->strengthMaps = Atlas::ListAppend(g->strengthMaps, copy);
  }
  GroupDialogFillMapList(dialog, g);
}

// The first chosen map goes to every selected bone that has no map of the
// group yet.
void GiveToBones(FWWindow* dialog, GroupElement* g) {
  const std::vector<GroupMapEntry*> chosen = SelectedEntries(MapList(dialog), g);
  if (chosen.empty()) return;
  for (Element* bone : SelectedBones()) Effector_BindStrengthMap(bone, g, chosen.front());
  MapsChanged(g);
}

// The selection becomes the effectors that use any chosen map.
void SelectUsers(FWWindow* dialog, GroupElement* g) {
  const std::vector<GroupMapEntry*> chosen = SelectedEntries(MapList(dialog), g);
  Selection_Clear();
  for (GroupMapEntry* map : chosen)
    for (Element* e : Effectors_UsingStrengthMap(map))
      if (!Element_IsSelected(e)) Selection_Add(e);
  Element_PostChange(kChangeRedrawViewsRetained, nullptr, 0x7fffff00);
  Element_PostChange(kChangeLayout23, ChangeNumber(1), 0x7fffff00);
  Element_PostChange(kChangeLayoutSelection, ChangeNumber(2), 0x7fffff00);
  SelectionNode* first = Selection_Head();
  Element_PostChange(kChangeShowInEditor, first ? first->element : nullptr, 0x7ffff0ff);
}

// The check marks are the maps' enabled bits: one undo step for the user's
// toggle, the deformation run again with the maps now on.
void ChecksChanged(ListBox* list, GroupElement* g) {
  bool changed = false;
  {
    SceneUndoStep step;
    for (std::int32_t i = 0; ListBoxItem* item = list->GetItem(i); ++i) {
      GroupMapEntry* e = EntryWithId(g, item->GetId());
      if (!e || GroupMapEntryIsEnabled(e) == item->IsChecked()) continue;
      if (UndoServices* undo = step.Service()) undo->Undo_RecordObject(e, kFieldEntryFlags, sizeof e->flags, &e->flags);
      GroupMapEntrySetEnabled(e, item->IsChecked());
      Element_PostChange(kChangeRedrawViews, nullptr, 0x7fffff00);
      changed = true;
    }
    if (!changed) step.NothingChanged();
  }
  if (changed) MapsChanged(g);
}

// A double click renames a strength map; an image map opens in the
// texture dialog.
void RenameOrOpen(FWWindow* dialog, GroupElement* g) {
  ListBox* list = MapList(dialog);
  ListBoxItem* item = list ? list->GetSelectedItem() : nullptr;
  GroupMapEntry* e = item ? EntryWithId(g, item->GetId()) : nullptr;
  if (!e) return;
  if (e->entryKind == kImageMap) {
    if (MapListServices* maps = MapLists::Get()) maps->TextureDialog_OpenForMap(e->map);
    return;
  }
  std::string name = e->name.CString();
  if (!AskName(name)) return;
  e->name.Set(name.c_str());
  GroupDialogFillMapList(dialog, g);
}

}  // namespace

void GroupDialogInstallMapList(FWWindow* dialog) {
  FWView* placeholder = dialog->ViewMngr().FindViewById(61);
  auto* list = new ListBox;
  list->Init(dialog, placeholder ? placeholder->GetFrame() : FWRect(0, 0, 100, 100));
  list->SetItemId(kMapList);
  list->SetFlags(kMapListStyle);
  (placeholder ? placeholder : dialog->ViewMngr().GetViewTree())->AddLastChild(list);
}

void GroupDialogFillMapList(FWWindow* dialog, Element* group) {
  ListBox* list = MapList(dialog);
  GroupElement* g = Group_Record(group);
  if (!list || !g) return;
  list->RemoveAllItems();
  for (auto* e = static_cast<GroupMapEntry*>(g->strengthMaps); e; e = Next(e))
    list->AddItem(TextOf(e), Atlas::ObjectNodeID(e), IconOf(e))->SetChecked(GroupMapEntryIsEnabled(e));
}

void GroupDialogDimMapButtons(FWWindow* dialog) {
  const bool selected = AnySelected(MapList(dialog));
  for (std::int32_t id : {79, 84, 80, 83}) Dialog_SetControlActive(dialog, id, selected);
  Dialog_SetControlActive(dialog, 82, selected && SelectionHoldsEffector());
}

void GroupDialogMapControl(FWWindow* dialog, Element* group, std::int32_t item) {
  GroupElement* g = Group_Record(group);
  if (!g) return;
  ListBox* list = MapList(dialog);
  switch (item) {
    case 78: NewStrengthMap(dialog, g); break;
    case 81: NewImageMap(dialog, g); break;
    case 79: DeleteSelected(dialog, g); break;
    case 84: DuplicateSelected(dialog, g); break;
    case 82: GiveToBones(dialog, g); break;
    case 83: SelectUsers(dialog, g); break;
    case 80: {
      const std::vector<GroupMapEntry*> chosen = SelectedEntries(list, g);
      if (!chosen.empty()) ShowInPalette(chosen.front());
      break;
    }
    case kMapList:
      if (!list) break;
      if (list->GetNotificationKind() == kOutlineChecksChanged) {
        ChecksChanged(list, g);
      } else if (list->GetNotificationKind() == kOutlineSelectionChanged) {
        StrengthPaletteServices* palette = StrengthPalette::Get();
        const std::vector<GroupMapEntry*> chosen = SelectedEntries(list, g);
        if (palette && palette->StrengthPalette_CurrentMap() && !chosen.empty()) ShowInPalette(chosen.front());
      } else if (list->GetNotificationKind() == kOutlineActivated) {
        RenameOrOpen(dialog, g);
      }
      break;
    default: break;
  }
  GroupDialogDimMapButtons(dialog);
}
