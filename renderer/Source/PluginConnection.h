#pragma once
// The renderer's connection to the model and lens-flare plug-ins the control
// file names: the library of the plug-in's 64-bit build (the file's name with
// "_64" before its extension) loaded with its one entry "main", "Main" or
// "MAIN", and the texts of plug-in result codes.  A connection is the entry,
// the library and a result code that the caller keeps.
#include <cstdint>
#include <string>

#include "plugins/abi/plugin_records.h"

namespace Atlas {
class SharedLibrary;
}

// The 64-bit build's path: "_64" before the last '.' of the file name (at
// its end when it has none), unless the path holds "_64." already.
std::string Plugin64Path(const std::string& path);

// Leaves entry and library null and changes nothing while the result holds a
// failure.  When the 64-bit build does not load, the file as named (its
// 32-bit build) is opened in the host's 32-bit bridge: the entry is then
// BridgePluginEntry and the library a marker.  A library that cannot be
// loaded gives 2; one without an entry gives 1 and stays loaded.
void OpenPluginFileConnection(const char* path, PlugInEntryProc* entry, Atlas::SharedLibrary** library,
                              std::int32_t* result);
// Unloads the library and clears it; true when the system unloaded it.  A
// result of 0 becomes -1 when it did not; another result stays.
bool ClosePluginConnection(Atlas::SharedLibrary** library, std::int32_t* result);
// Closes what OpenPluginFileConnection opened, a bridged plug-in with
// CloseBridgePlugin and any other with ClosePluginConnection.
bool ClosePluginLibrary(Atlas::SharedLibrary** library, std::int32_t* result);

// Tells the host where the plug-in about to be called lives (its file's
// path), so that its home folder is the plug-in's own.  The process sets
// how: the renderer process forwards it to its host; inside a host that
// sets the home folder itself nothing is set.
using PluginHomeSetter = void (*)(const char* path);
void SetPluginHomeSetter(PluginHomeSetter setter);
void SetPluginHomePath(const char* path);

// The fixed text of a code into a counted string; empty for the codes
// without one.
void DescribePluginError(std::int32_t code, unsigned char text[256]);
// The same, asking the plug-in with 'DESC' (with the header of the failed
// call) for the codes without a fixed text.
void DescribePluginResult(std::int32_t code, const PlugInCallHeader& header, PlugInEntryProc entry,
                          unsigned char text[256]);
