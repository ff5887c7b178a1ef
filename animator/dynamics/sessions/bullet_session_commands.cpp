#include "animator/dynamics/sessions/bullet_session_commands.h"

#include <string>

#include "animator/dialogs/ask_for_name_services.h"
#include "animator/dynamics/sessions/bullet_session_dialogs.h"
#include "animator/dynamics/sessions/bullet_sessions.h"
#include "animator/scene/element.h"
#include "animator/scene/scene_undo_step.h"

namespace {

constexpr std::int32_t kNameMaximum = 255;
std::int32_t gPendingEdits = 0;

}  // namespace

void BulletManageMarkEdit() {
  BulletSessionsRecordUndo();
  ++gPendingEdits;
}

void BulletSessionDialogShowCurrent() { BulletSessionDialogShow(true, BulletCurrentSessionIndex()); }

bool BulletSessionNew() {
  AskForNameServices* ask = AskForNameDialogs::Get();
  std::string name;
  if (!ask || !ask->AskForName(name, kNameMaximum)) return false;
  const std::string trimmed = TrimSessionName(name);
  // The list's record and the appended session are one step.
  SceneUndoStep step;
  BulletManageMarkEdit();
  const std::int32_t index = BulletSessionAppend(FWStr<255>(trimmed.c_str()));
  BulletSessionSelect(index);
  BulletSessionDialogShow(true, index);
  return true;
}

void BulletManageClearMark() { gPendingEdits = 0; }

void BulletManageDialogRefresh() {
  if (!BulletManageDialogOpen()) return;
  if (gPendingEdits > 0) --gPendingEdits;
  BulletManageDialogRefill();
  BulletSessionDialogRefresh();
}

void BulletSessionRefreshViews() {
  BulletManageDialogRefill();
  BulletSessionDialogRefresh();
}
