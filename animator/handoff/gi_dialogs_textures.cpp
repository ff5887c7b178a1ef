// The global illumination dialog's list of environment images: the world's
// maps of type 18, their on switches, the buttons that add, replace and
// delete them, and maps dropped on the list.
#include <algorithm>
#include <exception>
#include <vector>

#include "animator/feedback/user_feedback_services.h"
#include "animator/handoff/gi_dialogs.h"
#include "animator/handoff/gi_dialogs_hdri.h"
#include "animator/handoff/map_list_provider.h"
#include "animator/handoff/dialog_channel_values.h"
#include "animator/materials/map_list_services.h"
#include "animator/scene/map_record.h"
#include "animator/materials/maps/map_record_life.h"
#include "animator/scene/element_access.h"
#include "animator/scene/map_record.h"
#include "animator/scene/undo_services.h"
#include "animator/shell/app_services.h"
#include "animator/shell/dialog_helpers.h"
#include "base/string_lists.h"
#include "framework/controls/list_box.h"
#include "framework/draw/disk_image.h"
#include "framework/icon_cache.h"
#include "framework/view_manager.h"

namespace {

constexpr std::int16_t kAlerts = 25102;
constexpr std::int32_t kReplace = 41;
constexpr std::int32_t kDelete = 42;
constexpr std::int32_t kTextures = 1029;
MapRecord* AsMap(Atlas::ObjectNode* node) { return static_cast<MapRecord*>(node); }

bool IsGITexture(const Atlas::ObjectNode* node) {
  return (*static_cast<const MapRecord*>(node)).mapType == kGITextureType;
}

// The world's maps in list order; the row ids are positions in it.
std::vector<Atlas::ObjectNode*> Maps(const Element* world) {
  std::vector<Atlas::ObjectNode*> maps;
  for (Atlas::ObjectNode* m = Element_GetTextureMaps(world); m; m = Atlas::ObjectNodeNext(m)) maps.push_back(m);
  return maps;
}

// The rows carry the maps' node ids.
Atlas::ObjectNode* MapWithId(const Element* world, std::int32_t id) {
  for (Atlas::ObjectNode* m : Maps(world))
    if (Atlas::ObjectNodeID(m) == id) return m;
  return nullptr;
}

template <class Rows>
void ForEachRow(ListBox* list, Rows rows) {
  for (ListNode<ListBoxItem>* n = list->Items().Head(); n; n = n->next) rows(*n->item);
}

}  // namespace

void DFWDialogGlobalIllumination::RefreshTextureList() {
  // The rows are the world's environment images; what each row shows is
  // the lists' own.
  textures_->RemoveAllItems();
  for (Atlas::ObjectNode* map : Maps(World()))
    if (IsGITexture(map)) textures_->AddItem(FWDynamicString(), Atlas::ObjectNodeID(map), nullptr);
  if (MapListServices* lists = MapLists::Get()) lists->TextureListRefreshItems(World(), this, kTextures);
  UpdateTextureButtons();
}

std::vector<Atlas::ObjectNode*> DFWDialogGlobalIllumination::SelectedTextures() const {
  std::vector<Atlas::ObjectNode*> selected;
  ForEachRow(textures_, [&](ListBoxItem& row) {
    if (!row.IsSelected()) return;
    if (Atlas::ObjectNode* map = MapWithId(World(), row.GetId())) selected.push_back(map);
  });
  return selected;
}

void DFWDialogGlobalIllumination::UpdateTextureButtons() {
  const bool any = !SelectedTextures().empty();
  Dialog_SetControlActive(this, kReplace, any);
  Dialog_SetControlActive(this, kDelete, any);
}

void DFWDialogGlobalIllumination::TextureListChanged(Element* world) {
  if (textures_->GetNotificationKind() == kOutlineRowsMoved) {
    if (MapListServices* lists = MapLists::Get()) lists->TextureListApplyOrder(world, this, kTextures);
    RefreshTextureList();
    return;
  }
  if (MapListServices* lists = MapLists::Get()) {
    // The row's mark is the map's list flag: bit 15 for these environment maps.
    lists->TextureListApplyOnChecks(world, this, kTextures);
    lists->TextureListApplyFlagChecks(world, this, kTextures);
  }
  UpdateTextureButtons();
  if (IsDoubleClick()) {
    const std::vector<Atlas::ObjectNode*> selected = SelectedTextures();
    if (selected.empty()) return;
    // The HDRI options: what an environment image of GI has to set.
    RunHDRIDialog(AsMap(selected.front()), nullptr);
  }
}

void DFWDialogGlobalIllumination::AddTexture(Element* world) {
  MapListServices* lists = MapLists::Get();
  if (!lists) return;
  if (lists->MapRecordAddFromChosenFile(world, 0, kGITextureType, 0)) RefreshTextureList();
}

void DFWDialogGlobalIllumination::ReplaceTextures(Element* world) {
  MapListServices* lists = MapLists::Get();
  if (lists && lists->TextureListReplaceSelectedImages(world, this, kTextures)) RefreshTextureList();
}

void DFWDialogGlobalIllumination::DeleteTextures(Element* world) {
  MapListServices* lists = MapLists::Get();
  if (lists && lists->TextureListDeleteSelected(world, this, kTextures)) RefreshTextureList();
}

bool GIDialogTextureListHasFocus() {
  DFWDialogGlobalIllumination* d = GlobalIlluminationDialog();
  return d && d->IsVisible() && d->ViewMngr().GetFocusView() == d->TextureList();
}

std::vector<Atlas::ObjectNode*> GIDialogTextureSelection() {
  DFWDialogGlobalIllumination* d = GlobalIlluminationDialog();
  return d ? d->SelectedTextures() : std::vector<Atlas::ObjectNode*>{};
}

void GIDialogCopyTextures() {
  DFWDialogGlobalIllumination* d = GlobalIlluminationDialog();
  MapListServices* lists = MapLists::Get();
  if (d && lists && d->World()) lists->TextureListCopySelected(d->World(), d, kTextures);
}

void GIDialogSelectTextureList(std::int32_t kind) {
  DFWDialogGlobalIllumination* d = GlobalIlluminationDialog();
  if (kind != kGITextureType || !d) return;
  d->ViewMngr().SetFocusView(d->TextureList());
}

bool GITextureDrop(Element* world, const Atlas::ObjectNode* maps, Channel* channels) {
  MapListServices* lists = MapLists::Get();
  if (!world || !maps || !lists) return false;
  // The maps the world had: a failure part way takes back whatever the
  // failed drop put into the list.
  const std::vector<Atlas::ObjectNode*> before = Maps(world);
  try {
    lists->AddMapsToElement(world, const_cast<Atlas::ObjectNode*>(maps), channels, kGITextureType, 0, kMapFittingOwn);
  } catch (const std::exception& e) {
    Atlas::ObjectNode* head = Element_GetTextureMaps(world);
    for (Atlas::ObjectNode* m : Maps(world)) {
      if (std::find(before.begin(), before.end(), m) != before.end()) continue;
      head = Atlas::ObjectNodeUnlink(head, m);
      MapRecordFree(AsMap(m));
    }
    Element_SetTextureMaps(world, head);
    FWDynamicString text;
    GetIndStringToFWString(text, kAlerts, 210);
    text.SubstituteParam(FWDynamicString(e.what()), 0);
    ShowAlert(kAlertStop, text);
    GIDialogRefreshTextureList();
    return false;
  }
  GIDialogRefreshTextureList();
  return true;
}

namespace {

// The texture list's drop target: what lands on it, and what is dragged out
// of it, belongs to the dialog's world of the moment.
class GITextureDropTarget final : public CTextureDrop {
 public:
  GITextureDropTarget() : CTextureDrop(nullptr, &world_) {}
  void Use(DFWDialogGlobalIllumination* dialog) {
    dialog_ = dialog;
    SetDialog(dialog);
  }
  void Drop(FWDragBundle* bundle, ListBox* list) override {
    world_ = dialog_ ? dialog_->World() : nullptr;
    CTextureDrop::Drop(bundle, list);
  }
  bool StartDrag(FWEvent* event, ListBox* list) override {
    world_ = dialog_ ? dialog_->World() : nullptr;
    return CTextureDrop::StartDrag(event, list);
  }
  void AddMaps(Atlas::ObjectNode* maps, Channel* channels, std::int32_t) override {
    GITextureDrop(world_, maps, channels);
  }

 private:
  DFWDialogGlobalIllumination* dialog_ = nullptr;
  Element* world_ = nullptr;
};

}  // namespace

ListBoxDrop* GIDialogTextureDropTarget(DFWDialogGlobalIllumination* dialog) {
  // One dialog at a time.
  static GITextureDropTarget target;
  target.Use(dialog);
  return &target;
}
