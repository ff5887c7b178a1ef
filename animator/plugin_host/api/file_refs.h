#pragma once
// The objects behind directory and file references, shared by the families
// that open files (streams, resource files, images).
#include <cstdint>
#include <string>

#include "animator/plugin_host/api/api_support.h"
#include "base/files/fs_locator.h"

namespace HostApi {

struct FileRefRecord {
  Atlas::FS_Locator directory;  // lent to the plug-in by TW_GetFileDirectory
  std::string name;
  std::uint32_t type = 0;
  std::string extension;  // without the dot
};

inline Atlas::FS_Locator* DirectoryOf(TW_DirectoryRef directory) {
  return Object<Atlas::FS_Locator>(kDirectoryKind, directory);
}
inline FileRefRecord* FileOf(TW_FileRef file) { return Object<FileRefRecord>(kFileKind, file); }

// The file's locator: the directory with the name appended and the type as
// kind word.  Paths here carry the extension in the name, so a name without
// it gets ".<extension>" (the plug-in's "Veltrix" with "rsc" is
// "Veltrix.rsc"); a name that already ends with it is kept.
Atlas::FS_Locator LocatorOf(const FileRefRecord& file);

// A new file reference handle for a chosen file, built as the file dialogs'
// answers are (see files.cpp); 0 on failure.
TW_FileRef NewFileRefForChoice(const Atlas::FS_Locator& chosen);
TW_FileRef NewFileRef(FileRefRecord record);

}  // namespace HostApi
