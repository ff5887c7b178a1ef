#pragma once
// A loaded shader library: its entries, the lock that serialises calls into
// a library that is not safe on several threads, and whether its resource
// file marks it safe.
#include <atomic>
#include <cstdint>
#include <string>

#include "plugins/abi/plugin_records.h"

namespace Atlas {
class SharedLibrary;
}
struct UFFileRec;

struct ShaderConnection {
  Atlas::SharedLibrary* library = nullptr;  // null when none is loaded
  TWShaderInformationProc information = nullptr;
  TWShaderInitializeProc initialize = nullptr;
  TWShaderFinishProc finish = nullptr;
  TWShaderShadeProc shade = nullptr;          // may be null for a layer shader
  TWShaderReinitializeProc reinitialize = nullptr;
  TWShaderHostInfoProc hostInfo = nullptr;
  void* callerSlot = nullptr;                 // neither set nor cleared here
  TWShaderLayerEntryProc initLayers = nullptr;
  TWShaderFillLayersProc fillLayers = nullptr;
  TWShaderLayerEntryProc slabLayers = nullptr;
  TWShaderLayerEntryProc procLayers = nullptr;
  std::int32_t lock = 0;                      // LockSpin word
  std::atomic<std::int32_t> owner{-1};        // identity of the thread holding the lock
  std::int32_t parallelSafe = 0;
  UFFileRec* file = nullptr;                  // the shading stage's copy of the library's file
  ShaderConnection* next = nullptr;
};

// Opens the library at exactly that path and binds its entries; 0, or -1
// when it cannot be loaded or lacks a required entry (the optional entries
// are bound in every case; a library that loaded stays loaded until the
// connection is closed).
std::int32_t TWShaderOpenConnection(const char* path, ShaderConnection* connection);
// Unloads the library when one is loaded and clears its entries; 0, or -1
// when the system refused to unload it.
std::int32_t TWShaderCloseConnection(ShaderConnection* connection);

// The resource file beside a shader library: its extension (from the last
// '.' of the file name) replaced by ".rsc", or ".rsc" appended.
std::string ShaderResourcePath(const std::string& libraryPath);
// Whether that resource file holds 'TWMP' 128 of exactly four bytes of 0.
bool ShaderMarkedParallelSafe(const std::string& libraryPath);
