#include "animator/materials/texture_ui/texture_lists.h"
#include "animator/materials/maps/map_record_lists.h"

#include <memory>

#include "animator/channels/channel.h"
#include "animator/elements/camera_lock_set.h"
#include "animator/feedback/user_feedback_services.h"
#include "animator/handoff/dialog_channel_values.h"
#include "animator/materials/map_popup_services.h"
#include "animator/materials/maps/map_record_kinds.h"
#include "animator/materials/maps/map_record_life.h"
#include "animator/materials/maps/shader_settings.h"
#include "animator/materials/maps/shader_values.h"
#include "animator/materials/texture_ui/keyed_list_box.h"
#include "animator/materials/texture_ui/map_dialog_operations.h"
#include "animator/materials/texture_ui/texture_dialog.h"
#include "animator/materials/texture_ui/texture_scrap.h"
#include "animator/plugin_host/shader_libraries.h"
#include "animator/plugin_host/shader_scrap.h"
#include "animator/scene/element_access.h"
#include "animator/shell/app_services.h"
#include "framework/controls/control_access.h"
#include "framework/controls/list_box_item.h"
#include "framework/drag_drop.h"
#include "framework/draw/disk_image.h"
#include "framework/draw/image_buffer.h"
#include "framework/draw_context.h"
#include "framework/icon_cache.h"
#include "framework/view_manager.h"

namespace {

constexpr int kCameraLinkBit = 23;
constexpr std::int32_t kFirstRowIcon = 750, kLastRowIcon = 759;
constexpr std::int16_t kAlerts = 25102, kNotAPicture = 143;
constexpr std::int16_t kDroppedShaderRole = 1, kDroppedShaderType = 9;

// The dragged data's bytes; false without both an address and a length.
bool BytesOf(const FWDragScrap& scrap, const void** bytes, std::uint32_t* length) {
  scrap.GetData(bytes, length);
  return *bytes && *length;
}

// One shader map of each entry that names a shader plug-in, in entry order,
// with the entry's parameters or the file's own.
Atlas::ObjectNode* ShaderMapsOf(const ShaderScrapContents& shaders) {
  Atlas::ObjectNode* head = nullptr;
  Atlas::ObjectNode* last = nullptr;
  try {
    for (const ShaderScrapContents::Entry& entry : shaders.Entries()) {
      if (!IsClassicShaderPlugIn(entry.file)) continue;
      MapRecord* map = MapRecordCreate(nullptr, kDroppedShaderRole, kProjectionShaderMap, kDroppedShaderType, 3, nullptr);
      if (last) Atlas::ObjectNodeInsertAfter(last, map);
      else head = map;
      last = map;
      map->frameCountOverride = 1;
      map->imageFile = entry.file;
      MapRecordSetShader(*map, entry.parameters ? ShaderValuesCreateFrom(entry.parameters.get())
                                                : ShaderValuesCreateForFile(entry.file));
    }
  } catch (...) {
    MapRecordListFree(head);
    throw;
  }
  return head;
}

// Hands one dragged item to the dialog: its maps and channels are added to
// the target list's element, then freed.  False when the item cannot be
// read.
bool ReceiveData(CTextureDrop& drop, const FWDragScrap& scrap, ListBox* target) {
  const void* bytes = nullptr;
  std::uint32_t length = 0;
  if (!BytesOf(scrap, &bytes, &length)) return false;
  Atlas::ObjectNode* maps = nullptr;
  Channel* channels = nullptr;
  struct Freed {
    Atlas::ObjectNode*& maps;
    Channel*& channels;
    ~Freed() {
      MapRecordListFree(maps);
      ChannelList_Free(channels);
    }
  } freed{maps, channels};
  try {
    if (scrap.GetType() == ShaderScrap::kType) {
      const ShaderScrapContents shaders(bytes, length);
      maps = ShaderMapsOf(shaders);
      // A single file that is no shader was dropped by mistake; among
      // several, the shaders are taken and the rest passed over.
      if (shaders.Entries().size() == 1 && !maps) ShowAlertFromList(kAlertNote, kAlerts, kNotAPicture);
    } else if (!TextureScrapReader(bytes, length).Read(&maps, &channels)) {
      return false;
    }
  } catch (...) {
    return false;
  }
  if (maps) drop.AddMaps(maps, channels, target->GetItemId());
  return true;
}

// The map a row of the list stands for: a keyed list finds it among all
// its elements, another among the drop's element's maps.
MapRecord* RowMap(CTextureDrop& drop, ListBox* list, std::int32_t key) {
  if (auto* keyed = dynamic_cast<ListBoxPKey*>(list)) return keyed->FindMap(key);
  Element* element = drop.ShownElement();
  Atlas::ObjectNode* maps = element ? Element_GetTextureMaps(element) : nullptr;
  return static_cast<MapRecord*>(maps ? Atlas::ObjectNodeFindID(maps, key) : nullptr);
}

}  // namespace

ListBox* TextureLists::TextureListCreate(FWWindow* dialog, Element* const* element, const MapListSetup& setup,
                                         CTextureDrop* drop, ListBox* existing) {
  ListBox* list = existing ? existing : new ListBoxPKey(element, setup);
  if (!InstallList(dialog, setup, list)) return nullptr;
  if (drop) list->SetDropHandler(drop);
  return list;
}

bool TextureLists::TextureDropCanAccept(FWDragBundle* bundle) {
  return bundle && (bundle->HasScrap(TextureScrap::kType) || bundle->HasScrap(ShaderScrap::kType));
}

// Dropped texture maps and then shaders join the target's element in one
// undo step; nothing lands on the list the drag came from, or on one that
// is dimmed or hidden.
bool TextureLists::TextureDropReceive(CTextureDrop& drop, FWDragBundle* bundle, ListBox* target) {
  if (!bundle || !target || target == drop.SourceList() || target->IsDisabled() || !target->IsShown()) return false;
  bool handled = false;
  DialogUndoStep step;
  for (Atlas::FourCC type : {TextureScrap::kType, ShaderScrap::kType})
    if (const FWDragScrap* scrap = bundle->FindScrap(type)) handled = ReceiveData(drop, *scrap, target) || handled;
  return handled;
}

// The selected rows' maps, each with its owner's channels, drag out as
// texture maps; the list is the drag's source while it runs.
bool TextureLists::TextureDropBeginDrag(CTextureDrop& drop, FWEvent* event, ListBox* source) {
  if (!source) return false;
  std::vector<MapRecord*> maps;
  for (ListNode<ListBoxItem>* n = source->Items().Head(); n; n = n->next)
    if (n->item->IsSelected())
      if (MapRecord* map = RowMap(drop, source, n->item->GetId())) maps.push_back(map);
  std::unique_ptr<TextureScrap> scrap = TextureScrapOfMaps(maps);
  if (!scrap) return false;
  drop.SetSourceList(source);
  RunTextureScrapDrag(std::move(scrap), event, drop.Dialog());
  drop.SetSourceList(nullptr);
  return false;
}

// A camera map's link set changes with its flag, in the same undo step, so
// that Undo takes both back; a declined change puts the row's check back.
void TextureLists::TextureListApplyFlagChecks(Element* element, FWWindow* dialog, std::int32_t list) {
  auto* box = dialog ? FWFindControl<ListBox>(dialog, list) : nullptr;
  if (!box) return;
  DialogUndoStep step;
  const MapIndexById index(Element_GetTextureMaps(element));
  for (ListNode<ListBoxItem>* n = box->Items().Head(); n; n = n->next) {
    ListBoxItem& row = *n->item;
    MapRecord* map = index.Find(row.GetId());
    if (!map || MapRecordListFlagBit(*map) != kCameraLinkBit) continue;
    const bool linked = map->mapFlags & (1u << kCameraLinkBit);
    if (row.IsMarked() == linked) continue;
    CLSet& links = GetGlobalCLSet();
    if (!links.ConfirmMapLink(map)) {
      row.SetMarked(linked);
      continue;
    }
    links.UpdateMapLink(map);
  }
  MapListProviderBase::TextureListApplyFlagChecks(element, dialog, list);
}

namespace {

// A map's row opens the texture dialog; its shader's settings come from the
// shader host's dialog.
class MapPopupLink final : public MapPopupServices {
 public:
  void TextureDialog_OpenForMap(MapRecord* map) override { ::TextureDialog_OpenForMap(map); }
  void MapRecordOpenShaderSettings(MapRecord* map) override {
    if (map) ::MapRecordOpenShaderSettings(*map);
  }
  bool TextureDialog_IsCurrentMap(const MapRecord* map) override { return ::TextureDialog_IsCurrentMap(map); }
  void TextureDialog_Refresh() override { ::TextureDialog_Refresh(); }
  void TextureDialog_RequestImageReload() override { ::TextureDialog_RequestImageReload(); }
  bool MapRecordAffectsViews(const MapRecord* map) override { return ::MapRecordAffectsViews(map); }
};

}  // namespace

void TextureLists_Install() {
  static TextureLists lists;
  static MapPopupLink popups;
  MapListProvider_Install(&lists);
  MapPopups::Install(&popups);
  for (std::int32_t id = kFirstRowIcon; id <= kLastRowIcon; ++id)
    if (!FindCachedIcon(id)) AddCachedIcon(id);
}

void TextureLists_Uninstall() {
  MapPopups::Install(nullptr);
  MapListProvider_Uninstall();
}
