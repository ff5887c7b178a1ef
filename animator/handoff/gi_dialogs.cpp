/*
 * Keeps the controls of one window in step with the world element bound to it. Two tables, kFields
 * and kBoxes, tie dialog items to channels; Rebuild loads the controls from the world, and the
 * three control handlers carry edits back. Channel edits go through DialogStoreChannel, while the
 * GI values kept in the WorldElement itself are written directly after WorldRecordGIValues, in
 * both cases while a DialogUndoStep is alive. The window holds the world's id and looks the
 * element up for each event. The free functions at the end work on the single instance in
 * TheDialog.
 */
#include "animator/handoff/gi_dialogs.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <new>

#include "animator/elements/records/photon_map_settings.h"
#include "animator/feedback/user_feedback_services.h"
#include "animator/handoff/dialog_channel_values.h"
#include "animator/handoff/frame_values.h"
#include "animator/rigging/world_element.h"
#include "animator/scene/change_queue.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/selection_set.h"
#include "animator/scene/world_record.h"
#include "animator/shell/app_services.h"
#include "animator/shell/dialog_helpers.h"
#include "animator/shell/element_dialog_edit.h"
#include "base/string_lists.h"
#include "framework/controls/check_box.h"
#include "framework/controls/control_access.h"
#include "framework/controls/list_box.h"
#include "framework/controls/popup.h"
#include "framework/controls/slider.h"
#include "framework/op_menu.h"
#include "framework/view_manager.h"

namespace {

constexpr std::int32_t kWindowKind = 1;
constexpr std::int16_t kAlerts = 25102;
constexpr std::int16_t kFieldNames = 25105;
constexpr std::int16_t kSetNames = 25206;
// Not below 0.
constexpr std::int32_t kNotNegative = 1;
// A slider move smaller than this stores nothing.
constexpr double kSliderStep = 0.00001;

// Items that need a name in the code; the remaining ones appear only as numbers in kFields and
// kBoxes. An item missing from the switch in DoControl is treated as a check box.
enum Item : std::int32_t {
  kGIOn = 2,
  kSourceColour = 4,
  kSourceMode = 5,
  kQuality = 10,
  kColourSwitch = 11,
  kInterpolation = 15,
  kColour = 16,
  kCountSwitch = 21,
  kSelectionSet = 27,
  kReplace = 41,
  kDelete = 42,
  kAdd = 43,
  kTextures = 1029,
};

// The number fields: item, channel, integer, range (none when the minimum
// is above the maximum), suggested value, field name, slider and the least
// upper end of its range.
struct Field {
  std::int32_t item, channel;
  bool integer;
  double minimum = 1, maximum = 0, suggested = 0;
  std::int16_t name = 0;
  std::int32_t slider = 0;
  double sliderEnd = 0;
};
// Item 17 edits channel 2540, accepts 1 to 176, suggests 176 and takes its name from entry 67.
// Item 22 has minimum 1 above maximum 0, so it has no range, and its slider 38 reaches at least 4.
// Rows that stop after the integer flag keep the defaults, which also mean no range and no slider.
constexpr Field kFields[] = {
    {9, 2520, true},
    {26, 2750, true},
    {17, 2540, false, 1, 176, 176, 67},
    {12, 2550, false},
    {14, 2560, false},
    {13, 2570, false, 0, 1, 0, 68},
    {6, 2610, false},
    {8, 2640, false},
    {28, 2790, false},
    {18, 2660, false},
    {19, 2670, false},
    {20, 2720, false, 0, 1, 1, 74},
    {22, 2760, false, 1, 0, 0, 0, 38, 4},
    {24, 2770, false, 1, 0, 0, 0, 40, 4},
    {23, 2780, false, 1, 0, 0, 0, 39, 2},
};

// The check boxes of boolean channels (2 and 11 have more to do).
struct Box {
  std::int32_t item, channel;
};
constexpr Box kBoxes[] = {{kGIOn, 2510}, {3, 2600}, {7, 2630}, {kColourSwitch, 2580}, {kCountSwitch, 2650}, {25, 2740}};

const Field* FieldOf(std::int32_t item) {
  for (const Field& f : kFields)
    if (f.item == item) return &f;
  return nullptr;
}

// Rows without a slider hold 0 there, so the extra test keeps an item id of 0 from matching them.
const Field* FieldOfSlider(std::int32_t slider) {
  for (const Field& f : kFields)
    if (f.slider && f.slider == slider) return &f;
  return nullptr;
}

const Box* BoxOf(std::int32_t item) {
  for (const Box& b : kBoxes)
    if (b.item == item) return &b;
  return nullptr;
}

// Returns a reference so that creation and destruction can replace the pointer. It is null before
// creation, after a failed creation and after destruction, and the functions below test for that.
DFWDialogGlobalIllumination*& TheDialog() {
  static DFWDialogGlobalIllumination* dialog = nullptr;
  return dialog;
}

FWDynamicString ListText(std::int16_t list, std::int16_t entry) {
  FWDynamicString text;
  GetIndStringToFWString(text, list, entry);
  return text;
}

// Counts from 1, which leaves 0 for a null set or one no longer in the list. That matches the
// popup, where entry 0 means no set.
std::int32_t SetPosition(const SelectionSet* set) {
  std::int32_t n = 1;
  for (SelectionSet* s = SelectionSet_ListHead(); s; s = static_cast<SelectionSet*>(Atlas::ObjectNodeNext(s)), ++n)
    if (s == set) return n;
  return 0;
}

void ShowField(FWWindow* d, const Element* world, const Field& f) {
  const double v = DialogChannelValue(world, f.channel);
  Dialog_SetFloatText(d, f.item, float(v), f.integer ? 0 : 3, nullptr);
  // The slider's range grows to hold the stored value: with an end of 4, a stored 7 gives 0 to 7
  // and a stored 1.5 gives 0 to 4. An infinite or NaN value must not become the range's end, so
  // the row's own end is used then.
  if (f.slider) DialogSetSlider(d, f.slider, 0, std::isfinite(v) ? std::max(v, f.sliderEnd) : f.sliderEnd, v);
}

}  // namespace

DFWDialogGlobalIllumination::DFWDialogGlobalIllumination() : TWDialog(kGIDialogId, kWindowKind) {
  // A failure here or below throws, and CreateGlobalIlluminationDialog catches it, so a dialog
  // that exists has its texture list and all its sliders.
  if (!CreateFromLayout()) throw std::bad_alloc();
  textures_ = FWFindControl<ListBox>(this, kTextures);
  if (!textures_) throw std::bad_alloc();
  // Rows with a check box and a mark, dragged into another order; no
  // numbers, tree lines or editing.
  textures_->SetFlags(0x2004F);
  textures_->SetCommandTarget(this);
  textures_->SetDropHandler(GIDialogTextureDropTarget(this));
  // Each slider is placed by a pair of ids 1000 apart, such as 1038 and 38 for the slider of item
  // 22.
  for (const Field& f : kFields)
    if (f.slider && !DialogPlaceSlider(this, 1000 + f.slider, f.slider)) throw std::bad_alloc();
  SetTitle(FWDynamicString("Global Illumination"), true);
  SaveBounds();
}

void DFWDialogGlobalIllumination::Bind(Element* world) {
  // An element of another kind, or null, unbinds the dialog; id 0 stands for unbound.
  worldId_ = world && Atlas::ObjectNodeKind(world) == kKindWorld ? Atlas::ObjectNodeID(world) : 0;
}

void DFWDialogGlobalIllumination::Unbind() { worldId_ = 0; }

Element* DFWDialogGlobalIllumination::World() const {
  // Looked up afresh at each call, so a deleted world gives null instead of a stale pointer. The
  // kind is checked again because callers cast the result to WorldElement without a test.
  Element* e = worldId_ ? Element_FindByIdFast(worldId_) : nullptr;
  return e && Atlas::ObjectNodeKind(e) == kKindWorld ? e : nullptr;
}

bool DFWDialogGlobalIllumination::DoControl(FWEventHandler* control) {
  if (TWDialog::DoControl(control)) return true;
  auto* view = dynamic_cast<FWView*>(control);
  Element* world = World();
  // With no world bound the control is still reported as handled, but nothing is stored.
  if (!view || !world) return true;
  const std::int32_t item = view->GetItemId();
  if (FieldOfSlider(item)) {
    SliderMoved(world, item);
    return true;
  }
  switch (item) {
    case kTextures: TextureListChanged(world); break;
    case kAdd: AddTexture(world); break;
    case kReplace: ReplaceTextures(world); break;
    case kDelete: DeleteTextures(world); break;
    case kQuality:
    case kInterpolation:
    case kSourceMode:
    case kSelectionSet: PopupChosen(world, item); break;
    case kSourceColour:
    case kColour: ColourChanged(world, item); break;
    // CheckBoxClicked ignores items that are not in kBoxes, so it can safely receive everything
    // left over.
    default: CheckBoxClicked(world, item); break;
  }
  return true;
}

bool DFWDialogGlobalIllumination::DoControlTracking(FWEventHandler* control, FWEvent* phase) {
  auto* view = dynamic_cast<FWView*>(control);
  Element* world = World();
  // Only sliders are followed while the mouse is down, storing as they move; other controls keep
  // the base class's tracking.
  if (!view || !FieldOfSlider(view->GetItemId())) return TWDialog::DoControlTracking(control, phase);
  if (world) SliderMoved(world, view->GetItemId());
  return true;
}

void DFWDialogGlobalIllumination::HandleControl(FWView* view) {
  TWDialog::HandleControl(view);
  Element* world = World();
  // FieldChanged returns at once for items outside kFields, so notices from other controls need no
  // filter here.
  if (view && world) FieldChanged(world, view->GetItemId());
}

// ---------------------------------------------------------------------------
// Loading

void DFWDialogGlobalIllumination::Rebuild() {
  Element* world = World();
  auto* w = static_cast<WorldElement*>(world);
  if (!w) return;
  for (const Field& f : kFields) ShowField(this, world, f);
  for (const Box& b : kBoxes) FWSetCheckBoxValue(this, b.item, DialogChannelValue(world, b.channel) != 0, nullptr);
  // Reads the check box just set by the loop above, so it has to come after it. ColourSwitch
  // decides whether the colour control is shown at all.
  Dialog_SetControlVisible(this, kColour, FWGetCheckBoxValue(this, kColourSwitch));
  DialogShowChannelColour(this, kColour, world, 2590);
  DialogShowChannelColour(this, kSourceColour, world, 2620);
  // The clamp affects the display only: a stored level of 5 shows as entry 3 and stays 5 until
  // another choice is made.
  FWSetPopupValue(this, kQuality, std::clamp(w->giLevel, 0, 3), nullptr);
  FWSetPopupValue(this, kInterpolation, w->giValueA, nullptr);
  FWSetPopupValue(this, kSourceMode, w->giValueB, nullptr);
  LoadSelectionSets(world);
  RefreshTextureList();
}

void DFWDialogGlobalIllumination::LoadSelectionSets(Element* world) {
  auto* popup = FWFindControl<Popup>(this, kSelectionSet);
  if (!popup) return;
  try {
    auto menu = std::make_unique<FWOpMenu>("", 0, kOpSubMenu);
    // This first item is the "no set" choice, popup entry 0. Its command number is 1, so the sets
    // that follow are numbered from 2.
    menu->AppendItem(new FWOpItem(ListText(kSetNames, 3), 1, 0));
    std::int32_t n = 1;
    for (SelectionSet* s = SelectionSet_ListHead(); s; s = static_cast<SelectionSet*>(Atlas::ObjectNodeNext(s))) {
      FWDynamicString name;
      NamedEntry_GetName(s, name);
      menu->AppendItem(new FWOpItem(name, ++n, 0));
    }
    // The menu is complete before the popup gets it, and release passes on its ownership. Until
    // then the unique_ptr frees it if an allocation fails.
    popup->SetMenu(menu.release(), true);
  } catch (const std::bad_alloc&) {
    // The popup keeps the entries it had.
  }
  FWSetPopupValue(this, kSelectionSet, SetPosition(static_cast<WorldElement*>(world)->giSet), nullptr);
}

// ---------------------------------------------------------------------------
// Editing

void DFWDialogGlobalIllumination::FieldChanged(Element* world, std::int32_t item) {
  const Field* f = FieldOf(item);
  if (!f) return;
  // The stored value seeds the read.
  const double stored = DialogChannelValue(world, f->channel);
  double value = stored;
  bool read = false;
  if (f->integer) {
    // Integer fields start from the stored value floored into range, so 3.7 is offered as 3.
    std::int32_t n = ClampToInt(stored);
    read = Dialog_GetIntField(this, item, kNotNegative, n, nullptr);
    value = n;
  } else if (f->minimum <= f->maximum) {
    read = Dialog_GetRangedFloatField(this, item, kNotNegative, value, f->minimum, f->maximum, f->suggested,
                                      ListText(kFieldNames, f->name), nullptr);
  } else {
    read = Dialog_GetFloatField(this, item, kNotNegative, value, nullptr);
  }
  if (read) {
    DialogUndoStep step;
    DialogStoreChannel(world, f->channel, value);
  }
  // Also what a refused entry leaves: the stored value again.
  ShowField(this, world, *f);
}

void DFWDialogGlobalIllumination::SliderMoved(Element* world, std::int32_t slider) {
  const Field* f = FieldOfSlider(slider);
  if (!f) return;
  const double value = Dialog_GetSliderValue(this, slider);
  // The text follows the slider even when the move is too small to be stored.
  Dialog_SetFloatText(this, f->item, float(value), 3, nullptr);
  // Tracking and the final control notice can report the same position, and this test keeps the
  // repeat from making another undo step. A stored NaN fails the comparison, so a slider move
  // replaces it.
  if (std::fabs(value - DialogChannelValue(world, f->channel)) < kSliderStep) return;
  DialogUndoStep step;
  DialogStoreChannel(world, f->channel, value);
}

void DFWDialogGlobalIllumination::CheckBoxClicked(Element* world, std::int32_t item) {
  const Box* b = BoxOf(item);
  if (!b) return;
  const bool on = FWGetCheckBoxValue(this, item);
  // GI cannot be switched on while the photon bake mode is 2: the box is cleared again and an
  // alert shown, with nothing stored. Switching it off is not tested.
  if (item == kGIOn && on && PhotonBakeSettings::Current().mode == 2) {
    FWSetCheckBoxValue(this, item, false, nullptr);
    ShowAlertFromList(kAlertStop, kAlerts, 204);
    return;
  }
  {
    // The inner block ends the undo step before the visibility change and the posted notice. If
    // the store fails, both are skipped.
    DialogUndoStep step;
    if (!DialogStoreChannel(world, b->channel, on ? 1 : 0)) return;
  }
  if (item == kColourSwitch) Dialog_SetControlVisible(this, kColour, on);
  // The lighting-stage and transform dialogs follow the world.
  if (item == kGIOn) Element_PostChange(kChangeShowInEditor, world, 0x7ffff0ff);
}

void DFWDialogGlobalIllumination::ColourChanged(Element* world, std::int32_t item) {
  auto* w = static_cast<WorldElement*>(world);
  DialogUndoStep step;
  if (!DialogTakeChannelColour(this, item, world, item == kColour ? 2590 : 2620)) return;
  // Picking a source colour also moves the source mode to entry 1, inside the same undo step as
  // the colour. WorldRecordGIValues runs while giValueB still holds the old mode.
  if (item == kSourceColour && w->giValueB != 1) {
    WorldRecordGIValues(w);
    w->giValueB = 1;
    FWSetPopupValue(this, kSourceMode, 1, nullptr);
  }
}

void DFWDialogGlobalIllumination::PopupChosen(Element* world, std::int32_t item) {
  auto* w = static_cast<WorldElement*>(world);
  const std::int32_t entry = FWGetPopupValue(this, item);
  // A negative entry means nothing is chosen.
  if (entry < 0) return;
  // For the selection set this pointer lands on giValueB but is not used, as that case returns
  // before any write through it.
  std::int32_t* value = item == kQuality ? &w->giLevel : item == kInterpolation ? &w->giValueA : &w->giValueB;
  if (item == kSelectionSet) {
    // Entry 0 clears the set. Other entries go to SelectionSet_AtIndex as they are, relying on the
    // same count from 1 that SetPosition uses.
    SelectionSet* set = entry == 0 ? nullptr : SelectionSet_AtIndex(entry);
    if (set == w->giSet) return;
    DialogUndoStep step;
    WorldRecordGIValues(w);
    w->giSet = set;
    return;
  }
  // Choosing the current entry again leaves no undo step behind.
  if (*value == entry) return;
  DialogUndoStep step;
  WorldRecordGIValues(w);
  *value = entry;
  if (item == kQuality) Element_PostChange(kChangeRefreshDialogItems, ChangeNumber(kGIDialogId), 0x7fffff00);
}

// ---------------------------------------------------------------------------
// Module operations

namespace {
// The GI texture list is the dialog's one own item.
MapListDialogEdit& Edit() {
  // Built on the first call and kept, so installing and removing pass the same address. The
  // callbacks fetch the dialog each time they run and allow for there being none.
  static MapListDialogEdit edit({
      kGIDialogId,
      [] { return static_cast<FWWindow*>(GlobalIlluminationDialog()); },
      [] { return std::int16_t(GIDialogTextureListHasFocus() ? 22 : 0); },  // "Illumination Image"
      [] { return !GIDialogTextureSelection().empty(); },
      GIDialogCopyTextures,
      [] { return GlobalIlluminationDialog() ? GlobalIlluminationDialog()->World() : nullptr; },
      [] { return std::int32_t(18); },  // the world's illumination maps
      GIDialogRefreshTextureList,
  });
  return edit;
}
}  // namespace

bool CreateGlobalIlluminationDialog() {
  try {
    TheDialog() = new DFWDialogGlobalIllumination;
    ElementDialogEdit_Install(&Edit());
  } catch (...) {
    TheDialog() = nullptr;
  }
  return true;
}

void DestroyGlobalIlluminationDialog() {
  // The edit is removed first because its callbacks reach into the dialog about to be deleted.
  // Deleting a null pointer is harmless if creation failed.
  ElementDialogEdit_Remove(&Edit());
  delete TheDialog();
  TheDialog() = nullptr;
}

DFWDialogGlobalIllumination* GlobalIlluminationDialog() { return TheDialog(); }

void ShowGlobalIlluminationDialog(Element* world) {
  DFWDialogGlobalIllumination* d = TheDialog();
  if (!d || !world) return;
  // Binding comes before Rebuild, which loads through World() and does nothing while unbound.
  d->Bind(world);
  d->Rebuild();
  d->InvalidateRect(nullptr);
  d->Show();
  d->BringToFront();
  Element_PostChange(kChangeShowInEditor, world, 0x7ffff0ff);
}

void HideGlobalIlluminationDialog() {
  if (!TheDialog()) return;
  TheDialog()->Hide();
  // Once unbound, a control notice that arrives late finds no world and changes nothing.
  TheDialog()->Unbind();
}

void GIDialogRefreshTextureList() {
  // A hidden dialog is skipped, since showing it rebuilds the list anyway.
  if (TheDialog() && TheDialog()->IsVisible()) TheDialog()->RefreshTextureList();
}

void GIDialogRebuild() {
  if (TheDialog()) TheDialog()->Rebuild();
}

bool GIDialogShowsElement(const Element* element) {
  // The null test on `element` matters because World() is itself null while unbound and would
  // otherwise equal it.
  return element && TheDialog() && TheDialog()->IsVisible() && TheDialog()->World() == element;
}

void GIDialogBind(Element* world) {
  // Changes only which world is edited; the controls show the previous one until GIDialogRebuild
  // runs.
  if (TheDialog()) TheDialog()->Bind(world);
}

void GIDialogUnbind() {
  if (TheDialog()) TheDialog()->Unbind();
}
