#pragma once
// The file-type registry: file extensions to four-character file types and
// back, with the creator code of the application that owns each type.
// Extensions are kept lower-cased (A-Z only).
#include <cstdint>
#include <string>
#include <vector>

#include "base/fw_string.h"

namespace Atlas {

void FS_CreateFileTypeRegistry();
void FS_ClearFileTypes();

// Adds an extension for a type (after those already registered for it) and
// makes the type the owner of the extension and of the creator.
void FS_RegisterFileType(std::uint32_t type, const char* extension, std::uint32_t creator);
// Makes a registered extension the type's first, the one files of the type
// are named with; a program names its own types' extensions this way over
// any a module registered before it.
void FS_PreferExtension(std::uint32_t type, const char* extension);
std::uint32_t FS_TypeForExtension(const char* extension);
std::uint32_t FS_TypeForExtension(const FWString& extension);
// The first extension registered for the type, or an empty string.
void FS_ExtensionForType(std::uint32_t type, FWString& out);
void FS_ExtensionsForType(std::uint32_t type, std::vector<FWStr<31>>& out);
// The name with the extension registered for the type, or with the fallback
// while the registry has none.
std::string FS_NameWithExtension(const std::string& name, std::uint32_t type, const char* fallback);
// True for 0 and for every registered type.
bool FS_IsKnownFileType(std::uint32_t type);
std::uint32_t FS_CreatorForType(std::uint32_t type);
void FS_UnregisterFileType(std::uint32_t type);
// Removes one extension of a type (compared as given); the last extension
// of a type takes the whole type with it.
void FS_UnregisterExtension(std::uint32_t type, const char* extension);

}  // namespace Atlas
