// A shader's interface set-up entry for the preview tests: it answers what it
// was handed in the record its dialog pointer names (the tests' own) and
// calls the dialog callback once with it.
#include <cstdint>

#include "animator/plugin_host/tests/shaders/interface_entry.h"

extern "C" __attribute__((visibility("default"))) std::int32_t TWShaderInterfaceSetup(void* record) {
  struct Block {
    void* dialog;
    std::int32_t resourceFile;
    std::int32_t spare;
    std::int32_t (*callback)(void*, std::uint32_t, std::int32_t, void*);
  };
  auto* b = static_cast<Block*>(record);
  auto* seen = static_cast<InterfaceSetupSeen*>(b->dialog);
  ++seen->calls;
  seen->resourceFile = b->resourceFile;
  seen->callbackResult = b->callback ? b->callback(b->dialog, 0x53455449u /* 'SETI' */, 3, nullptr) : 1;
  return 0;
}
