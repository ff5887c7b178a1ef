#pragma once
// Temporary file names ("__tmp<number>") and numbered names for files and
// folders that clash ("name 2.ext", "name 3.ext", ...).
#include "base/files/fs_locator.h"
#include "base/fw_string.h"

namespace Atlas {

// out := "__tmp<n>"; n is the process id followed by six digits of a
// counter that starts from the clock and grows by one per name.
void FS_NextTempName(FWString& out);
// A file in the folder that does not exist yet; a missing folder raises
// FS_DirectoryNotFoundX. folder and out may be the same object.
void FS_UniqueTempLocator(const FS_Locator& folder, FS_Locator& out);

}  // namespace Atlas
