#pragma once
// The session manager's list refilled from the sessions (nothing while the
// manager is closed).
void BulletManageDialogRefill();
