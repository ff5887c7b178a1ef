/*
 * Runs the path window's display and key popups and holds the steps that key commands share:
 * finding target channels, dropping locked ones, recording for undo and settling after a change. A
 * key command is split into its menu and item, then applied to each editable target inside one
 * undo step, with one posted change if anything differed. The setters refuse channels of other
 * kinds and answer false when nothing would change, before recording anything. The order within a
 * change is record, modify, settle.
 */
#include "animator/views/timeline/path_popups.h"

#include <algorithm>
#include <vector>

#include "animator/channels/channel.h"
#include "animator/channels/channel_edit.h"
#include "animator/channels/channel_values.h"
#include "animator/channels/curves/curve_block.h"
#include "animator/channels/layout_channel_services.h"
#include "animator/dialogs/key_channel_dialog.h"
#include "animator/layout/layout_undo_step.h"
#include "animator/scene/change_queue.h"
#include "animator/scene/dirty_channels.h"
#include "animator/scene/undo_services.h"
#include "animator/views/timeline/layout_tool_strip.h"
#include "animator/views/timeline/path_channel_list.h"
#include "animator/views/timeline/path_fill_velocity.h"
#include "animator/feedback/user_feedback_services.h"
#include "animator/shell/app_services.h"
#include "base/fw_string.h"
#include "base/string_lists.h"
#include "framework/channel_tree.h"
#include "framework/op_menu.h"
#include "framework/popup_menu.h"
#include "framework/resource_popup_menus.h"

namespace {

constexpr std::int16_t kLockedChannel = 47;
constexpr std::int32_t kDisplayMenu = 551, kKeyMenu = 559, kInterpolationMenu = 560, kBeforeMenu = 561,
                       kAfterMenu = 562;
constexpr std::int32_t kKeyChannel = 1, kHoldOn = 8, kHoldOff = 9, kFillVelocity = 11;
constexpr int kInterpolationTable = 1010;
constexpr std::int16_t kAlertTexts = 25102;
// Bit of the display flags for each menu item in turn. The order is not the bits' own: item 3
// toggles bit 8 and item 6 toggles bit 2. Each of bits 0 to 8 must appear once, or two items would
// share a flag.
constexpr std::int32_t kDisplayBits[9] = {0, 1, 8, 3, 4, 2, 7, 5, 6};

// "Key Channel..." is there to choose while a channel is edited.
class KeyItems : public FWMenuPopupPrep {
 public:
  explicit KeyItems(bool edited) : edited_(edited) {}
  void Prepare(FWPopupMenu* popup) override {
    if (FWOpMenu* menu = popup ? popup->GetMenu() : nullptr) menu->SetItemEnabled(kKeyChannel - 1, edited_);
  }

 private:
  bool edited_;
};

class DisplayChecks : public FWMenuPopupPrep {
 public:
  explicit DisplayChecks(std::uint32_t options) : options_(options) {}
  void Prepare(FWPopupMenu* popup) override {
    FWOpMenu* menu = popup ? popup->GetMenu() : nullptr;
    if (!menu) return;
    for (std::int32_t i = 0; i < 9; ++i) menu->SetItemChecked(i, options_ >> kDisplayBits[i] & 1u);
  }

 private:
  std::uint32_t options_;
};

bool Keyable(const Channel* c) { return c && (c->valueKind == ChannelScalar || c->valueKind == ChannelThree); }

// A channel's curves go by its group (the negative id): a positive id is
// its value curve alone, without the speed curve.
std::int32_t UndoId(const Channel* c) { return -c->id; }


// One curve word of the undo store's key-change records: 9 the type, 10
// and 11 the extrapolation before and after the keys.
void RecordCurveWord(Channel* c, std::int16_t selector) {
  if (UndoServices* undo = Undo::Get()) undo->Undo_RecordKeyChange(c->element, UndoId(c), selector, 0);
}


struct Extrapolation {
  int mode;
  bool cycle;
};
constexpr Extrapolation kExtrapolations[5] = {
    {ExtrapolateRepeat, false}, {ExtrapolateHold, false}, {ExtrapolateRepeat, false},
    {ExtrapolateOscillate, false}, {ExtrapolateRepeat, true}};

}  // namespace

void PathWindow_Note(std::int16_t item, const char* parameter) {
  FWDynamicString text;
  text.SetFromStringList(kAlertTexts, item);
  text.SubstituteParam(FWDynamicString(parameter ? parameter : ""), 0);
  ShowAlert(kAlertNote, text);
}

void PathChannel_RecordForUndo(Channel* c) {
  if (UndoServices* undo = Undo::Get()) undo->Undo_RecordChannel(c->element, UndoId(c));
}

// For an edit that replaces a whole curve: the channel record is joined by the type word and both
// extrapolation words.
void PathChannel_RecordCurveForUndo(Channel* c) {
  PathChannel_RecordForUndo(c);
  for (std::int16_t word : {9, 10, 11}) RecordCurveWord(c, word);
}

// To be called after the keys or curve words of a channel have changed. It posts no change itself;
// callers do that once, after their last channel.
void PathChannel_Settle(Channel* c) {
  Channel_RebuildCurve(c);
  Channel_RetimeCurrent(c);
  DirtyChannels_AddObject(c);
}

std::vector<Channel*> PathKeys_Targets(FCurveView& view, PathChannelList& rows, std::int32_t focus) {
  std::vector<Channel*> targets;
  // Outside the list the edited channel alone counts, whatever rows are selected. In the list, a
  // single row's own channel is kept when no channel is active.
  if (focus != kCurveFocusList) {
    if (view.active) targets.push_back(view.active);
    return targets;
  }
  for (FWChannelItem* item : rows.Items())
    if (item->IsSelected())
      if (Channel* c = CurveSet_Channel(view.curveSet, item->GetId())) targets.push_back(c);
  // One selected row is the edited channel's single form.
  if (targets.size() == 1 && view.active) targets = {view.active};
  return targets;
}

bool PathChannels_DropLocked(std::vector<Channel*>& channels) {
  // remove_if keeps the editable channels in order at the front, and the tail is then only good
  // for erasing. One note serves however many were locked. An empty list gives false without a
  // note.
  const auto locked = std::remove_if(channels.begin(), channels.end(), [](Channel* c) { return !Channel_IsEditable(c); });
  if (locked != channels.end()) PathWindow_Note(kLockedChannel);
  channels.erase(locked, channels.end());
  return !channels.empty();
}

std::vector<Channel*> PathKeys_EditableTargets(FCurveView& view, PathChannelList& rows, std::int32_t focus) {
  std::vector<Channel*> targets = PathKeys_Targets(view, rows, focus);
  PathChannels_DropLocked(targets);
  return targets;
}

std::int32_t PathDisplay_ItemBit(std::int32_t item) { return item >= 1 && item <= 9 ? kDisplayBits[item - 1] : -1; }

bool PathWindow_DisplayPopup(FCurveView& view, FWPoint at) {
  DisplayChecks checks(view.displayFlags);
  // An answer outside 1 to 9 becomes -1 and leaves the flags as they were.
  const std::int32_t bit = PathDisplay_ItemBit(LayoutPopup_Show(kDisplayMenu, 0, at, &checks));
  if (bit < 0) return false;
  view.displayFlags ^= 1u << bit;
  return true;
}

bool PathChannel_SetHold(Channel* c, bool on) {
  if (!Keyable(c)) return false;
  // A ChannelThree channel takes its holds on its speed curve if it has one; otherwise the main
  // curve takes them.
  CurveBlock* curve = c->valueKind == ChannelThree && Channel_HasSpeedCurve(c) ? Channel_GetSpeedCurve(c)
                                                                              : Channel_GetMainCurve(c);
  if (!curve || curve->count < 2) return false;
  // One key out of step is enough for a change: with hold turned on, keys that are on, off, on
  // count as differing and all three end on. Keys that already agree leave no undo record.
  bool differs = false;
  for (const CurveKey* k = curve->firstKey; k; k = static_cast<const CurveKey*>(k->next))
    differs = differs || ((k->flags & KeyHoldBit) != 0) != on;
  if (!differs) return false;
  PathChannel_RecordForUndo(c);
  for (CurveKey* k = curve->firstKey; k; k = static_cast<CurveKey*>(k->next))
    k->flags = on ? k->flags | KeyHoldBit : k->flags & ~KeyHoldBit;
  PathChannel_Settle(c);
  return true;
}

bool PathChannel_SetInterpolation(Channel* c, std::int32_t type) {
  if (!Keyable(c) || Channel_GetInterpolation(c) == type) return false;
  PathChannel_RecordForUndo(c);
  RecordCurveWord(c, 9);
  Channel_SetInterpolation(c, type);
  if (LayoutChannelServices* layout = LayoutChannels::Get()) layout->Layout_UpdateElementChannel(c->element, c->id);
  PathChannel_Settle(c);
  return true;
}

bool PathChannel_SetExtrapolation(std::int32_t side, Channel* c, std::int32_t item) {
  if (!Keyable(c) || item < 1 || item > 5 || (side != 1 && side != 2)) return false;
  const Extrapolation e = kExtrapolations[item - 1];
  // Both parts are compared because items 3 and 5 share the repeat mode and differ only in the
  // cycle offset.
  if (Channel_GetExtrapolation(c, side) == e.mode && Channel_GetCycleOffset(c, side) == e.cycle) return false;
  RecordCurveWord(c, side == 1 ? 10 : 11);
  Channel_SetExtrapolation(c, side, e.mode);
  Channel_SetCycleOffset(c, side, e.cycle);
  PathChannel_Settle(c);
  return true;
}

bool PathWindow_KeyPopup(FCurveView& view, PathChannelList& rows, std::int32_t focus, FWPoint at) {
  KeyItems items(view.active != nullptr);
  const std::int32_t command = LayoutPopup_ShowCommand(kKeyMenu, 0, at, &items);
  // The high 16 bits name the submenu and the low 16 the item; 0 above means the key menu itself.
  // Item 2 of the interpolation menu arrives as 560 * 65536 + 2 = 36700162, while a plain 8 is
  // item 8 of menu 559.
  const std::int32_t menu = command >> 16 ? command >> 16 : kKeyMenu, item = command & 0xFFFF;
  if (item <= 0) return false;
  auto apply = [&](auto change) {
    bool changed = false;
    LayoutUndoStep step;
    // change(c) stands first so that it runs for each target; the other way round, the first
    // success would short-circuit the rest.
    for (Channel* c : PathKeys_EditableTargets(view, rows, focus)) changed = change(c) || changed;
    if (changed) Element_PostChange(42);
    return changed;
  };
  switch (menu) {
    case kKeyMenu:
      if (item == kKeyChannel) {
        // The dialog shows the key; the curves are as they were.
        if (view.active) KeyChannelDialog_Open(view.active);
        return false;
      }
      if (item == kFillVelocity) {
        // Not run through apply: the fill takes the selected rows whatever the focus and opens an
        // undo step of its own.
        FillVelocity_Run(view, rows);
        return true;
      }
      if (item == kHoldOn || item == kHoldOff)
        return apply([on = item == kHoldOn](Channel* c) { return PathChannel_SetHold(c, on); });
      return false;
    case kInterpolationMenu: {
      const std::int32_t type = TableResourceValue(item, kInterpolationTable);
      return apply([type](Channel* c) { return PathChannel_SetInterpolation(c, type); });
    }
    case kBeforeMenu:
    case kAfterMenu:
      return apply([side = menu == kBeforeMenu ? 1 : 2, item](Channel* c) {
        return PathChannel_SetExtrapolation(side, c, item);
      });
    default: return false;
  }
}
