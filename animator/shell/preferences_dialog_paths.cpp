// The search-path section of the preferences dialog: the list of the shown
// kind's entries and the controls that change them.
#include <vector>

#include "animator/shell/app_services.h"
#include "animator/shell/dialog_helpers.h"
#include "animator/shell/preferences_dialog.h"
#include "animator/shell/preferences_items.h"
#include "animator/feedback/user_feedback_services.h"
#include "base/string_lists.h"
#include "framework/controls/check_box.h"
#include "framework/controls/control_access.h"
#include "framework/controls/list_box.h"
#include "framework/controls/popup.h"
#include "framework/draw/disk_image.h"

namespace {

constexpr std::int16_t kAlertList = 25102;
constexpr std::int16_t kTooManyFolders = 232;
constexpr std::int16_t kAskProjectFolder = 233;

// A cancelled choice returns before the kind is set, so callers must stop on false and not use
// chosen.
bool Choose(const Atlas::FS_Locator& initial, const char* prompt, Atlas::FS_Locator& chosen) {
  if (!Preferences_ChooseFolder(initial, FWDynamicString(prompt), chosen)) return false;
  chosen.SetKind(0);
  return true;
}

// The rows come in list order from top to bottom, so a position here equals an entry's index only
// while the list and the entries agree. A null list gives an empty vector.
std::vector<ListBoxItem*> Rows(ListBox* list) {
  std::vector<ListBoxItem*> rows;
  if (list)
    for (ListNode<ListBoxItem>* n = list->Items().Head(); n; n = n->next) rows.push_back(n->item);
  return rows;
}

}  // namespace

ListBox* DFWModalPreference::PathList() const {
  return FWFindControl<ListBox>(const_cast<DFWModalPreference*>(this), kItemPathList);
}

// The positions come out in ascending order. AddPath relies on this to find the lowest selected
// row with back(), and RemovePaths to erase from the end by walking backwards.
std::vector<std::size_t> DFWModalPreference::SelectedRows() const {
  std::vector<std::size_t> selected;
  const std::vector<ListBoxItem*> rows = Rows(PathList());
  for (std::size_t i = 0; i < rows.size(); ++i)
    if (rows[i]->IsSelected()) selected.push_back(i);
  return selected;
}

void DFWModalPreference::FillPathList() {
  ListBox* list = PathList();
  if (!list) return;
  // The selection has to be read before the rows are removed. It is kept by position, not by
  // entry, so callers that shift entries clear the selection first.
  const std::vector<std::size_t> keep = SelectedRows();
  list->RemoveAllItems();
  const std::vector<SearchPathEntry>& entries = Paths().Entries(Paths().CurrentKind());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const SearchPathEntry& e = entries[i];
    FWDynamicString text;
    e.GetText(text);
    // The row's id is the entry's index; PathListNotice uses it to get from a row back to its
    // entry. The image shows whether the entry's folder exists, given the project folder.
    ListBoxItem* row = list->AddItem(text, std::int32_t(i),
                                     e.Exists(Paths().ProjectFolder()) ? folderFound_ : folderMissing_);
    row->SetMarked(e.enabled);
    row->SetChecked(e.recursive);
  }
  // After entries were removed, an old position can lie past the end; it is dropped.
  for (std::size_t i : keep)
    if (i < entries.size()) list->SelectItem(std::int32_t(i));
  list->Relayout();
  list->Invalidate();
  ShowSelectedEntry();
}

// Remove works on any number of rows, while the other three controls need exactly one. With none
// or several selected, the check box and the popup keep their last values but are inactive.
void DFWModalPreference::ShowSelectedEntry() {
  const std::vector<std::size_t> selected = SelectedRows();
  Dialog_SetControlActive(this, kItemPathRemove, !selected.empty());
  const bool one = selected.size() == 1;
  for (std::int32_t id : {kItemPathEdit, kItemPathRecursive, kItemPathBase}) Dialog_SetControlActive(this, id, one);
  if (!one) return;
  const SearchPathEntry& e = Paths().Entries(Paths().CurrentKind())[selected.front()];
  FWSetCheckBoxValue(this, kItemPathRecursive, e.recursive, nullptr);
  FWSetPopupValue(this, kItemPathBase, e.base, nullptr);
}

void DFWModalPreference::PathListNotice(ListBox* list) {
  if (!list) return;
  auto* row = dynamic_cast<ListBoxItem*>(list->GetNotificationNode());
  std::vector<SearchPathEntry>& entries = Paths().Entries(Paths().CurrentKind());
  const std::int32_t index = row ? row->GetId() : -1;
  // A notice may come without a row, which gives -1, or with an id outside the entries. The cases
  // that index the entries by this id test it first.
  const bool known = index >= 0 && std::size_t(index) < entries.size();
  switch (list->GetNotificationKind()) {
    case kOutlineSelectionChanged: ShowSelectedEntry(); break;
    case kOutlineMarksChanged:
      if (known) entries[std::size_t(index)].enabled = row->IsMarked();
      break;
    case kOutlineChecksChanged:
      if (!known) break;
      entries[std::size_t(index)].recursive = row->IsChecked();
      // The flag is stored before the test, and the alert does not take it back: the entry stays
      // recursive. Turning the check off skips the folder test.
      if (row->IsChecked() && entries[std::size_t(index)].HasTooManyFolders(Paths().ProjectFolder()))
        ShowAlertFromList(kAlertNote, kAlertList, kTooManyFolders);
      ShowSelectedEntry();
      break;
    // Each row still carries the index its entry had before the move. With entries A, B, C and C
    // dragged to the top, the ids read 2, 0, 1, so the entries become C, A, B.
    case kOutlineRowsMoved: {
      // The entries follow the list's new order; the moved rows stay selected.
      std::vector<SearchPathEntry> reordered;
      const std::vector<ListBoxItem*> rows = Rows(list);
      for (ListBoxItem* r : rows)
        if (r->GetId() >= 0 && std::size_t(r->GetId()) < entries.size())
          reordered.push_back(entries[std::size_t(r->GetId())]);
      // A row with an unusable id would lose an entry, so on a count mismatch both the entries and
      // the ids stay as they were.
      if (reordered.size() != entries.size()) break;
      entries = std::move(reordered);
      // The ids are renumbered to the new positions; otherwise the next mark, check or rename
      // would change the wrong entry.
      for (std::size_t i = 0; i < rows.size(); ++i) rows[i]->SetId(std::int32_t(i));
      ShowSelectedEntry();
      break;
    }
    case kOutlineActivated: EditPath(); break;
    case kOutlineRenamed:
      if (!known) break;
      // The typed text is parsed into the entry, and the refill then shows the entry's own text
      // and a fresh folder image.
      entries[std::size_t(index)].SetFromText(row->GetText());
      FillPathList();
      break;
    default: break;
  }
}

void DFWModalPreference::SetSelectedRecursive(bool on) {
  const std::vector<std::size_t> selected = SelectedRows();
  if (selected.size() != 1) return;
  SearchPathEntry& e = Paths().Entries(Paths().CurrentKind())[selected.front()];
  e.recursive = on;
  if (on && e.HasTooManyFolders(Paths().ProjectFolder())) ShowAlertFromList(kAlertNote, kAlertList, kTooManyFolders);
  FillPathList();
}

// False when there is no feedback service, the user declines or the chooser is cancelled; the
// project folder is then unchanged. On true it is set in the edited copy.
bool DFWModalPreference::AskProjectFolder() {
  UserFeedbackServices* feedback = UserFeedback::Get();
  FWDynamicString question;
  GetIndStringToFWString(question, kAlertList, kAskProjectFolder);
  if (!feedback || !feedback->AskYesNo(question)) return false;
  Atlas::FS_Locator chosen;
  if (!Choose(Atlas::FS_Locator(), "Select Project Path", chosen)) return false;
  Paths().SetProjectFolder(chosen);
  return true;
}

void DFWModalPreference::ChangeSelectedBase(std::int32_t base) {
  const std::vector<std::size_t> selected = SelectedRows();
  if (selected.size() != 1 || base < 0) return;
  SearchPathEntry& e = Paths().Entries(Paths().CurrentKind())[selected.front()];
  // The project folder matters in both directions, when the entry moves to the project base and
  // when it leaves it.
  const bool needsProject = (base == kSearchBaseProject || e.base == kSearchBaseProject);
  if (needsProject && Paths().ProjectFolder().IsEmpty() && !AskProjectFolder()) {
    // The popup already shows the new choice, so it is set back to the base the entry still has.
    FWSetPopupValue(this, kItemPathBase, e.base, nullptr);
    return;
  }
  if (!e.ChangeBase(std::uint8_t(base), Paths().ProjectFolder())) FWSetPopupValue(this, kItemPathBase, e.base, nullptr);
  FillPathList();
}

void DFWModalPreference::AddPath() {
  Atlas::FS_Locator chosen;
  if (!Choose(Atlas::FS_Locator(), "Select Path to add", chosen)) return;
  const std::vector<std::size_t> selected = SelectedRows();
  std::vector<SearchPathEntry>& entries = Paths().Entries(Paths().CurrentKind());
  // The new entry goes below the last selected row, or at the end with no selection. With rows 1
  // and 3 selected it lands at 4.
  const std::size_t at = selected.empty() ? entries.size() : selected.back() + 1;
  entries.insert(entries.begin() + std::ptrdiff_t(at), SearchPathEntry{});
  Paths().SetEntryFromFolder(at, chosen);
  // Without this, FillPathList would select the old positions again and the new row would not be
  // the only one selected.
  if (ListBox* list = PathList()) list->ClearSelection();
  FillPathList();
  if (ListBox* list = PathList()) list->SelectItem(std::int32_t(at));
  ShowSelectedEntry();
}

// Also reached from PathListNotice when a row is activated. An entry based on the project needs a
// project folder before it can be resolved to the chooser's starting folder, so that question
// comes first.
void DFWModalPreference::EditPath() {
  const std::vector<std::size_t> selected = SelectedRows();
  if (selected.size() != 1) return;
  SearchPathEntry& e = Paths().Entries(Paths().CurrentKind())[selected.front()];
  if (e.base == kSearchBaseProject && Paths().ProjectFolder().IsEmpty() && !AskProjectFolder()) return;
  Atlas::FS_Locator start, chosen;
  e.Resolve(Paths().ProjectFolder(), start);
  if (!Choose(start, "Select Path", chosen)) return;
  Paths().SetEntryFromFolder(selected.front(), chosen);
  FillPathList();
}

void DFWModalPreference::RemovePaths() {
  const std::vector<std::size_t> selected = SelectedRows();
  std::vector<SearchPathEntry>& entries = Paths().Entries(Paths().CurrentKind());
  // Going from the back keeps the remaining positions valid. To remove 1 and 3, 3 goes first;
  // erasing 1 first would move the other entry to 2.
  for (auto i = selected.rbegin(); i != selected.rend(); ++i)
    if (*i < entries.size()) entries.erase(entries.begin() + std::ptrdiff_t(*i));
  // The entries that moved up into the removed positions would otherwise be selected by the
  // refill.
  if (ListBox* list = PathList()) list->ClearSelection();
  FillPathList();
}
