// The deformer options dialogs and the 'DINT' runs of Taper and Bend.
#include "animator/deformers/deformer_options_dialog.h"

#include <exception>

#include "animator/deformers/deformer_kinds.h"
#include "framework/controls/check_box.h"
#include "framework/controls/group.h"
#include "framework/shell_hooks.h"

namespace {

// Id of the busy cursor the options dialogs run under.
constexpr std::int16_t kOptionsCursor = 1;

std::int32_t ItemOf(FWEventHandler* control) {
  auto* view = dynamic_cast<FWView*>(control);
  return view ? view->GetItemId() : 0;
}

// Runs a kind's dialog over the record: true when confirmed.  A dialog
// that cannot be made or fails while it runs changes nothing.
template <class Dialog>
bool RunOptions(DeformerRecord& record) {
  UserCursorScope cursor(kOptionsCursor);
  try {
    Dialog dialog;
    if (!dialog.Build(Dialog::kLayout)) return false;
    DeformerRecord edited;
    edited.settings = record.settings;
    dialog.Setup(edited);
    if (dialog.RunModal() == 0) return false;
    record.settings = edited.settings;
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace

bool DeformerOptionsDialog::Build(std::int32_t layoutId) {
  try {
    return Create(nullptr, layoutId);
  } catch (const std::exception&) {
    return false;
  }
}

bool DeformerOptionsDialog::CheckBox(std::int32_t item) { return FWGetCheckBoxValue(this, item); }

void DeformerOptionsDialog::SetCheckBox(std::int32_t item, bool on) { FWSetCheckBoxValue(this, item, on, nullptr); }

void DeformerOptionsDialog::ShowPicture(std::int32_t item, std::int32_t pictureId) {
  if (auto* picture = dynamic_cast<PictureBox*>(ViewMngr().FindViewById(item))) {
    picture->SetPicture(pictureId);
    picture->Invalidate();
  }
}

void DeformFWModalBend::Setup(DeformerRecord& record) {
  record_ = &record;
  shownCentred_ = record.settings.centred ? 1 : 0;
  SetCheckBox(kCentredBox, shownCentred_);
  ShowPicture(kPicture, shownCentred_ ? kCentredIcon : kPlainIcon);
  InvalidateRect(nullptr);
}

bool DeformFWModalBend::DoControl(FWEventHandler* control) {
  if (ItemOf(control) != kCentredBox) return FWModalDialog::DoControl(control);
  shownCentred_ = CheckBox(kCentredBox) ? 1 : 0;
  ShowPicture(kPicture, shownCentred_ ? kCentredIcon : kPlainIcon);
  return true;
}

std::uint8_t DeformFWModalBend::GetOKResult(FWView*) {
  if (record_) record_->settings.centred = CheckBox(kCentredBox) ? 1 : 0;
  return 1;
}

void DeformFWModalTaper::Setup(DeformerRecord& record) {
  record_ = &record;
  SetCheckBox(kOptionABox, record.settings.taper.smooth);
  SetCheckBox(kOptionBBox, record.settings.taper.sine);
  ShowChoice();
  InvalidateRect(nullptr);
}

void DeformFWModalTaper::ShowChoice() {
  shownIcon_ = (CheckBox(kOptionABox) ? 1 : 0) + (CheckBox(kOptionBBox) ? 2 : 0);
  ShowPicture(kPicture, kFirstIcon + shownIcon_);
}

bool DeformFWModalTaper::DoControl(FWEventHandler* control) {
  const std::int32_t item = ItemOf(control);
  if (item != kOptionABox && item != kOptionBBox) return FWModalDialog::DoControl(control);
  ShowChoice();
  return true;
}

std::uint8_t DeformFWModalTaper::GetOKResult(FWView*) {
  if (record_) {
    record_->settings.taper.smooth = CheckBox(kOptionABox) ? 1 : 0;
    record_->settings.taper.sine = CheckBox(kOptionBBox) ? 1 : 0;
  }
  return 1;
}

bool RunTaperOptionsDialog(DeformerRecord& record, const DeformRegionRecord*) {
  return RunOptions<DeformFWModalTaper>(record);
}
bool RunBendOptionsDialog(DeformerRecord& record, const DeformRegionRecord*) {
  return RunOptions<DeformFWModalBend>(record);
}
