#pragma once
// The constraint dialog (layout 416): the shown element's constraints in
// popup 3, the targets of the chosen one in list 1008, the remove button 5,
// the weight field 6 of the one selected target, and the chosen kind's
// option panel below them (items from 100 on).  Modeless, made hidden
// at start-up; it rebuilds its rows from the element's constraints on every
// notice of a change, so it never names a target that is gone.
#include <cstdint>

#include "animator/rigging/commands/element_dialog_base.h"

struct ConstraintNode;
struct Element;
class ListBox;

class DFWDialogConstraint : public RiggingElementDialog {
 public:
  enum Item : std::int32_t { kConstraints = 3, kRemove = 5, kWeight = 6, kFirstOption = 100, kTargets = 1008 };
  DFWDialogConstraint();

  // The node chosen in popup 3 (null: none).
  ConstraintNode* ChosenNode() const;
  ListBox* Targets() const;

  void BuildMenu();
  void SelectNode();
  void FillTargets();
  void ShowWeight();
  void RefreshAll();
  void Fill() override { RefreshAll(); }
  // The selected rows' targets leave the node, in one undo step; the node
  // goes with its last target.
  void RemoveTargets();

  void HandleControl(FWView* view) override;
  bool DoControl(FWEventHandler* control) override;

  void Notice_SelectionChanged() override { RefreshAll(); }

 private:
  void ListChanged();
  // One row per target of the chosen node, each naming its target's id.
  bool RowsMatchNode() const;
  std::int32_t SelectedRows(std::int32_t* first) const;

  // The option panel's controls go; the dialog takes its laid-out size.
  void RemoveOptionPanel();
  // The chosen node's change of an option control, with an undo step.
  bool OptionChanged(std::int32_t item, bool numberField);

  // Compared only (either may be gone): an undo gives the node a new engine,
  // whose panel is built anew.
  const ConstraintNode* shownNode_ = nullptr;
  const void* shownEngine_ = nullptr;
  std::int32_t laidOutWidth_ = 0, laidOutHeight_ = 0;
};

bool ConstraintDialogCreate();
void ConstraintDialogDestroy();
DFWDialogConstraint* ConstraintDialog();
void ConstraintDialogShow(Element* element);
bool ConstraintDialogHasElement(const Element* element);
// Hides the dialog and forgets its element (the element goes, the project closes).
void ConstraintDialogClose();
// The dialog slot the element menus and the Constraints menu open it by.
void ConstraintDialog_Install();
