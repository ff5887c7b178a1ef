#pragma once
// What the application object sets up before its start-up sequence: the
// program's named folders, the file types it knows and the region of its
// resources.
#include <cstdint>

#include "base/fw_string.h"

// Named folders of the program.  1005 is the per-user renderer folder; the
// others lie in it, named by string list 30001.
enum AppFolderId : std::int32_t {
  kFolderPrograms = 1005,
  kFolderPlugIns = 2000,      // item 1
  kFolderSecond = 1000,       // item 2
  kFolderMaterials = 1002,    // item 3
  kFolderShaders = 1001,      // item 4
  kFolderFifth = 1003,        // item 5
  kFolderViewModels = 1006,   // item 6
  kFolderDocuments = 1008,    // item 8
  kFolderProgramTemp = 1004,  // the base library's "Temp"
};
constexpr std::int16_t kFolderNameList = 30001;

// Registers the folders, each once: a folder is made when missing and
// registered under its name, or registered as the renderer folder itself
// when it cannot be made.
void App_SetUpFolders();
// Registers the program's file extensions with their types and creators.
void App_RegisterFileTypes();
// Reads the region of 'vers' 1 into `region` ("US" for region 0, else "JP");
// false when the resource is missing or short.
bool App_ReadRegion(FWString& region);
// Sets the base library's region flag from App_ReadRegion: on for "JP",
// off otherwise.
void App_ApplyRegion();

// The program's names and version.
constexpr const char* kAppName = "Orvane Animator";
constexpr const char* kAppVersion = "9.0";
constexpr const char* kAppWindowTitle = "Tarnwell Animation System";
// Item 2 of string list 27000 with ^0 replaced by the version.
void App_VersionText(FWString& out);
