#include "animator/dynamics/sessions/bullet_session_dialogs.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>
#include <new>

#include "animator/channels/curves/project_time.h"
#include "animator/dialogs/ask_for_name_services.h"
#include "animator/dynamics/sessions/bullet_session_commands.h"
#include "animator/dynamics/sessions/bullet_sessions.h"
#include "animator/scene/element.h"
#include "animator/scene/scene_undo_step.h"
#include "animator/scene/selection_set.h"
#include "animator/scene/selection_set_popup.h"
#include "animator/scene/undo_setting_records.h"
#include "animator/shell/dialog_helpers.h"
#include "base/object_list.h"
#include "base/string_lists.h"
#include "framework/controls/check_box.h"
#include "framework/controls/control_access.h"
#include "framework/controls/edit_text.h"
#include "framework/controls/list_box.h"
#include "framework/controls/popup.h"
#include "framework/op_menu.h"
#include "framework/view.h"

namespace {

constexpr std::int32_t kSetPopup = 3, kWorldScale = 5, kGravity = 6, kSteps = 8, kSubSteps = 9, kWholeRange = 11,
                       kStartFrame = 12, kEndFrame = 13, kDrawOnly = 14, kLinearSleep = 16, kAngularSleep = 17,
                       kDeactivation = 18;
// Sign rules of the number fields.
constexpr std::int32_t kRuleNotNegative = 1, kRuleAny = 4;

DFWBulletSessionDialog* theDialog = nullptr;
constexpr std::int32_t kRenameMaximum = 128;

void SetNumber(FWWindow* w, std::int32_t id, double v) { FWSetEditTextFloatDigits(w, id, v, 3, nullptr); }

// The session's undo record before a change, in a step of its own when none is open.
void RecordSession(std::int32_t index) {
  SceneUndoStep step;
  Undo_RecordRigidBodySession(index);
}

}  // namespace

DFWBulletSessionDialog::DFWBulletSessionDialog() : TWDialog(kBulletSessionDialogId, 0) {
  if (!CreateFromLayout()) throw std::bad_alloc();
  SaveBounds();
}

void DFWBulletSessionDialog::FillSetPopup(const BulletSessionRecord& r) {
  SelectionSetPopupFill(FWFindControl<Popup>(this, kSetPopup), static_cast<const SelectionSet*>(r.selectionSet));
}

void DFWBulletSessionDialog::UpdateRange(const BulletSessionRecord& r) {
  const bool whole = r.wholeRange != 0;
  FWSetEditTextLong(this, kStartFrame, whole ? 0 : r.startFrame, nullptr);
  FWSetEditTextLong(this, kEndFrame, whole ? Time_FrameCount() - 1 : r.endFrame, nullptr);
  Dialog_SetControlActive(this, kStartFrame, !whole);
  Dialog_SetControlActive(this, kEndFrame, !whole);
}

void DFWBulletSessionDialog::Fill(std::int32_t index) {
  const BulletSessionRecord* r = BulletSessionAt(index);
  if (!r) return;
  index_ = index;
  FWDynamicString title("Bullet Session ");
  title += r->name;
  SetTitle(title, true);
  FillSetPopup(*r);
  SetNumber(this, kWorldScale, r->worldScale);
  SetNumber(this, kGravity, r->gravity);
  FWSetEditTextLong(this, kSteps, r->stepsPerFrame, nullptr);
  FWSetEditTextLong(this, kSubSteps, r->subSteps, nullptr);
  FWSetCheckBoxValue(this, kWholeRange, r->wholeRange != 0, nullptr);
  FWSetCheckBoxValue(this, kDrawOnly, r->drawSessionOnly != 0, nullptr);
  SetNumber(this, kLinearSleep, r->linearSleep);
  SetNumber(this, kAngularSleep, r->angularSleep);
  SetNumber(this, kDeactivation, r->deactivationTime);
  UpdateRange(*r);
  InvalidateRect(nullptr);
}

bool DFWBulletSessionDialog::DoControl(FWEventHandler* control) {
  auto* view = dynamic_cast<FWView*>(control);
  const std::int32_t item = view ? view->GetItemId() : 0;
  BulletSessionRecord* r = BulletSessionAt(index_);
  if (!r || (item != kSetPopup && item != kWholeRange && item != kDrawOnly)) return TWDialog::DoControl(control);
  if (item == kSetPopup) {
    const std::int32_t position = FWGetPopupValue(this, kSetPopup, view);
    Atlas::ObjectNode* set =
        position > 0 && position <= SelectionSet_ListCount() ? Atlas::ObjectNodeAt(SelectionSet_ListHead(), position)
                                                             : nullptr;
    if (set == r->selectionSet) return true;
    RecordSession(index_);
    r->selectionSet = set;
    return true;
  }
  const std::int32_t on = FWGetCheckBoxValue(this, item, view) ? 1 : 0;
  std::int32_t& field = item == kWholeRange ? r->wholeRange : r->drawSessionOnly;
  if (field == on) return true;
  RecordSession(index_);
  field = on;
  if (item == kWholeRange) UpdateRange(*r);
  return true;
}

void DFWBulletSessionDialog::HandleControl(FWView* view) {
  const std::int32_t item = view ? view->GetItemId() : 0;
  BulletSessionRecord* r = BulletSessionAt(index_);
  if (!r) return TWDialog::HandleControl(view);
  auto editDouble = [&](double& field, std::int32_t rule) {
    double v = field;
    Dialog_GetFloatField(this, item, rule, v, nullptr);
    if (v == field) return;
    RecordSession(index_);
    field = v;
  };
  auto editFloat = [&](float& field) {
    float v = field;
    Dialog_GetFloat32Field(this, item, kRuleNotNegative, v, nullptr);
    if (v == field) return;
    RecordSession(index_);
    field = v;
  };
  auto editInt = [&](std::int32_t& field, std::int32_t minimum) {
    std::int32_t v = field;
    Dialog_GetIntField(this, item, kRuleNotNegative, v, nullptr);
    if (v < minimum) {
      v = minimum;
      FWSetEditTextLong(this, item, v, nullptr);
    }
    if (v == field) return;
    RecordSession(index_);
    field = v;
  };
  switch (item) {
    case kWorldScale: editDouble(r->worldScale, kRuleNotNegative); return;
    case kGravity: editDouble(r->gravity, kRuleAny); return;
    // At least one step a frame: the step is 1 / (steps x fps).
    case kSteps: editInt(r->stepsPerFrame, 1); return;
    case kSubSteps: editInt(r->subSteps, 0); return;
    case kStartFrame:
      if (!r->wholeRange) editInt(r->startFrame, 0);
      return;
    case kEndFrame:
      if (!r->wholeRange) editInt(r->endFrame, 0);
      return;
    case kLinearSleep: editFloat(r->linearSleep); return;
    case kAngularSleep: editFloat(r->angularSleep); return;
    case kDeactivation: editFloat(r->deactivationTime); return;
    default: TWDialog::HandleControl(view);
  }
}

DFWBulletSessionDialog* BulletSessionDialog() { return theDialog; }

void BulletSessionDialogCreate() {
  try {
    theDialog = new DFWBulletSessionDialog();
    theDialog->Hide();
    theDialog->Fill(0);
  } catch (...) {
    theDialog = nullptr;
  }
}

void BulletSessionDialogDestroy() {
  delete theDialog;
  theDialog = nullptr;
}

bool BulletSessionDialogOpen() { return theDialog && theDialog->IsVisible(); }

void BulletSessionDialogShow(bool open, std::int32_t index) {
  const bool valid = BulletSessionSelect(index) != nullptr;
  if (!theDialog) return;
  theDialog->Fill(BulletCurrentSessionIndex());
  if (open && valid) {
    theDialog->Show();
    theDialog->BringToFront();
  } else {
    theDialog->Hide();
  }
}

void BulletSessionDialogRefresh() {
  if (BulletSessionDialogOpen()) theDialog->Fill(theDialog->Index());
}

void BulletSessionDialogReset() {
  if (!theDialog) return;
  BulletSessionSelect(BulletCurrentSessionIndex());
  theDialog->Fill(BulletCurrentSessionIndex());
  theDialog->Hide();
}

DFWBulletManageDialog* theManager = nullptr;

DFWBulletManageDialog::DFWBulletManageDialog() : DFWModalBase(kBulletManageDialogId) {
  list_ = FWFindControl<ListBox>(this, kManagerList);
  if (!list_) throw std::bad_alloc();
  list_->SetFlags(ListBox::kCompact | ListBox::kNoExpanders | ListBox::kNoRadioColumn | ListBox::kNoCheckColumn |
                  ListBox::kNoMarkColumn | ListBox::kNoRowNumbers | ListBox::kNoHScroller);
  list_->SetCommandTarget(this);
  SetTitle(FWDynamicString("Bullet Sessions"), true);
  Refill();
  UpdateButtons();
}

std::vector<std::int32_t> DFWBulletManageDialog::SelectedRows() {
  std::vector<std::int32_t> rows;
  for (std::int32_t i = 0; ListBoxItem* row = list_->GetItem(i); ++i)
    if (row->IsSelected()) rows.push_back(i);
  return rows;
}

void DFWBulletManageDialog::Refill() {
  const std::int32_t first = list_->GetFirstSelectedIndex();
  list_->RemoveAllItems();
  for (std::int32_t i = 0; i < BulletSessionCount(); ++i) {
    FWStr<255> name;
    BulletSessionName(i, name);
    list_->AddItem(name, i, nullptr);
  }
  if (first >= 0 && BulletSessionCount() > 0) list_->SelectItem(std::min(first, BulletSessionCount() - 1));
  list_->Relayout();
  InvalidateRect(nullptr);
}

void DFWBulletManageDialog::UpdateButtons() {
  const std::size_t selected = SelectedRows().size();
  Dialog_SetControlActive(this, kManagerEdit, selected == 1 && !BulletSessionDialogOpen());
  Dialog_SetControlActive(this, kManagerDelete, selected > 0);
  Dialog_SetControlActive(this, kManagerRename, selected == 1);
}

void DFWBulletManageDialog::Rename() {
  const std::vector<std::int32_t> rows = SelectedRows();
  AskForNameServices* ask = AskForNameDialogs::Get();
  if (rows.size() != 1 || !ask) return;
  const std::int32_t index = list_->GetItem(rows[0])->GetId();
  FWStr<255> old;
  BulletSessionName(index, old);
  std::string name = old.Data();
  if (!ask->AskForName(name, kRenameMaximum)) return;
  for (char& c : name)
    if (c == '\t' || c == '\n' || c == '\r') c = ' ';
  while (!name.empty() && name.back() == ' ') name.pop_back();
  if (name.empty()) return;
  SceneUndoStep step;
  BulletManageMarkEdit();
  BulletSessionSetName(index, FWStr<255>(name.c_str()));
  list_->GetItem(rows[0])->SetTextC(name.c_str());
  list_->InvalidateNode(list_->GetItem(rows[0]));
  BulletSessionDialogRefresh();
}

void DFWBulletManageDialog::DeleteSelected() {
  const std::vector<std::int32_t> rows = SelectedRows();
  if (rows.empty()) return;
  {
    SceneUndoStep step;
    BulletManageMarkEdit();
    std::int32_t deleted = 0;
    for (std::int32_t row : rows) BulletSessionDelete(list_->GetItem(row)->GetId() - deleted++);
  }
  if (theDialog) {
    theDialog->Fill(BulletCurrentSessionIndex());
    theDialog->Hide();
  }
  Refill();
  UpdateButtons();
}

void DFWBulletManageDialog::ApplyRowOrder() {
  std::vector<std::int32_t> order;
  for (std::int32_t i = 0; ListBoxItem* row = list_->GetItem(i); ++i) order.push_back(row->GetId());
  {
    SceneUndoStep step;
    BulletManageMarkEdit();
    BulletSessionsReorder(order);
  }
  Refill();
}

bool DFWBulletManageDialog::DoControl(FWEventHandler* control) {
  auto* view = dynamic_cast<FWView*>(control);
  const std::int32_t item = view ? view->GetItemId() : 0;
  switch (item) {
    case kManagerList: {
      const std::int32_t kind = list_->GetNotificationKind();
      if (kind == kOutlineSelectionChanged) {
        const std::vector<std::int32_t> rows = SelectedRows();
        if (rows.size() == 1 && BulletSessionDialogOpen()) BulletSessionDialogShow(true, list_->GetItem(rows[0])->GetId());
        UpdateButtons();
      } else if (kind == kOutlineRowsMoved) {
        ApplyRowOrder();
      } else if (kind == kOutlineActivated) {
        result_ = list_->GetFirstSelectedIndex();
        EndDialog(1);
      }
      return true;
    }
    case kManagerRename: Rename(); return true;
    case kManagerDelete: DeleteSelected(); return true;
    case kManagerNew:
      result_ = kResultNew;
      EndDialog(1);
      return true;
    case kManagerEdit: {
      const std::vector<std::int32_t> rows = SelectedRows();
      if (rows.size() == 1) result_ = rows[0];
      EndDialog(1);
      return true;
    }
    case kManagerDone: EndDialog(1); return true;
    default: return FWModalDialog::DoControl(control);
  }
}

DFWBulletManageDialog* BulletManageDialog() { return theManager; }

void BulletManageDialogRun() {
  std::int32_t result = -1;
  try {
    DFWBulletManageDialog dialog;
    theManager = &dialog;
    dialog.RunModal();
    result = dialog.Result();
  } catch (...) {
    result = -1;
  }
  theManager = nullptr;
  BulletManageClearMark();
  if (result == DFWBulletManageDialog::kResultNew) BulletSessionNew();
  else if (result != -1) BulletSessionDialogShow(true, result);
}

bool BulletManageDialogOpen() { return theManager != nullptr; }

void BulletManageDialogRefill() {
  if (!theManager) return;
  theManager->Refill();
  theManager->UpdateButtons();
}
