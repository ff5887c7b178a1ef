#pragma once
// Named shared blocks (POSIX shared memory) and the table of those this
// process has mapped.  A block is named by a path ("<renderer folder>Mem64");
// ConvertName turns that into the system's object name.
#include <cstdint>
#include <string>

constexpr int kMappingSlots = 64;

// The object name of a block: "/" and the path with every '/' turned into
// '_'.  A name too long for the system keeps its tail behind a hash of the
// whole path, so distinct folders keep distinct names.
std::string ConvertName(const char* name);

void SetHomePathSharedMem(const char* path);
const char* GetHomePathSharedMem();
// The temporary block's path: the home path followed by "Temp64".
std::string TempSharedMemName();

// Registers a new block of the name, size bytes, with no view yet: a stale
// object of the name is removed first and the block is created for this
// user alone.  True when a slot of the name is registered afterwards (an
// existing slot is kept as it is, whatever its size).
bool InitSharedMemFile(const char* name, std::uint64_t size);
// Finds or opens the named existing block and maps size bytes of it; null on
// failure, also when the block (or its view already mapped) is smaller than
// size.  *slot receives the slot index, -1 when the name was not in the table.
void* MapSharedFile(const char* name, std::uint64_t size, int* slot);
// Creates and maps the temporary block, size rounded up to whole pages.
void* AllocateTempSharedMem(std::uint64_t size);
void UnmapSharedMem(void* view);
// Unmaps the temporary block and removes its name.
void ReleaseTempSharedMem(void* view);
// Removes the name of the block in the slot (the views stay usable); -1 for
// a slot out of range, else 0 or the system's error number.
int DeleteSharedMemFile(int slot);
// Slots in use (for tests and checks).
int SharedMemSlotsInUse();

// Removes a block's name; true when it existed.
bool UnlinkSharedMem(const char* name);
