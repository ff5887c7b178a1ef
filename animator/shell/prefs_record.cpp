/*
 * Builds the default values of the preferences record, compares records and holds the program's
 * single instance. Most defaults are member initialisers, so a reset starts from a fresh record
 * and carries over what must survive. The display colours are computed here because the last one
 * depends on its neighbour.
 */
#include "animator/shell/prefs_record.h"

#include "animator/shell/app_setup.h"
#include "base/files/fs_folders.h"

namespace {

// The framework colour colour 15 is blended towards.
constexpr PrefsColor kBlendTarget{255, 255, 255, 255};

// Moves a channel 30 percent of the way to the target in whole numbers, counting 0 as 1. For 178
// towards 255: 77 * 30 / 100 is 23, giving 201.
std::uint8_t Blend(std::uint8_t c, std::uint8_t h) {
  const int from = c == 0 ? 1 : c;
  return std::uint8_t(from + (int(h) - from) * 30 / 100);
}

}  // namespace

std::array<PrefsColor, kPrefsDisplayColours> Prefs_DefaultDisplayColours() {
  std::array<PrefsColor, kPrefsDisplayColours> c{{
      {255, 206, 209, 216},
      {255, 0, 0, 0},
      {0, 0, 0, 0},
      {0, 0, 0, 255},
      {255, 180, 0, 0},
      {255, 0, 0, 180},
      {255, 120, 120, 120},
      {255, 120, 120, 120},
      {255, 0, 0, 0},
      {0, 255, 0, 0},
      {255, 181, 191, 214},
      {255, 0, 0, 0},
      {255, 0, 0, 0},
      {255, 178, 163, 224},
      {},
  }};
  const PrefsColor& from = c[13];
  c[14] = {255, Blend(from.r, kBlendTarget.r), Blend(from.g, kBlendTarget.g), Blend(from.b, kBlendTarget.b)};
  return c;
}

// The output folders are left out because no block of the file holds them. A new block must be
// added here, or a change in it would not make two records differ.
bool PreferencesRecord::operator==(const PreferencesRecord& o) const {
  return keys == o.keys && hierarchyBits == o.hierarchyBits && grid == o.grid && rulers == o.rulers &&
         viewDisplay == o.viewDisplay && numbers == o.numbers && interfaceOptions == o.interfaceOptions &&
         colours == o.colours && framework == o.framework && preview == o.preview && render == o.render &&
         project == o.project && imageDisplay == o.imageDisplay && ik == o.ik && redraw == o.redraw &&
         objects == o.objects && sceneImport == o.sceneImport && icons == o.icons && skinning == o.skinning &&
         paletteFolders == o.paletteFolders && searchPaths == o.searchPaths;
}

PreferencesRecord& Prefs_Record() {
  static PreferencesRecord record;
  return record;
}

// Everything to be kept must be copied into the fresh record before the final move, which replaces
// the whole old one.
void Prefs_ResetRecordDefaults(PreferencesRecord& record) {
  PreferencesRecord fresh;
  fresh.interfaceOptions.interfaceWord = record.interfaceOptions.interfaceWord;
  fresh.render.optionBits = record.render.optionBits;
  fresh.imageDisplay = record.imageDisplay;
  fresh.objects = record.objects;
  fresh.sceneImport = record.sceneImport;
  fresh.icons = record.icons;
  fresh.searchPaths.SetProjectFolder(record.searchPaths.ProjectFolder());
  Atlas::FS_ResolveFolder(kFolderPrograms, fresh.outputFolders.folder1);
  fresh.outputFolders.folder1.SetKind(0);
  // Copied after the kind is set, so both folders start out identical.
  fresh.outputFolders.folder2 = fresh.outputFolders.folder1;
  record = std::move(fresh);
}
