#pragma once
// Jobs of one model plug-in object, the test probe's (or another test
// plug-in's) at z = 6 under the ambient scene, for the renderer's and the
// front end's tests.
#include <string>
#include <vector>

#include "control_file_builder.h"
#include "renderer/tests/plugins/model_probe_settings.h"

// The object (the plug-in at table entry `entry`) with the settings as its instance data.
void AddProbeObject(ByteWriter& w, const ModelProbeSettings& settings, std::uint32_t entry = 2);
// Settings that build the cube in faces of kCubeFaceColours, logging into `log`.
ModelProbeSettings CubeProbeSettings(const std::string& log);
// One 64 x 48 frame of the object into the PNG file `picture`, its
// temporary files in `folder` (ending with '/'); with more plug-ins, one
// such frame for each, in their order.
ControlJobFile ModelProbeJob(const std::string& folder, const std::vector<std::string>& plugins,
                             const std::string& picture, const ModelProbeSettings& settings);
