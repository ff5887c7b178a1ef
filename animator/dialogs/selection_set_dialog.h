#pragma once
// The selection-sets dialog (layout 412): the one modeless window in which
// the user makes, names, orders, empties and deletes selection sets and adds
// or removes their members.  Made hidden at start-up; closing hides it.
// Sets drag out of its list as 'SETS' items (one 4-byte set id each, in the
// machine's byte order) onto other dialogs' lists.
#include <cstdint>

#include "animator/shell/dialog_notices.h"
#include "animator/shell/tw_dialog.h"
#include "framework/controls/list_box.h"

struct SelectionSet;

constexpr std::int32_t kSelectionSetDialogId = 412;

// List 1007's drag source: an Alt-click drags the chosen sets.
class SelectionSetDrop final : public ListBoxDrop {
 public:
  bool CanAccept(FWDragBundle*) override { return true; }
  void Drop(FWDragBundle*, ListBox*) override {}
  bool StartDrag(FWEvent* event, ListBox* list) override;
};

class DFWDialogSelectionSet : public TWDialog, public ElementDialogNotices {
 public:
  DFWDialogSelectionSet();
  ~DFWDialogSelectionSet() override;

  bool DoControl(FWEventHandler* control) override;
  bool Resized() override;
  void Relayout() override;

  // The change codes: 12 refills, 13 (the selection) and 17 (element rows).
  void Notice_Refresh() override;
  void Notice_SelectionChanged() override;
  void Notice_Update() override;

  // A list's last action (the outline view's notification kind).
  void SetListAction(std::int32_t kind);
  void MemberListAction(std::int32_t kind);

  ListBox* Sets() const { return sets_; }
  ListBox* Members() const { return members_; }
  // The set of the first chosen row of the set list; null when none.
  SelectionSet* ChosenSet() const;

  void FillSets();
  void FillMembers();
  void RefreshMembers();
  void RefreshSetNames();
  void ApplyListOrder();
  void UpdateControls();
  void ShowSortRule();

  void NewSet();
  void DeleteSets();
  void RemoveEmptySets();
  void AddSelection();
  void RemoveMarkedMembers();
  void ListSortRuleChosen();
  void SetSortRuleChosen();

 private:
  void RefillAll();

  ListBox* sets_ = nullptr;
  ListBox* members_ = nullptr;
  SelectionSetDrop drop_;
  DialogResizeTable* resize_ = nullptr;
};

// Start-up: the one instance, or none when it cannot be made (the start goes
// on: always true).
bool SelectionSetDialog_Create();
DFWDialogSelectionSet* SelectionSetDialog();
// Titled after the project, refilled, shown and in front.
void SelectionSetDialog_Open();
void SelectionSetDialog_Hide();
void SelectionSetDialog_Delete();
void SelectionSetDialog_RefreshOpenMembers();
// The shell's Select menu opens it through its slot.
void SelectionSetDialog_Install();
