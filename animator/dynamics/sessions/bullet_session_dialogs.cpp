#include "animator/dynamics/sessions/bullet_session_dialogs.h"

#include "animator/dynamics/sessions/bullet_session_commands.h"
#include "animator/dynamics/sessions/bullet_sessions.h"

// The settings dialog (431) and the manager (430) are not made yet: with no
// dialog, showing a session makes it current and nothing is drawn.
namespace {
bool gSettingsShown = false;
}

void BulletManageDialogRefill() {}
void BulletManageDialogRun() {}
bool BulletManageDialogOpen() { return false; }

void BulletSessionDialogCreate() {}
void BulletSessionDialogDestroy() {}
bool BulletSessionDialogOpen() { return gSettingsShown; }
void BulletSessionDialogShow(bool, std::int32_t index) { BulletSessionSelect(index); }
void BulletSessionDialogRefresh() {}
void BulletSessionDialogReset() { BulletSessionSelect(BulletCurrentSessionIndex()); }
