/*
 * Moves workspace settings between the running program and the record a project stores.
 * GatherPreferences reads the live views, dialogs, layout state and preference record into a
 * ProjectPreferences, and ApplyPreferences writes the same settings back, so a setting added to
 * one needs its counterpart in the other. Time markers bypass that record and go straight to and
 * from the stream as a chunk.
 */
#include "animator/program/workspace_preferences.h"

#include "animator/display/drawing/view_geometry.h"
#include "animator/files/project_preferences.h"
#include "animator/layout/layout_markers.h"
#include "animator/layout/layout_model.h"
#include "animator/shell/dialog_settings.h"
#include "animator/shell/prefs_record.h"
#include "animator/views/view_colours.h"
#include "framework/alerts.h"

namespace {

// Packs alpha, red, green, blue from the top byte down: 255, 40, 56, 84 gives 0xFF283854.
std::uint32_t Word(const FWColor& c) {
  return std::uint32_t(c.alpha) << 24 | std::uint32_t(c.red) << 16 | std::uint32_t(c.green) << 8 | c.blue;
}

// Inverse of Word; each cast keeps the low byte, and alpha goes last in the call although it is
// the top byte.
FWColor Colour(std::uint32_t w) {
  return FWColor::RGB(std::uint8_t(w >> 16), std::uint8_t(w >> 8), std::uint8_t(w), std::uint8_t(w >> 24));
}

class ProgramWorkspace : public ProjectPreferenceServices {
 public:
  void GatherPreferences(ProjectPreferences& p) override {
    // View colours are numbered from 1, the stored array from 0.
    for (int i = 0; i < kProjectViewColours; ++i) p.viewColours[std::size_t(i)] = Word(GetViewColor(i + 1));
    p.viewMinimum = GetViewMinimumValue();
    p.decimals = std::int16_t(FWGetDecimalPlaces());
    p.timeDisplayMode = Layout_ModuleState().timeDisplayMode;
    const PrefsOutputFolders& folders = Prefs_Record().outputFolders;
    p.folderA = {folders.mode1, folders.folder1};
    p.folderB = {folders.mode2, folders.folder2};
  }
  void ApplyPreferences(const ProjectPreferences& p) override {
    for (int i = 0; i < kProjectViewColours; ++i) SetViewColor(i + 1, Colour(p.viewColours[std::size_t(i)]));
    SetViewMinimumValue(p.viewMinimum);
    Dialog_SetDecimals(p.decimals);
    // The stored word carries the layout window's 16-bit mode.
    const std::int16_t mode = std::int16_t(p.timeDisplayMode);
    // A mode outside 0 to 2 is ignored, and the layout keeps its current one.
    if (mode >= 0 && mode <= 2) Layout_ModuleState().timeDisplayMode = mode;
    PrefsOutputFolders& folders = Prefs_Record().outputFolders;
    folders.mode1 = p.folderA.mode, folders.folder1 = p.folderA.folder;
    folders.mode2 = p.folderB.mode, folders.folder2 = p.folderB.folder;
  }
  // The preferences' project option C.
  bool KeepOwnColours() override { return Prefs_Record().project.optionC; }
  void WriteTimeMarkers(Atlas::Strm_Stream& s) override { TimeMarkers_WriteChunk(s); }
  void ReadTimeMarkers(Atlas::Strm_Stream& s, std::uint32_t size) override { TimeMarkers_ReadChunk(s, size); }
};

}  // namespace

void WorkspacePreferences_Install() {
  static ProgramWorkspace workspace;
  ProjectPreferenceOwners::Install(&workspace);
  ProjectPreferences_Install();
}
