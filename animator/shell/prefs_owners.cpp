#include "animator/shell/prefs_owners.h"

#include <cstdio>
#include <exception>

#include "animator/channels/channel_prefs.h"
#include "animator/channels/curves/animation_prefs.h"
#include "animator/scene/undo_ring.h"
#include "animator/shell/app_services.h"
#include "animator/shell/dialog_settings.h"
#include "animator/shell/prefs_record.h"
#include "framework/alerts.h"

namespace {

void ApplyUndoDepth(std::int32_t depth) {
  if (!Undo_RingExists() || Undo_RingSize() == depth) return;
  try {
    Undo_CreateRing(depth);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "Orvane Animator: the undo steps could not be made: %s\n", e.what());
  }
}

}  // namespace

void Prefs_ApplyRecord() {
  PreferencesRecord& r = Prefs_Record();
  Dialog_SetDecimals(r.numbers.decimals);
  Dialog_SetControlActionDelay(Dialog_SecondsToTicks(r.redraw.noticeDelay));
  ApplyUndoDepth(r.project.undoDepth);

  SearchPaths& paths = SearchPaths_Global();
  const Atlas::FS_Locator projectFolder = paths.ProjectFolder();
  paths = r.searchPaths;
  paths.SetProjectFolder(projectFolder);

  const PrefsKeys& k = r.keys;
  AnimationPrefs_SetArcPrecision(k.keyRealA);
  AnimationPrefs_SetValueTolerance(k.keyRealB);
  AnimationPrefWords& words = AnimationPrefs();
  words.furtherWord1 = k.keyInt1;
  words.allChannelsLocked = k.keyInt2;
  words.newSecondPointMode = k.keyInt3;
  words.speedOnNewChannels = k.keyInt4;
  words.defaultInterpolation = k.keyCode;
  words.furtherWord3 = k.keyInt5;
  words.newPositionMode = k.keyChoice1;
  words.newRotationMode = k.keyChoice2;
  words.newChannelsUnlocked = k.keyChoice3;

  App_SetToolTipsEnabled(r.interfaceOptions.toolTips);
}

void Prefs_GatherRecord() {
  PreferencesRecord& r = Prefs_Record();
  const std::int32_t decimals = FWGetDecimalPlaces();
  if (decimals >= 0 && decimals <= 12) r.numbers.decimals = std::int16_t(decimals);

  r.searchPaths = SearchPaths_Global();

  PrefsKeys& k = r.keys;
  k.keyRealA = AnimationPrefs_ArcPrecision();
  k.keyRealB = AnimationPrefs_ValueTolerance();
  const AnimationPrefWords& words = AnimationPrefs();
  k.keyInt1 = words.furtherWord1;
  k.keyInt2 = words.allChannelsLocked;
  k.keyInt3 = words.newSecondPointMode;
  k.keyInt4 = words.speedOnNewChannels;
  k.keyCode = words.defaultInterpolation;
  k.keyInt5 = words.furtherWord3;
  k.keyChoice1 = words.newPositionMode;
  k.keyChoice2 = words.newRotationMode;
  k.keyChoice3 = words.newChannelsUnlocked;

  r.interfaceOptions.toolTips = App_ToolTipsEnabled();
}
