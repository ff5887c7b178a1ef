// The plug-in's one export.
#include <cstdint>

#include "plugins/grains/source/grains_entry.h"

// C linkage keeps the name unmangled, so that looking up "Main" with dlsym finds it.
extern "C" __attribute__((visibility("default"))) std::int32_t Main(std::uint32_t selector, std::uint32_t size,
                                                                    void* record) {
  return ImageGrainsMain(selector, size, record);
}
