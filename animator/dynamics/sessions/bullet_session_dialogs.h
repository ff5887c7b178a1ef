#pragma once
// The session settings dialog (layout 431): a modeless window made hidden
// at start-up that always shows one session, by index, and edits it, each
// change recorded for undo first.
#include <cstdint>

#include <vector>

#include "animator/dialogs/modal_ask.h"
#include "animator/shell/tw_dialog.h"

class ListBox;

constexpr std::int32_t kBulletSessionDialogId = 431;

class DFWBulletSessionDialog : public TWDialog {
 public:
  DFWBulletSessionDialog();
  // Every control from the session; an index that names none changes nothing.
  void Fill(std::int32_t index);
  std::int32_t Index() const { return index_; }
  bool DoControl(FWEventHandler* control) override;
  void HandleControl(FWView* view) override;

 private:
  void FillSetPopup(const struct BulletSessionRecord& r);
  void UpdateRange(const struct BulletSessionRecord& r);
  std::int32_t index_ = 0;
};

DFWBulletSessionDialog* BulletSessionDialog();

constexpr std::int32_t kBulletManageDialogId = 430;
constexpr std::int32_t kManagerRename = 3, kManagerDelete = 4, kManagerNew = 5, kManagerEdit = 6, kManagerList = 8,
                       kManagerDone = 9;

// The session manager (layout 430): the sessions in list order, renamed,
// deleted and reordered by dragging, each change one undo step; it closes
// with a session to edit, a request for a new one, or nothing (-1).
class DFWBulletManageDialog : public DFWModalBase {
 public:
  static constexpr std::int32_t kResultNew = -100;
  DFWBulletManageDialog();
  void Refill();
  void UpdateButtons();
  void Rename();
  void DeleteSelected();
  // The sessions in the order of the rows after a drag, in one undo step.
  void ApplyRowOrder();
  bool DoControl(FWEventHandler* control) override;
  std::int32_t Result() const { return result_; }
  ListBox* List() const { return list_; }

 private:
  std::vector<std::int32_t> SelectedRows();
  ListBox* list_ = nullptr;
  std::int32_t result_ = -1;
};

// The manager while it runs; null otherwise.
DFWBulletManageDialog* BulletManageDialog();

// The session manager's list refilled from the sessions (nothing while the
// manager is closed).
void BulletManageDialogRefill();
