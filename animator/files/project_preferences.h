#pragma once
// The program settings a project carries in its FORM 'prfs': how the scene
// is shown (view colours, the two grids, the field chart, units, preview),
// the two output folder choices, the label names and the time markers.
// The record below is the program-wide copy: the grids live in it (it
// answers the views' grid slots), and the settings whose owners stand above
// the files reach them through ProjectPreferenceOwners.
#include <array>
#include <cstdint>
#include <string>

#include "animator/scene/labels.h"
#include "base/files/fs_locator.h"
#include "base/service_slot.h"

namespace Atlas {
class Strm_Stream;
}

constexpr int kProjectViewColours = 13;  // view colour entries 1 to 13
constexpr int kProjectChartColours = 5;

struct ProjectGrid {
  bool enabled = true;
  double offset[3] = {0, 0, 0};
  double scale[3] = {100, 100, 100};
  double majorScale[3] = {500, 500, 500};  // grid A only
  double extent = 1000;                    // grid A only
  std::int16_t lines = 10;                 // grid A only
  std::uint32_t colours[3] = {0x008CA0CCu, 0x00AFBCC6u, 0x0077333Au};  // grid A only, 0xAARRGGBB
};

struct ProjectOutputFolder {
  std::int16_t mode = 2;
  Atlas::FS_Locator folder;
};

struct ProjectPreferences {
  // 'dspw': two values and five switches of the display window.
  std::int32_t displayValues[2] = {0, 0};
  bool displaySwitches[5] = {false, false, false, false, false};
  double viewMinimum = 0.1;
  // 'excl' ... 'fpcl' as 0xAARRGGBB.
  std::array<std::uint32_t, kProjectViewColours> viewColours{};
  ProjectGrid gridA;  // 'grdd': the grid the views show
  ProjectGrid gridB{false, {0, 0, 0}, {100, 100, 100}};  // 'grdl': the snapping grid
  // 'fcht': the field chart's option word, divisions and colours.
  std::uint32_t chartOptions = 0;
  std::uint16_t chartDivisions = 0;
  std::array<std::uint32_t, kProjectChartColours> chartColours{};
  // 'unit'
  std::int16_t unitType = 1;
  double unitScale = 1.0;
  std::int16_t decimals = 4;
  // 'prvw'
  std::int16_t previewOutput = 0, previewDetail = 0, previewBackground = 0;
  std::int32_t previewEngine = 0, previewBlur = 0, previewBorder = 0;
  std::uint32_t previewVisible = 0;
  ProjectOutputFolder folderA, folderB;  // 'rdvw', 'rsvw'
  std::int32_t memo = 0, modelMode = 0;
  std::int32_t timeDisplayMode = 0;  // 'tviw': the layout window's 16-bit mode in 32 bits
  std::int16_t activeWindow = 0;     // 'wact'
  std::array<std::string, kLabelCount> labelNames;
};

// The owners of the settings above the files: the views (colours, view
// minimum), the preferences (units, output folders, keep-colours), the
// layout window (time display mode, time markers).
class ProjectPreferenceServices {
 public:
  virtual ~ProjectPreferenceServices() = default;
  // Copies the owners' present values into the record; those without an
  // owner stay as the record holds them.
  virtual void GatherPreferences(ProjectPreferences& p) = 0;
  virtual void ApplyPreferences(const ProjectPreferences& p) = 0;
  // The user's switch that keeps the program's own view colours.
  virtual bool KeepOwnColours() = 0;
  // The 'kmrk' payload; reading replaces every marker, and a damaged
  // payload raises the stream's format error and keeps them.
  virtual void WriteTimeMarkers(Atlas::Strm_Stream& s) = 0;
  virtual void ReadTimeMarkers(Atlas::Strm_Stream& s, std::uint32_t size) = 0;
};
using ProjectPreferenceOwners = ServiceSlot<ProjectPreferenceServices>;

// The program-wide record.
ProjectPreferences& ProjectPreferences_Current();

// The body of FORM 'prfs' (the caller opens and closes the FORM).
void WriteProjectPreferences(Atlas::Strm_Stream& s);
// Reads a 'prfs' body of the given project version into the program's
// settings.  A damaged body raises the stream's format error and changes
// nothing; its counts are proved against the bytes before use.
void ReadProjectPreferences(Atlas::Strm_Stream& s, std::uint32_t size, std::int16_t version);

// Registers 'prfs' with the project's reader and writer and puts the record
// behind the views' grid slots.
void ProjectPreferences_Install();
