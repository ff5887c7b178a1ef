#pragma once
// One FBX scene import from the file to the finished scene: the kit reads
// the file, the scene info dialog takes the options, meshes become one FACT
// model file the user names, nodes become elements and the current take's
// span the project's timing.  The File menu's open, merge and motion
// entries reach it through the scene import slot.
#include <string>

#include "animator/interchange/fbx/import/fbx_import_state.h"
#include "base/files/fs_locator.h"

// The kit's manager and scene made; false when either could not be.
bool FBXKitInit();
void FBXKitRelease();

// "fbx", "dxf", "3ds", "obj" or "dae" after the last dot, in any case.
bool FBXFileExtensionCheck(const Atlas::FS_Locator& file);
// The kit's file format of a name: "obj" 5, "3ds" 4, "dxf" 3, else 0.
int FBXFileFormatForPath(const std::string& path);

// False when the file cannot be read (the alert says why, nothing is
// made), when the dialog is cancelled (nothing changes) or when the model
// file cannot be written (the alert names it); true after an import.  DXF,
// 3DS and OBJ files are read by the program's own importers as one model.
bool FBXImportFile(const Atlas::FS_Locator& file, bool merge, bool motionOnly);

// Counts the scene's nodes by attribute type, depth first from the root.
void FBXCountScene(FbxImportState& s);
// Meshes with a polygon of more than four corners become triangles.
void FBXTessellateScene(FbxImportState& s);
// The meshes as one object file the user names (`suggested` the leaf the
// dialog proposes), loaded as the imported model.  False only when the file
// could not be written; a cancelled dialog leaves the meshes out.
bool FBXBuildModelFile(FbxImportState& s, const Atlas::FS_Locator& fbxFile);
// "ship.final.fbx" proposes "ship.fac".
std::string FBXModelFileName(const Atlas::FS_Locator& fbxFile);
// The current take's span as the project's timing; the default timing for
// no take or a take of no length.
void FBXApplyTakeTimeRange(FbxImportState& s);

// An entry's whole import: the kit started, the file imported, the kit
// released; false when the kit does not start or the import is false.
bool FbxSceneImport(const Atlas::FS_Locator& file, bool merge, bool motionOnly);
