#pragma once
// The import report dialog (layout 433): the groups in which the clean-up
// found problems and the kinds of problem, either leading the other.  OK
// lets the import go on, Cancel stops it before its object file is written.
#include <cstdint>

#include "framework/dialogs.h"

class ListBox;

constexpr std::int32_t kImportReportLayout = 433;

// True at once when the report is empty; else true for OK, false for Cancel.
bool ShowImportReportDialog(int fileCount);

class DImportReportDialog : public FWModalDialog {
 public:
  bool Build(int fileCount);
  bool DoControl(FWEventHandler* control) override;
  // The frames around the lists show where the keyboard focus is.
  void FocusChanged(FWView* view) override;

  // The radio sets: the entries (false) or the kinds (true) lead.
  void SetKindsLead(bool on);
  void EntrySelectionChanged();
  void KindSelectionChanged();

  ListBox* Entries() const { return entries_; }
  ListBox* Kinds() const { return kinds_; }

 private:
  void Refresh();
  void FillEntries();
  void FillKinds();
  void UpdateMessage();

  ListBox* entries_ = nullptr;
  ListBox* kinds_ = nullptr;
  bool kindsLead_ = false;
  int fileCount_ = 1;
};
