#pragma once
// Telling object files apart and ordering a batch of them for import.
#include <vector>

namespace Atlas {
class FS_Locator;
}

// True when the file's top level holds a FORM '3DFL'; the end of the file
// or any error gives false.
bool IsObjectFile(const Atlas::FS_Locator& file);

// Orders the files by their leaf name without the extension and without
// its trailing digits (locale order), then by the number those digits make
// (a name without one first): shot7, shot9, shot10.
void SortImportBatch(std::vector<Atlas::FS_Locator>& files);
