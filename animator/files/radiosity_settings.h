#pragma once
// The radiosity record: which lights and groups go to the outside solver, the
// solver's options, where the scene and solution files lie and how the
// solution is read back.  One global record; callers that change it edit a
// copy and store it back whole.  The project file stores it as FORM 'rado',
// undo snapshots transfer it.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/files/fs_locator.h"
#include "base/fw_string.h"
#include "base/service_slot.h"

struct Element;

struct RadiosityLightEntry {
  std::uint8_t exported = 1;
  Element* element = nullptr;
  std::int32_t elementId = 0;
};

struct RadiosityObjectEntry {
  std::int32_t objectId = 0;  // the group's name in the solution file
  std::uint8_t exported = 1;
  std::uint8_t keepOwnGeometry = 0;
  Element* element = nullptr;
  std::int32_t elementId = 0;
};

// The solver settings, in the order of the scene's "solution_control" block
// and of the stored 'seaa' block.
struct RadiositySolutionOptions {
  std::int32_t method = 0;
  double oppositeOffset = 0.0001;
  double colourOpacity = 1.0;
  std::int32_t timeLimit = 7200;
  std::int32_t visibility = 0;
  double visibilityError = 0.1;
  std::int32_t quadLevel = 0;
  double patchSubdivisions = 2.0;
  double elementSubdivisions = 2.0;
  double error = 0.01;
  double formFactorError = 4.0;
  double areaError = 12.0;
  std::int32_t scheduledIterations = 3;
  std::int32_t bestLevels = 0;
};

// The solutions in use and the read-back in progress: run-time only, shared
// by the copies of the record (the interchange owns its contents).
struct RadiosityReader;

inline constexpr const char* kRadiosityDefaultResultName = "Rad00001.fac";
inline constexpr std::int32_t kRadiosityReloadAutomatic = 0, kRadiosityReloadOnRequest = 1;

struct RadiositySettings {
  Atlas::FS_Locator resultFile;
  FWStr<255> resultName{kRadiosityDefaultResultName};
  Atlas::FS_Locator outputFolder;
  Atlas::FS_Locator projectPlace;
  Atlas::FS_Locator locatedResult;  // run-time
  std::int32_t reloadMode = kRadiosityReloadOnRequest;
  float reloadInterval = 1.0f;
  std::int32_t nextReloadTick = 0;  // run-time
  std::int32_t solutionId = 1;
  std::shared_ptr<RadiosityReader> reader;  // run-time; null: idle, no solutions
  std::string solutionTitle;                // run-time
  std::vector<RadiosityLightEntry> lights;
  std::vector<RadiosityObjectEntry> objects;
  std::int32_t nextObjectId = 0;
  RadiositySolutionOptions options;
  std::uint8_t enabled = 1;
  std::uint8_t lightsSolved = 0;
};

inline RadiositySettings gRadiositySettings;

inline RadiositySettings& GetRadiositySettings() { return gRadiositySettings; }
inline void GetRadiositySettingsCopy(RadiositySettings& out) { out = gRadiositySettings; }
inline void SetRadiositySettings(const RadiositySettings& settings) { gRadiositySettings = settings; }

// What the files ask of the solution reader around an undo restore: close the
// read-back before the record changes, read the solution back after.
class RadiosityOutputServices {
 public:
  virtual ~RadiosityOutputServices() = default;
  virtual void RadiosityCloseOutput() = 0;
  virtual void RadiosityLoadSolution() = 0;
};
using RadiosityOutput = ServiceSlot<RadiosityOutputServices>;
