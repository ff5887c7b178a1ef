#pragma once
// Render snapshots: the numbered names view previews are rendered under, in
// the snapshot folder, and the clean-up of the files this run made there.
#include <cstdint>
#include <string>

#include "base/files/fs_locator.h"

class FWString;

// One more than the highest number n of a file named prefix, then
// optionally an eye's name part ("L", "R"), then "_n" with any extension
// (case-insensitive prefix); 1 for none.  A file of the prefix without
// digits after "_" counts as 0.
std::int32_t SnapshotNextNumber(const Atlas::FS_Locator& folder, const std::string& prefix);
// The folder previews are rendered into; empty when it is not registered.
Atlas::FS_Locator SnapshotFolder();
// The next name, "<project>_<n>" (the project's name without its extension,
// or the snapshot word without a project); remembered for the clean-up.
void SnapshotOfRender(FWString& name);
// At the program's end: the files of the snapshot folder whose names, less
// their extensions, this run handed out.  The user's own files stay.
void SnapshotFolderClear();
// Forgets the names handed out (tests).
void SnapshotForgetNames();

// Puts the naming behind the render hand-off's slot and the clean-up
// among the teardown lines.
void Snapshots_Install();
