#pragma once
// The program's list of loaded plug-in libraries, addressed by 1-based index
// (0 means none).  A library is loaded once per kind and file and stays
// mapped until the program ends.
#include <cstdint>
#include <memory>
#include <string>

#include "base/files/fs_locator.h"
#include "plugins/abi/plugin_records.h"

namespace Atlas {
class SharedLibrary;
}

struct PlugInRecord {
  PlugInEntryProc entry = nullptr;
  std::uint32_t kind = 0;
  std::unique_ptr<Atlas::SharedLibrary> library;
  Atlas::FS_Locator location;
  Atlas::FS_Locator homeFolder;  // the folder holding the file
};

// The index of the record of that kind and file, 0 when none.
std::int32_t PlugInFindLibrary(std::uint32_t kind, const Atlas::FS_Locator& location);
// Loads the library and appends its record; 0 when it does not load or has
// no entry (one line on standard error names the file and the reason).
std::int32_t PlugInAddLibrary(std::uint32_t kind, const Atlas::FS_Locator& location);
// PlugInFindLibrary, else PlugInAddLibrary.
std::int32_t PlugInLibraryFor(std::uint32_t kind, const Atlas::FS_Locator& location);
// Loads the library and finds "Main", "main" or "MAIN"; false with the
// reason when it cannot.
bool PlugInLoadLibrary(const Atlas::FS_Locator& location, PlugInRecord& record, std::string* reason);
PlugInEntryProc PlugInGetEntry(std::int32_t libraryIndex);
const Atlas::FS_Locator* PlugInGetHomeFolder(std::int32_t libraryIndex);
std::int32_t PlugInLibraryCount();
// Forgets every record (the code stays mapped until exit).
void PlugInUnloadAll();
