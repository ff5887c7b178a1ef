/*
 * Holds the one ProjectState that the project code shares, and moves it between open and closed
 * while telling the plug-ins.
 */
#include "animator/files/project_state.h"

#include "animator/channels/curves/project_time.h"
#include "animator/plugin_host/plugin_notices.h"
#include "animator/scene/undo_ring.h"

ProjectState& Project_State() {
  static ProjectState state;
  return state;
}

void ResetProjectState() {
  ProjectState& state = Project_State();
  state.open = false;
  PlugInNotices_ProjectClosed();
  state.identity = kProjectNoIdentity;
  state.locator.Clear();
  state.locator.SetKind(0);
  state.changeCount = 0;
  Undo_ResetRing();
}

bool SetProjectLocator(const Atlas::FS_Locator& locator) {
  ProjectState& state = Project_State();
  state.open = true;
  PlugInNotices_ProjectOpened();
  state.locator = locator;
  return true;
}

void Project_NoteFirstAnimation() {
  ProjectState& state = Project_State();
  if (state.stateBits & kStateRangeAdjusted) return;
  state.stateBits |= kStateRangeAdjusted;
  ProjectTime& t = gProjectTime;
  // Mode 3 is the one widened; with 100 frames the range becomes 1 to 100 with fields on, 1 to 99
  // without. The bit is set even when nothing changes.
  if (t.rangeMode != 3) return;
  t.rangeMode = 1;
  t.rangeFirst = 1;
  t.rangeLast = t.fields ? t.frameCount : t.frameCount - 1;
}
