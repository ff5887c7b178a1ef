#pragma once
// Which entry points a shared library exports, read from the dynamic symbol
// table of its file: no code of the library runs.  Only 64-bit ELF files of
// this machine's byte order are read.
#include <string>
#include <vector>

#include "base/files/fs_locator.h"

namespace Atlas {

// The names of the defined global and weak symbols of the dynamic symbol
// table; false (nothing) for a file that cannot be read or is not such an
// ELF shared object.  Every offset and size is checked against the file.
bool ElfExportedSymbols(const FS_Locator& file, std::vector<std::string>& out);

// Each name's presence in order; false as above.
bool ElfExports(const FS_Locator& file, const std::vector<const char*>& names, std::vector<bool>& out);

}  // namespace Atlas
