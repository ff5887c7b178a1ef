/*
 * Turns a location mode into a folder by copying one of the job's folders, or the user's own, into
 * the caller's locator. Both choosers fetch the preferences afresh on each call and pass their own
 * mode and user folder to Choose. Without a preference source, default-constructed preferences
 * decide.
 */
#include "animator/handoff/output_folders.h"

#include "animator/handoff/handoff_job.h"
#include "animator/shell/render_preferences.h"
#include "base/files/fs_actions.h"

namespace {

void Choose(int mode, const Atlas::FS_Locator& userFolder, bool firstChooser, Atlas::FS_Locator* out) {
  const HandOffJobState& job = HandOffJob();
  const Atlas::FS_Locator& temp = job.tempFolder;
  if (job.renderKind == kRenderFarm) {
    *out = (mode == 1 && !firstChooser) ? job.jobFolder : temp;
    return;
  }
  switch (mode) {
    case 1: *out = job.jobFolder; break;
    case 3: *out = job.projectFolder; break;
    // Existence is tested on every call, so a user folder that has since disappeared falls back to
    // the temporary one. The empty test comes first and spares the disk query.
    case 4: *out = !userFolder.IsEmpty() && Atlas::FS_DirectoryExists(userFolder) ? userFolder : temp; break;
    default: *out = temp; break;
  }
}

RenderPreferences Preferences() {
  RenderPreferenceServices* source = RenderPreferenceSource::Get();
  return source ? source->GetRenderPreferences() : RenderPreferences{};
}

}  // namespace

void ChooseOutputFolder1(Atlas::FS_Locator* out) {
  const RenderPreferences p = Preferences();
  Choose(p.locationMode1, p.userFolder1, true, out);
}

void ChooseOutputFolder2(Atlas::FS_Locator* out) {
  const RenderPreferences p = Preferences();
  Choose(p.locationMode2, p.userFolder2, false, out);
}
