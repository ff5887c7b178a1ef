#pragma once
// Every setting the preferences file carries, block by block, in one record.
// The owners built so far take their values from it when it is applied
// (prefs_owners.h); the other fields wait in it for their owners, so a file
// read and written again keeps them.
#include <array>
#include <cstdint>

#include "animator/shell/search_paths.h"
#include "base/files/fs_locator.h"

// Four bytes A, R, G, B as the file holds them.
struct PrefsColor {
  std::uint8_t a = 0, r = 0, g = 0, b = 0;
  bool operator==(const PrefsColor&) const = default;
};

using PrefsVector = std::array<double, 3>;

struct PrefsKeys {  // 'keyf'
  double keyRealA = 0;  // arc-length precision of re-timing, 0 to 100
  double keyRealB = 0.0001;  // flat-key value tolerance
  bool pathKeysShown = true;
  std::int32_t keyInt1 = -1;
  std::int32_t keyInt2 = 0;  // every channel locked
  std::int32_t keyInt3 = 0;  // second-point mode of new elements
  std::int32_t keyInt4 = 1;  // speed curves on new channels
  std::int32_t keyCode = 0;  // interpolation of new channels (a code of 'TABL' 1010)
  std::int32_t keyInt5 = 0;  // never kept: 0 after every read
  std::int32_t keyChoice1 = 1;  // position mode of new elements
  std::int32_t keyChoice2 = 1;  // rotation mode of new elements
  std::uint32_t keyOptionBits = 0;
  std::int32_t keyChoice3 = 1;  // new channels unlocked
  bool operator==(const PrefsKeys&) const = default;
};

struct PrefsGrid {  // 'grid'
  bool shown = true;
  bool snapOn = false;
  PrefsVector centre{0, 0, 0};
  PrefsVector spacing{100, 100, 100};
  PrefsVector majorSpacing{500, 500, 500};
  PrefsVector snapOrigin{0, 0, 0};
  PrefsVector snapSpacing{100, 100, 100};
  double extent = 1000;
  std::uint16_t lineCount = 10;
  PrefsColor colour3{0, 119, 51, 58};
  PrefsColor colour1{0, 140, 160, 204};
  PrefsColor colour2{0, 175, 188, 198};
  bool operator==(const PrefsGrid&) const = default;
};

struct PrefsRulers {  // 'rulr'
  bool flag = false;
  std::int16_t kind = 2;
  std::int16_t value1 = 10;
  std::int16_t value2 = 5;
  bool operator==(const PrefsRulers&) const = default;
};

struct PrefsViewDisplay {  // 'dtad'
  double viewMinimum = 0.1;
  std::int16_t displayMode = 8;
  std::int16_t displayQuality = 2;
  bool optionA = false, optionB = false, optionC = false, optionD = false;
  bool optionE = true, optionF = true, optionG = true, optionH = false;
  bool operator==(const PrefsViewDisplay&) const = default;
};

struct PrefsNumbers {  // 'mthd'
  std::int16_t decimals = 4;
  std::uint16_t formatKind = 1;
  double formatReal = 1;
  bool operator==(const PrefsNumbers&) const = default;
};

struct PrefsInterface {  // 'uind'
  std::uint16_t interfaceCode = 0;
  bool flagA = true;
  bool flagB = false;
  bool toolTips = true;
  bool flagC = false;
  std::int32_t interfaceWord = 65535;  // initial only
  bool operator==(const PrefsInterface&) const = default;
};

constexpr int kPrefsDisplayColours = 15;
constexpr int kPrefsFrameworkColours = 5;

struct PrefsFramework {  // 'fcht'
  std::uint16_t sizeValue = 0;  // 0 to 100, 0 shown as 12
  std::int32_t flagWord = 0;
  std::array<PrefsColor, kPrefsFrameworkColours> colours{{{255, 0, 0, 0}, {255, 0, 0, 0}, {255, 0, 0, 0},
                                                          {255, 0, 0, 0}, {255, 0, 0, 0}}};
  bool operator==(const PrefsFramework&) const = default;
};

struct PrefsPreview {  // 'prvw'
  std::int16_t kind = 8;
  std::int16_t sizeCode = 1;
  std::int16_t quality = 1;
  bool flag = true;
  std::int32_t value1 = -1;
  bool flag2 = true;
  std::int32_t value2 = 2;
  std::int32_t bound = 2147483647;
  std::int32_t value3 = 20;
  bool operator==(const PrefsPreview&) const = default;
};

struct PrefsRender {  // 'rend'
  std::int16_t value = 255;  // 0 to 255
  bool flag = false;
  double real = 1;
  std::uint32_t optionBits = 0;  // initial only
  bool operator==(const PrefsRender&) const = default;
};

struct PrefsProject {  // 'proj'
  bool optionA = false, optionB = false, optionC = false, optionD = true;
  std::int32_t undoDepth = 8;  // 1 to 256
  bool operator==(const PrefsProject&) const = default;
};

struct PrefsImageDisplay {  // 'disp', initial only
  std::int16_t mode = 1;  // 1 to 6
  std::int16_t level = 0;
  bool optionA = true;
  bool optionB = false;
  std::uint32_t background = 0xFF000000u;  // 0xAARRGGBB
  bool operator==(const PrefsImageDisplay&) const = default;
};

struct PrefsIK {  // 'invk'
  double real1 = 1, real2 = 1, real3 = 0.1, real4 = 0.1;
  std::uint32_t optionBits = 1u << 2;
  std::int32_t solver = 0;  // 0, 1 or 2
  bool operator==(const PrefsIK&) const = default;
};

struct PrefsRedraw {  // 'entr', each real 0 to 86400 seconds
  double redrawLimit = 0;
  double noticeDelay = 2;  // the delay of a changed control's notice
  double real3 = 0.03;
  double interruptTime = 0.2;
  std::int32_t interactiveRedraw = 1;
  bool operator==(const PrefsRedraw&) const = default;
};

struct PrefsObjects {  // 'objt', initial only
  float hueStep = 1.0f;  // 0 to 1
  PrefsColor newColour{0, 0, 0, 0};
  std::int32_t choice1 = 3;
  std::int32_t choice2 = 3;
  bool flagA = false;
  float real = 1.0f;
  std::int32_t choice3 = 9;
  bool flagB = false;
  bool flagC = false;
  bool operator==(const PrefsObjects&) const = default;
};

struct PrefsSceneImport {  // 'lwav', initial only
  std::int32_t mode = 1;  // 1 or 2
  std::int32_t count = 4;
  std::int32_t flag = 0;
  Atlas::FS_Locator contentFolder;
  bool operator==(const PrefsSceneImport& o) const {
    return mode == o.mode && count == o.count && flag == o.flag && contentFolder.Equals(o.contentFolder) &&
           contentFolder.Kind() == o.contentFolder.Kind();
  }
};

using PrefsIconGroup = std::array<float, 4>;
constexpr int kPrefsIconGroups = 8;

struct PrefsIcons {  // 'icon', initial only: eight groups of four sizes
  std::array<PrefsIconGroup, kPrefsIconGroups> groups{{{8, 3, 6, 1},
                                                       {8, 3, 6, 1},
                                                       {8, 3, 6, 1},
                                                       {8, 3, 6, 1},
                                                       {8, 3, 6, 1},
                                                       {8, 3, 6, 1},
                                                       {1, 3, 6, 1},
                                                       {8, 3, 6, 1}}};
  bool operator==(const PrefsIcons&) const = default;
};

struct PrefsSkinning {  // the first 'skin'
  std::int32_t count = 5;
  std::int32_t flag = 1;
  double tolerance = 0.0001;
  double choice = 3;
  bool operator==(const PrefsSkinning&) const = default;
};

struct PrefsPaletteFolder {
  std::int32_t choice = 0;
  std::int32_t flag = 0;
  bool operator==(const PrefsPaletteFolder&) const = default;
};

struct PrefsPaletteFolders {  // the second 'skin': materials, shaders, variants
  PrefsPaletteFolder materials{0, 0};
  PrefsPaletteFolder shaders{2, 1};
  PrefsPaletteFolder variants{0, 1};
  bool operator==(const PrefsPaletteFolders&) const = default;
};

// The render hand-off's two output folder choices (location modes 1 to 4,
// 4 the user folder).  The project file carries them, not the preferences
// file; the defaults are mode 2 with the program's folder.
struct PrefsOutputFolders {
  std::int16_t mode1 = 2;
  std::int16_t mode2 = 2;
  Atlas::FS_Locator folder1;
  Atlas::FS_Locator folder2;
  bool operator==(const PrefsOutputFolders& o) const {
    return mode1 == o.mode1 && mode2 == o.mode2 && folder1.Equals(o.folder1) && folder2.Equals(o.folder2);
  }
};

// Colour 15 is derived from colour 14 when the defaults are set.
std::array<PrefsColor, kPrefsDisplayColours> Prefs_DefaultDisplayColours();

struct PreferencesRecord {
  PrefsKeys keys;
  std::uint32_t hierarchyBits = 1;  // 'hier'
  PrefsGrid grid;
  PrefsRulers rulers;
  PrefsViewDisplay viewDisplay;
  PrefsNumbers numbers;
  PrefsInterface interfaceOptions;
  std::array<PrefsColor, kPrefsDisplayColours> colours = Prefs_DefaultDisplayColours();  // 'colr'
  PrefsFramework framework;
  PrefsPreview preview;
  PrefsRender render;
  PrefsProject project;
  PrefsImageDisplay imageDisplay;
  PrefsIK ik;
  PrefsRedraw redraw;
  PrefsObjects objects;
  PrefsSceneImport sceneImport;
  PrefsIcons icons;
  PrefsSkinning skinning;
  PrefsPaletteFolders paletteFolders;
  SearchPaths searchPaths;  // 'srch'
  PrefsOutputFolders outputFolders;  // in no block

  bool operator==(const PreferencesRecord& o) const;
};

// The program's record.
PreferencesRecord& Prefs_Record();
// Every field with a default back to it; the fields that hold only an
// initial value (the interface word, the render option bits, 'disp', 'objt',
// 'lwav', 'icon') keep theirs.
void Prefs_ResetRecordDefaults(PreferencesRecord& record);
