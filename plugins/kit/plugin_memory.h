#pragma once
// The kit's one pair of allocation hooks.  Every container of a plug-in
// (TVector, BlockPool, the maps) takes its memory through them, so all of it
// comes from the host through the current call.  The shell points them at
// HostAlloc and HostFree at every call and clears them when the outermost
// call ends.
#include <cstdint>

extern void* (*HostAllocHook)(std::int64_t size);
extern void (*HostFreeHook)(void* block);

// size bytes through the hook; throws PlugInOutOfMemory outside a call or
// when the host refuses.  0 bytes gives null.
void* PlugInAllocate(std::int64_t size);
void PlugInRelease(void* block);
