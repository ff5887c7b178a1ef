#pragma once
// Jobs of one model plug-in object, the test probe's (or another test
// plug-in's) at z = 6 under the ambient scene, for the renderer's and the
// front end's tests.
#include <string>

#include "control_file_builder.h"
#include "renderer/tests/plugins/model_probe_settings.h"

// The object (table entry 2, the plug-in) with the settings as its instance data.
void AddProbeObject(ByteWriter& w, const ModelProbeSettings& settings);
// Settings that build the cube in faces of kCubeFaceColours, logging into `log`.
ModelProbeSettings CubeProbeSettings(const std::string& log);
// One 64 x 48 frame of the object into the PNG file `picture`, its
// temporary files in `folder` (ending with '/').
ControlJobFile ModelProbeJob(const std::string& folder, const std::string& plugin, const std::string& picture,
                             const ModelProbeSettings& settings);
