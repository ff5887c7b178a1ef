#pragma once
// The time-marker dialog (layout 421): the one modeless window that lists
// the scene's time markers in time order.  The user selects markers in the
// list, goes to the earliest selected one, selects or moves the keys at the
// selected markers, and edits the time of one marker or the span of
// several.  Made hidden at start-up; the list follows the markers only when
// it is refilled.
#include <cstdint>

#include "animator/shell/tw_dialog.h"

class ListBox;

constexpr std::int32_t kTimeMarkerDialogId = 421;

class DFWDialogTimeMarker : public TWDialog {
 public:
  DFWDialogTimeMarker();

  bool DoControl(FWEventHandler* control) override;
  // The number fields, through the window's deferred control notice.
  void HandleControl(FWView* view) override;
  bool Resized() override;

  ListBox* List() const { return list_; }

 private:
  void GoToFirstSelected();
  void SelectKeys();
  void MoveKeys();
  void FieldChanged(std::int32_t item);

  ListBox* list_ = nullptr;
  DialogResizeTable resize_;
};

// Start-up: the instance, or none when it cannot be made (the program goes
// on without it, so the answer is always true).
bool TimeMarkerDialog_Create();
void TimeMarkerDialog_Destroy();
DFWDialogTimeMarker* TimeMarkerDialog();
// Refills the list, sets the title, buttons and fields and shows it.
void TimeMarkerDialog_Open();
void TimeMarkerDialog_Hide();
// The steps the layout window's commands also run after changing markers.
void TimeMarkerDialog_FillList();
void TimeMarkerDialog_UpdateButtons();
void TimeMarkerDialog_UpdateFields();
void TimeMarkerDialog_StoreSelection();
