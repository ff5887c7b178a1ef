#include "animator/materials/texture_ui/texture_lists.h"

#include "animator/elements/camera_lock_set.h"
#include "animator/handoff/dialog_channel_values.h"
#include "animator/materials/map_popup_services.h"
#include "animator/materials/maps/map_record_kinds.h"
#include "animator/materials/maps/shader_settings.h"
#include "animator/materials/texture_ui/texture_dialog.h"
#include "animator/materials/texture_ui/keyed_list_box.h"
#include "animator/scene/element_access.h"
#include "framework/controls/control_access.h"
#include "framework/controls/list_box_item.h"
#include "framework/icon_cache.h"

namespace {

constexpr int kCameraLinkBit = 23;
constexpr std::int32_t kFirstRowIcon = 750, kLastRowIcon = 759;

}  // namespace

void TextureLists::TextureListCreate(FWWindow* dialog, Element* const* element, const MapListSetup& setup) {
  InstallList(dialog, setup, new ListBoxPKey(element, setup));
}

// A camera map's link set changes with its flag, in the same undo step, so
// that Undo takes both back; a declined change puts the row's check back.
void TextureLists::TextureListApplyFlagChecks(Element* element, FWWindow* dialog, std::int32_t list) {
  auto* box = dialog ? FWFindControl<ListBox>(dialog, list) : nullptr;
  if (!box) return;
  DialogUndoStep step;
  for (ListNode<ListBoxItem>* n = box->Items().Head(); n; n = n->next) {
    ListBoxItem& row = *n->item;
    auto* map = static_cast<MapRecord*>(Atlas::ObjectNodeFindID(Element_GetTextureMaps(element), row.GetId()));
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
