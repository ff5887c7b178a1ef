#pragma once
// Start-up and shut-down of the base library's modules by use counts: the
// first acquisition starts a module, the last release stops it. The file
// system module holds the named-folder and file-type registries.
#include <cstdint>

// Increments the counter; true when it was 0 before.
bool InitCounterAcquire(std::int32_t& counter);
// Decrements the counter; true when it was 1 before.
bool InitCounterRelease(std::int32_t& counter);

void AtlasAcquireModule();
void AtlasReleaseModule();
void FS_ModuleAcquire();
void FS_ModuleRelease();
void AtlasStartup();
void AtlasShutdown();
void AtlasEnvStartup();
void AtlasEnvShutdown();
