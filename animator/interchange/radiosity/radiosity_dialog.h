#pragma once
// The radiosity dialog (layout 419): a modeless window, made hidden at
// start-up, in which the user picks the lights and groups that take part,
// names the result, chooses how the solution is read back and sets the
// solver's options.  It keeps no settings of its own: every change goes to
// the radiosity record as one undo step.
#include <cstdint>
#include <string>

#include "animator/shell/dialog_notices.h"
#include "animator/shell/tw_dialog.h"

class ListBox;

inline constexpr std::int32_t kRadiosityDialogId = 419;

class DFWDialogRadiosity : public TWDialog, public ElementDialogNotices {
 public:
  DFWDialogRadiosity();
  // Every control from the settings.
  void Apply();
  // The lists' names and icons again.
  void Refresh();
  // The status line and the buttons that follow the scene and the solution.
  void UpdateState();
  bool DoControl(FWEventHandler* control) override;
  void HandleControl(FWView* view) override;
  // At most once a second while shown: the buttons that follow the
  // selection and the solution on disk, and the status line when it changed.
  void DoIdle() override;
  void Notice_Update() override { Apply(); }
  void Notice_Refresh() override { Refresh(); }
  const std::string& StatusText() const { return status_; }

 private:
  void FillLists();
  void CopyChecks(std::int32_t list);
  std::vector<std::size_t> ChosenRows(std::int32_t list);
  std::string status_;
  std::uint32_t nextRefresh_ = 0;
};

void RadiosityDialogCreate();
void RadiosityDialogClose();
DFWDialogRadiosity* RadiosityDialog();
void RadiosityDialogApply();
void RadiosityDialogRefresh();
// Fills the dialog and brings it to the front.
void RadiosityDialogUpdate();
