/*
 * Shows a modal dialog around a live graph control and passes the hits of three other controls on
 * to it. RunGraphTestDialog creates the dialog before Prepare looks for the group to replace, and
 * only then runs it modally.
 */
#include "framework/controls/graph_test_dialog.h"

#include <memory>

#include "framework/controls/check_box.h"
#include "framework/controls/graph_control.h"
#include "framework/controls/popup.h"
#include "framework/view_manager.h"

bool CGraphTestDialog::Prepare() {
  SetTitle(FWStr<15>("Test Graph"), true);
  control_ = ReplaceGroupWithGraphControl(ViewMngr().FindViewById(kGroup));
  return control_ != nullptr;
}

bool CGraphTestDialog::DoControl(FWEventHandler* control) {
  auto* view = dynamic_cast<FWView*>(control);
  // Without a group to replace, control_ is null and hits go straight to the base class.
  if (control_ && view) {
    switch (view->GetItemId()) {
      case kKindPopup:
        if (auto* popup = dynamic_cast<Popup*>(view)) control_->Graph().SetKind(popup->GetSelectedItem());
        control_->Redraw();
        break;
      case kResetButton:
        control_->Graph().Reset();
        control_->Redraw();
        break;
      case kEnabledBox:
        // The value is inverted: a ticked box means an enabled graph.
        if (auto* box = dynamic_cast<CheckBox*>(view)) control_->SetDisabled(!box->GetValue());
        control_->Redraw();
        break;
      default: break;
    }
  }
  return FWModalDialog::DoControl(control);
}

void RunGraphTestDialog() {
  auto dialog = std::make_unique<CGraphTestDialog>();
  if (!dialog->Create(nullptr, CGraphTestDialog::kLayout)) return;
  dialog->Prepare();
  dialog->RunModal();
}
