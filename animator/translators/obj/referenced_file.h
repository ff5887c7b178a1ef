#pragma once
// Files a model names (material libraries, texture images), found as users
// expect from files written on other systems: '\' separates folders, a
// relative name is taken from the model's folder, and a name that is not
// there exactly is looked up case-insensitively in the same folder.
#include <string>

#include "base/files/fs_locator.h"

namespace BabelLib {

// The folder of the model file at `modelPath`.
Atlas::FS_Locator FolderOfPath(const std::string& modelPath);
// The file named by `text` seen from `folder`; when it is missing, the
// locator names where it was looked for and `found` is false.
Atlas::FS_Locator FindReferencedFile(const Atlas::FS_Locator& folder, const std::string& text, bool& found);
// The file itself, or the one in its folder whose name differs only in case.
bool ResolveCaseInsensitive(Atlas::FS_Locator& file);

}  // namespace BabelLib
