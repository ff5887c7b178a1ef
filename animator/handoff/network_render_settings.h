#pragma once
// Rendering on the farm: the switch and the job name the project stores in
// its render settings and the render command reads.
#include "base/fw_string.h"

struct NetworkRenderSettings {
  bool on = false;
  FWStr<255> jobName;
};

NetworkRenderSettings& NetworkRendering();

// Installs the hand-off's parts of the render settings FORM (the network
// settings and the layer sets) for the files' reader and writer, and the
// reader of the FORM's undo records for the scene's replay.
void NetworkRenderSettings_Install();
