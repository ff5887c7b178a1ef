/*
 * Runs a single modeless dialog that edits one channel's keys by number. The pointer shown names
 * that channel; while it is null, refreshes and edits do nothing. A control event reaches the
 * dialog class, which passes it to a helper; for a key edit the helper finds the key from the
 * chosen list row, writes it inside an undo step, then has the channel re-timed and marked dirty.
 * In the other direction the refresh functions read the channel and fill the controls. The list is
 * built from the main curve, but in speed mode the same row number picks a key of the speed curve.
 */
#include "animator/dialogs/key_channel_dialog.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>

#include "animator/channels/channel.h"
#include "animator/channels/channel_edit.h"
#include "animator/channels/channel_key_edits.h"
#include "animator/channels/channel_values.h"
#include "animator/channels/curves/curve_block.h"
#include "animator/channels/curves/curve_key.h"
#include "animator/channels/curves/project_time.h"
#include "animator/channels/layout_channel_services.h"
#include "animator/dialogs/key_channel_path_services.h"
#include "animator/scene/dirty_channels.h"
#include "animator/scene/element.h"
#include "animator/scene/scene_undo_step.h"
#include "animator/shell/dialog_helpers.h"
#include "animator/shell/modeless_dialog_holder.h"
#include "base/string_lists.h"
#include "base/substitute_params.h"
#include "base/time_text.h"
#include "framework/alerts.h"
#include "framework/controls/check_box.h"
#include "framework/controls/control_access.h"
#include "framework/controls/edit_text.h"
#include "framework/controls/list_box.h"
#include "framework/controls/list_box_item.h"
#include "framework/controls/popup.h"
#include "framework/shell_hooks.h"
#include "framework/view.h"
#include "framework/view_manager.h"

namespace {

constexpr int kTitleList = 25500;
constexpr int kInterpolationTable = 1010;
constexpr std::int16_t kApplyMenu = 800;
// Sign rule of Dialog_GetFloatField that takes any value.
constexpr std::int32_t kRuleAny = 4;
// Pages of group 11.
constexpr std::int32_t kPageNone = 0, kPageTCB = 1, kPageBezier = 2;

ModelessDialogHolder<DFWDialogKeyChannel> theDialog;
// The channel in the dialog, not owned here; null when there is none. KeyChannelDialog_Close and
// KeyChannelDialog_Delete clear it, which has to happen before the channel is freed, since DoIdle
// reads through it as well.
Channel* shown = nullptr;

// Walks the linked keys from the first, counting from 1. No curve, n below 1 or n past the end
// gives null, which the callers take as no chosen key.
CurveKey* NthKey(CurveBlock* curve, std::int32_t n) {
  if (!curve || n < 1) return nullptr;
  CurveKey* k = curve->firstKey;
  for (std::int32_t i = 1; k && i < n; ++i) k = NextKey(k);
  return k;
}

std::int32_t KeyCount(CurveBlock* curve) {
  std::int32_t n = 0;
  for (CurveKey* k = curve ? curve->firstKey : nullptr; k; k = NextKey(k)) ++n;
  return n;
}

bool HasChosenKeyKind() {
  return shown && (shown->valueKind == ChannelScalar || shown->valueKind == ChannelThree);
}

// The curve the chosen key lives on.
CurveBlock* EditedCurve() {
  if (!HasChosenKeyKind()) return nullptr;
  return KeyChannelDialog_IsSpeedMode() ? Channel_GetSpeedCurve(shown) : Channel_GetMainCurve(shown);
}

// The type comes from the main curve even in speed mode; without a channel or a curve it is 0.
std::int32_t Interpolation() {
  const CurveBlock* main = shown ? Channel_GetMainCurve(shown) : nullptr;
  return main ? main->type : 0;
}

void SetNumber(std::int32_t id, double value) {
  FWSetEditTextFloatDigits(theDialog, id, value, FWGetDecimalPlaces(), nullptr);
}

void Show(std::int32_t id, bool on) { Dialog_SetControlVisible(theDialog, id, on); }

void SetCheck(std::int32_t id, bool on) { FWSetCheckBoxValue(theDialog, id, on, nullptr); }

// Popup item of an extrapolation: 0 hold, 1 repeat, 2 oscillate, 3 repeat
// with cycle offset; -1 for a mode the popup does not show.
std::int32_t ExtrapolationItem(int side) {
  // The cycle offset is tested first because item 3 is stored as mode 0 plus the offset flag; by
  // its mode alone it would show as item 1.
  if (Channel_GetCycleOffset(shown, side)) return 3;
  switch (Channel_GetExtrapolation(shown, side)) {
    case 0: return 1;
    case 1: return 2;
    case 2: return 0;
    default: return -1;
  }
}

// Every change to a key ends with the channel rebuilt, re-timed and queued.
void ChannelUpdate() {
  Channel_RebuildCurve(shown);
  Channel_RetimeCurrent(shown);
  DirtyChannels_Add(shown, 0);
}

void RecordKey(std::int16_t code, std::int32_t n) {
  // Without an undo service nothing is recorded and the edit still goes ahead. The call gets the
  // key's number and the kind of change but no old value, so it has to come before the key is
  // written.
  if (UndoServices* undo = Undo::Get()) undo->Undo_RecordKeyChange(shown->element, -shown->id, code, n);
}

// Writes one field while the dialog shows the key; the field may be hidden.
void WriteField(std::int32_t code, double value) {
  // Indexed by code; slot 0 only fills the gap. Value (2) and speed (8) share one control, so code
  // 8 lands in kKeyValue.
  static constexpr std::int32_t kFieldOfCode[] = {0, kKeyTime, kKeyValue, kKeyTension, kKeyContinuity,
                                                 kKeyBias, kKeyOutAngle, kKeyInAngle, kKeyValue};
  if (code >= 1 && code <= 8) SetNumber(kFieldOfCode[code], value);
}

double FieldValueOf(CurveKey* key, std::int32_t code) {
  switch (code) {
    case 1: return key->time;
    case 2: return key->value;
    // Codes 3 to 5 become parameters 1 to 3: code 4 gives 2, the continuity.
    case 3: case 4: case 5: return Key_GetTCB(key, code - 2);
    case 6: return Key_GetTangent(key, Interpolation(), AngleOut);
    case 7: return Key_GetTangent(key, Interpolation(), AngleIn);
    case 8: return Key_GetSpeedParam(key, 1);
    default: return 0;
  }
}

// The out controls go with a previous key and the in controls with a next one, so of several keys
// the first shows only the in group and the last only the out group. A straight side hides its
// angle field. The page is switched to last, when its controls are already filled.
void ShowBezier(CurveKey* key) {
  const std::uint32_t flags = key->tangentFlags;
  const bool previous = PreviousKey(key) != nullptr, next = NextKey(key) != nullptr;
  const std::int32_t type = Interpolation();
  if (previous) {
    SetNumber(kKeyOutAngle, Key_GetTangent(key, type, AngleOut));
    SetCheck(kKeyOutStraight, flags & TangentStraightOutBit);
    Show(kKeyOutAngle, !(flags & TangentStraightOutBit));
  }
  if (next) {
    SetNumber(kKeyInAngle, Key_GetTangent(key, type, AngleIn));
    SetCheck(kKeyInStraight, flags & TangentStraightInBit);
    Show(kKeyInAngle, !(flags & TangentStraightInBit));
  }
  // A key at either end of the curve has one side only and shows as not tied, whatever its stored
  // bit.
  SetCheck(kKeyTied, previous && next && !(flags & TangentBrokenBit));
  SetCheck(kKeyAutomatic, !(flags & TangentByHandBit));
  Show(kKeyPreviousGroup, previous);
  Show(kKeyNextGroup, next);
  Show(kKeyTied, previous && next);
  Dialog_SetGroupValue(theDialog, kKeyPage, kPageBezier);
}

// A Bezier angle typed: the other one follows while the two are tied, and
// the angles are by hand from then on.
void SetAngle(CurveKey* key, std::int32_t n, int component, double value) {
  const int other = component == AngleOut ? AngleIn : AngleOut;
  {
    // All three records are made before the first write, because the edit may change both angles
    // and also changes the flag word; one step then holds them together.
    SceneUndoStep step;
    RecordKey(KeyUndoOutAngle, n);
    RecordKey(KeyUndoInAngle, n);
    RecordKey(KeyUndoTangentFlags, n);
    Key_SetComponentValue(key, component, value);
    // With the tie intact, typing 30 for the out angle sets the in angle to 30 too.
    if (!(key->tangentFlags & TangentBrokenBit)) Key_SetComponentValue(key, other, value);
    Key_SetTangentFlag(key, 1, true);
  }
  SetCheck(kKeyAutomatic, false);
  ChannelUpdate();
}

// Whether the curve's keys, the key moved to `time`, lie a finite span apart.
bool SpanStaysFinite(const CurveKey* moved, double time) {
  // Starting both ends at the new time also covers a curve with a single key. An infinite or NaN
  // time fails, since the difference is then not finite. Times of 1e308 and -1e308 are each
  // finite, but their difference overflows, so such a move is refused.
  double first = time, last = time;
  const CurveBlock* curve = EditedCurve();
  for (const CurveKey* k = curve ? curve->firstKey : nullptr; k; k = NextKey(k))
    if (k != moved) first = std::min(first, k->time), last = std::max(last, k->time);
  return std::isfinite(last - first);
}

void EditField(std::int32_t id) {
  const std::int32_t n = KeyChannelDialog_ChosenRow();
  CurveKey* key = KeyChannelDialog_KeyAt(n);
  if (!key) return;
  const std::int32_t type = Interpolation();
  // The variable comes in holding the key's present number; a false result ends the edit before
  // anything is recorded or written.
  const auto read = [&](double& value) { return Dialog_GetFloatField(theDialog, id, kRuleAny, value, nullptr); };
  // The key keeps these in single precision: a number past it is refused.
  const auto readSingle = [&](float& value) {
    return Dialog_GetFloat32Field(theDialog, id, kRuleAny, value, nullptr);
  };
  switch (id) {
    case kKeyTime: {
      double time = key->time;
      if (!read(time)) return;
      // A time another key holds, or one further from the other keys than
      // the doubles reach (its segments would have no length), is refused;
      // the field shows the key's time again at once, not a time the key
      // does not have.
      if (Channel_TimeTaken(shown, 0, time) || !SpanStaysFinite(key, time)) {
        SetNumber(kKeyTime, key->time);
        return;
      }
      {
        SceneUndoStep step;
        RecordKey(KeyParamTime, n);
        Channel_SetKeyTimeSorted(shown, n, time);
      }
      Channel_RetimeCurrent(shown);
      DirtyChannels_Add(shown, 0);
      return;
    }
    case kKeyValue: {
      // In speed mode the value field stands for the speed, so this has to be settled before
      // key->value is touched.
      if (KeyChannelDialog_IsSpeedMode()) {
        float speed = Key_GetSpeedParam(key, 1);
        if (!readSingle(speed)) return;
        {
          SceneUndoStep step;
          RecordKey(KeyParamSpeed, n);
          // The edit also sets a bit in key->flags, which this record covers.
          RecordKey(KeyParamTangentFlags, n);
          Key_SetSpeedParam(key, 1, speed);
          key->flags |= KeySpeedSetBit;
        }
        ChannelUpdate();
        return;
      }
      double value = key->value;
      if (!read(value)) return;
      {
        SceneUndoStep step;
        RecordKey(KeyParamValue, n);
        key->value = value;
      }
      ChannelUpdate();
      return;
    }
    case kKeyTension: case kKeyContinuity: case kKeyBias: {
      // The three controls have the consecutive ids 14 to 16, giving k from 1 to 3, and the undo
      // codes are taken to be consecutive as well. Continuity, 15, gives k = 2 and KeyParamTension
      // + 1.
      const int k = id - kKeyTension + 1;
      float value = Key_GetTCB(key, k);
      if (!readSingle(value)) return;
      {
        SceneUndoStep step;
        RecordKey(std::int16_t(KeyParamTension + k - 1), n);
        Key_SetTCB(key, k, value);
      }
      ChannelUpdate();
      return;
    }
    case kKeyOutAngle: case kKeyInAngle: {
      const int component = id == kKeyOutAngle ? AngleOut : AngleIn;
      double value = Key_GetTangent(key, type, component);
      if (read(value)) SetAngle(key, n, component, value);
      return;
    }
    default: return;
  }
}

void EditPathScale() {
  KeyChannelPathServices* paths = KeyChannelPaths::Get();
  double scale = 0;
  if (!paths || !shown || !paths->PathWindow_GetChannelScale(shown, scale)) return;
  double value = scale;
  if (Dialog_GetFloatField(theDialog, kKeyPathScale, kRuleAny, value, nullptr) && value != scale)
    paths->PathWindow_SetChannelScale(shown, value);
}

// Check box `box`'s property of one key, read and written.
bool KeyProperty(const CurveKey* key, std::int32_t box) {
  // The raw bit is returned, so for kKeyTied and kKeyAutomatic true means an unchecked box.
  switch (box) {
    case kKeyTCBLinear: return key->tangentFlags & TangentLinearInBit;
    case kKeyOutStraight: return key->tangentFlags & TangentStraightOutBit;
    case kKeyTied: return key->tangentFlags & TangentBrokenBit;
    case kKeyAutomatic: return key->tangentFlags & TangentByHandBit;
    case kKeyInStraight: return key->tangentFlags & TangentStraightInBit;
    case kKeyHold: return key->flags & KeyHoldBit;
    default: return false;
  }
}

// Has to agree with KeyProperty box by box: one reads the bit that the other locates. kKeyHold
// lives in flags, the rest in tangentFlags. An unknown box gives null and bit 0.
std::uint32_t* PropertyWord(CurveKey* key, std::int32_t box, std::uint32_t& bit) {
  switch (box) {
    case kKeyTCBLinear: bit = TangentLinearInBit; return &key->tangentFlags;
    case kKeyOutStraight: bit = TangentStraightOutBit; return &key->tangentFlags;
    case kKeyTied: bit = TangentBrokenBit; return &key->tangentFlags;
    case kKeyAutomatic: bit = TangentByHandBit; return &key->tangentFlags;
    case kKeyInStraight: bit = TangentStraightInBit; return &key->tangentFlags;
    case kKeyHold: bit = KeyHoldBit; return &key->flags;
    default: bit = 0; return nullptr;
  }
}

// Writes the property when it differs; true when it changed.
bool SetKeyProperty(CurveKey* key, std::int32_t box, bool on) {
  std::uint32_t bit = 0;
  std::uint32_t* word = PropertyWord(key, box, bit);
  // The masked word is reduced to a bool before the comparison; compared directly, a set bit of
  // value 4 would not equal true.
  if (!word || ((*word & bit) != 0) == on) return false;
  *word = on ? (*word | bit) : (*word & ~bit);
  return true;
}

// The gate for both the click and the right-click copy. A new property box needs a case here, in
// KeyProperty and in PropertyWord.
bool IsPropertyBox(std::int32_t id) {
  switch (id) {
    case kKeyTCBLinear: case kKeyOutStraight: case kKeyTied: case kKeyAutomatic: case kKeyInStraight:
    case kKeyHold: return true;
    default: return false;
  }
}

void BoxClicked(std::int32_t box, FWView* view) {
  const std::int32_t n = KeyChannelDialog_ChosenRow();
  CurveKey* key = KeyChannelDialog_KeyAt(n);
  if (!key) return;
  const bool checked = FWGetCheckBoxValue(theDialog, box, view);
  // Boxes 22 and 23 show their bits inverted.
  const bool on = (box == kKeyTied || box == kKeyAutomatic) ? !checked : checked;
  // Here checked is the box's new state and on the bit to store. Ticking kKeyTied gives checked
  // true and on false, so TangentBrokenBit is cleared.
  if (KeyProperty(key, box) == on) return;
  {
    // The hold flag is undone with the key's flag word, in a step of its own.
    SceneUndoStep step;
    if (box == kKeyHold) RecordKey(KeyParamTangentFlags, n);
    SetKeyProperty(key, box, on);
  }
  ChannelUpdate();
}

void ChooseInterpolation() {
  // The popup counts from 0 and the table from 1, hence the + 1 here and the - 1 where the popup
  // is set: item 0 reads entry 1.
  const std::int32_t type = TableResourceValue(FWGetPopupValue(theDialog, kKeyInterpolation) + 1, kInterpolationTable);
  if (type == Interpolation()) return;
  {
    SceneUndoStep step;
    if (UndoServices* undo = Undo::Get()) undo->Undo_RecordKeyChange(shown->element, -shown->id, 9, 0);
    Channel_SetInterpolation(shown, type);
  }
  if (LayoutChannelServices* layout = LayoutChannels::Get())
    layout->Layout_UpdateElementChannel(shown->element, shown->id);
  Channel_RetimeCurrent(shown);
  DirtyChannels_Add(shown, 0);
}

void ChooseExtrapolation(std::int32_t popup) {
  const int side = popup == kKeyBefore ? 1 : 2;
  const std::int32_t item = FWGetPopupValue(theDialog, popup);
  // The inverse of ExtrapolationItem. Items 1 and 3 both store mode 0 and differ only in the cycle
  // offset, so the mode and the offset are compared and set as a pair.
  static constexpr int kModeOfItem[] = {2, 0, 1, 0};
  if (item < 0 || item > 3) return;
  const int mode = kModeOfItem[item];
  const bool cycle = item == 3;
  if (Channel_GetExtrapolation(shown, side) == mode && Channel_GetCycleOffset(shown, side) == cycle) return;
  Channel_SetExtrapolation(shown, side, mode);
  Channel_SetCycleOffset(shown, side, cycle);
  Channel_RetimeCurrent(shown);
  DirtyChannels_Add(shown, 0);
}

}  // namespace

DFWDialogKeyChannel::DFWDialogKeyChannel() : TWDialog(kKeyChannelDialogId, 0) {
  // Without the layout or its key list, construction fails with an exception; keys_ is therefore
  // non-null in every finished dialog.
  if (!CreateFromLayout()) throw std::bad_alloc();
  keys_ = FWFindControl<ListBox>(this, kKeyList);
  if (!keys_) throw std::bad_alloc();
  SaveBounds();
}

void DFWDialogKeyChannel::Notice_Refresh() { KeyChannelDialog_Refresh(); }

void DFWDialogKeyChannel::Notice_SelectionChanged() { KeyChannelDialog_RefreshLight(); }

void DFWDialogKeyChannel::HandleControl(FWView* view) {
  const std::int32_t id = view ? view->GetItemId() : 0;
  // An edit field is acted on only while a channel is shown; everything else goes to the base
  // class. The path scale is split off below because it belongs to the channel and needs no chosen
  // key.
  if (!shown || !view || !dynamic_cast<EditText*>(view)) {
    TWDialog::HandleControl(view);
    return;
  }
  if (id == kKeyPathScale)
    EditPathScale();
  else
    EditField(id);
}

bool DFWDialogKeyChannel::DoControl(FWEventHandler* control) {
  auto* view = dynamic_cast<FWView*>(control);
  const std::int32_t id = view ? view->GetItemId() : 0;
  // The popup helpers below use shown without testing it, so this return must come first.
  if (!shown) return TWDialog::DoControl(control);
  switch (id) {
    case kKeyInterpolation: ChooseInterpolation(); return true;
    case kKeyBefore: case kKeyAfter: ChooseExtrapolation(id); return true;
    case kKeyTimeMode: {
      const std::int32_t mode = FWGetPopupValue(this, kKeyTimeMode, view);
      // The mode changes only how the list writes the times, so refilling the list is enough; the
      // time field itself stays in seconds.
      if (mode != timeMode_ && mode >= 0 && mode <= 2) {
        timeMode_ = mode;
        KeyChannelDialog_FillKeys();
      }
      return true;
    }
    case kKeyList:
      if (keys_->GetNotificationKind() == 1) Channel_NotifyChanged(shown);
      if (keys_->GetNotificationKind() == kOutlineSelectionChanged)
        KeyChannelDialog_ShowKey(KeyChannelDialog_ChosenRow());
      return true;
    default:
      if (IsPropertyBox(id)) {
        BoxClicked(id, view);
        return true;
      }
      return TWDialog::DoControl(control);
  }
}

bool DFWDialogKeyChannel::DoControlContextClick(FWEventHandler* control) {
  auto* view = dynamic_cast<FWView*>(control);
  const std::int32_t id = view ? view->GetItemId() : 0;
  if (!shown || !IsPropertyBox(id)) return TWDialog::DoControlContextClick(control);
  // The menu runs first and its result is passed straight on as the choice; a result other than 1
  // or 2 copies nothing.
  KeyChannelDialog_ApplyToOtherKeys(id, Dialog_PopUpMenuAtControl(this, id, kApplyMenu));
  return true;
}

void DFWDialogKeyChannel::DoIdle() {
  // Comparing counts catches keys added or removed without a notice. A key whose time changed
  // while the count stayed the same is not seen here.
  if (shown && keys_ && KeyCount(Channel_GetMainCurve(shown)) != std::int32_t(keys_->Items().Count()))
    KeyChannelDialog_FillKeys();
  TWDialog::DoIdle();
}

bool KeyChannelDialog_Create() {
  shown = nullptr;
  return theDialog.Create();
}

void KeyChannelDialog_Delete() {
  theDialog.Destroy();
  shown = nullptr;
}

DFWDialogKeyChannel* KeyChannelDialog_Dialog() { return theDialog; }

void KeyChannelDialog_Open(Channel* channel) {
  if (!theDialog || !channel) return;
  // The title depends on the channel alone, so it is set only when that changes. The refresh runs
  // either way, as the keys may have changed meanwhile.
  if (channel != shown) {
    shown = channel;
    KeyChannelDialog_SetTitle();
  }
  KeyChannelDialog_Refresh();
  theDialog->BringToFront();
}

bool KeyChannelDialog_Shows(const Channel* channel) { return channel && channel == shown; }

void KeyChannelDialog_Close() {
  theDialog.Hide();
  shown = nullptr;
}

bool KeyChannelDialog_ShowsOther(Channel* channel) {
  if (!theDialog || !theDialog->IsVisible()) return false;
  if (!channel || channel == shown) KeyChannelDialog_RefreshLight();
  return channel && shown && channel != shown;
}

void KeyChannelDialog_SetTitle() {
  if (!theDialog || !shown) return;
  FWDynamicString title, name;
  title.SetFromStringList(kTitleList, 1);
  ChannelNameTable().Get(shown->nameIndex, name);
  FWSubstituteParams(title, {&name});
  theDialog->SetTitle(title, true);
}

bool KeyChannelDialog_IsSpeedMode() {
  return shown && shown->valueKind == ChannelThree && Channel_HasSpeedCurve(shown);
}

std::int32_t KeyChannelDialog_ChosenRow() {
  // With several rows chosen (for the right-click copy) the first one.
  ListBox* list = theDialog ? theDialog->Keys() : nullptr;
  ListBoxItem* row = list ? list->GetItem(list->GetFirstSelectedIndex()) : nullptr;
  // The row's id is the key number that KeyChannelDialog_FillKeys gave it, so it can go to
  // KeyChannelDialog_KeyAt unchanged.
  return row ? row->GetId() : 0;
}

CurveKey* KeyChannelDialog_KeyAt(std::int32_t n) { return NthKey(EditedCurve(), n); }

void KeyChannelDialog_FormatKeyTime(double time, std::int32_t mode, FWString& out) {
  const ProjectTime& t = gProjectTime;
  // Frames and timecode count from the project's start time, while seconds are written as stored:
  // with startTime 2, a key at 5 is formatted from 3 in modes 1 and 2, but as 5 in seconds. A mode
  // number other than 1 or 2 falls through to seconds.
  if (mode == 1) {
    FormatFrameFWStr(out, time - t.startTime, t.framesPerSecond, t.fields != 0, t.frameNumberOffset + 1);
  } else if (mode == 2) {
    FormatTimecode(out, time - t.startTime, t.framesPerSecond, t.fields != 0);
  } else {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", int(FWGetDecimalPlaces()), time);
    out = text;
  }
}

void KeyChannelDialog_FillKeys() {
  if (!theDialog || !shown) return;
  ListBox* list = theDialog->Keys();
  // Has to be read before the rows are removed. The selection is restored by number, not by key,
  // and only the first of several chosen rows comes back; if the list is now shorter than that
  // number, no row is selected.
  const std::int32_t chosen = KeyChannelDialog_ChosenRow();
  list->RemoveAllItems();
  std::int32_t n = 0;
  for (CurveKey* k = Channel_GetMainCurve(shown)->firstKey; k; k = NextKey(k)) {
    FWDynamicString text;
    KeyChannelDialog_FormatKeyTime(k->time, theDialog->TimeMode(), text);
    ListBoxItem* row = list->AddItem(text, ++n, nullptr);
    if (row && n == chosen) row->SetSelected(true);
  }
  list->RebuildRows();
  list->Invalidate();
}

void KeyChannelDialog_RefreshKeys() {
  if (!theDialog || !shown) return;
  ListBox* list = theDialog->Keys();
  ListNode<ListBoxItem>* row = list->Items().Head();
  CurveKey* key = Channel_GetMainCurve(shown)->firstKey;
  // The negations turn both pointers into bools, so this is true when exactly one of the two lists
  // is empty. Otherwise the loop stops at the shorter list, and a difference in length alone is
  // left to the count in DoIdle.
  if (!row != !key) return KeyChannelDialog_FillKeys();
  for (; row && key; row = row->next, key = NextKey(key)) {
    FWDynamicString text;
    KeyChannelDialog_FormatKeyTime(key->time, theDialog->TimeMode(), text);
    if (text != row->item->GetText()) return KeyChannelDialog_FillKeys();
  }
}

void KeyChannelDialog_ShowKey(std::int32_t row) {
  if (!theDialog) return;
  CurveKey* key = KeyChannelDialog_KeyAt(row);
  if (!key) {
    Dialog_SetGroupValue(theDialog, kKeyPage, kPageNone);
    for (std::int32_t id : {kKeyTime, kKeyValue, kKeyHold}) Show(id, false);
    return;
  }
  const bool speed = KeyChannelDialog_IsSpeedMode();
  Show(kKeyTime, true);
  Show(kKeyValue, true);
  Show(kKeyHold, !speed);
  SetNumber(kKeyTime, key->time);
  // Only the time and the speed apply in speed mode; returning here keeps the main curve's
  // interpolation from choosing a page.
  if (speed) {
    SetNumber(kKeyValue, Key_GetSpeedParam(key, 1));
    Dialog_SetGroupValue(theDialog, kKeyPage, kPageNone);
    return;
  }
  SetNumber(kKeyValue, key->value);
  SetCheck(kKeyHold, key->flags & KeyHoldBit);
  switch (Interpolation()) {
    case CurveTCB:
      SetNumber(kKeyTension, Key_GetTCB(key, 1));
      SetNumber(kKeyContinuity, Key_GetTCB(key, 2));
      SetNumber(kKeyBias, Key_GetTCB(key, 3));
      SetCheck(kKeyTCBLinear, key->tangentFlags & TangentLinearInBit);
      Dialog_SetGroupValue(theDialog, kKeyPage, kPageTCB);
      break;
    case CurveBezier: ShowBezier(key); break;
    default: Dialog_SetGroupValue(theDialog, kKeyPage, kPageNone); break;
  }
}

// Unlike the full refresh, this leaves the path scale, the active state of the popups and the time
// mode alone. It also keeps the list rows while their texts still match, and with them a selection
// of several rows.
void KeyChannelDialog_RefreshLight() {
  if (!theDialog || !shown) return;
  if (!KeyChannelDialog_IsSpeedMode()) {
    FWSetPopupValue(theDialog, kKeyInterpolation, TableResourceIndex(Interpolation(), kInterpolationTable) - 1,
                    nullptr);
    // An extrapolation the popup has no item for gives -1 and leaves the popup as it was.
    for (std::int32_t popup : {kKeyBefore, kKeyAfter})
      if (const std::int32_t item = ExtrapolationItem(popup == kKeyBefore ? 1 : 2); item >= 0)
        FWSetPopupValue(theDialog, popup, item, nullptr);
  }
  KeyChannelDialog_RefreshKeys();
  KeyChannelDialog_ShowKey(KeyChannelDialog_ChosenRow());
  theDialog->InvalidateRect(nullptr);
}

void KeyChannelDialog_Refresh() {
  if (!theDialog || !shown) return;
  double scale = 0;
  KeyChannelPathServices* paths = KeyChannelPaths::Get();
  // Without a path service, or for a channel the path window has no scale for, the field is hidden
  // and scale is not used.
  const bool listed = paths && paths->PathWindow_GetChannelScale(shown, scale);
  Show(kKeyPathScale, listed);
  if (listed) SetNumber(kKeyPathScale, scale);
  const bool speed = KeyChannelDialog_IsSpeedMode();
  for (std::int32_t popup : {kKeyInterpolation, kKeyBefore, kKeyAfter})
    Dialog_SetControlActive(theDialog, popup, !speed);
  if (!speed) {
    FWSetPopupValue(theDialog, kKeyInterpolation, TableResourceIndex(Interpolation(), kInterpolationTable) - 1,
                    nullptr);
    for (std::int32_t popup : {kKeyBefore, kKeyAfter})
      if (const std::int32_t item = ExtrapolationItem(popup == kKeyBefore ? 1 : 2); item >= 0)
        FWSetPopupValue(theDialog, popup, item, nullptr);
  }
  FWSetPopupValue(theDialog, kKeyTimeMode, theDialog->TimeMode(), nullptr);
  KeyChannelDialog_FillKeys();
  KeyChannelDialog_ShowKey(KeyChannelDialog_ChosenRow());
  theDialog->InvalidateRect(nullptr);
}

void KeyChannelDialog_UpdateField(Channel* channel, std::int32_t code, const double* value) {
  // Changes the display only, not the key. Comparing with shown is not enough, since two null
  // pointers would match; hence the last test.
  if (!theDialog || !theDialog->IsVisible() || channel != shown || !shown) return;
  if (value) return WriteField(code, *value);
  if (CurveKey* key = KeyChannelDialog_KeyAt(KeyChannelDialog_ChosenRow())) WriteField(code, FieldValueOf(key, code));
}

void KeyChannelDialog_ApplyToOtherKeys(std::int32_t box, std::int32_t choice) {
  CurveBlock* curve = EditedCurve();
  CurveKey* source = KeyChannelDialog_KeyAt(KeyChannelDialog_ChosenRow());
  // This return must come before a key is marked, since the marks are cleared only at the end.
  if (!curve || !source || !IsPropertyBox(box)) return;
  // The keys of every chosen row carry the mark while the choice is made.
  if (ListBox* list = theDialog->Keys())
    for (ListNode<ListBoxItem>* row = list->Items().Head(); row; row = row->next)
      if (row->item->IsSelected())
        if (CurveKey* k = NthKey(curve, row->item->GetId())) k->flags |= KeyMarkedBit;
  if (choice == 1 || choice == 2) {
    // Raw bits are compared and copied, so the two inverted boxes need no special case.
    const bool on = KeyProperty(source, box);
    SceneUndoStep step;
    std::int32_t n = 0;
    for (CurveKey* k = curve->firstKey; k; k = NextKey(k)) {
      // Counted ahead of the continue, so that n stays the key's number for RecordKey. With rows
      // 2, 4 and 5 chosen and choice 2, key 2 is the source and keys 4 and 5 get its setting.
      ++n;
      if (k == source || (choice == 2 && !(k->flags & KeyMarkedBit))) continue;
      const bool differs = KeyProperty(k, box) != on;
      if (differs && box == kKeyHold) RecordKey(KeyParamTangentFlags, n);
      if (differs) SetKeyProperty(k, box, on);
    }
  }
  // Runs for every choice, also when nothing was copied, and covers the whole curve, so no mark
  // outlasts the call.
  for (CurveKey* k = curve->firstKey; k; k = NextKey(k)) k->flags &= ~KeyMarkedBit;
  ChannelUpdate();
}
