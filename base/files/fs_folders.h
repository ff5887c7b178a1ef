#pragma once
// The named-folder registry: folder ids to locations. Negative ids are the
// standard folders; applications register positive ids, usually relative to
// a standard one.
#include <cstdint>

#include "base/files/fs_locator.h"

namespace Atlas {

enum FS_FolderId : std::int32_t {
  kFolderProgramFile = -1,
  kFolderProgram = -2,
  kFolderPreferences = -3,  // also -5
  kFolderTemp = -4,
  kFolderPreferencesToo = -5,
  kFolderDesktop = -7,
};

void FS_CreateFolderRegistry();
void FS_ClearFolderRegistry();
// Registering an id that is already present keeps the first entry.
void FS_RegisterFolder(std::int32_t id, const FS_Locator& absolute);
void FS_RegisterRelativeFolder(std::int32_t id, const FS_Locator& relative, std::int32_t parent);
// The folder's location; empty for an unknown id or an unknown parent.
// Per-user folders that are made on demand are created here when missing.
void FS_ResolveFolder(std::int32_t id, FS_Locator& out);

// Registers the standard folders:
//  -1 the program file (/proc/self/exe), -2 its folder,
//  -3 and -5 "Preferences" in $XDG_CONFIG_HOME/<program> (default ~/.config),
//  -4 "Temp" in $XDG_CACHE_HOME/<program> (default ~/.cache, else
//     $XDG_RUNTIME_DIR), -7 the user's desktop (the XDG desktop folder, else
//     ~/Desktop).
// <program> is the base name of the running executable.
void FS_RegisterStandardFolders();

// The user's public share folder (the XDG public share folder, else
// ~/Public), not made; empty without a home folder.
void FS_PublicShareFolder(FS_Locator& out);

// The base name of the running executable.
std::string FS_ProgramName();

// Per-user folders the suite's programs share, each in $XDG_DATA_HOME
// (default ~/.local/share) and made when missing; empty when neither
// XDG_DATA_HOME nor HOME is an absolute path.
//  - the renderer folder "Radeda": the control file "Radeda.ccn", the
//    renderer's working files and plug-in folders;
//  - the render manager's job tree "Orvane/Kestrova Jobs", which the animation
//    program writes jobs into and the manager lists.
void FS_RendererFolder(FS_Locator& out);
// A folder of the given relative path in $XDG_DATA_HOME, made when missing.
void FS_UserDataFolder(const char* relative, FS_Locator& out);
void FS_FarmJobsFolder(FS_Locator& out);
// The "Preferences" folder another program of the suite keeps by the rule of
// the standard folders ($XDG_CONFIG_HOME/<program>/Preferences), not made;
// empty when there is no configuration folder.
void FS_ProgramPreferencesFolder(const char* program, FS_Locator& out);

}  // namespace Atlas
