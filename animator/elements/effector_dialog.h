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
  void FillMapList();
  // Marks the entries whose rows are selected; true when a row is.
  bool MarkSelectedMaps();
  bool RemoveSelectedMaps();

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
