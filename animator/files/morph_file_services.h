#pragma once
// The object-file side of the morph sets: scanning a target file's forms
// into a group table and reading the paired groups' chunks.
#include <cstdint>

namespace Atlas {
class FS_Locator;
struct ObjectNode;
}
struct MorphGroupTable;

// The entry count; 0 and an empty table for a file that cannot be read
// whole (no file, not an object file, a chunk past its form or the file).
std::int32_t LoadObjectFileGroups(const Atlas::FS_Locator& file, MorphGroupTable* table);
// Reads every slot of the targets whose position is above 0 from the file.
void ReadObjectFileSlots(const Atlas::FS_Locator& file, Atlas::ObjectNode* firstTarget);

void MorphFileServices_Install();
