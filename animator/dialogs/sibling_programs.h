#pragma once
// The suite's other programs as the animation program finds and starts
// them, and two folder functions: choosing a folder name, and the named
// folders registered at start-up.
#include <cstdint>

#include "base/files/fs_locator.h"
#include "base/fw_string.h"

enum SiblingProgramKind : std::int32_t {
  kSiblingRenderer = 2,   // the renderer front end
  kSiblingRadiosity = 4,  // the radiosity solver, not part of this suite
};

// The program's file name; empty for a kind without one.
void SiblingProgramFileName(std::int32_t kind, FWString& out);
// The program in the programs folder (1005), kind word 'APPL'; false with an
// empty locator for a kind without a name.
bool SiblingProgramLocator(std::int32_t kind, Atlas::FS_Locator& out);
// The open dialog for a program: the files the user may execute.
bool AskForApplication(Atlas::FS_Locator& out);
// The program in the programs folder, else beside this program, else the
// one the user locates (not remembered: the next call asks again).
bool FindSiblingProgram(std::int32_t kind, Atlas::FS_Locator& out);
// Starts it; failures arrive as the launch's exceptions.
void LaunchProgram(const Atlas::FS_Locator& program);

// The last part of the folder the user chooses.
bool ChooseFolderName(FWString& out);
// 1200 and 1201: the folders 1001 and 1003 stand for now.
inline constexpr std::int32_t kFolderFavouriteShaders = 1200, kFolderFavouriteFifth = 1201;
void RegisterFavouriteFolders();
