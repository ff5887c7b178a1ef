#pragma once
// The scratch file: the staging file through which copy and paste commands
// pass clipboard payloads to and from the stream writers and readers of the
// files.  It lives in a folder of its own (mode 0700) below the program's
// "Temp" folder, under a name holding the process id, so that a file left by
// another program or by a crash is never read or deleted in its place.
#include <cstdint>
#include <optional>
#include <vector>

#include "base/files/fs_locator.h"

// The locator of this process's scratch file (file type '????'); the folder
// is made when missing.  Raises the file-system error when the folder cannot
// be made or is not this user's own.
void GetScratchFileLocator(Atlas::FS_Locator* out);
// Builds the locator and creates the file when missing; false when anything
// fails (never raises).
bool EnsureScratchFile(Atlas::FS_Locator* out);
// Deletes the file when it exists; a failing delete raises.
void DeleteScratchFile();
// The whole file; nothing when it cannot be read (never raises).
std::optional<std::vector<std::uint8_t>> ReadScratchFile();
// Builds the locator; false, writing nothing, while the file exists; else
// creates the file with the bytes.  Failures raise the file-system error.
bool WriteScratchFile(const std::vector<std::uint8_t>& bytes, Atlas::FS_Locator* out);
// At start: a file of this process's name left by an earlier process of the
// same id is removed.  Never raises.
void ScratchFile_RemoveStale();
