#pragma once
// The effector dialog (layout 406): the one modeless window in which the
// user edits one effector, the dialog's element.  Made hidden at start-up,
// refilled when another effector is opened in it, only hidden when closed.
// Number fields act through the window's deferred control notice, the other
// controls at once; every edit goes into the element in one undo step and
// posts the notices the views follow.
#include <cstdint>

#include "animator/shell/tw_dialog.h"

struct Element;

constexpr std::int32_t kEffectorDialogId = 406;
// Undo record of both bone colours (normal, then selected; 8 bytes).
constexpr std::int32_t kEffectorFieldBoneColours = 34;

class DFWDialogEffector : public TWDialog {
 public:
  DFWDialogEffector();

  void Rebuild();
  void ShowSubtypeItems();
  void ShowSubtypeValues();
  void UpdateFieldStates();
  void FillSetList();
  void FillMapList();
  // The rows' check marks into the entries' flags (set rows: bit 0 on; map
  // rows: bit 0 clear); true when any changed.
  bool ReadSetChecks();
  bool ReadMapChecks();
  // Marks the entries whose rows are selected; true when a row is.
  bool MarkSelectedSets();
  bool MarkSelectedMaps();
  // Each in one undo step; true when rows were selected.
  bool RemoveSelectedSets();
  bool RemoveSelectedMaps();
  // Asks for sets to add; true when the list changed.
  bool AddSets();

  void HandleControl(FWView* view) override;
  bool DoControl(FWEventHandler* control) override;
  bool DoControlContextClick(FWEventHandler* control) override;
};

// Each does nothing without a dialog (a failed creation stays none).
bool CreateEffectorDialog();
void DestroyEffectorDialog();
DFWDialogEffector* EffectorDialog();
void OpenEffectorDialogFor(Element* effector);
void CloseEffectorDialog();
void EffectorDialogAttachElement(Element* effector);
void EffectorDialogDetachElement();
Element* EffectorDialogElement();
bool IsEffectorDialogElement(const Element* element);
void EffectorDialogSetTitle();
void EffectorDialogRebuild();
// The rows of the weight-map list from the current map and group names.
void EffectorDialogRefreshMapTexts();
