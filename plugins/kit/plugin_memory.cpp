/*
 * Forwards container allocations to whichever hooks are set; without one, releasing does nothing,
 * while allocating a positive size throws.
 */
#include "plugins/kit/plugin_memory.h"

#include "plugins/kit/plugin_shell.h"

void* (*HostAllocHook)(std::int64_t size) = nullptr;
void (*HostFreeHook)(void* block) = nullptr;

void* PlugInAllocate(std::int64_t size) {
  if (size <= 0) return nullptr;
  if (!HostAllocHook) throw PlugInOutOfMemory{};
  return HostAllocHook(size);
}

void PlugInRelease(void* block) {
  if (block && HostFreeHook) HostFreeHook(block);
}
