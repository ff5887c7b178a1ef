/*
 * Shows the environment maps of a world and one camera in a two-level list and carries out the
 * commands on them. Opening or refreshing picks the elements, collects their maps by kind and
 * rebuilds the rows. The row key links a row back to its data: a negative key stands for a
 * category, a positive one is a map id, and the selection is turned into key, category and owner
 * before a command acts. Switches and drops change the maps inside an undo step, after which the
 * other dialogs are refreshed. A single dialog object is shared by the module functions, which
 * test for it first.
 */
#include "animator/materials/ibl/environment_ui/environment_dialog.h"

#include <exception>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "animator/channels/channel.h"
#include "animator/elements/camera_dialog.h"
#include "animator/feedback/user_feedback_services.h"
#include "animator/files/project_state.h"
#include "animator/handoff/gi_dialogs.h"
#include "animator/handoff/map_list_provider.h"
#include "animator/materials/environment_dialog_services.h"
#include "animator/materials/ibl/ibl_file.h"
#include "animator/materials/ibl/ibl_preset_folders.h"
#include "animator/materials/ibl/ibl_preset_load.h"
#include "animator/materials/ibl/ibl_preset_save.h"
#include "animator/materials/ibl/ibl_preset_services.h"
#include "animator/materials/ibl/ibl_project_state.h"
#include "animator/materials/maps/map_record_kinds.h"
#include "animator/materials/maps/map_record_names.h"
#include "animator/materials/surfaces/surface_links.h"
#include "animator/materials/maps/map_record_life.h"
#include "animator/materials/texture_ui/texture_dialog.h"
#include "animator/materials/texture_ui/texture_scrap.h"
#include "animator/media/vid_file_locator.h"
#include "animator/palettes/tw_display_analyze.h"
#include "animator/rigging/commands/world_dialog.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/ibl_light_set.h"
#include "animator/scene/map_record.h"
#include "animator/scene/scene_owner_services.h"
#include "animator/scene/scene_undo_step.h"
#include "animator/scene/selection_set_popup.h"
#include "animator/scene/undo_ring.h"
#include "animator/scene/undo_services.h"
#include "animator/shell/app_services.h"
#include "animator/shell/dialog_helpers.h"
#include "animator/shell/element_dialog_edit.h"
#include "animator/shell/startup_sequence.h"
#include "animator/views/view_element.h"
#include "base/object_list.h"
#include "base/string_lists.h"
#include "framework/controls/control_access.h"
#include "framework/controls/popup.h"
#include "framework/draw/disk_image.h"
#include "framework/drag_drop.h"
#include "framework/icon_cache.h"
#include "framework/op_menu.h"
#include "framework/view_manager.h"

namespace {

constexpr std::int16_t kImageKindNames = 21213;
constexpr std::int16_t kDialogTitles = 25500, kTitleItem = 18;
constexpr std::int16_t kTips = 25607;
constexpr std::int16_t kAlerts = 25102, kDropFailed = 261;
constexpr std::int32_t kMarkImage = 5, kMarkIcon = 41;
constexpr std::int16_t kEnvironmentRole = 2;
constexpr std::int32_t kChosenProjection = 3;
constexpr std::uint32_t kLinkedBit = 1u << 15;
// Categories 0 and 1 show icon 500, the world's 564.
constexpr std::int32_t kCategoryIcons[kIBLImageKindCount] = {500, 500, 564, 564, 564, 564};

using Outline = FWOutlineView;
// These flags switch features off, so clearing them gives the list its mark column, expanders and
// tree lines.
constexpr std::uint32_t kClearedFlags = Outline::kNoMarkColumn | Outline::kNoExpanders | Outline::kNoTreeLines;
constexpr std::uint32_t kSetFlags =
    Outline::kNoEditing | Outline::kSingleSelection | Outline::kNoRubberBand | Outline::kNoRowDrag;

// Returns a reference so that creation and deletion can store through it. It is null before
// creation, after a failed creation and after deletion.
DFWDialogEnvironment*& TheDialog() {
  static DFWDialogEnvironment* dialog = nullptr;
  return dialog;
}

bool Shown() { return TheDialog() && TheDialog()->IsVisible(); }

// An empty placer means that a drop uses DefaultPlacement.
EnvironmentMapPlacer& Placer() {
  static EnvironmentMapPlacer placer;
  return placer;
}

// Zero for a control that is not a view.
std::int32_t ItemOf(FWEventHandler* control) {
  auto* view = dynamic_cast<FWView*>(control);
  return view ? view->GetItemId() : 0;
}

// The camera owns the maps of these two kinds; the world owns those of the other four.
bool IsCameraCategory(std::int32_t category) { return category == kIBLBackground || category == kIBLForeground; }

FWDynamicString MapRowText(const MapRecord& map) {
  FWDynamicString name;
  if (!map.imageFile.Locator().IsEmpty()) {
    VideoImage::Vid_FileLocator file = map.imageFile;
    file.GetDisplayName(name);
  }
  return name;
}

// Looks only in the cache, so a map without an icon id, or whose icon is not cached, gives null.
ImageBuffer* MapRowIcon(const MapRecord& map) {
  const std::int16_t id = MapRecordGetIconID(&map);
  return id > 0 ? FindCachedIcon(id) : nullptr;
}

// The map's switch word before it changes, for undo.
void RecordMapWord(MapRecord* map) {
  // Must run before the word is stored, otherwise undo would record the new value. Without an undo
  // service the change goes ahead unrecorded.
  MapListProvider_PrepareForUndo(map);
  if (UndoServices* undo = Undo::Get()) undo->Undo_RecordSubObjectData(map);
}

// Stores a switch of the map; true when it changed.  A map that becomes
// linked takes the rotation of the other linked environment maps.
bool SetSwitch(MapRecord* map, EnvironmentSwitch which, bool state) {
  // The on switch is kept inverted: turning a map on clears the off bit. The new word is compared
  // first, so a switch already in the wanted state records nothing.
  if (which == EnvironmentSwitch::kOn) {
    const std::uint32_t word = state ? map->options & ~kMapOptionOff : map->options | kMapOptionOff;
    if (word == map->options) return false;
    RecordMapWord(map);
    map->options = word;
    return true;
  }
  // Linking a map whose flags are 0 stores 0x8000; linking it again gives the same word and
  // returns false.
  const std::uint32_t word = state ? map->mapFlags | kLinkedBit : map->mapFlags & ~kLinkedBit;
  if (word == map->mapFlags) return false;
  RecordMapWord(map);
  map->mapFlags = word;
  // Called after the flag is stored, so the map already counts as linked. Unlinking changes the
  // flag alone.
  if (state) LinkedEnvironmentMapsShareRotation(map);
  return true;
}

void RefreshTextureDialogIfShowing(const MapRecord* map) {
  // Compares pointers only; a texture dialog showing some other map is left alone.
  if (map && TextureDialog_CurrentMap() == map) TextureDialog_Refresh();
}

// Maps dragged from the texture lists land on the selected category; the
// selected map drags out to them as texture maps.
class EnvironmentDrop final : public ListBoxDrop {
 public:
  bool CanAccept(FWDragBundle* bundle) override { return bundle && bundle->HasScrap(TextureScrap::kType); }
  void Drop(FWDragBundle* bundle, ListBox* list) override {
    // Back on the list it came from, a map would only be copied beside itself.
    if (list && list == source_) return;
    const FWDragScrap* scrap = bundle ? bundle->FindScrap(TextureScrap::kType) : nullptr;
    const void* bytes = nullptr;
    std::uint32_t length = 0;
    if (scrap) scrap->GetData(&bytes, &length);
    if (!bytes || !length) return;
    // Both start null and are freed below on every path, whether the read failed, the drop was
    // refused or the maps were placed. The lists therefore stay the property of this function.
    Atlas::ObjectNode* maps = nullptr;
    Channel* channels = nullptr;
    try {
      if (TextureScrapReader(bytes, length).Read(&maps, &channels)) EnvironmentDialogDrop(maps, channels);
    } catch (...) {
      // Bytes that cannot be read drop nothing.
    }
    MapRecordListFree(maps);
    ChannelList_Free(channels);
  }
  bool StartDrag(FWEvent* event, ListBox* list) override {
    // Other lists that use this handler cannot start a drag from here, since map rows exist only
    // in the environment list.
    auto* env = dynamic_cast<CEnvListBox*>(list);
    if (!env) return false;
    std::vector<MapRecord*> maps;
    for (CListBoxItem* row : env->MapRows())
      if (row->IsSelected())
        if (MapRecord* map = env->FindMap(row->GetId())) maps.push_back(map);
    std::unique_ptr<TextureScrap> scrap = TextureScrapOfMaps(maps);
    if (!scrap) return false;
    // Set only while the drag runs, so that Drop can recognise the list it started from. It must
    // be cleared afterwards, or a later drag from elsewhere would be refused on this list.
    source_ = list;
    RunTextureScrapDrag(std::move(scrap), event, list->GetWindow());
    source_ = nullptr;
    return false;
  }

 private:
  ListBox* source_ = nullptr;  // while its own drag runs
};

void DefaultPlacement(Element* owner, Atlas::ObjectNode* maps, Channel* channels, std::int16_t mapType) {
  ApplyMapListToElement(owner, maps, channels, mapType, kEnvironmentRole, 0);
}

}  // namespace

// ---------------------------------------------------------------------------
// Rows

CListBoxItem::CListBoxItem(FWList<ListBoxItem>* owner, const FWString& text, std::int32_t key, ImageBuffer* icon,
                           std::uint8_t* expanded)
    : ListBoxItem(owner, text, key, icon), expanded_(expanded) {
  // A category row shows no switches; a map row's are set from its map.
  SetChecked(false);
}

CListBoxItem::~CListBoxItem() { children_.RemoveAll(); }

CListBoxItem* CListBoxItem::AddChild(const FWString& text, std::int32_t key, ImageBuffer* icon) {
  // A map row gets no expanded flag; only category rows point at one of the dialog's flags.
  auto* row = new CListBoxItem(&children_, text, key, icon, nullptr);
  row->parent_ = this;
  children_.Append(row, row);
  return row;
}

FWViewableNode* CListBoxItem::GetFirstChild() const {
  // Null for a category without maps, which can be listed when empty categories are shown.
  ListNode<ListBoxItem>* head = children_.Head();
  return head ? head->item : nullptr;
}

// ---------------------------------------------------------------------------
// The list

CEnvListBox::CEnvListBox(Element* const* camera, Element* world)
    : ListBoxPKey(camera, MapListSetup{DFWDialogEnvironment::kList, DFWDialogEnvironment::kListPlace,
                                       DFWDialogEnvironment::kAddButton, DFWDialogEnvironment::kReplaceButton,
                                       DFWDialogEnvironment::kDeleteButton}) {
  // The dialog passes null here at construction and sets the real world on each refresh.
  SetExtraElement(0, world);
}

void CEnvListBox::Clear() {
  // Map rows live in their category's own child list, not in Items(). The list box must forget
  // each of them before the categories are removed, or it could keep a reference to a row that no
  // longer exists.
  for (ListNode<ListBoxItem>* n = Items().Head(); n; n = n->next)
    if (auto* category = dynamic_cast<CListBoxItem*>(n->item))
      for (ListNode<ListBoxItem>* c = category->Children().Head(); c; c = c->next) ForgetNode(c->item);
  RemoveAllItems();
}

// Flattens the two levels into map rows only, in category order.
std::vector<CListBoxItem*> CEnvListBox::MapRows() {
  std::vector<CListBoxItem*> rows;
  for (ListNode<ListBoxItem>* n = Items().Head(); n; n = n->next)
    if (auto* category = dynamic_cast<CListBoxItem*>(n->item))
      for (ListNode<ListBoxItem>* c = category->Children().Head(); c; c = c->next)
        rows.push_back(static_cast<CListBoxItem*>(c->item));
  return rows;
}

bool CEnvListBox::DoContextClick(FWEvent* event) {
  std::int32_t slot = -1;
  FWRect cell;
  FWViewableNode* node = nullptr;
  // A click on no row is taken as handled. A click on a switch or an expander applies to many rows
  // at once; every other part of a row gets the base list's context click.
  const std::int32_t part = HitTest(WindowToLocal(event->where), slot, cell, node);
  if (!node) return true;
  auto* row = dynamic_cast<CListBoxItem*>(node);
  if (!row || (part != kHitMark && part != kHitCheck && part != kHitExpander)) return ListBoxPKey::DoContextClick(event);
  ContextClickRow(row, part);
  return true;
}

// Returns true when the click was used up, even if no map changed, and false for a part that means
// nothing on that kind of row.
bool CEnvListBox::ContextClickRow(CListBoxItem* row, std::int32_t part) {
  auto* dialog = dynamic_cast<DFWDialogEnvironment*>(GetWindow());
  if (!dialog || !row) return false;
  if (part == kHitExpander) {
    if (!row->IsCategory()) return false;
    // All six categories take the opposite of the clicked one's state, so a click on a closed
    // category opens them all, including those already open. The flags belong to the dialog, so
    // they outlast a rebuild of the rows.
    const bool open = !row->IsExpanded();
    for (std::uint8_t* flag = dialog->ExpandedFlags(); flag != dialog->ExpandedFlags() + kIBLImageKindCount; ++flag)
      *flag = open ? 1 : 0;
    Relayout();
    Invalidate();
    return true;
  }
  if (part != kHitMark && part != kHitCheck) return false;
  if (row->IsCategory()) return false;
  MapRecord* clicked = dialog->MapOfRow(row);
  // The row's map can no longer be found; the click is used up without effect.
  if (!clicked) return true;
  const EnvironmentSwitch which = part == kHitMark ? EnvironmentSwitch::kLinked : EnvironmentSwitch::kOn;
  // The target is the opposite of the clicked map's state, and only maps sharing the old state are
  // turned. With maps on, on and off, a click on the first leaves all three off; a click on the
  // third turns only that one on, so all three are on.
  const bool state = !EnvironmentSwitchState(*clicked, which);
  bool changed = false;
  {
    // The inner block ends the undo step before any dialog is refreshed.
    SceneUndoStep step;
    for (MapRecord* map : EnvironmentMapsLike(dialog->Categories(), *clicked, which)) {
      if (!SetSwitch(map, which, state)) continue;
      changed = true;
      RefreshTextureDialogIfShowing(map);
    }
    // Tells the step that it holds no change.
    if (!changed) step.NothingChanged();
  }
  // The rows are corrected in place from their maps instead of being rebuilt, so the row objects
  // and their selection stay.
  for (CListBoxItem* r : MapRows())
    if (const MapRecord* map = dialog->MapOfRow(r)) {
      r->SetChecked(EnvironmentSwitchState(*map, EnvironmentSwitch::kOn));
      r->SetMarked(EnvironmentSwitchState(*map, EnvironmentSwitch::kLinked));
    }
  if (changed) {
    CameraDialogRefreshItems();
    WorldDialogRefresh();
    GIDialogRefreshTextureList();
  }
  Invalidate();
  return true;
}

// ---------------------------------------------------------------------------
// The dialog

DFWDialogEnvironment::DFWDialogEnvironment() : TWDialog(kEnvironmentDialogId, 0) {
  // A throw here is caught by CreateEnvironmentDialog, which then leaves the program without this
  // dialog.
  if (!CreateFromLayout()) throw std::bad_alloc();
  // The list receives the address of camera_, not its value, so a later change of camera reaches
  // it without creating the list again.
  auto* list = new CEnvListBox(&camera_, nullptr);
  MapListServices* lists = MapLists::Get();
  list_ = lists ? static_cast<CEnvListBox*>(lists->TextureListCreate(this, &camera_, list->Descriptor(), nullptr, list))
                : nullptr;
  // Ownership depends on the service: without one the list is still ours and is deleted here. Once
  // it has been handed to the service it is not deleted here, even when null comes back.
  if (!lists) delete list;
  if (!list_) throw std::bad_alloc();
  // Static, so the handler outlives the dialog that refers to it.
  static EnvironmentDrop drop;
  list_->SetDropHandler(&drop);
  list_->SetImage(kMarkImage, FindCachedIcon(kMarkIcon));
  list_->SetFlags((list_->GetFlags() & ~kClearedFlags) | kSetFlags);
  for (std::int32_t i = 0; i < kIBLImageKindCount; ++i) {
    // Icon ids repeat among the categories, so an icon is added only when the cache does not have
    // it yet.
    if (!FindCachedIcon(kCategoryIcons[i])) AddCachedIcon(kCategoryIcons[i]);
    icons_[std::size_t(i)] = FindCachedIcon(kCategoryIcons[i]);
  }
  FWDynamicString title;
  GetIndStringToFWString(title, kDialogTitles, kTitleItem);
  SetTitle(title, false);
  SaveBounds();
}

DFWDialogEnvironment::~DFWDialogEnvironment() {
  // The rows point into the dialog's expanded flags, so they are removed while those flags still
  // exist.
  if (list_) list_->Clear();
}

void DFWDialogEnvironment::SetCamera(Element* camera) {
  // The member and the camera known outside the dialog are changed together. Code here should set
  // the camera through this method, or presets and list would work on different cameras.
  camera_ = camera;
  SetEnvironmentDialogCamera(camera);
}

// Drops the pointers to scene elements and maps: world, camera, camera list, categories and rows.
// With no world, a following Refresh stops before it collects anything.
void DFWDialogEnvironment::Forget() {
  world_ = nullptr;
  SetCamera(nullptr);
  cameras_.clear();
  for (auto& category : categories_) category.clear();
  if (list_) {
    list_->Clear();
    list_->SetExtraElement(0, nullptr);
  }
}

void DFWDialogEnvironment::PickElements(Element* world, Element* camera) {
  world_ = world;
  // An explicit camera wins, else the one last shown is kept. Opening from the menu passes null
  // and so returns to the previous camera if it is still in the scene.
  Element* wanted = camera ? camera : camera_;
  SetCamera(PickEnvironmentCamera(world, wanted, GetViewElement(), cameras_));
}

void DFWDialogEnvironment::Refresh() {
  // The popups that do not depend on the scene are filled even without a world. Item 0 shows the
  // empty categories, item 1 hides them.
  if (auto* empty = FWFindControl<Popup>(this, kEmptyPopup)) empty->SelectItem(IBLState().showEmptyCategories ? 0 : 1);
  // Cleared before the early return, so that a dialog without a world or camera keeps no rows of
  // old maps.
  if (list_) list_->Clear();
  SelectionSetPopupFill(FWFindControl<Popup>(this, kLightSetPopup), IBLLightSet());
  if (!world_ || !camera_) return;
  FillCameraPopup();
  if (list_) list_->SetExtraElement(0, world_);
  RecollectMaps();
  RebuildList();
  InvalidateRect(nullptr);
}

void DFWDialogEnvironment::FillCameraPopup() {
  auto* popup = FWFindControl<Popup>(this, kCameraPopup);
  if (!popup) return;
  Element* active = GetViewElement();
  std::int32_t chosen = 0;
  try {
    auto menu = std::make_unique<FWOpMenu>("", 0, kOpSubMenu);
    for (std::size_t i = 0; i < cameras_.size(); ++i) {
      // The item ids start at 1 but the popup's selection counts from 0: the second camera has id
      // 2 and position 1. That position is also its index in cameras_, which DoControl relies on,
      // so the menu must keep the order of cameras_.
      std::string name = Element_NameString(cameras_[i]).CString();
      if (cameras_[i] == active) name += " (Active)";
      menu->AppendItem(new FWOpItem(name.c_str(), std::int32_t(i) + 1, 0));
      if (cameras_[i] == camera_) chosen = std::int32_t(i);
    }
    // The popup takes over the menu, hence the release.
    popup->SetMenu(menu.release(), true);
  } catch (const std::bad_alloc&) {
    // When memory runs out the popup keeps its previous menu and selection.
    return;
  }
  popup->SelectItem(chosen);
}

void DFWDialogEnvironment::RecollectMaps() { RecollectEnvironmentMaps(world_, camera_, categories_); }

void DFWDialogEnvironment::RebuildList() {
  if (!world_ || !camera_ || !list_) return;
  // Works from the categories as last collected, so after maps were added or removed RecollectMaps
  // has to come first.
  list_->Clear();
  const bool showEmpty = IBLState().showEmptyCategories != 0;
  for (std::int32_t kind = 0; kind < kIBLImageKindCount; ++kind) {
    const auto& maps = categories_[std::size_t(kind)];
    if (!showEmpty && maps.empty()) continue;
    FWDynamicString text;
    GetIndStringToFWString(text, kImageKindNames, kind + 1);
    // The key is -1 - kind, so kinds 0 to 5 become -1 to -6. CategoryOf reverses this: -1 - (-6) =
    // 5. Zero stays free to mean no selection, and positive keys are left to the map ids.
    auto* category = new CListBoxItem(&list_->Items(), text, -1 - kind,
                                      icons_[std::size_t(kind)],
                                      &expanded_[std::size_t(kind)]);
    for (MapRecord* map : maps) {
      CListBoxItem* row = category->AddChild(MapRowText(*map), map->id, MapRowIcon(*map));
      row->SetChecked(EnvironmentSwitchState(*map, EnvironmentSwitch::kOn));
      row->SetMarked(EnvironmentSwitchState(*map, EnvironmentSwitch::kLinked));
    }
    list_->AddItemObject(category);
  }
  list_->Relayout();
  // The buttons were set for rows that have just been replaced.
  UpdateButtons();
}

std::int32_t DFWDialogEnvironment::CategoryOf(CListBoxItem* row) const {
  // A map row takes the category of its parent. A null row gives -1, for which OwnerOf answers
  // null.
  CListBoxItem* category = row && !row->IsCategory() ? row->Parent() : row;
  return category ? -1 - category->GetId() : -1;
}

Element* DFWDialogEnvironment::OwnerOf(std::int32_t category) const {
  if (category < 0 || category >= kIBLImageKindCount) return nullptr;
  return IsCameraCategory(category) ? camera_ : world_;
}

MapRecord* DFWDialogEnvironment::MapOfRow(const ListBoxItem* row) const {
  // Category rows have negative keys, so they and a null row give null without a search.
  return row && row->GetId() > 0 && list_ ? list_->FindMap(row->GetId()) : nullptr;
}

// Finds the first selected row, looking at each category before its maps. Returns its key and
// fills in category and owner: a selected category row of kind 3 gives key -4, category 3 and the
// world. With no selection the result is 0, -1 and null.
std::int32_t DFWDialogEnvironment::GetSelection(std::int32_t& category, Element*& owner) {
  category = -1;
  owner = nullptr;
  if (!list_) return 0;
  for (ListNode<ListBoxItem>* n = list_->Items().Head(); n; n = n->next) {
    auto* row = static_cast<CListBoxItem*>(n->item);
    const std::int32_t kind = CategoryOf(row);
    auto pick = [&](ListBoxItem* selected) {
      category = kind;
      owner = OwnerOf(kind);
      return selected->GetId();
    };
    if (row->IsSelected()) return pick(row);
    for (ListNode<ListBoxItem>* c = row->Children().Head(); c; c = c->next)
      if (c->item->IsSelected()) return pick(c->item);
  }
  return 0;
}

void DFWDialogEnvironment::UpdateButtons() {
  std::int32_t category = -1;
  Element* owner = nullptr;
  const std::int32_t key = GetSelection(category, owner);
  // Adding needs only a category, which a map row also supplies; deleting and replacing need a
  // map.
  Dialog_SetControlActive(this, kAddButton, key != 0);
  Dialog_SetControlActive(this, kDeleteButton, key > 0);
  Dialog_SetControlActive(this, kReplaceButton, key > 0);
}

void DFWDialogEnvironment::ActOnSelection(std::int32_t item) {
  std::int32_t category = -1;
  Element* owner = nullptr;
  const std::int32_t key = GetSelection(category, owner);
  // The owner may be null even with a row selected, when the dialog has no camera or world.
  if (key == 0 || !owner) return;
  bool changed = false;
  if (item == kAddButton) {
    MapListServices* lists = MapLists::Get();
    // The new map's type comes from the selected category, so it lands in that category when the
    // lists are next collected.
    changed = lists && lists->MapRecordAddFromChosenFile(owner, kEnvironmentRole, ImageKindMapType(category),
                                                          kChosenProjection);
  } else if (key > 0) {
    // Picks out the one map by id in the owner's list; a category row, with its negative key, does
    // not get here.
    CMapRecordMarker1Texture marker(key);
    changed = item == kDeleteButton ? MapRecordListDeleteMarked(owner, marker)
                                    : MapRecordListReplaceMarkedImages(owner, marker);
  }
  // A cancelled or failed command reports no change and refreshes nothing.
  if (changed) RefreshImageKindDialogs(category);
}

void DFWDialogEnvironment::ApplySwitch(EnvironmentSwitch which) {
  auto* row = list_ ? dynamic_cast<CListBoxItem*>(list_->GetNotificationNode()) : nullptr;
  MapRecord* map = row ? MapOfRow(row) : nullptr;
  if (!map) return;
  // The list has already flipped the row's switch when it sends its notice, so the new state is
  // read from the row and stored in the map. ContextClickRow works the other way, from the map to
  // the rows.
  const bool state = which == EnvironmentSwitch::kOn ? row->IsChecked() : row->IsMarked();
  bool changed = false;
  {
    SceneUndoStep step;
    changed = SetSwitch(map, which, state);
    // Keeps a notice that changed nothing from counting as an undoable change.
    if (!changed) step.NothingChanged();
  }
  if (!changed) return;
  if (which == EnvironmentSwitch::kLinked) RefreshTextureDialogIfShowing(map);
  RefreshMapRecordDialogs(map);
}

void DFWDialogEnvironment::ApplyOnSwitch() { ApplySwitch(EnvironmentSwitch::kOn); }
void DFWDialogEnvironment::ApplyLinkedSwitch() { ApplySwitch(EnvironmentSwitch::kLinked); }

void DFWDialogEnvironment::OpenSelectedEditor() {
  auto* row = list_ ? dynamic_cast<CListBoxItem*>(list_->GetNotificationNode()) : nullptr;
  if (!row) return;
  const std::int32_t category = CategoryOf(row);
  if (!row->IsCategory()) {
    Element* owner = OwnerOf(category);
    Atlas::ObjectNode* maps = owner ? Element_GetTextureMaps(owner) : nullptr;
    // The map is looked up by id in the owner's present list, so a map deleted since the rows were
    // built opens nothing.
    if (auto* map = static_cast<MapRecord*>(maps ? Atlas::ObjectNodeFindID(maps, row->GetId()) : nullptr))
      TextureDialog_OpenForMap(map);
    return;
  }
  const std::int16_t mapType = ImageKindMapType(category);
  // A category row opens the dialog of its owner at the matching map list: the camera's for
  // background and foreground, global illumination for the environment kind, and the world's for
  // the remaining three. The dialog is opened first, then told which list to show.
  if (IsCameraCategory(category)) {
    if (!camera_) return;
    OpenCameraDialogFor(camera_);
    CameraDialogRevealMapList(mapType);
  } else if (category == kIBLEnvironment) {
    if (!world_) return;
    ShowGlobalIlluminationDialog(world_);
    GIDialogSelectTextureList(mapType);
  } else if (world_) {
    WorldDialogShow(world_);
    WorldDialogShowPage(mapType);
  }
}

bool DFWDialogEnvironment::DoControl(FWEventHandler* control) {
  // The base dialog gets the control first; whatever it leaves is reported as handled, also for
  // items not listed below.
  if (TWDialog::DoControl(control)) return true;
  const std::int32_t item = ItemOf(control);
  switch (item) {
    case kCameraPopup:
      if (auto* popup = FWFindControl<Popup>(this, kCameraPopup)) {
        const std::int32_t chosen = popup->GetSelectedItem();
        // The range test covers a popup without a selection as well as a position outside the
        // camera list; the camera then stays as it was.
        if (chosen >= 0 && std::size_t(chosen) < cameras_.size()) SetCamera(cameras_[std::size_t(chosen)]);
      }
      RecollectMaps();
      RebuildList();
      break;
    case kLightSetPopup:
      if (auto* popup = FWFindControl<Popup>(this, kLightSetPopup)) ChooseIBLLightSetByPosition(popup->GetSelectedItem());
      break;
    case kEmptyPopup:
      if (auto* popup = FWFindControl<Popup>(this, kEmptyPopup)) {
        const std::uint8_t show = popup->GetSelectedItem() == 0 ? 1 : 0;
        // Only a real change rebuilds the rows. The maps need no new collection, as the setting
        // affects just which categories are listed.
        if (show != IBLState().showEmptyCategories) {
          IBLState().showEmptyCategories = show;
          RebuildList();
        }
      }
      break;
    case kAddButton:
    case kDeleteButton:
    case kReplaceButton: ActOnSelection(item); break;
    case kLoadPreset:
      // A preset may replace maps and settings, so the whole dialog is refreshed, not only its
      // list.
      if (OpenPresetFileCommand()) Refresh();
      break;
    case kBrowse: BrowsePresetFolderCommand(); break;
    case kPresetFolder: ShowPresetFolderCommand(); break;
    case kSavePreset: {
      const ProjectState& project = Project_State();
      // Passes the project's file name, or empty text for a project without a file.
      SaveIBLPreset(project.locator.IsEmpty() ? std::string() : std::string(project.locator.Leaf().CString()));
      if (IBLPresetBrowserServices* palette = IBLPresetBrowsers::Get()) palette->RefreshPresetFolder();
      break;
    }
    case kList:
      if (!list_) break;
      // A check belongs to the on switch and a mark to the linked switch, as set for each row in
      // RebuildList.
      switch (list_->GetNotificationKind()) {
        case kOutlineChecksChanged: ApplyOnSwitch(); break;
        case kOutlineMarksChanged: ApplyLinkedSwitch(); break;
        case kOutlineSelectionChanged: UpdateButtons(); break;
        case kOutlineActivated: OpenSelectedEditor(); break;
        default: break;
      }
      break;
    default: break;
  }
  return true;
}

bool DFWDialogEnvironment::GetToolTip(FWPoint point, FWString& tip) {
  // Relies on the ids from kLoadPreset to kSavePreset being consecutive and the tips following the
  // same order: kLoadPreset uses tip 1, the next id tip 2. A new button between them needs its tip
  // in the same place.
  for (std::int32_t item = kLoadPreset; item <= kSavePreset; ++item) {
    FWView* view = ViewMngr().FindViewById(item);
    if (!view || !view->GetFrame().Contains(point)) continue;
    GetIndStringToFWString(tip, kTips, item - kLoadPreset + 1);
    return true;
  }
  return false;
}

void DFWDialogEnvironment::Notice_Refresh() { EnvironmentDialogRefresh(); }

// ---------------------------------------------------------------------------
// Module entries

namespace {

class EnvironmentViewer final : public SceneViewer {
 public:
  bool Shows(const Atlas::ObjectNode* object) override {
    // A hidden dialog shows nothing, whatever elements it still holds.
    return Shown() && object && (object == TheDialog()->World() || object == TheDialog()->Camera());
  }
  void Close() override { ResetEnvironmentDialog(); }
  // A hidden dialog still names the camera presets load onto: it follows
  // a camera that left the scene.
  void Refresh() override {
    if (DFWDialogEnvironment* d = TheDialog(); d && !d->IsVisible() && d->World()) d->PickElements(d->World(), d->Camera());
    EnvironmentDialogRefresh();
  }
};

EnvironmentViewer& Viewer() {
  static EnvironmentViewer viewer;
  return viewer;
}

class EnvironmentSlots final : public EnvironmentDialogServices, public EnvironmentMapRefreshServices {
 public:
  // The leading colons select the module function; without them the method would call itself.
  void OpenEnvironmentDialog(Element* world) override { ::OpenEnvironmentDialog(world); }
  void RefreshEnvironmentDialogMaps() override { ::RefreshEnvironmentDialogMaps(); }
};

// The Edit menu while the dialog is in front: a selected map row is its
// current item, Copy copies that map, Paste adds the clipboard's maps to
// the selected category's owner.
std::int16_t SelectedSlotName() {
  const std::int16_t mapType = EnvironmentDialogSelectedMapType();
  // Zero when no map row is selected.
  return mapType ? MapTypeNameEntry(mapType, kEnvironmentRole, kChosenProjection) : 0;
}

Element* SelectedOwner() {
  std::int32_t category = -1;
  Element* owner = nullptr;
  // A selected category is enough to give an owner, so maps can be pasted into a category that has
  // none.
  if (TheDialog()) TheDialog()->GetSelection(category, owner);
  return owner;
}

MapListDialogEdit& Edit() {
  // The callbacks look the dialog up when they run, so this one object stays usable if the dialog
  // is created again.
  static MapListDialogEdit edit({
      kEnvironmentDialogId,
      [] { return static_cast<FWWindow*>(TheDialog()); },
      SelectedSlotName,
      [] { return EnvironmentDialogSelectedMapType() != 0; },
      EnvironmentDialogCopySelected,
      SelectedOwner,
      [] { return std::int32_t(EnvironmentDialogSelectedMapType()); },
      RefreshEnvironmentDialogMaps,
  });
  return edit;
}

// The load dialog's double click on an image shows it for analysis.
class AnalysisViewer final : public IBLImageViewerServices {
 public:
  bool ShowPresetImage(const Atlas::FS_Locator& image) override {
    return ImageShowAnalysisWindow(VideoImage::Vid_FileLocator(image));
  }
};

}  // namespace

bool CreateEnvironmentDialog() {
  try {
    TheDialog() = new DFWDialogEnvironment;
    SceneViewer_Register(kViewerEnvironmentDialog, &Viewer());
    ElementDialogEdit_Install(&Edit());
  } catch (...) {
    // Creation reports success even after a failure. The module entries accept a null dialog, so
    // start-up goes on without it.
    TheDialog() = nullptr;
  }
  return true;
}

void DeleteEnvironmentDialog() {
  // The edit handler and viewer are removed before the dialog is deleted, so neither can be called
  // for a dialog that is going away.
  ElementDialogEdit_Remove(&Edit());
  SceneViewer_Register(kViewerEnvironmentDialog, nullptr);
  SetEnvironmentDialogCamera(nullptr);
  delete TheDialog();
  TheDialog() = nullptr;
}

void ResetEnvironmentDialog() {
  DFWDialogEnvironment* d = TheDialog();
  if (!d) return;
  // Hidden first, so that a refresh arriving while the pointers are dropped finds no visible
  // dialog and does nothing.
  d->Hide();
  d->Forget();
}

DFWDialogEnvironment* EnvironmentDialog() { return TheDialog(); }

void OpenEnvironmentDialog(Element* world) {
  DFWDialogEnvironment* d = TheDialog();
  if (!d) return;
  d->PickElements(world, nullptr);
  // Refresh is called directly because EnvironmentDialogRefresh ignores a dialog that is still
  // hidden. The contents are ready before the window is shown.
  d->Refresh();
  d->Show();
  d->BringToFront();
}

void EnvironmentDialogRefresh() {
  if (!Shown()) return;
  DFWDialogEnvironment* d = TheDialog();
  // Picks again, since the camera shown may have left the scene; the first camera is then the last
  // resort.
  d->PickElements(d->World(), d->Camera());
  d->Refresh();
}

void RefreshEnvironmentDialogMaps() {
  if (!Shown()) return;
  // The lighter refresh: world, camera and popups stay, and only the maps and rows are renewed.
  // Collecting must come before rebuilding.
  TheDialog()->RecollectMaps();
  TheDialog()->RebuildList();
}

std::int16_t EnvironmentDialogSelectedMapType() {
  DFWDialogEnvironment* d = TheDialog();
  std::int32_t category = -1;
  Element* owner = nullptr;
  const std::int32_t key = d ? d->GetSelection(category, owner) : 0;
  // Category rows give 0 too, which is how the Edit menu knows that there is no map to copy.
  return key > 0 ? ImageKindMapType(category) : 0;
}

void EnvironmentDialogCopySelected() {
  DFWDialogEnvironment* d = TheDialog();
  std::int32_t category = -1;
  Element* owner = nullptr;
  const std::int32_t key = d ? d->GetSelection(category, owner) : 0;
  // Copying needs a map row; on a category row it does nothing.
  if (key <= 0 || !owner) return;
  CMapRecordMarker1Texture marker(key);
  MapRecordListCopyMarked(owner, marker);
}

// Places the maps on the owner of the selected category, using that category's map type. False
// without a dialog, maps or a selected owner, and after a failed placement. The two lists remain
// the caller's to free.
bool EnvironmentDialogDrop(Atlas::ObjectNode* maps, Channel* channels) {
  DFWDialogEnvironment* d = TheDialog();
  std::int32_t category = -1;
  Element* owner = nullptr;
  if (!d || !maps) return false;
  d->GetSelection(category, owner);
  if (!owner) return false;
  const std::int16_t mapType = ImageKindMapType(category);
  // One step: a placement that fails part way is taken back whole.
  const bool own = Undo_RingExists() && !Undo_IsRecording();
  if (own) Undo_BeginStep();
  try {
    if (Placer()) Placer()(owner, maps, channels, mapType);
    else DefaultPlacement(owner, maps, channels, mapType);
  } catch (const std::exception& e) {
    // Undoes what had been placed before the failure, then the message is shown with the
    // exception's text filled in.
    if (own) Undo_PerformStep();
    FWDynamicString text;
    GetIndStringToFWString(text, kAlerts, kDropFailed);
    text.SubstituteParam(FWDynamicString(e.what()), 0);
    ShowAlert(kAlertStop, text);
    // The rows are renewed after a failure too, because maps may have come and gone during the
    // attempt.
    RefreshEnvironmentDialogMaps();
    return false;
  }
  if (own) Undo_EndStep();
  RefreshImageKindDialogs(category);
  RefreshEnvironmentDialogMaps();
  return true;
}

EnvironmentMapPlacer SetEnvironmentMapPlacer(EnvironmentMapPlacer placer) {
  // Returns the previous placer, so a caller can put it back later; setting an empty one restores
  // the default placement.
  return std::exchange(Placer(), std::move(placer));
}

void EnvironmentDialog_Install() {
  // Static because the slots keep pointers to these objects after this function returns. One
  // object fills both the dialog slot and the map refresh slot.
  static EnvironmentSlots slots;
  static AnalysisViewer viewer;
  IBLImageViewers::Install(&viewer);
  EnvironmentDialogs::Install(&slots);
  EnvironmentMapRefresh::Install(&slots);
  // The last of the modeless dialogs the start makes.
  App_AddStartUpWork(11, CreateEnvironmentDialog);
  // A reset hides and empties the dialog but keeps it for the next scene; only teardown deletes
  // it.
  App_AddResetWork(ResetEnvironmentDialog);
  App_AddTeardownWork(DeleteEnvironmentDialog);
}
