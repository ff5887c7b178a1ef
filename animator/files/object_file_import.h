#pragma once
// Telling object files apart and ordering a batch of them for import.
#include <cstdint>
#include <vector>

namespace Atlas {
class FS_Locator;
}
struct Element;

// Import modes: interactive (brings old files up to date and asks for a
// parent when the file holds several unlinked objects) and silent.
constexpr std::int32_t kImportInteractive = 1;
constexpr std::int32_t kImportSilent = 0;

// Imports the object file as a new model-file element with its objects and
// answers it; null for an empty locator, a cancel or a failure, after which
// nothing the import made is left.  Missing texture files are looked for in
// searchFolder (kept for when maps are read).
Element* ImportObjectFile(std::int32_t mode, const Atlas::FS_Locator& file, const Atlas::FS_Locator& searchFolder);

// True when the file's top level holds a FORM '3DFL'; the end of the file
// or any error gives false.
bool IsObjectFile(const Atlas::FS_Locator& file);

// Orders the files by their leaf name without the extension and without
// its trailing digits (locale order), then by the number those digits make
// (a name without one first): shot7, shot9, shot10.
void SortImportBatch(std::vector<Atlas::FS_Locator>& files);
