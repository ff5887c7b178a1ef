// Plug-in runs for the renderer process.  Every program and plug-in of the
// suite is a 64-bit build and the renderer loads each plug-in itself, so the
// host runs none: a library does not open here and a selector is unsupported.
#include "base/byte_order.h"
#include "plugins/abi/plugin_records.h"
#include "renderer/Source/host_api/HostServices.h"
#include "renderer/bridge/BridgeBlock.h"

void PluginLibraryExec(unsigned char* record) {
  const std::uint32_t sub = Atlas::LoadLE32(record + kBRSubCode);
  // 'OPLG': the library failed to load; 'CPLG': closed.
  Atlas::StoreLE32(record + kBRBody, sub == kPlugOpenLibrary ? 2u : 0u);
}

std::int32_t PluginExec(unsigned char*) { return 2; }  // an unsupported plug-in command
