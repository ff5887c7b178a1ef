#pragma once
// The Dynamics menu's session commands, the session manager (dialog 430)
// and the session settings dialog (431).
#include <cstdint>

// Edits the current session in the settings dialog.
void BulletSessionDialogShowCurrent();
// Asks for a name and appends a session; false when the user cancelled.
bool BulletSessionNew();
void BulletManageDialogRun();
bool BulletManageDialogOpen();
void BulletManageDialogRefresh();
// Before every change the manager or a new session makes to the list:
// the list is recorded for undo.
void BulletManageMarkEdit();
// Closing the manager: no edit is pending.
void BulletManageClearMark();

void BulletSessionDialogCreate();
void BulletSessionDialogDestroy();
bool BulletSessionDialogOpen();
// Makes the index current (when valid), fills the dialog from it and shows
// it when asked and the index was valid, else hides it.
void BulletSessionDialogShow(bool open, std::int32_t index);
void BulletSessionDialogRefresh();
void BulletSessionDialogReset();
// After undo replaced sessions: the dialogs show them again.
void BulletSessionRefreshViews();
