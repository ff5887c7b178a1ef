#include "animator/handoff/map_list_provider.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "animator/channels/channel.h"
#include "animator/channels/channel_edit.h"
#include "animator/dialogs/open_file_dialogs.h"
#include "animator/feedback/user_feedback_services.h"
#include "animator/files/material_clipboard.h"
#include "animator/files/procedure_parameter_chunks.h"
#include "animator/handoff/dialog_channel_values.h"
#include "animator/handoff/missing_file_passes.h"
#include "animator/materials/maps/map_record_fit.h"
#include "animator/materials/maps/map_record_channels.h"
#include "animator/materials/maps/map_record_kinds.h"
#include "animator/materials/maps/map_record_life.h"
#include "animator/materials/maps/map_record_values.h"
#include "animator/materials/maps/shader_settings.h"
#include "animator/materials/maps/shader_values.h"
#include "animator/materials/map_popup_services.h"
#include "animator/materials/surfaces/surface_links.h"
#include "animator/media/vid_registry.h"
#include "animator/plugin_host/shader_libraries.h"
#include "animator/media/vid_file_info.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/map_record.h"
#include "animator/scene/map_record_fields.h"
#include "animator/scene/change_queue.h"
#include "animator/scene/undo_services.h"
#include "animator/shell/app_services.h"
#include "framework/controls/control_access.h"
#include "framework/controls/list_box.h"
#include "framework/view_manager.h"

using Atlas::ObjectNode;

namespace {

constexpr std::int16_t kAlerts = 25102;
constexpr std::int16_t kNotAPicture = 143;
constexpr std::int16_t kQuestions = 25103;
constexpr std::int16_t kShaderTakesNoImage = 18;
constexpr std::uint32_t kListFlags = 0x0004F;
constexpr std::int32_t kKeyAll = 4;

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

// The maps of the rows, in row order, selected ones only when asked.
std::vector<MapRecord*> RowMaps(Element* element, FWWindow* dialog, std::int32_t list, bool selectedOnly) {
  std::vector<MapRecord*> maps;
  ForEachRow(dialog, list, [&](ListBoxItem& row) {
    if (selectedOnly && !row.IsSelected()) return;
    if (MapRecord* map = MapWithId(element, row.GetId())) maps.push_back(map);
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

// After an edit of the maps: the views redraw, and the environment dialog's
// list follows when an environment map was among them.
bool AnyEnvironmentMap(const std::vector<MapRecord*>& maps) {
  return std::any_of(maps.begin(), maps.end(), [](MapRecord* m) { return MapRecordIsEnvironmentMap(*m); });
}

void AfterEdit(bool environment) {
  Element_PostChange(kChangeRedrawViews, nullptr, 0x7fffff00);
  if (environment)
    if (EnvironmentMapRefreshServices* refresh = EnvironmentMapRefresh::Get()) refresh->RefreshEnvironmentDialogMaps();
}

void AfterEdit(const std::vector<MapRecord*>& changed) {
  if (!changed.empty()) AfterEdit(AnyEnvironmentMap(changed));
}

constexpr std::uint32_t kEnvironmentLink = 1u << 15;

// The first linked environment map other than the map: the cameras' first,
// then the world's.
MapRecord* FirstOtherLinkedEnvironmentMap(const MapRecord* map) {
  for (std::int32_t kind : {kKindCamera, kKindWorld})
    for (Element* e = Element_FirstOfKind(kind); e; e = Element_NextOfKind(e))
      for (MapRecord* other : MapsOf(e))
        if (other != map && MapRecordIsEnvironmentMap(*other) && (other->mapFlags & kEnvironmentLink)) return other;
  return nullptr;
}

// Maps inserted or moved take their channel folders along.
void OrderChannelsOf(Element* element) {
  if (MapRecord* first = AsMap(Element_GetTextureMaps(element))) MapRecordListOrderChannels(first);
}

}  // namespace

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
  placeholder->GetParent()->AddLastChild(list);
  return true;
}

void MapListProviderBase::TextureListCreate(FWWindow* dialog, Element* const*, const MapListSetup& setup) {
  InstallList(dialog, setup, new ListBox);
}

void MapListProviderBase::TextureListApplyOnChecks(Element* element, FWWindow* dialog, std::int32_t list) {
  std::vector<MapRecord*> changed;
  {
    DialogUndoStep step;
    ForEachRow(dialog, list, [&](ListBoxItem& row) {
      MapRecord* map = MapWithId(element, row.GetId());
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
    ForEachRow(dialog, list, [&](ListBoxItem& row) {
      MapRecord* map = MapWithId(element, row.GetId());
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
  AfterEdit(changed);
}

// The listed maps take the rows' order in the places they hold in the
// element's list; the others stay where they are.
void MapListProviderBase::TextureListApplyOrder(Element* element, FWWindow* dialog, std::int32_t list) {
  const std::vector<MapRecord*> rows = RowMaps(element, dialog, list, false);
  std::vector<MapRecord*> all = MapsOf(element);
  if (rows.empty()) return;
  std::size_t next = 0;
  bool moved = false;
  for (MapRecord*& slot : all) {
    if (std::find(rows.begin(), rows.end(), slot) == rows.end()) continue;
    moved = moved || slot != rows[next];
    slot = rows[next++];
  }
  if (!moved) return;
  ObjectNode* head = nullptr;
  ObjectNode* last = nullptr;
  for (MapRecord* map : all) {
    map->previous = last;
    map->next = nullptr;
    if (last) last->next = map;
    else head = map;
    last = map;
  }
  Element_SetTextureMaps(element, head);
  OrderChannelsOf(element);
  AfterEdit(rows);
}

bool MapListProviderBase::TextureListMarkSelected(Element* element, FWWindow* dialog, std::int32_t list) {
  const std::vector<MapRecord*> selected = RowMaps(element, dialog, list, true);
  for (MapRecord* map : selected) map->listMarks |= kMapListMark;
  return !selected.empty();
}

void MapListProviderBase::MapRecordListClearMarks(Element* element) {
  for (MapRecord* map : MapsOf(element)) map->listMarks &= ~kMapListMark;
}

// The selected rows' maps as 'TWMP', through the list mark the copy
// takes its maps by.
void MapListProviderBase::TextureListCopySelected(Element* element, FWWindow* dialog, std::int32_t list) {
  if (!element || !TextureListMarkSelected(element, dialog, list)) return;
  MapsCopyToClipboard(Element_GetTextureMaps(element), Element_GetChannels(element));
  MapRecordListClearMarks(element);
}

// The selected maps are taken first: removing them while walking the
// element's list would skip the map behind each removed one.
bool MapListProviderBase::TextureListDeleteSelected(Element* element, FWWindow* dialog, std::int32_t list) {
  const std::vector<MapRecord*> selected = RowMaps(element, dialog, list, true);
  if (selected.empty()) return false;
  const bool environment = AnyEnvironmentMap(selected);
  {
    DialogUndoStep step;
    for (MapRecord* map : selected) {
      MapListProvider_PrepareForUndo(map);
      if (UndoServices* undo = Recorder()) undo->Undo_RecordDeletion(map);
      Element_SetTextureMaps(element, MissingFile_Unlink(Element_GetTextureMaps(element), map));
      MapRecordFree(map);
    }
  }
  AfterEdit(environment);
  return true;
}

bool MapListProviderBase::TextureListReplaceSelectedImages(Element* element, FWWindow* dialog, std::int32_t list) {
  std::vector<MapRecord*> changed;
  DialogUndoStep step;
  for (MapRecord* map : RowMaps(element, dialog, list, true)) {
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
    RecordChange(map);
    TakeImage(*map, source);
    changed.push_back(map);
  }
  AfterEdit(changed);
  return !changed.empty();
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
    }
  } catch (...) {
    MapRecordFree(map);
    return nullptr;
  }
  {
    DialogUndoStep step;
    AppendMap(element, map);
    MapRecordCreateChannels(*map, true);
    MapRecordFit(*map);
    OrderChannelsOf(element);
  }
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

void MapListProviderBase::ApplyMapListToElement(Element* element, ObjectNode* maps, MapChannelData*,
                                                std::int16_t mapType, std::int16_t mode, std::int32_t fitting) {
  if (!element) return;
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
  }
}

// Linked environment maps share one rotation: the map takes the rotation
// curves of the first other linked one, each recorded for undo first.
void LinkedEnvironmentMapsShareRotation(MapRecord* map) {
  const MapRecord* other = map ? FirstOtherLinkedEnvironmentMap(map) : nullptr;
  if (!other || !map->owner || !other->owner) return;
  for (int axis = 0; axis < 3; ++axis) {
    const std::int32_t id = map->placementChannels[MapChannels::kRotationX + axis];
    Channel* target = id ? Channel_FindById(Element_GetChannels(map->owner), id) : nullptr;
    const std::int32_t from = other->placementChannels[MapChannels::kRotationX + axis];
    const Channel* source = from ? Channel_FindById(Element_GetChannels(other->owner), from) : nullptr;
    if (!target || !source) continue;
    if (UndoServices* undo = Recorder()) undo->Undo_RecordChannel(map->owner, id);
    Channel_CopyCurve(source, target);
    Channel_RetimeCurrent(target);
  }
}

void LinkedEnvironmentMapsSetRotation(MapRecord* map, int axis) {
  if (!map || axis < 0 || axis > 2 || !MapRecordIsEnvironmentMap(*map) || !(map->mapFlags & kEnvironmentLink)) return;
  const std::int32_t slot = MapChannels::kRotationX + axis;
  double angle = map->rotation[axis];
  MapChannelScalar(*map, map->placementChannels[slot], MapTime(), &angle);
  for (std::int32_t kind : {kKindCamera, kKindWorld})
    for (Element* e = Element_FirstOfKind(kind); e; e = Element_NextOfKind(e))
      for (MapRecord* other : MapsOf(e)) {
        if (other == map || !MapRecordIsEnvironmentMap(*other) || !(other->mapFlags & kEnvironmentLink)) continue;
        const std::int32_t id = other->placementChannels[slot];
        if (Channel* c = id ? Channel_FindById(Element_GetChannels(e), id) : nullptr) {
          Channel_SetValue(c, ValueTypeDouble, &angle, 0);
        } else {
          MapRecordUndoField(other, 30 + 10 * axis);
          other->rotation[axis] = angle;
        }
      }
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
