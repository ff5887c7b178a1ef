#pragma once
// Plug-ins that run in the host's 32-bit bridge: the renderer process opens
// them with 'PLUG' 'OPLG', calls them through BridgePluginEntry, which
// carries each selector's 32-bit record across the link and serves the
// plug-in's callbacks ('PCMD') with the model callback, and closes them
// with 'CPLG'.  The library handle of such a plug-in is a marker.
#include <cstdint>

#include "plugins/abi/plugin_records.h"

namespace Atlas {
class SharedLibrary;
}

// Opens the library in the host: on status 0 the entry is
// BridgePluginEntry and the handle the marker; else both are null.
void OpenBridgePlugin(const char* path, PlugInEntryProc* entry, Atlas::SharedLibrary** handle,
                      std::int32_t* status);
// Closes the host's library: 0, or -1 when it could not be freed.
void CloseBridgePlugin(std::int32_t* status);
bool IsBridgePluginHandle(const Atlas::SharedLibrary* handle);
// Stands in for the plug-in's entry.
std::int32_t BridgePluginEntry(std::uint32_t selector, std::uint32_t size, void* record);

// Serves one callback of a bridged plug-in on the request area of the
// 'PLUG' record (code, size and the record in the renderer's layout);
// answers its result.  'PMMM' copies only out of the running call's
// instance data.
std::int32_t ServeBridgeCallback(unsigned char* commandRecord);
// The running call, as BridgePluginEntry sets it for the callbacks: the
// run's refcon (null for a run that is no model plug-in's) and the
// renderer's instance data (null after the call).
void SetBridgeCall(void* refcon, const void* data, std::uint64_t size);
