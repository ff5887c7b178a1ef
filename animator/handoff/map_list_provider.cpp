#include "animator/handoff/map_list_provider.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "animator/dialogs/open_file_dialogs.h"
#include "animator/feedback/user_feedback_services.h"
#include "animator/files/material_clipboard.h"
#include "animator/files/procedure_parameter_chunks.h"
#include "animator/handoff/dialog_channel_values.h"
#include "animator/handoff/missing_file_passes.h"
#include "animator/scene/map_record.h"
#include "animator/materials/maps/map_record_fit.h"
#include "animator/materials/maps/map_record_life.h"
#include "animator/materials/maps/shader_settings.h"
#include "animator/media/vid_file_info.h"
#include "animator/scene/element_access.h"
#include "animator/scene/map_record.h"
#include "animator/scene/undo_services.h"
#include "animator/shell/app_services.h"
#include "framework/controls/control_access.h"
#include "framework/controls/list_box.h"
#include "framework/view_manager.h"

using Atlas::ObjectNode;

namespace {

constexpr std::int16_t kAlerts = 25102;
constexpr std::int16_t kShaderTakesNoImage = 202;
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

class Provider final : public MapListServices {
 public:
  void MapList_Install(FWWindow* dialog, Element* const*, const MapListSetup& setup) override {
    if (!dialog || ListOf(dialog, setup.list)) return;
    FWView* placeholder = dialog->ViewMngr().FindViewById(setup.placeholder);
    if (!placeholder || !placeholder->GetParent()) return;
    auto* list = new ListBox;
    list->Init(dialog, placeholder->GetFrame());
    list->SetFlags(kListFlags);
    list->SetItemId(setup.list);
    list->SetCommandTarget(dialog);
    placeholder->GetParent()->AddLastChild(list);
  }

  void MapList_ApplyFirstMarks(Element* element, FWWindow* dialog, std::int32_t list) override {
    DialogUndoStep step;
    ForEachRow(dialog, list, [&](ListBoxItem& row) {
      MapRecord* map = MapWithId(element, row.GetId());
      if (!map) return;
      const std::uint32_t options = map->options;
      const std::uint32_t wanted = row.IsChecked() ? options & ~kMapOptionOff : options | kMapOptionOff;
      if (wanted == options) return;
      RecordChange(map);
      map->options = wanted;
    });
  }

  // Which bit a list's second mark stands for is the list's owner's; the
  // lists here have none.
  void MapList_ApplySecondMarks(Element*, FWWindow*, std::int32_t) override {}

  // The listed maps take the rows' order in the places they hold in the
  // element's list; the others stay where they are.
  void MapList_ApplyOrder(Element* element, FWWindow* dialog, std::int32_t list) override {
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
  }

  bool MapList_MarkSelected(Element* element, FWWindow* dialog, std::int32_t list) override {
    const std::vector<MapRecord*> selected = RowMaps(element, dialog, list, true);
    for (MapRecord* map : selected) map->listMarks |= kMapListMark;
    return !selected.empty();
  }

  void MapList_ClearMarks(Element* element) override {
    for (MapRecord* map : MapsOf(element)) map->listMarks &= ~kMapListMark;
  }

  // The selected rows' maps as 'TWMP', through the list mark the copy
  // takes its maps by.
  void MapList_CopySelected(Element* element, FWWindow* dialog, std::int32_t list) override {
    if (!element || !MapList_MarkSelected(element, dialog, list)) return;
    MapsCopyToClipboard(Element_GetTextureMaps(element), Element_GetChannels(element));
    MapList_ClearMarks(element);
  }

  bool MapList_DeleteSelected(Element* element, FWWindow* dialog, std::int32_t list) override {
    const std::vector<MapRecord*> selected = RowMaps(element, dialog, list, true);
    if (selected.empty()) return false;
    DialogUndoStep step;
    for (MapRecord* map : selected) {
      MapListProvider_PrepareForUndo(map);
      if (UndoServices* undo = Recorder()) undo->Undo_RecordDeletion(map);
      Element_SetTextureMaps(element, MissingFile_Unlink(Element_GetTextureMaps(element), map));
      MapRecordFree(map);
    }
    return true;
  }

  bool MapList_ReplaceSelected(Element* element, FWWindow* dialog, std::int32_t list) override {
    bool replaced = false;
    DialogUndoStep step;
    for (MapRecord* map : RowMaps(element, dialog, list, true)) {
      if (map->projection == kProjectionShaderMap) {
        ShowAlertFromList(kAlertNote, kAlerts, kShaderTakesNoImage);
        continue;
      }
      VideoImage::Vid_FileLocator source;
      if (!AskForTextureFileFromRecord(source, map)) break;  // Cancel ends the round
      RecordChange(map);
      TakeImage(*map, source);
      replaced = true;
    }
    return replaced;
  }

  ObjectNode* MapList_SelectedMap(Element* element, FWWindow* dialog, std::int32_t list) override {
    const std::vector<MapRecord*> selected = RowMaps(element, dialog, list, true);
    return selected.empty() ? nullptr : selected.front();
  }

  ObjectNode* MapRecord_NewFromFile(Element* element, std::int32_t code, std::int16_t mapType,
                                    std::int32_t) override {
    if (!element) return nullptr;
    VideoImage::Vid_FileLocator source;
    if (!AskForTextureFile(source)) return nullptr;
    MapRecord* map = MapRecordCreate(element, 1, code > 0 ? std::int16_t(code) : 1, mapType, 3, nullptr);
    TakeImage(*map, source);
    DialogUndoStep step;
    AppendMap(element, map);
    return map;
  }

  bool MapRecordCopyFileRef(const ObjectNode* map, VideoImage::Vid_FileLocator* out) override {
    const MapRecord* m = AsMap(const_cast<ObjectNode*>(map));
    if (!m || m->imageFile.Locator().IsEmpty()) return false;
    if (out) *out = m->imageFile;
    return true;
  }

  // The rows show no icon of their own.
  std::int16_t MapRecordGetIconID(const ObjectNode*) override { return 0; }

  // The program has no texture dialog yet: opening a shader map's row shows
  // the shader's own settings, what its "Open and Settings" ends with.
  void TextureDialog_OpenFor(ObjectNode* map) override {
    if (MapRecord* m = AsMap(map)) MapRecordOpenShaderSettings(*m);
  }

  void AddMapsToElement(Element* element, ObjectNode* maps, MapChannelData*, std::int16_t mapType,
                        std::int16_t mode, std::int32_t fitting) override {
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
};

}  // namespace

void MapListProvider_PrepareForUndo(ObjectNode* node) {
  if (MapRecord* map = AsMap(node)) MapRecordPrepareForUndo(*map);
}

MapListServices& MapListProvider() {
  static Provider provider;
  return provider;
}

void MapListProvider_Install() {
  MapLists::Install(&MapListProvider());
  static EmptyParts parts;
  if (!MapPartSlot::Get()) MapPartSlot::Install(&parts);
}

void MapListProvider_Uninstall() { MapLists::Install(nullptr); }
