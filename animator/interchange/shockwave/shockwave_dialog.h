#pragma once
// The Shockwave 3D export dialog (layout 420): a modeless window over the
// program's one ShockWaveSettings record.  Every change is stored at once,
// as one undo step of the previous record; the export button exports with
// a copy.  Made hidden at start-up, hidden by the document reset, gone at
// the end.
#include <cstdint>

#include "animator/shell/dialog_notices.h"
#include "animator/shell/tw_dialog.h"

class DFWDialogShockWave : public TWDialog, public ElementDialogNotices {
 public:
  DFWDialogShockWave();
  // Every control from the global record.
  void Refresh();

  void HandleControl(FWView* view) override;
  bool DoControl(FWEventHandler* control) override;
  bool DoControlTracking(FWEventHandler* control, FWEvent* phase) override;
  void Notice_Refresh() override { Refresh(); }
};

// A dialog that cannot be made leaves the pointer null; the start-up goes
// on (true).
bool ShockWaveDialogCreate();
// The Render menu's item: refreshed, then shown in front.
void ShockWaveDialogUpdate();
void ShockWaveDialogClose();
void ShockWaveDialogDestroy();
DFWDialogShockWave* ShockWaveDialog();
// The document reset's line: the default options, the dialog hidden.
void ShockWaveDocumentReset();

// The menu's slot, and the start-up, reset and teardown lines.
void ShockWaveDialog_Install();
