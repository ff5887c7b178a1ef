#pragma once
// The settings of the radiosity export, one record for the program, with
// the output it closes and the per-object data it refreshes when undo puts
// older settings back.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "animator/scene/own_transfer_record.h"
#include "base/files/fs_locator.h"
#include "base/fw_string.h"
#include "base/service_slot.h"

struct Element;

// A list of names with the head value it is stored with.
struct NameList {
  std::int32_t head = 0;
  std::vector<std::string> names;
};

// The radiosity solver's 'seaa' settings: six integers and eight reals.
struct RadiositySolverSettings {
  std::int32_t ints[6] = {};
  double reals[8] = {};
};

// The project keeps the export file, the job name ('jnam', outputName), the
// 'jupy' count (mode), 'jupd' (factor), 'jsol' and 'obid' (words), the
// solver settings, the two switches of 'flag' (enabled and secondSwitch),
// the lights (marks) and the objects (exports).
struct RadiositySettings {
  NameList lists[3];
  Atlas::FS_Locator exportFile;
  RadiositySolverSettings solver;
  std::uint8_t secondSwitch = 0;
  FWStr<255> outputName;
  std::int32_t mode = 0;
  float factor = 0;
  std::int32_t words[2] = {};
  FWStr<255> secondName;
  std::uint8_t enabled = 0;
  std::unique_ptr<OwnTransferRecord> perObject;
  struct Mark {
    Element* element = nullptr;
    std::uint8_t on = 0;
  };
  std::vector<Mark> marks;
  std::int32_t value = 0;
  struct Export {
    std::int32_t value = 0;
    Element* element = nullptr;
    std::uint8_t flags[2] = {};
  };
  std::vector<Export> exports;
};

inline RadiositySettings gRadiositySettings;

class RadiosityOutputServices {
 public:
  virtual ~RadiosityOutputServices() = default;
  virtual void Radiosity_CloseOutput() = 0;
  virtual void Radiosity_RefreshPerObjectData() = 0;
};
using RadiosityOutput = ServiceSlot<RadiosityOutputServices>;
