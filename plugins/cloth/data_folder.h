#pragma once
// The tag's data folder, which holds the baked frame files: the per-user
// plug-in folder of the renderer ("TW Sockets"), then "Veltrix Files", then
// the tag's folder name, so the animation program and the renderer read the
// same files.  The operations work on host directory references; only
// regular files in the folder are listed and deleted, and no symbolic link
// is followed out of it.
#include <cstdint>
#include <string>

#include "plugins/abi/host_api.h"
#include "plugins/kit/pstr255.h"
#include "plugins/kit/tvector.h"

class CVeltrixTag;

// Null when the host makes no reference or there is no per-user folder.
// Every caller destroys what it is given (TW_DestroyDirectoryRef).
TW_DirectoryRef DataFolderNamed(const PStr255& name);
TW_DirectoryRef GetDataFolder(const CVeltrixTag& tag);

// The folder's path without the trailing separator; false when the host
// answers none.
bool GetFolderPath(TW_DirectoryRef folder, std::string& path);
// Anything at the path counts, files and links too (not followed).
bool FolderExists(TW_DirectoryRef folder);
// Empties an existing folder (true), else makes it (true when made); false
// when a file or a link stands in its place.
bool EnsureFolder(TW_DirectoryRef folder);
// The regular files whose names match the pattern ("*.*" matches every
// name, also one without a dot); false when none matches.
bool ListFolder(TW_DirectoryRef folder, const char* pattern, TVector<PStr255>& names);
void DeleteFolderFiles(TW_DirectoryRef folder);
// True when the folder is missing or was removed with its files.
bool DeleteFolder(TW_DirectoryRef folder);
// A rename: a move to another file system fails.
bool MoveDataFolder(TW_DirectoryRef folder, TW_DirectoryRef to);
