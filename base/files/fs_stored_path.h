#pragma once
// Paths that other programs or other machines stored: the components apart
// by byte 31, looked for under folders of this machine.  Such paths are
// outside input: a component that is empty, "." or ".." is never followed,
// so a lookup cannot leave the folder it is made in.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "base/files/fs_locator.h"

namespace Atlas {

// The separator of stored path components.
inline constexpr char kStoredPathSeparator = char(31);

// A drive ("C:\") stripped, then every '/', '\' and ':' made the separator.
std::string FS_CleanStoredPath(std::string text);

// The folder followed by the components, each taken as written or, failing
// that, by a case-blind match in its folder (paths written on other systems
// differ in case); true, with the file and the kind in `result`, when the
// last names a plain file.  `result` is untouched otherwise.
bool FS_FindUnder(const FS_Locator& folder, const std::vector<std::string>& components, std::uint32_t kind,
                  FS_Locator& result);
// The relative path under the first folder (when it has components), then
// under the second, then, for a path of more than one component, its last
// alone under the second.
bool FS_FindFileInFolders(const FS_Locator& relative, const FS_Locator& first, const FS_Locator& second,
                          FS_Locator& result);
// Stored bytes split at the separator (empty pieces but the last are
// skipped), the kind from the last piece's extension, looked for as
// FS_FindFileInFolders does.
bool FS_ResolveStoredPath(const char* bytes, std::size_t length, const FS_Locator& first, const FS_Locator& second,
                          FS_Locator& result);

}  // namespace Atlas
