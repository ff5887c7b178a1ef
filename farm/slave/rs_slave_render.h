#pragma once
// The slave's Render and Status: the control file the master sent becomes
// "Radeda.ccn" in the renderer folder, its locations pointed at this
// machine, and the front end renders it through the shared block.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "base/files/fs_locator.h"
#include "farm/manager/control_file_table.h"
#include "farm/manager/rcp_serving.h"
#include "farm/slave_block/camera_block.h"

struct Rs_SlaveSetup {
  Rs_CameraBlock* block = nullptr;
  // Where the front end's program lies (beside the slave).
  Atlas::FS_Locator programFolder;
  // Where "Radeda.ccn" is written; plug-in and shader folders are looked up
  // here first, then in the program folder.
  Atlas::FS_Locator rendererFolder;
  // Status texts for the window (may be empty).
  std::function<void(const std::string&)> status;
};

// Rewrites the entries for this machine (see the .cpp); raises
// RCP_BadRequestX when a leaf or a relocated folder name is not one plain
// folder entry, before anything is written.
void Rs_RelocateEntries(std::vector<ControlFileEntry>& entries, const Atlas::FS_Locator& work,
                        const Rs_SlaveSetup& setup);
// The slave folder that stands for F: F extended by the folders that
// follow a folder named like F's leaf in the location, when that exists;
// else F.
Atlas::FS_Locator Rs_Relocate(const Atlas::FS_Locator& location, const Atlas::FS_Locator& folder);

// Installs the Render and Status handlers on the serving side and the
// frame closer (Release or a new Acquire aborts a running render).
void Rs_InstallRenderHandlers(const Rs_SlaveSetup& setup);

// The front end's program in the program folder.
Atlas::FS_Locator Rs_FrontEndProgram(const Rs_SlaveSetup& setup);
