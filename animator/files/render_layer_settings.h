#pragma once
// The render layer settings as undo keeps them: a name, the names of the
// layers, the settings' values and the state of the rotate handle kept with
// them (which carries itself).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "animator/scene/own_transfer_record.h"
#include "base/fw_string.h"

// A list of names with the head value it is stored with.
struct NameList {
  std::int32_t head = 0;
  std::vector<std::string> names;
};

struct RenderLayerSettings {
  FWStr<255> name;
  NameList layers;
  std::int32_t wordsA[4] = {};
  float floats[2] = {};
  double doublesA[4] = {};
  std::int32_t wordsB[3] = {};
  std::int16_t shortsA[5] = {};
  double doublesB[4] = {};
  std::int16_t shortB = 0;
  std::int32_t wordsC[2] = {};
  std::int16_t shortsC[6] = {};
  double doublesC[2] = {};
  std::int16_t shortsD[3] = {};
  std::int32_t wordD = 0;
  double doublesD[2] = {};
  std::int32_t wordE = 0;
  double doublesE[2] = {};
  std::int32_t wordF = 0;
  std::unique_ptr<OwnTransferRecord> rotator;  // the rotate handle's state
};
