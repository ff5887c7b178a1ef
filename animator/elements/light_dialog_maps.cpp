// The light dialog's texture-map list (1182): the light's maps of map kind
// 23 with their marks, the new, delete and replace buttons, maps dropped or
// pasted on the list, and the focus frame the shell's Copy asks about.  The
// list itself is the materials' shared map list.
#include <memory>

#include "animator/elements/camera_map_fields.h"
#include "animator/elements/light_dialog.h"
#include "animator/elements/light_dialog_parts.h"
#include "animator/materials/map_list_services.h"
#include "animator/scene/element_access.h"
#include "animator/shell/dialog_helpers.h"
#include "base/object_list.h"
#include "framework/controls/control_access.h"
#include "framework/controls/list_box.h"
#include "framework/controls/list_box_item.h"
#include "framework/controls/outline_view.h"
#include "framework/view_manager.h"

namespace {

constexpr std::int32_t kList = 1182;
constexpr std::int16_t kLightMapKind = 23;

ListBox* List(FWWindow* d) { return FWFindControl<ListBox>(d, kList); }

// Delete and Replace act on selected rows only.
void DimButtons(DFWDialogLight* d) {
  ListBox* box = List(d);
  const bool none = !box || !box->HasSelection();
  Dialog_SetControlActive(d, 223, !none);
  Dialog_SetControlActive(d, 224, !none);
}

LightElement* Shown() { return Light_Record(LightDialogElement()); }

// Maps dropped on the list join the shown light as its texture maps.
class LightTextureDrop final : public CTextureDrop {
 public:
  using CTextureDrop::CTextureDrop;
  void AddMaps(Atlas::ObjectNode* maps, Channel* channels, std::int32_t) override {
    FillLightDialogList(maps, channels);
  }
};

}  // namespace

void LightDialogInstallMapList(DFWDialogLight* d, Element* const* light) {
  MapListServices* lists = MapLists::Get();
  if (!lists) return;
  // One light dialog at a time, and one drop target for it.
  static std::unique_ptr<LightTextureDrop> drop;
  drop = std::make_unique<LightTextureDrop>(d, light);
  lists->TextureListCreate(d, light, MapListSetup{kList, 182, 222, 224, 223}, drop.get());
}

void LightDialogFillMapList(DFWDialogLight* d, LightElement* l) {
  MapListServices* lists = MapLists::Get();
  if (ListBox* box = List(d)) {
    // The list's rows are the light's maps; what each row shows is the
    // lists' own.
    box->RemoveAllItems();
    for (Atlas::ObjectNode* map = Element_GetTextureMaps(l); map; map = Atlas::ObjectNodeNext(map))
      if (CameraMap_Type(map) == kLightMapKind) box->AddItem(FWDynamicString(), Atlas::ObjectNodeID(map), nullptr);
    if (lists) lists->TextureListRefreshItems(l, d, kList);
  }
  DimButtons(d);
  LightDialogRefreshAreaEmission(d, l);
}

bool LightDialogMapListControl(DFWDialogLight* d, LightElement* l, std::int32_t item) {
  if (item != kList && item != 222 && item != 223 && item != 224) return false;
  MapListServices* lists = MapLists::Get();
  if (!lists) return true;
  switch (item) {
    case kList: {
      ListBox* box = List(d);
      switch (box ? box->GetNotificationKind() : 0) {
        case kOutlineChecksChanged: lists->TextureListApplyOnChecks(l, d, kList); break;
        case kOutlineMarksChanged: lists->TextureListApplyFlagChecks(l, d, kList); break;
        case kOutlineRowsMoved: lists->TextureListApplyOrder(l, d, kList); break;
        case kOutlineActivated:
          if (Atlas::ObjectNode* map = lists->TextureListGetSelectedMap(l, d, kList)) lists->TextureDialog_OpenForMap(map);
          break;
        default: break;
      }
      DimButtons(d);
      LightDialogRefreshAreaEmission(d, l);
      return true;
    }
    case 222:
      if (lists->MapRecordAddFromChosenFile(l, 2, kLightMapKind, 1)) LightDialogFillMapList(d, l);
      return true;
    case 223:
      if (lists->TextureListDeleteSelected(l, d, kList)) LightDialogFillMapList(d, l);
      return true;
    default:
      if (lists->TextureListReplaceSelectedImages(l, d, kList)) LightDialogFillMapList(d, l);
      return true;
  }
}

void FillLightDialogList(Atlas::ObjectNode* maps, Channel* channels) {
  DFWDialogLight* d = LightDialog();
  LightElement* l = Shown();
  MapListServices* lists = MapLists::Get();
  if (!d || !l || !lists) return;
  try {
    lists->AddMapsToElement(l, maps, channels, kLightMapKind, 2, 0);
  } catch (...) {
    return;  // what was added stays; the list is not refilled
  }
  LightDialogFillMapList(d, l);
}

bool LightDialogListHasFocus() {
  const DFWDialogLight* d = LightDialog();
  return d && d->focusFrame == 181;
}

bool LightDialogListFocus(bool* hasSelection) {
  if (!LightDialogListHasFocus()) return false;
  if (hasSelection) {
    ListBox* box = List(LightDialog());
    *hasSelection = box && box->HasSelection();
  }
  return true;
}

void LightDialogCopyMaps() {
  DFWDialogLight* d = LightDialog();
  MapListServices* lists = MapLists::Get();
  if (d && lists && Shown()) lists->TextureListCopySelected(Shown(), d, kList);
}

void DFWDialogLight::FocusChanged(FWView* view) {
  const std::int32_t frame = view && view->GetItemId() == kList ? 181 : 0;
  if (frame == focusFrame) return;
  focusFrame = frame;
  Dialog_InvalidateControl(this, 181);
}
