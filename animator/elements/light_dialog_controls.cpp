// The light dialog's check boxes, popups, radio sets, buttons and lists,
// and the copy of one setting to other lights.
#include <algorithm>
#include <cstring>
#include <vector>

#include "animator/channels/channel.h"
#include "animator/channels/element_channels.h"
#include "animator/dialogs/selection_set_add_services.h"
#include "animator/elements/camera_dialog_parts.h"
#include "animator/elements/light_accessors.h"
#include "animator/elements/light_dialog.h"
#include "animator/elements/light_dialog_parts.h"
#include "animator/elements/light_dialog_preview.h"
#include "animator/elements/light_fields.h"
#include "animator/scene/change_queue.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/undo_part_records.h"
#include "animator/scene/undo_services.h"
#include "animator/shell/dialog_helpers.h"
#include "framework/controls/check_box.h"
#include "framework/controls/control_access.h"
#include "framework/controls/list_box.h"
#include "framework/controls/popup.h"
#include "framework/controls/radio_button_set.h"
#include "framework/view.h"

namespace {

// Carries an edit of the light dialog's controls into the light's record and keeps the dialog and
// the views in step with it. DoControl turns the control into an item number and offers it to one
// handler after another until one takes it; GeneralControl gets what is left. A typical handler
// compares the new state with the stored one, opens an undo step, records the field while the old
// value is still there, writes it, and posts the redraw after the step's scope has ended.
// CopyLightSetting reuses the same Change helpers on another light, so an item number selects the
// same setting in both paths.
std::int32_t ItemOf(FWEventHandler* control) {
  auto* view = dynamic_cast<FWView*>(control);
  // A null control, or one that is not a view, gives 0, which no case in these handlers uses.
  return view ? view->GetItemId() : 0;
}

void Post(LightItemPost post) {
  if (post == kPostViews) LightPostViews();
  if (post == kPostLights) Element_PostChange(kChangeLights, nullptr, 0x7fffff00);
}

// A flag byte set to a state with its undo record, when it changes.
bool ChangeFlag(LightElement* l, const LightFlagItem& f, bool on) {
  // The byte is reduced to a bool first, so any nonzero value counts as on. Leaving before the
  // record keeps an unchanged flag out of the undo step.
  if (bool(l->flags[f.flag]) == on) return false;
  LightRecordField(l, f.undoCode);
  l->flags[f.flag] = on;
  return true;
}

// The check box's bit of the shadow flag word, and of the option bits.
int ShadowBitOf(std::int32_t item) {
  switch (item) {
    case 84: return 0;
    case 86: return 1;
    // Items 91 and 94 are two boxes for one bit, as are 90 and 95, so PageControl has to set the
    // twin box after a change.
    case 91: case 94: return 3;
    case 90: case 95: return 4;
    default: return -1;
  }
}

// Covers only the two curve check boxes. Item 50 also changes an option bit, but its caller names
// that bit itself, since this would answer -1 for it.
int OptionBitOf(std::int32_t item) {
  switch (item) {
    case 51: return kLightOptionFirstCurve;
    case 60: return kLightOptionSecondCurve;
    default: return -1;
  }
}

// The bits share one flag word, which is recorded with the shadow settings under a single code.
// The result tells the caller whether there is anything to redraw.
bool ChangeShadowBit(LightElement* l, int bit, bool on) {
  if (LightBit(l->shadow.Flags(), bit) == on) return false;
  LightRecordField(l, kLightFieldShadowSettings);
  l->shadow.SetFlags(LightWithBit(l->shadow.Flags(), bit, on));
  return true;
}

bool ChangeOptimization(LightElement* l, std::int32_t level) {
  if (LightGetShadowOptimization(l) == level) return false;
  LightRecordField(l, kLightFieldShadowSettings);
  LightSetShadowSampling(l, level);
  return true;
}

// Glow option 3 and fog option 3 change together.
bool ChangeThirdOptions(LightElement* l, bool on) {
  bool changed = false;
  // The numbers 51 and 52 here are undo field codes, not the dialog items with the same numbers.
  for (auto [flag, code] : {std::pair{kLightGlowOption3, 51}, {kLightFogOption3, 52}}) {
    // Each flag is tested by itself, so a pair that disagrees ends up equal: with glow on, fog off
    // and on true, only fog is recorded and set.
    if (bool(l->flags[flag]) == on) continue;
    LightRecordField(l, code);
    l->flags[flag] = on;
    changed = true;
  }
  return changed;
}

// Only posts; callers store the shadow setting first.
void PostShadowsChanged(const Element* l) {
  Element_PostChange36(nullptr);
  LightPostViewElement(l);
}

bool ChangeType(LightElement* l, std::int16_t type) {
  if (l->type == type) return false;
  LightRecordField(l, kLightFieldType);
  LightSetType(l, type);
  return true;
}

bool ChangeModeWord(LightElement* l, std::int16_t mode) {
  if (l->modeWord == mode) return false;
  LightRecordField(l, kLightFieldModeWord);
  LightSetModeWord(l, mode);
  return true;
}

// A copy may leave the target unfit to be looked through.
void CopyAndCheckViewElement(Element* source, Element* target, std::int32_t item) {
  CopyLightSetting(source, target, item);
  LightCheckViewElement(target);
}

}  // namespace

bool DFWDialogLight::DoControl(FWEventHandler* control) {
  // The base class goes first, and what it takes never reaches the light.
  if (TWDialog::DoControl(control)) return true;
  LightElement* l = Light_Record(LightDialogElement());
  if (!l) return true;
  const std::int32_t item = ItemOf(control);
  if (item == 2) TypeChosen(l, FWGetPopupValue(this, item));
  else if (item == 216 || item == 217 || item == 218 || item == 1174) ObjectListControl(l, item);
  else if (!LightDialogMapListControl(this, l, item) && !LightDialogColourControl(this, l, item) &&
           !LightDialogGeometryControl(this, l, item) && !PageControl(l, item) &&
           !LightDialogPageControl(this, l, item))
    GeneralControl(l, item);
  // Runs once after whichever handler took the item, so the handlers need not repeat the check for
  // the edited light.
  LightCheckViewElement(l);
  return true;
}

bool DFWDialogLight::DoControlTracking(FWEventHandler* control, FWEvent* phase) {
  const std::int32_t item = ItemOf(control);
  if (!phase) return false;
  // The framework passes the phase (0 press, 1 moving, 2 release) in place
  // of an event; a slider's release reaches DoControl, which stores the value.
  std::int32_t now = 0;
  // The bytes are copied out because the pointer does not lead to a real FWEvent, and reading it
  // as another type through a cast would break the aliasing rules.
  std::memcpy(&now, phase, sizeof now);
  if (LightDialogDialTracking(this, control, now) || LightDialogGraphTracking(this, control, now)) return true;
  if (LightElement* l = Light_Record(LightDialogElement()); l && item == 229)
    return LightDialogPhotonSliderTracking(this, l, now);
  if ((item != 214 && item != 221) || !Light_Record(LightDialogElement())) return false;
  // Press and release are taken without any work. Only moving updates the number and the preview,
  // and nothing is stored here, so one drag does not fill the undo list with its in-between
  // values.
  if (now != 1) return true;
  LightShowNumber(this, item == 214 ? 36 : 92, Dialog_GetSliderValue(this, item));
  if (item == 214) LightDialogRedrawPreview(this);
  return true;
}

void DFWDialogLight::TypeChosen(LightElement* l, std::int32_t entry) {
  // A popup without a chosen entry answers -1: no type to store.
  if (entry < 0 || entry >= kLightArea) return;
  // Popup entries count from 0 and types from 1, so entry 0 stores type 1. The test above keeps
  // the result at or below kLightArea.
  const auto type = std::int16_t(entry + 1);
  if (type == l->type) return;
  // The offer may leave its step open for the type to join.
  const bool offered = type == kLightArea && LightDialogOfferPhysicalDropoff(this, l, 2);
  {
    CameraUndoStep step;
    ChangeType(l, type);
  }
  // Comes after the inner scope, so the type change is already part of the step the offer left
  // open. When the offer returned false there is no such step to end here.
  if (UndoServices* undo = Undo::Get(); offered && undo) undo->Undo_EndStep();
  // The refreshes read the light, so they have to follow the store; they redo the parts of the
  // dialog that depend on the type.
  LightDialogRefreshForType(this, l);
  LightDialogRefreshPhotonCount(this, l, 0);
  LightDialogRefreshRangeMode(this, l);
  LightDialogRefreshShadowCone(this, l);
  LightDialogShowRoll(this, LightChannel(l, 1110));
  Element_PostChange36(nullptr);
  LightPostViews();
}

void DFWDialogLight::GeneralControl(LightElement* l, std::int32_t item) {
  const bool checked = FWGetCheckBoxValue(this, item);
  if (const LightFlagItem* f = LightFlagItemOf(item)) {
    if (item == 35 || item == 71 || item == 105 || item == 120 || item == 146) return;  // the pages' own
    bool changed = false;
    {
      // The inner block limits the step to the change itself, and the post follows only if the
      // flag really moved.
      CameraUndoStep step;
      changed = ChangeFlag(l, *f, checked);
    }
    if (changed) Post(f->post);
    return;
  }
  switch (item) {
    case 169: {
      const std::int32_t entry = FWGetPopupValue(this, item);
      // A popup with no chosen entry answers -1, which would otherwise be stored as mode 0.
      if (entry < 0) return;
      CameraUndoStep step;
      ChangeModeWord(l, std::int16_t(entry + 1));
      return;
    }
    // Entries count from 0 and the modes passed on from 1, so entry 2 goes out as 3. The second
    // argument, 0 or 4, tells the two popups apart.
    case 12: Element_SetTransformMode(l, 0, std::uint32_t(FWGetPopupValue(this, item) + 1)); return;
    case 16: Element_SetTransformMode(l, 4, std::uint32_t(FWGetPopupValue(this, item) + 1)); return;
    case 21: {
      // Any nonzero channel value counts as on, while the store below writes exactly 1 or 0.
      if ((LightChannel(l, 1000) != 0) == checked) return;
      CameraUndoStep step;
      LightSetChannel(l, 1000, checked ? 1 : 0);
      return;
    }
    default: return;
  }
}

// The items of the range, shadow, glow and fog pages; false for others.
bool DFWDialogLight::PageControl(LightElement* l, std::int32_t item) {
  // Both readings are taken whatever the control is; each case uses the one that fits its item.
  const bool checked = FWGetCheckBoxValue(this, item);
  const std::int32_t entry = FWGetPopupValue(this, item);
  switch (item) {
    case 35: {
      const LightFlagItem& f = *LightFlagItemOf(item);
      // Switching the range off needs the user's consent. The box already shows the new state by
      // now, so a refusal checks it again and leaves the light as it was.
      if (!checked && l->flags[kLightRangeOn] && !LightDialogConfirmDropoffChange(l)) {
        LightSetCheck(this, 35, true);
        return true;
      }
      bool changed = false;
      {
        CameraUndoStep step;
        changed = ChangeFlag(l, f, checked);
      }
      LightDialogRefreshPhotonRadius(this, l);
      if (changed) LightPostViews();
      return true;
    }
    case 37: {
      // Takes in a popup without a choice (-1) and a choice equal to the stored type, so neither
      // asks the user nor makes a step.
      if (entry < 0 || entry > 1 || entry == l->dropoffType) return true;
      if (!LightDialogConfirmDropoffChange(l)) {
        // On refusal the popup goes back to the type the light still has.
        LightSetPopup(this, 37, l->dropoffType);
        return true;
      }
      {
        CameraUndoStep step;
        LightRecordField(l, kLightFieldDropoffType);
        l->dropoffType = entry;
      }
      LightDialogRefreshRangeMode(this, l);
      LightDialogRefreshPhotonRadius(this, l);
      LightPostViews();
      return true;
    }
    case 215: {
      // Button 1 means percent; any other answer switches the option off.
      const bool percent = FWGetRadioButtonSetValue(this, item) == 1;
      bool changed = false;
      {
        CameraUndoStep step;
        changed = LightChangeOptionBit(l, kLightOptionDropoffPercent, percent);
      }
      LightDialogRefreshRangeFields(this, l);
      if (changed) LightPostViews();
      return true;
    }
    case 50: case 51: case 60: {
      {
        CameraUndoStep step;
        // Item 50 is a popup whose entry 1 sets the bit for showing the second curve, while 51 and
        // 60 are check boxes that pass their own state. The two conditions must agree, or a bit
        // would get the wrong control's value.
        LightChangeOptionBit(l, item == 50 ? kLightOptionGraphShowsSecond : OptionBitOf(item),
                        item == 50 ? entry == 1 : checked);
      }
      if (item == 50) LightDialogRefreshCurveGraph(this, l);
      return true;
    }
    case 176: return true;  // the graph's points reach the channels through its tracking
    case 214: case 221: {
      const std::int32_t channel = item == 214 ? 5200 : 4110;
      const double v = Dialog_GetSliderValue(this, item);
      // The number field is brought level again here, since the final value may differ from the
      // last one shown while the slider moved.
      LightShowNumber(this, item == 214 ? 36 : 92, v);
      {
        CameraUndoStep step;
        LightSetChannel(l, channel, v);
      }
      if (item == 214) LightDialogRedrawPreview(this);
      return true;
    }
    case 219: {
      const bool second = LightBit(l->optionBits, kLightOptionGraphShowsSecond);
      // The field numbers of the second curve do not run in the order of the values: 56 and 58 get
      // 0.25, 57 and 59 get 0.75. For the first curve 52 and 53 get 0.25, 54 and 55 get 0.75.
      // Reordering one array means reordering the other.
      const std::int32_t items[4] = {second ? 56 : 52, second ? 58 : 53, second ? 57 : 54, second ? 59 : 55};
      const double values[4] = {0.25, 0.25, 0.75, 0.75};
      for (int i = 0; i < 4; ++i) {
        LightShowNumber(this, items[i], values[i]);
        CameraUndoStep step;
        LightSetChannel(l, LightDialogFalloffChannel(items[i]), values[i]);
      }
      LightDialogRefreshCurveGraph(this, l);
      return true;
    }
    case 71: {
      bool changed = false;
      {
        CameraUndoStep step;
        changed = ChangeFlag(l, *LightFlagItemOf(item), checked);
      }
      if (!changed) return true;
      PostShadowsChanged(l);
      LightPostViews();
      return true;
    }
    case 72: {
      if (entry < 0 || entry > 1 || entry == l->shadow.type) return true;
      {
        CameraUndoStep step;
        LightRecordField(l, kLightFieldShadowType);
        // Picking a shadow type also turns shadows on, so box 71 is checked to match, all within
        // one step.
        LightTurnShadowsOn(l);
        LightSetCheck(this, 71, true);
        // The whole settings go back with the type on undo.
        LightRecordField(l, kLightFieldShadowSettings);
        ShadowSettingsInit(l->shadow, std::int16_t(entry));
      }
      PostShadowsChanged(l);
      LightPostViews();
      // ShadowSettingsInit has replaced the settings as a whole, so every field of the page is
      // filled again and not just the popup.
      LightDialogFillShadowPage(this, l);
      return true;
    }
    case 73: case 74: {
      // Items 73 and 74 select elements 0 and 1 of the first row. Only bit 0 belongs to the check
      // box and the other bits are kept: a word of 6 becomes 7 when checked and 6 again when
      // unchecked.
      std::int32_t& word = l->shadow.values[0][item - 73];
      if (bool(word & 1) == checked) return true;
      CameraUndoStep step;
      LightRecordField(l, kLightFieldShadowSettings);
      word = checked ? word | 1 : word & ~1;
      return true;
    }
    case 84: case 86: case 90: case 91: case 94: case 95: {
      bool changed = false;
      {
        CameraUndoStep step;
        changed = ChangeShadowBit(l, ShadowBitOf(item), checked);
      }
      // Two boxes show the same bit, so the one that was not clicked follows the one that was.
      if (item == 90 || item == 95) LightSetCheck(this, item == 90 ? 95 : 90, checked);
      if (item == 91 || item == 94) LightSetCheck(this, item == 91 ? 94 : 91, checked);
      if (item == 86) {
        // The dependent items are refreshed even without a change, while the views are redrawn
        // only after one.
        LightDialogRefreshGIItems(this, l);
        if (changed) LightPostViews();
      }
      return true;
    }
    case 42: case 93: {
      if (entry < 0 || entry > 3) return true;
      {
        CameraUndoStep step;
        ChangeOptimization(l, entry);
      }
      // Popups 42 and 93 show the same level, so the other one is set to the new entry.
      LightSetPopup(this, item == 42 ? 93 : 42, entry);
      return true;
    }
    case 105: case 120: {
      CameraUndoStep step;
      // The flag is stored in both directions, but only switching it on goes further and turns
      // shadows on. The step is still open then, so both changes belong to it.
      if (!ChangeFlag(l, *LightFlagItemOf(item), checked) || !checked) return true;
      LightTurnShadowsOn(l);
      LightSetCheck(this, 71, true);
      return true;
    }
    case 112: case 126: {
      {
        CameraUndoStep step;
        ChangeThirdOptions(l, checked);
      }
      // Items 112 and 126 both stand for the pair of third options and must show the same state.
      LightSetCheck(this, item == 112 ? 126 : 112, checked);
      return true;
    }
    case 108: case 123: {
      // Entry 0 or no choice gives null, which clears the light's smoke; entry 2 asks for smoke
      // number 2. Only a found smoke has its editor opened.
      Element* smoke = entry > 0 ? Element_NthOfKind(kKindSmoke, entry) : nullptr;
      (item == 108 ? l->glowSmoke : l->fogSmoke) = smoke;
      if (smoke) Element_PostChange(kChangeOpenEditor, smoke, 0x7ffff0ff);
      return true;
    }
    case 146: {
      if (LightGetGeometryOn(l) == checked) return true;
      {
        CameraUndoStep step;
        // This 33 is an undo field code, not a dialog item.
        LightRecordField(l, 33);
        LightSetGeometryOn(l, checked);
      }
      LightPostViews();
      return true;
    }
    case 147: {
      if (LightGetTwoSided(l) == checked) return true;
      {
        CameraUndoStep step;
        LightRecordField(l, kLightFieldTwoSided);
        LightSetTwoSided(l, checked);
      }
      LightPostViews();
      return true;
    }
    // False hands the item on to the next handler in DoControl's chain, so an item handled above
    // must return true or it would be processed twice.
    default: return false;
  }
}

void DFWDialogLight::ObjectListControl(LightElement* l, std::int32_t item) {
  LightObjectList& list = l->objectList;
  // The list box may be missing. Mode and add work without it; remove and the check marks return
  // at once.
  auto* box = FWFindControl<ListBox>(this, 1174);
  bool changed = false;
  switch (item) {
    case 216: {
      const std::int32_t button = FWGetRadioButtonSetValue(this, item);
      const auto mode = std::uint32_t(button);
      // The range test uses the signed button value, because -1 turned into an unsigned mode would
      // be a huge number.
      if (button < 0 || button > 1 || mode == LightObjectList_GetMode(&list)) return;
      CameraUndoStep step;
      LightRecordField(l, kLightFieldObjectListMode);
      LightObjectList_SetMode(&list, mode);
      changed = true;
      break;
    }
    case 217: {
      SelectionSetAddServices* ask = SelectionSetAddDialog::Get();
      if (!ask) return;
      std::vector<LightObjectEntry> entries;
      // The entries are worked on as a copy, so a cancelled dialog leaves the light's list
      // untouched.
      LightObjectList_CopyEntries(&list, &entries);
      std::vector<SelectionSet*> sets;
      for (const LightObjectEntry& e : entries) sets.push_back(e.set);
      if (!ask->AskSelectionSetAdd(&sets)) return;
      // Relies on new sets being appended behind those handed in: with 3 entries and 5 sets
      // returned, only indices 3 and 4 are looked at. The duplicate test searches the growing
      // list, so a set returned twice is also added once.
      for (std::size_t i = entries.size(); i < sets.size(); ++i)
        if (std::none_of(entries.begin(), entries.end(), [&](const LightObjectEntry& e) { return e.set == sets[i]; }))
          entries.push_back({kObjectEntryActive, sets[i]});
      std::vector<LightObjectEntry> before;
      LightObjectList_CopyEntries(&list, &before);
      // Compared as whole lists, so a dialog that added nothing new makes no step and no redraw.
      if (entries == before) return;
      CameraUndoStep step;
      Undo_RecordSetList(l, kLightFieldObjectList);
      LightObjectList_AssignEntries(&list, entries);
      changed = true;
      break;
    }
    case 218: {
      if (!box || !FWGetListBoxHasSelection(this, 1174)) return;
      // Every row writes its mark, set or cleared, so a mark left from earlier cannot remove an
      // entry that is no longer selected.
      for (ListNode<ListBoxItem>* n = box->Items().Head(); n; n = n->next) {
        // The row's id serves as the index into the object list, so rows and entries have to match
        // until the list box is filled again.
        const std::int32_t i = n->item->GetId();
        const std::uint32_t flags = LightObjectList_FlagsAt(&list, i);
        LightObjectList_StoreFlags(&list, i, n->item->IsSelected() ? flags | kObjectEntryMarked
                                                                   : flags & ~kObjectEntryMarked);
      }
      CameraUndoStep step;
      Undo_RecordSetList(l, kLightFieldObjectList);
      changed = LightObjectList_RemoveMarked(&list);
      break;
    }
    case 1174: {
      if (!box) return;
      CameraUndoStep step;
      Undo_RecordSetList(l, kLightFieldObjectList);
      // The notice names only the list box and not the row, so the active flag of every entry is
      // taken from its row's check mark.
      for (ListNode<ListBoxItem>* n = box->Items().Head(); n; n = n->next) {
        const std::int32_t i = n->item->GetId();
        const std::uint32_t flags = LightObjectList_FlagsAt(&list, i);
        LightObjectList_StoreFlags(&list, i, n->item->IsChecked() ? flags | kObjectEntryActive
                                                                  : flags & ~kObjectEntryActive);
      }
      Dialog_SetControlActive(this, 218, FWGetListBoxHasSelection(this, 1174));
      LightPostViews();
      return;
    }
    default: return;
  }
  // A new mode leaves the entries alone, so only add and remove rebuild the rows.
  if (item != 216) LightDialogFillObjectList(this, l);
  // Read after the rebuild, which can change the selection that the remove button depends on.
  Dialog_SetControlActive(this, 218, FWGetListBoxHasSelection(this, 1174));
  if (changed) LightPostViews();
}

// ---------------------------------------------------------------------------
// The copy to other lights

bool DFWDialogLight::DoControlContextClick(FWEventHandler* control) {
  Element* shown = LightDialogElement();
  if (!Light_Record(shown)) return true;
  const std::int32_t item = ItemOf(control);
  // The last argument is true for item 21 alone, the one setting CopyLightSetting can give to an
  // element that has no light record.
  LightApplyToOthers(CopyAndCheckViewElement, shown, item, item == 21);
  return true;
}

// Opens no undo step itself, so its records join whichever step is open around the call. Copying a
// light to itself does nothing.
void CopyLightSetting(Element* source, Element* target, std::int32_t item) {
  LightElement* s = Light_Record(source);
  if (!s || !target || source == target) return;
  if (item == 21) {
    // Handled before the target's light record is asked for: owning channel 1000 is enough to
    // receive this setting.
    Channel* on = Channel_FindById(Element_GetChannels(target), 1000);
    // Both sides are reduced to 0 or 1 before comparing. A source of 0.5 counts as 1, so a target
    // holding 1 stays as it is.
    const auto value = std::uint8_t(LightChannel(s, 1000) != 0);
    if (!on || std::uint8_t(LightChannel(target, 1000) != 0) == value) return;
    LightSetChannel(target, 1000, value);
    return;
  }
  LightElement* t = Light_Record(target);
  if (!t) return;
  bool posts = false;
  if (const LightFlagItem* f = LightFlagItemOf(item)) {
    if (!ChangeFlag(t, *f, s->flags[f->flag])) return;
    // Switching on item 105 or 120 brings shadows with it, just as a click in the dialog does.
    if ((item == 105 || item == 120) && s->flags[f->flag]) LightTurnShadowsOn(t);
    if (item == 71) PostShadowsChanged(t);
    if (item == 30 || item == 31) {
      Element_PostChange(kChangeLights, nullptr, 0x7fffff00);
      return;
    }
    // Items 105 and 120 redraw the views whatever their table entry says, since shadows may have
    // come on with them.
    posts = f->post == kPostViews || item == 105 || item == 120;
  } else {
    switch (item) {
      case 2:
        if (!ChangeType(t, s->type)) return;
        Element_PostChange36(nullptr);
        posts = true;
        break;
      case 169:
        if (!ChangeModeWord(t, s->modeWord)) return;
        break;
      case 37:
        if (t->dropoffType == s->dropoffType) return;
        LightRecordField(t, kLightFieldDropoffType);
        t->dropoffType = s->dropoffType;
        posts = true;
        break;
      case 72:
        if (t->shadow.type == s->shadow.type) return;
        LightRecordField(t, kLightFieldShadowSettings);
        // Only the type comes from the source. The target's other shadow settings are initialized
        // for that type, not copied, so they are recorded as a whole first.
        ShadowSettingsInit(t->shadow, s->shadow.type);
        PostShadowsChanged(t);
        posts = true;
        break;
      case 42: case 93:
        if (!ChangeOptimization(t, LightGetShadowOptimization(s))) return;
        break;
      case 84: case 86: case 90: case 91: case 94: case 95: {
        const int bit = ShadowBitOf(item);
        if (!ChangeShadowBit(t, bit, LightBit(s->shadow.Flags(), bit))) return;
        posts = item == 86;
        break;
      }
      case 73: case 74: {
        std::int32_t& word = t->shadow.values[0][item - 73];
        const bool on = s->shadow.values[0][item - 73] & 1;
        if (bool(word & 1) == on) return;
        LightRecordField(t, kLightFieldShadowSettings);
        // Just bit 0 is carried over: a source of 5 turns a target of 2 into 3.
        word = on ? word | 1 : word & ~1;
        break;
      }
      case 51: case 60:
        if (!LightChangeOptionBit(t, OptionBitOf(item), LightBit(s->optionBits, OptionBitOf(item)))) return;
        break;
      case 112: case 126:
        // The glow flag speaks for both options, because the dialog changes them as a pair.
        if (!ChangeThirdOptions(t, s->flags[kLightGlowOption3])) return;
        break;
      // Both lights then refer to the same smoke element; no second one is made.
      case 108: t->glowSmoke = s->glowSmoke; return;
      case 123: t->fogSmoke = s->fogSmoke; return;
      case 147:
        if (LightGetTwoSided(t) == LightGetTwoSided(s)) return;
        LightRecordField(t, kLightFieldTwoSided);
        LightSetTwoSided(t, LightGetTwoSided(s));
        posts = true;
        break;
      // Items not known here go to the page code, and the return leaves any posting to it.
      default: CopyLightPageSetting(s, t, item); return;
    }
  }
  if (posts) LightPostViews();
}
