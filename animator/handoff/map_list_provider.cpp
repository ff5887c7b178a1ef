#include "animator/handoff/map_list_provider.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "animator/channels/channel.h"
#include "animator/channels/channel_edit.h"
#include "animator/channels/channel_values.h"
#include "animator/channels/curves/curve_key.h"
#include "animator/channels/layout_channel_services.h"
#include "animator/dialogs/open_file_dialogs.h"
#include "animator/elements/records/camera_record.h"
#include "animator/elements/records/light_record.h"
#include "animator/feedback/user_feedback_services.h"
#include "animator/files/map_record_rules.h"
#include "animator/files/material_clipboard.h"
#include "animator/files/procedure_parameter_chunks.h"
#include "animator/handoff/dialog_channel_values.h"
#include "animator/handoff/missing_file_passes.h"
#include "animator/materials/map_popup_services.h"
#include "animator/materials/maps/map_record_channels.h"
#include "animator/materials/maps/map_record_files.h"
#include "animator/materials/maps/map_record_fit.h"
#include "animator/materials/maps/map_record_kinds.h"
#include "animator/materials/maps/map_record_life.h"
#include "animator/materials/maps/map_record_lists.h"
#include "animator/materials/maps/map_record_names.h"
#include "animator/materials/maps/map_record_values.h"
#include "animator/materials/maps/shader_settings.h"
#include "animator/materials/maps/shader_values.h"
#include "animator/materials/surfaces/surface_links.h"
#include "animator/media/vid_file_info.h"
#include "animator/media/vid_registry.h"
#include "animator/plugin_host/shader_libraries.h"
#include "animator/scene/change_queue.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/element_removal.h"
#include "animator/scene/map_record.h"
#include "animator/scene/undo_records.h"
#include "animator/scene/undo_services.h"
#include "animator/shell/app_services.h"
#include "base/string_lists.h"
#include "framework/controls/control_access.h"
#include "framework/controls/list_box.h"
#include "framework/draw/disk_image.h"
#include "framework/icon_cache.h"
#include "framework/view_manager.h"

using Atlas::ObjectNode;

namespace {

constexpr std::int16_t kAlerts = 25102;
constexpr std::int16_t kNotAPicture = 143, kMapsNotCopied = 146;
constexpr std::int16_t kQuestions = 25103;
constexpr std::int16_t kShaderTakesNoImage = 18;
// Rows show the mark column and their texts cannot be edited.
constexpr std::uint32_t kListFlags = 0x2004F;
constexpr std::int32_t kKeyAll = 4;
// The folder of every map's channels in its owner.
constexpr std::int32_t kMapsFolder = 1000000;
constexpr std::int32_t kRoleTexture = 1, kRoleReflection = 2;

MapRecord* AsMap(ObjectNode* node) {
  return node && Atlas::ObjectNodeKind(node) == kObjectTextureMap ? static_cast<MapRecord*>(node) : nullptr;
}

std::vector<MapRecord*> MapsOf(const Element* element) {
  std::vector<MapRecord*> maps;
  for (ObjectNode* n = Element_GetTextureMaps(element); n; n = n->next)
    if (MapRecord* map = AsMap(n)) maps.push_back(map);
  return maps;
}

MapRecord* MapWithId(const Element* element, std::int32_t id) {
  for (MapRecord* map : MapsOf(element))
    if (Atlas::ObjectNodeID(map) == id) return map;
  return nullptr;
}

ListBox* ListOf(FWWindow* dialog, std::int32_t list) {
  return dialog ? FWFindControl<ListBox>(dialog, list) : nullptr;
}

template <class Rows>
void ForEachRow(FWWindow* dialog, std::int32_t list, Rows rows) {
  if (ListBox* box = ListOf(dialog, list))
    for (ListNode<ListBoxItem>* n = box->Items().Head(); n; n = n->next) rows(*n->item);
}

MapIndexById IndexOf(const Element* element) {
  return MapIndexById(element ? Element_GetTextureMaps(element) : nullptr);
}

// The maps of the rows, in row order, selected ones only when asked.
std::vector<MapRecord*> RowMaps(Element* element, FWWindow* dialog, std::int32_t list, bool selectedOnly) {
  std::vector<MapRecord*> maps;
  const MapIndexById index = IndexOf(element);
  ForEachRow(dialog, list, [&](ListBoxItem& row) {
    if (selectedOnly && !row.IsSelected()) return;
    if (MapRecord* map = index.Find(row.GetId())) maps.push_back(map);
  });
  return maps;
}

UndoServices* Recorder() { return Undo::Get(); }

// The two sub-records of a map hold nothing the program keeps; without
// them a map's undo record could not be written.  A shader value's custom
// data is read back in the form it was written.
class EmptyPart final : public OwnTransferRecord {
 public:
  void Transfer(Atlas::Strm_Stream&, int) override {}
};

class EmptyParts final : public MapPartServices {
 public:
  std::unique_ptr<OwnTransferRecord> NewPrimitive() override { return std::make_unique<EmptyPart>(); }
  std::unique_ptr<OwnTransferRecord> NewSecondRecord() override { return std::make_unique<EmptyPart>(); }
  std::unique_ptr<OwnTransferRecord> NewCustomData() override { return std::make_unique<ShaderCustomBlock>(); }
};

void RecordChange(ObjectNode* map) {
  MapListProvider_PrepareForUndo(map);
  if (UndoServices* undo = Recorder()) undo->Undo_RecordSubObjectData(map);
}

void AppendMap(Element* element, MapRecord* map) {
  map->owner = element;
  MapListProvider_PrepareForUndo(map);
  Element_SetTextureMaps(element, Atlas::ListAppend(Element_GetTextureMaps(element), map));
  if (UndoServices* undo = Recorder()) undo->Undo_RecordCreation(map);
}

// The order of the lists' inserts: a map goes after the maps of its own
// sort key, so that one added or moved last is listed last among them.
std::int16_t AfterEqualKeys(const ObjectNode* a, const ObjectNode* b) {
  return MapSortKey(*static_cast<const MapRecord*>(a)) < MapSortKey(*static_cast<const MapRecord*>(b)) ? -1 : 1;
}

// A new map goes where its sort key puts it.
void InsertMap(Element* element, MapRecord* map) {
  map->owner = element;
  MapListProvider_PrepareForUndo(map);
  Atlas::ObjectNodeClearLinks(map);
  Element_SetTextureMaps(element, Atlas::ListInsertOrdered(Element_GetTextureMaps(element), map, AfterEqualKeys));
  if (UndoServices* undo = Recorder()) undo->Undo_RecordCreation(map);
}

// The image file and what the map keeps of it: the picture's bounds as
// its image and crop rectangles, and its frames.
void TakeImage(MapRecord& map, const VideoImage::Vid_FileLocator& source) {
  map.imageFile = source.Locator();
  map.imageFile.SetSequenceFlag(source.IsSequence());
  FWRect bounds{0, 0, 128, 128};
  std::int32_t frames = 1;
  VideoImage::Vid_GetFileInfo(map.imageFile, &bounds, nullptr, nullptr, nullptr, &frames, nullptr);
  map.imageRect = bounds;
  map.cropRect = bounds;
  map.sequence.words[2] = frames;
}

// A new image for a map: the alpha file stays, a crop of the whole old
// image takes the whole new one and any other crop keeps what of it lies
// in the new image.  False when the file's bounds cannot be read.
bool ReplaceImage(MapRecord& map, const VideoImage::Vid_FileLocator& source) {
  VideoImage::Vid_FileLocator file;
  file = source.Locator();
  file.SetSequenceFlag(source.IsSequence());
  FWRect bounds{};
  std::int32_t frames = 1;
  if (!VideoImage::Vid_GetFileInfo(file, &bounds, nullptr, nullptr, nullptr, &frames, nullptr)) return false;
  RecordChange(&map);
  MapRecordSetFilesClipped(map, &file, nullptr, &bounds);
  map.sequence.words[2] = frames;
  return true;
}

bool AnyEnvironmentMap(const std::vector<MapRecord*>& maps) {
  return std::any_of(maps.begin(), maps.end(), [](MapRecord* m) { return MapRecordIsEnvironmentMap(*m); });
}

// Whether a change of the map shows in the views; without the owners'
// answer every change redraws.
bool AffectsViews(const MapRecord* map) {
  MapPopupServices* popups = MapPopups::Get();
  return !popups || popups->MapRecordAffectsViews(map);
}

void RedrawViews() { Element_PostChange(kChangeRedrawViews, nullptr, 0x7fffff00); }

void UpdateLayoutRows(Element* element) {
  if (LayoutChannelServices* layout = LayoutChannels::Get()) layout->Layout_UpdateElementChannel(element, kMapsFolder);
}

void RefreshEnvironmentDialog() {
  if (EnvironmentMapRefreshServices* refresh = EnvironmentMapRefresh::Get()) refresh->RefreshEnvironmentDialogMaps();
}

// After an edit of the maps: the views redraw when a changed map shows in
// them, and the environment dialog's list follows when an environment map
// was among them.
void AfterEdit(const std::vector<MapRecord*>& changed) {
  if (std::any_of(changed.begin(), changed.end(), AffectsViews)) RedrawViews();
  if (AnyEnvironmentMap(changed)) RefreshEnvironmentDialog();
}

// The texture dialog shows its map anew after an edit of it.
void RefreshTextureDialogFor(const std::vector<MapRecord*>& changed, bool reloadImage) {
  MapPopupServices* popups = MapPopups::Get();
  if (!popups) return;
  for (MapRecord* map : changed) {
    if (!popups->TextureDialog_IsCurrentMap(map)) continue;
    if (reloadImage) popups->TextureDialog_RequestImageReload();
    popups->TextureDialog_Refresh();
    return;
  }
}

// The marked maps of the element, from the last to the first: the walk that
// changes the list goes over this copy, so that removing a map skips or
// revisits none.
std::vector<MapRecord*> MarkedMapsLastFirst(const Element* element) {
  std::vector<MapRecord*> marked;
  for (MapRecord* map : MapsOf(element))
    if (map->listMarks & kMapListMark) marked.push_back(map);
  std::reverse(marked.begin(), marked.end());
  return marked;
}

// The title of the map's channel folder in the layout window follows the
// map's description.
void RetitleChannelFolder(MapRecord& map) {
  if (map.role != kRoleTexture && map.role != kRoleReflection) return;
  Channel* folder = map.owner ? Channel_FindById(Element_GetChannels(map.owner), map.channelFolder) : nullptr;
  if (!folder || folder->nameIndex >= 0) return;
  FWDynamicString title;
  MapRecordDescribe(title, &map);
  Undo_RecordChannelName(map.owner, map.channelFolder);
  ChannelNameTable().Set(folder->nameIndex, title);
}

constexpr std::uint32_t kEnvironmentLink = 1u << 15;

// The first linked environment map other than the map: the cameras' first,
// then the world's.
MapRecord* FirstOtherLinkedEnvironmentMap(const MapRecord* map) {
  std::vector<MapRecord*> linked;
  LinkedEnvironmentMaps(kKindCamera, linked);
  LinkedEnvironmentMaps(kKindWorld, linked);
  for (MapRecord* other : linked)
    if (other != map) return other;
  return nullptr;
}

// Maps inserted or moved take their channel folders along.
void OrderChannelsOf(Element* element) {
  if (MapRecord* first = AsMap(Element_GetTextureMaps(element))) MapRecordListOrderChannels(first);
}

}  // namespace

bool CMapRecordMarkerListBox::MarkMaps(Element* element) {
  if (!list_ || !element || !list_->HasSelection()) return false;
  // A mark an operation that ended early left on a map of another list
  // would bring that map into this one's delete or reorder.
  for (MapRecord* map : MapsOf(element)) map->listMarks &= ~kMapListMark;
  const MapIndexById index = IndexOf(element);
  for (ListNode<ListBoxItem>* n = list_->Items().Head(); n; n = n->next) {
    MapRecord* map = index.Find(n->item->GetId());
    if (!map) continue;
    if (mode_ == kAllRows || n->item->IsSelected()) MarkMap(map);
    else map->listMarks &= ~kMapListMark;
  }
  return true;
}

bool CMapRecordMarker1Texture::MarkMaps(Element* element) {
  MarkMap(element ? MapWithId(element, id_) : nullptr);
  return true;
}

bool MapRecordListCopyMarked(Element* element, CMapRecordMarker& marker) {
  if (!element || !marker.MarkMaps(element)) return false;
  const bool copied = MapsCopyToClipboard(Element_GetTextureMaps(element), Element_GetChannels(element));
  MapListProvider().MapRecordListClearMarks(element);
  if (!copied) ShowAlertFromList(kAlertNote, kAlerts, kMapsNotCopied);
  return copied;
}

bool MapRecordListDeleteMarked(Element* element, CMapRecordMarker& marker) {
  if (!element || !marker.MarkMaps(element)) return false;
  const std::vector<MapRecord*> marked = MarkedMapsLastFirst(element);
  if (marked.empty()) return false;
  const bool environment = AnyEnvironmentMap(marked);
  const bool shown = std::any_of(marked.begin(), marked.end(), AffectsViews);
  {
    DialogUndoStep step;
    for (MapRecord* map : marked) {
      MapListProvider_PrepareForUndo(map);
      Element_RemoveFromScene(map, true);
    }
  }
  UpdateLayoutRows(element);
  if (shown) RedrawViews();
  if (environment) RefreshEnvironmentDialog();
  return true;
}

bool MapRecordListReplaceMarkedImages(Element* element, CMapRecordMarker& marker) {
  if (!element || !marker.MarkMaps(element)) return false;
  std::vector<MapRecord*> changed;
  {
    DialogUndoStep step;
    for (MapRecord* map : MarkedMapsLastFirst(element)) {
      map->listMarks &= ~kMapListMark;
      if (map->projection == kProjectionShaderMap) {
        ShowAlertFromList(kAlertNote, kQuestions, kShaderTakesNoImage);
        continue;
      }
      VideoImage::Vid_FileLocator source;
      if (!AskForTextureFileFromRecord(source, map)) continue;  // Cancel skips the map
      if (IsClassicShaderPlugIn(source.Locator())) {
        ShowAlertFromList(kAlertNote, kQuestions, kShaderTakesNoImage);
        continue;
      }
      // A file whose picture cannot be read leaves the map as it was.
      if (!ReplaceImage(*map, source)) {
        ShowAlertFromList(kAlertNote, kAlerts, kNotAPicture);
        continue;
      }
      RetitleChannelFolder(*map);
      if (AffectsViews(map)) RedrawViews();
      changed.push_back(map);
    }
  }
  if (changed.empty()) return false;
  UpdateLayoutRows(element);
  RefreshTextureDialogFor(changed, true);
  if (AnyEnvironmentMap(changed)) RefreshEnvironmentDialog();
  return true;
}

void LinkedEnvironmentMaps(std::int32_t kind, std::vector<MapRecord*>& out) {
  for (Element* e = Element_FirstOfKind(kind); e; e = Element_NextOfKind(e))
    for (MapRecord* map : MapsOf(e))
      if (MapRecordIsEnvironmentMap(*map) && (map->mapFlags & kEnvironmentLink)) out.push_back(map);
}

bool MapListProviderBase::InstallList(FWWindow* dialog, const MapListSetup& setup, ListBox* list) {
  FWView* placeholder = dialog && !ListOf(dialog, setup.list) ? dialog->ViewMngr().FindViewById(setup.placeholder)
                                                               : nullptr;
  if (!placeholder || !placeholder->GetParent()) {
    delete list;
    return false;
  }
  list->Init(dialog, placeholder->GetFrame());
  list->SetFlags(kListFlags);
  list->SetItemId(setup.list);
  list->SetCommandTarget(dialog);
  // Inside the placeholder: as its sibling the list came after it, and a
  // click on a row reached the placeholder, the first view found there.
  placeholder->AddLastChild(list);
  return true;
}

ListBox* MapListProviderBase::TextureListCreate(FWWindow* dialog, Element* const*, const MapListSetup& setup,
                                                CTextureDrop*, ListBox* existing) {
  ListBox* list = existing ? existing : new ListBox;
  return InstallList(dialog, setup, list) ? list : nullptr;
}

void MapListProviderBase::TextureListCreatePlain(FWWindow* dialog, std::int32_t placeholder, std::int32_t list) {
  InstallList(dialog, MapListSetup{list, placeholder, 0, 0, 0}, new ListBox);
}

void MapListProviderBase::TextureListRefreshItems(Element* element, FWWindow* dialog, std::int32_t list) {
  ListBox* box = ListOf(dialog, list);
  if (!box) return;
  const MapIndexById index = IndexOf(element);
  for (ListNode<ListBoxItem>* n = box->Items().Head(); n; n = n->next) {
    ListBoxItem& row = *n->item;
    const MapRecord* map = index.Find(row.GetId());
    if (!map) continue;
    FWDynamicString name;
    if (!map->imageFile.Locator().IsEmpty()) {
      VideoImage::Vid_FileLocator file = map->imageFile;
      file.GetDisplayName(name);
    }
    row.SetText(name);
    const std::int16_t icon = ::MapRecordGetIconID(map);
    row.SetIcon(icon > 0 ? FindCachedIcon(icon) : nullptr);
    row.SetChecked(!(map->options & kMapOptionOff));
    // Every map's second check shows its list flag: the environment link,
    // a camera map's projection link, the others' own flag.
    row.SetMarked(map->mapFlags & (1u << MapRecordListFlagBit(*map)));
  }
  box->Relayout();
  box->Invalidate();
}

void MapListProviderBase::TextureListApplyOnChecks(Element* element, FWWindow* dialog, std::int32_t list) {
  std::vector<MapRecord*> changed;
  {
    DialogUndoStep step;
    const MapIndexById index = IndexOf(element);
    ForEachRow(dialog, list, [&](ListBoxItem& row) {
      MapRecord* map = index.Find(row.GetId());
      if (!map) return;
      const std::uint32_t options = map->options;
      const std::uint32_t wanted = row.IsChecked() ? options & ~kMapOptionOff : options | kMapOptionOff;
      if (wanted == options) return;
      RecordChange(map);
      map->options = wanted;
      changed.push_back(map);
    });
  }
  AfterEdit(changed);
}

void MapListProviderBase::TextureListApplyFlagChecks(Element* element, FWWindow* dialog, std::int32_t list) {
  std::vector<MapRecord*> changed;
  {
    DialogUndoStep step;
    const MapIndexById index = IndexOf(element);
    ForEachRow(dialog, list, [&](ListBoxItem& row) {
      MapRecord* map = index.Find(row.GetId());
      if (!map) return;
      const std::uint32_t bit = 1u << MapRecordListFlagBit(*map);
      const std::uint32_t wanted = row.IsMarked() ? map->mapFlags | bit : map->mapFlags & ~bit;
      if (wanted == map->mapFlags) return;
      RecordChange(map);
      map->mapFlags = wanted;
      changed.push_back(map);
      if (bit == kEnvironmentLink && (wanted & bit)) LinkedEnvironmentMapsShareRotation(map);
    });
  }
  RefreshTextureDialogFor(changed, false);
  if (AnyEnvironmentMap(changed)) RefreshEnvironmentDialog();
}

// The rows' maps leave the element's list and come back in the rows'
// order, each after the one before it while they share a sort key; a map
// of another key goes where its key puts it.
void MapListProviderBase::TextureListApplyOrder(Element* element, FWWindow* dialog, std::int32_t list) {
  CMapRecordMarkerListBox marker(ListOf(dialog, list), CMapRecordMarkerListBox::kAllRows);
  if (!element || !marker.MarkMaps(element)) return;
  const std::vector<MapRecord*> rows = RowMaps(element, dialog, list, false);
  ObjectNode* detached = nullptr;
  ObjectNode* head = ListExtractFlagged(Element_GetTextureMaps(element), &detached);
  (void)detached;  // the rows give the order they come back in
  const MapRecord* last = nullptr;
  for (MapRecord* map : rows) {
    if (last && MapSortKey(*map) == MapSortKey(*last)) {
      head = ListInsertOrderedAfter(head, map, const_cast<MapRecord*>(last));
    } else {
      Atlas::ObjectNodeClearLinks(map);
      head = Atlas::ListInsertOrdered(head, map, AfterEqualKeys);
    }
    last = map;
  }
  Element_SetTextureMaps(element, head);
  MapRecordListClearMarks(element);
  OrderChannelsOf(element);
  UpdateLayoutRows(element);
  AfterEdit(rows);
}

bool MapListProviderBase::TextureListMarkSelected(Element* element, FWWindow* dialog, std::int32_t list) {
  CMapRecordMarkerListBox marker(ListOf(dialog, list), CMapRecordMarkerListBox::kSelectedRows);
  return marker.MarkMaps(element);
}

void MapListProviderBase::MapRecordListClearMarks(Element* element) {
  for (MapRecord* map : MapsOf(element)) map->listMarks &= ~kMapListMark;
}

// The selected rows' maps as 'TWMP', through the list mark the copy
// takes its maps by.
void MapListProviderBase::TextureListCopySelected(Element* element, FWWindow* dialog, std::int32_t list) {
  CMapRecordMarkerListBox marker(ListOf(dialog, list), CMapRecordMarkerListBox::kSelectedRows);
  MapRecordListCopyMarked(element, marker);
}

bool MapListProviderBase::TextureListDeleteSelected(Element* element, FWWindow* dialog, std::int32_t list) {
  CMapRecordMarkerListBox marker(ListOf(dialog, list), CMapRecordMarkerListBox::kSelectedRows);
  return MapRecordListDeleteMarked(element, marker);
}

bool MapListProviderBase::TextureListReplaceSelectedImages(Element* element, FWWindow* dialog, std::int32_t list) {
  CMapRecordMarkerListBox marker(ListOf(dialog, list), CMapRecordMarkerListBox::kSelectedRows);
  return MapRecordListReplaceMarkedImages(element, marker);
}

ObjectNode* MapListProviderBase::TextureListGetSelectedMap(Element* element, FWWindow* dialog, std::int32_t list) {
  const std::vector<MapRecord*> selected = RowMaps(element, dialog, list, true);
  return selected.empty() ? nullptr : selected.front();
}

ObjectNode* MapListProviderBase::MapRecordAddFromChosenFile(Element* element, std::int32_t role,
                                                            std::int16_t mapType, std::int32_t projection) {
  if (!element) return nullptr;
  VideoImage::Vid_FileLocator source;
  if (!AskForTextureFile(source)) return nullptr;
  return MapRecordAddFromFile(source, element, std::int16_t(role > 0 ? role : 1), mapType,
                              std::int16_t(projection > 0 ? projection : 1));
}

MapRecord* MapListProviderBase::MapRecordAddFromFile(const VideoImage::Vid_FileLocator& file, Element* element,
                                                     std::int16_t role, std::int16_t mapType,
                                                     std::int16_t projection) {
  if (!element) return nullptr;
  const bool shader = IsClassicShaderPlugIn(file.Locator());
  if (!shader && !VideoImage::Vid_CanReadSource(file)) {
    ShowAlertFromList(kAlertNote, kAlerts, kNotAPicture);
    return nullptr;
  }
  MapRecord* map = nullptr;
  try {
    map = MapRecordCreate(element, role, shader ? kProjectionShaderMap : projection, mapType, 3, nullptr);
    if (shader) {
      map->imageFile = file.Locator();
      MapRecordLoadShaderValues(*map);
    } else {
      TakeImage(*map, file);
      std::int16_t alphaDepth = 0;
      VideoImage::Vid_GetFileInfo(map->imageFile, nullptr, nullptr, nullptr, &alphaDepth, nullptr, nullptr);
      if (alphaDepth == 0) map->channelUse = 1;
    }
  } catch (...) {
    MapRecordFree(map);
    return nullptr;
  }
  {
    DialogUndoStep step;
    InsertMap(element, map);
    MapRecordCreateChannels(*map, true);
    MapRecordFit(*map);
    OrderChannelsOf(element);
  }
  UpdateLayoutRows(element);
  AfterEdit({map});
  return map;
}

bool MapListProviderBase::MapRecordCopyFileRef(const ObjectNode* map, VideoImage::Vid_FileLocator* out) {
  const MapRecord* m = AsMap(const_cast<ObjectNode*>(map));
  if (!m || m->imageFile.Locator().IsEmpty()) return false;
  if (out) *out = m->imageFile;
  return true;
}

std::int16_t MapListProviderBase::MapRecordGetIconID(const ObjectNode* map) {
  return ::MapRecordGetIconID(AsMap(const_cast<ObjectNode*>(map)));
}

void MapListProviderBase::TextureDialog_OpenForMap(ObjectNode* map) {
  MapRecord* m = AsMap(map);
  if (!m) return;
  // A shader map's row opens the shader's own settings, what its "Open and
  // Settings" ends with (the texture dialog has no settings button yet).
  if (m->projection == kProjectionShaderMap) {
    MapRecordOpenShaderSettings(*m);
    return;
  }
  if (MapPopupServices* popups = MapPopups::Get()) popups->TextureDialog_OpenForMap(m);
}

void MapListProviderBase::AddMapsToElement(Element* element, ObjectNode* maps, Channel* channels,
                                           std::int16_t mapType, std::int16_t mode, std::int32_t fitting) {
  if (!element) return;
  std::vector<MapRecord*> added;
  {
    DialogUndoStep step;
    for (ObjectNode* n = maps; n; n = n->next) {
      const MapRecord* source = AsMap(n);
      if (!source) continue;
      MapRecord* copy = MapRecordCreateDefault(element);
      MapRecordCopy(source, copy, nullptr, false);
      if (mapType) copy->mapType = mapType;
      if (mode) copy->role = mode;
      // The copy has no channels yet and hangs in no list: fitted in its
      // fields, with nothing to record.
      if (fitting != kMapFittingOwn) MapRecordResetPlacement(*copy, 0, fitting, kKeyAll);
      AppendMap(element, copy);
      // The copy's channels, with the animation of the source's when given.
      if (MapRecordCreateChannels(*copy, true) && channels) MapRecordCopyChannelCurves(*source, *copy, channels);
      added.push_back(copy);
    }
    OrderChannelsOf(element);
  }
  if (added.empty()) return;
  UpdateLayoutRows(element);
  AfterEdit(added);
}

bool MapListProviderBase::TextureDropCanAccept(FWDragBundle*) { return false; }
bool MapListProviderBase::TextureDropReceive(CTextureDrop&, FWDragBundle*, ListBox*) { return false; }
bool MapListProviderBase::TextureDropBeginDrag(CTextureDrop&, FWEvent*, ListBox*) { return false; }

// Linked environment maps share one rotation: the map takes the rotation
// curves of the first other linked one, each recorded for undo first; a
// curve of several keys loses them and its key selection before the copy.
// Where either map keeps an angle without a channel, the angle as it is now
// is shared instead: into the map's channel (by the key mode) or its field.
void LinkedEnvironmentMapsShareRotation(MapRecord* map) {
  const MapRecord* other = map ? FirstOtherLinkedEnvironmentMap(map) : nullptr;
  if (!other || !map->owner || !other->owner) return;
  UndoServices* undo = Recorder();
  for (int axis = 0; axis < 3; ++axis) {
    const std::int32_t id = map->placementChannels[MapChannels::kRotationX + axis];
    Channel* target = id ? Channel_FindById(Element_GetChannels(map->owner), id) : nullptr;
    const std::int32_t from = other->placementChannels[MapChannels::kRotationX + axis];
    const Channel* source = from ? Channel_FindById(Element_GetChannels(other->owner), from) : nullptr;
    if (target && source) {
      if (undo) undo->Undo_RecordChannel(map->owner, id);
      if (Channel_HasSeveralKeys(target)) {
        Channel_DeleteKeys(target, KeyAll, 0);
        Channel_ClearSelection(target);
      }
      Channel_CopyCurve(source, target);
      Channel_RetimeCurrent(target);
      continue;
    }
    double angle = other->rotation[axis];
    MapChannelScalar(*other, from, MapTime(), &angle);
    if (target) {
      Channel_SetValue(target, ValueTypeDouble, &angle, 0);
    } else {
      if (undo) undo->Undo_RecordObject(map, 30 + 10 * axis, sizeof map->rotation[axis], &map->rotation[axis]);
      map->rotation[axis] = angle;
    }
  }
}

// The other linked maps turn with the map: through their rotation channel,
// or, for a map without one, its stored angle with undo.
void LinkedEnvironmentMapsSetRotation(MapRecord* map, int axis, double degrees) {
  if (!map || axis < 0 || axis > 2 || !MapRecordIsEnvironmentMap(*map) || !(map->mapFlags & kEnvironmentLink)) return;
  std::vector<MapRecord*> linked;
  LinkedEnvironmentMaps(kKindCamera, linked);
  LinkedEnvironmentMaps(kKindWorld, linked);
  for (MapRecord* other : linked) {
    if (other == map) continue;
    const std::int32_t id = other->placementChannels[MapChannels::kRotationX + axis];
    Channel* channel = id && other->owner ? Channel_FindById(Element_GetChannels(other->owner), id) : nullptr;
    if (channel) {
      Channel_SetValue(channel, ValueTypeDouble, &degrees, 0);
      continue;
    }
    if (UndoServices* undo = Recorder())
      undo->Undo_RecordObject(other, 30 + 10 * axis, sizeof other->rotation[axis], &other->rotation[axis]);
    other->rotation[axis] = degrees;
  }
}

void MapListProvider_DeleteChannels(ObjectNode* node) {
  MapRecord* map = AsMap(node);
  if (map && map->owner && map->channelFolder) MapRecordDeleteChannels(*map, false);
}

void MapListProvider_RemoveMap(ObjectNode* node, bool recordUndo) {
  MapRecord* map = AsMap(node);
  if (!map) return;
  Element* owner = map->owner;
  if (owner && map->channelFolder) MapRecordDeleteChannels(*map, recordUndo);
  if (owner) Element_SetTextureMaps(owner, MissingFile_Unlink(Element_GetTextureMaps(owner), map));
  LightForgetPictureMap(owner, map);
  Camera_ForgetPictureMap(owner, map);
  MapRecordFree(map);
}

void MapListProvider_PrepareForUndo(ObjectNode* node) {
  if (MapRecord* map = AsMap(node)) MapRecordPrepareForUndo(*map);
}

MapListServices& MapListProvider() {
  static MapListProviderBase provider;
  return provider;
}

void MapListProvider_Install(MapListServices* lists) {
  MapLists::Install(lists ? lists : &MapListProvider());
  static EmptyParts parts;
  if (!MapPartSlot::Get()) MapPartSlot::Install(&parts);
}

void MapListProvider_Uninstall() { MapLists::Install(nullptr); }
