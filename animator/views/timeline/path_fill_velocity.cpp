/*
 * Gives the keys of the selected rows' speed curves one speed. FillVelocity_Run first gathers the
 * editable channels that have a speed curve, then presets the shared settings and shows the
 * dialog, whose Open and Accept copy those settings to and from the controls. Only after the
 * answers are accepted and checked does it open an undo step, and then each channel is recorded,
 * changed and settled in turn before one change is posted.
 */
#include "animator/views/timeline/path_fill_velocity.h"

#include <exception>
#include <vector>

#include "animator/channels/channel.h"
#include "animator/channels/channel_values.h"
#include "animator/channels/curves/curve_block.h"
#include "animator/channels/fcurve_view.h"
#include "animator/feedback/user_feedback_services.h"
#include "animator/layout/layout_undo_step.h"
#include "animator/scene/change_queue.h"
#include "animator/shell/app_services.h"
#include "animator/shell/dialog_helpers.h"
#include "animator/views/timeline/path_channel_list.h"
#include "animator/views/timeline/path_popups.h"
#include "base/fw_string.h"
#include "framework/channel_tree.h"
#include "framework/controls/control_access.h"
#include "framework/controls/edit_text.h"
#include "framework/controls/popup.h"

namespace {

constexpr std::int16_t kNoSelectedKey = 202, kNoSpeedChannel = 259, kLockedChannel = 47;
constexpr std::int32_t kSignedRule = 4;  // any sign

bool AnySelected(const CurveBlock* curve) {
  for (const CurveKey* k = curve ? curve->firstKey : nullptr; k; k = NextKey(k))
    if (k->flags & KeySelectedBit) return true;
  return false;
}

}  // namespace

FillVelocitySettings& FillVelocity_Settings() {
  static FillVelocitySettings settings;
  return settings;
}

bool CFillVelocityDialog::Open() {
  try {
    if (!Create(nullptr, kFillVelocityDialogId)) return false;
  } catch (const std::exception&) {
    return false;
  }
  SetTitle(FWDynamicString("Options"), false);
  const FillVelocitySettings& s = FillVelocity_Settings();
  FWSetPopupValue(this, kSource, s.source, nullptr);
  FWSetPopupValue(this, kKeys, s.onlySelected, nullptr);
  FWSetEditTextFloatDigits(this, kSpeed, s.speed, 6, nullptr);
  if (FWView* speed = FWFindControl<FWView>(this, kSpeed)) speed->SetDisabled(s.source != 0);
  return true;
}

bool CFillVelocityDialog::DoControl(FWEventHandler* control) {
  auto* view = dynamic_cast<FWView*>(control);
  // The typed speed matters only with source 0, so its field follows the popup while the dialog is
  // open.
  if (view && view->GetItemId() == kSource)
    if (FWView* speed = FWFindControl<FWView>(this, kSpeed)) speed->SetDisabled(FWGetPopupValue(this, kSource) != 0);
  return FWModalDialog::DoControl(control);
}

void CFillVelocityDialog::Accept() {
  FillVelocitySettings& s = FillVelocity_Settings();
  // A number past a float is refused and the speed before kept.
  Dialog_GetFloat32Field(this, kSpeed, kSignedRule, s.speed, nullptr);
  s.source = FWGetPopupValue(this, kSource) == 1 ? 1 : 0;
  s.onlySelected = FWGetPopupValue(this, kKeys) == 1 ? 1 : 0;
}

void FillVelocity_Run(FCurveView& view, PathChannelList& rows) {
  std::vector<Channel*> work;
  bool keySelected = false, locked = false;
  for (FWChannelItem* item : rows.Items()) {
    if (!item->IsSelected()) continue;
    Channel* c = CurveSet_Channel(view.curveSet, item->GetId());
    if (!c || !Channel_HasSpeedCurve(c)) continue;
    // A locked channel keeps its speeds.
    if (!Channel_IsEditable(c)) {
      locked = true;
      continue;
    }
    work.push_back(c);
    keySelected = keySelected || AnySelected(Channel_GetSpeedCurve(c));
  }
  if (work.empty()) {
    // Locked channels are mentioned only when nothing else is left to fill; otherwise they are
    // passed over quietly.
    PathWindow_Note(locked ? kLockedChannel : kNoSpeedChannel);
    return;
  }
  FillVelocitySettings& s = FillVelocity_Settings();
  // Preset from the key selection on each run, so of the remembered answers only the speed and the
  // source come back in the dialog.
  s.onlySelected = keySelected ? 1 : 0;
  {
    CFillVelocityDialog dialog;
    if (!dialog.Open()) return;
    try {
      if (dialog.RunModal() == 0) return;
    } catch (const std::exception&) {
      return;
    }
    dialog.Accept();
  }
  // The dialog can still be set to selected keys when none is selected; that is caught before an
  // undo step opens.
  if (s.onlySelected == 1 && !keySelected) {
    PathWindow_Note(kNoSelectedKey);
    return;
  }
  LayoutUndoStep step;
  for (Channel* c : work) {
    PathChannel_RecordForUndo(c);
    // Starts again from the typed speed for each channel. With source 1 the first key to be
    // changed is read before it is overwritten: speeds 2, 5 and 9 all become 2, but with only the
    // last two selected they end as 2, 5 and 5.
    float speed = s.speed;
    bool first = true;
    for (CurveKey* k = Channel_GetSpeedCurve(c)->firstKey; k; k = NextKey(k)) {
      if (s.onlySelected == 1 && !(k->flags & KeySelectedBit)) continue;
      if (s.source == 1 && first) speed = Key_GetSpeedParam(k, 1);
      first = false;
      Key_SetSpeedParam(k, 1, speed);
      k->flags |= KeySpeedSetBit;
    }
    PathChannel_Settle(c);
  }
  Element_PostChange(42);
}
