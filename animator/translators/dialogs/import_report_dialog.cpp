/*
 * Shows the import report as two linked lists, one of entries and one of problem kinds, where the
 * selection in the leading list filters the other. A change of lead refills both through
 * Refresh(), while a selection change refills only the following list. Row ids are indices into
 * the global report list or its counters, not row positions, and this keeps filtered rows tied to
 * their data. The report list must therefore stay unchanged while the dialog is open.
 */
#include "animator/translators/dialogs/import_report_dialog.h"

#include <algorithm>
#include <exception>
#include <vector>

#include "animator/shell/dialog_helpers.h"
#include "animator/translators/dialogs/dialog_lists.h"
#include "animator/translators/mesh/import_pipeline.h"
#include "framework/controls/list_box.h"
#include "framework/controls/outline_view.h"
#include "framework/controls/radio_button_set.h"
#include "framework/controls/static_text.h"

namespace {

enum : std::int32_t {
  kOneFileText = 4,
  kEntriesFrame = 5,
  kEntriesArea = 6,
  kKindsFrame = 7,
  kKindsArea = 8,
  kEntriesLead = 9,
  kKindsLead = 10,
  kMessage = 11,
  // The ids given to the two lists when they are made; DoControl() tells their notifications apart
  // by them.
  kEntries = 1006,
  kKinds = 1008,
};

// True when one of the kinds was counted at least once. No kinds gives false, so FillEntries()
// handles an empty selection itself.
bool HasAny(const ImportReportEntry& e, const std::vector<std::int32_t>& kinds) {
  return std::any_of(kinds.begin(), kinds.end(), [&](std::int32_t k) { return e.counters[k] >= 1; });
}

}  // namespace

bool DImportReportDialog::Build(int fileCount) {
  try {
    if (!Create(nullptr, kImportReportLayout)) return false;
  } catch (const std::exception&) {
    return false;
  }
  // Set before SetKindsLead() below, whose refresh reads it in UpdateMessage().
  fileCount_ = fileCount;
  SetTitle(DialogTitleFor("Import Report", fileCount), true);
  entries_ = MakeDialogList(this, kEntriesArea, kEntries, DialogListKind::kPlain);
  kinds_ = MakeDialogList(this, kKindsArea, kKinds, DialogListKind::kPlain);
  if (!entries_ || !kinds_) return false;
  Dialog_SetControlVisible(this, kMessage, fileCount != 1);
  Dialog_SetControlVisible(this, kOneFileText, fileCount == 1);
  // Does the first fill, so both lists must exist by now.
  SetKindsLead(false);
  return true;
}

void DImportReportDialog::SetKindsLead(bool on) {
  kindsLead_ = on;
  // The two radio sets are separate controls, so the one that does not lead has to be given -1
  // here.
  FWSetRadioButtonSetValue(this, kEntriesLead, on ? -1 : 0, nullptr);
  FWSetRadioButtonSetValue(this, kKindsLead, on ? 0 : -1, nullptr);
  Refresh();
}

// Both selections are dropped first so that an old one cannot filter the new fill. The leading
// list is then filled and its first row selected before the other list, which reads that
// selection.
void DImportReportDialog::Refresh() {
  entries_->ClearSelection();
  kinds_->ClearSelection();
  if (kindsLead_) {
    FillKinds();
    kinds_->SelectItem(0);
    FillEntries();
  } else {
    FillEntries();
    entries_->SelectItem(0);
    FillKinds();
  }
  UpdateMessage();
}

// With no kind selected, all entries are listed if the entries lead and none if the kinds lead.
void DImportReportDialog::FillEntries() {
  entries_->RemoveAllItems();
  const std::vector<std::int32_t> kinds = SelectedRowIds(*kinds_);
  if (kinds.empty() && kindsLead_) return;
  const std::vector<ImportReportEntry>& list = ImportReportList();
  for (std::size_t i = 0; i < list.size(); ++i)
    if (kinds.empty() || HasAny(list[i], kinds)) AddRow(*entries_, list[i].name, std::int32_t(i));
}

// Lists the kinds found in the selected entries, or in the whole report when the kinds lead, in
// the order of their indices.
void DImportReportDialog::FillKinds() {
  kinds_->RemoveAllItems();
  const std::vector<ImportReportEntry>& list = ImportReportList();
  std::vector<std::int32_t> considered;
  if (kindsLead_) {
    for (std::size_t i = 0; i < list.size(); ++i) considered.push_back(std::int32_t(i));
  } else {
    considered = SelectedRowIds(*entries_);
    if (considered.empty()) return;
  }
  for (std::int32_t k = 0; k < kReportKindCount; ++k)
    if (std::any_of(considered.begin(), considered.end(),
                    [&](std::int32_t e) { return e < std::int32_t(list.size()) && list[e].counters[k] >= 1; }))
      AddRow(*kinds_, kImportReportLabels[k], k);
}

// Shows the message of the first selected entry and hides the field when none is selected. For a
// single file it stays hidden, as Build() left it.
void DImportReportDialog::UpdateMessage() {
  if (fileCount_ == 1) return;
  const std::vector<std::int32_t> rows = SelectedRowIds(*entries_);
  const std::vector<ImportReportEntry>& list = ImportReportList();
  const bool shown = !rows.empty() && rows[0] < std::int32_t(list.size());
  if (shown) FWSetStaticTextCString(this, kMessage, list[rows[0]].message.c_str(), nullptr);
  Dialog_SetControlVisible(this, kMessage, shown);
}

void DImportReportDialog::EntrySelectionChanged() {
  UpdateMessage();
  // Not refilled when the kinds lead: that would remove the very selection by which the entries
  // were filtered.
  if (!kindsLead_) FillKinds();
}

void DImportReportDialog::KindSelectionChanged() {
  // The entries are refilled before the message is updated, since the message depends on which
  // entry is selected afterwards.
  if (kindsLead_) FillEntries();
  UpdateMessage();
}

void DImportReportDialog::FocusChanged(FWView*) {
  // Both frames are redrawn, as one may lose the focus mark while the other gains it.
  for (std::int32_t frame : {kEntriesFrame, kKindsFrame})
    if (FWView* v = ViewMngr().FindViewById(frame)) v->Invalidate();
}

bool DImportReportDialog::DoControl(FWEventHandler* control) {
  auto* view = dynamic_cast<FWView*>(control);
  // A control that is not a view gets id 0 and falls through to the base class.
  switch (view ? view->GetItemId() : 0) {
    case kEntriesLead: SetKindsLead(false); return true;
    case kKindsLead: SetKindsLead(true); return true;
    case kEntries:
      if (entries_->GetNotificationKind() == kOutlineSelectionChanged) EntrySelectionChanged();
      return true;
    case kKinds:
      if (kinds_->GetNotificationKind() == kOutlineSelectionChanged) KindSelectionChanged();
      return true;
    default: return FWModalDialog::DoControl(control);
  }
}

bool ShowImportReportDialog(int fileCount) {
  if (ImportReportList().empty()) return true;
  DImportReportDialog dialog;
  // A dialog that cannot be built lets the import go on, just as an empty report does.
  if (!dialog.Build(fileCount)) return true;
  return dialog.RunModal() != 0;
}
