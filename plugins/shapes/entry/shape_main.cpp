// The plug-in's one export.
#include <cstdint>

#include "plugins/shapes/source/shape_entry.h"

// Hands the selector, size and record pointer unchanged to ShapeMain and returns its answer as is.
extern "C" __attribute__((visibility("default"))) std::int32_t Main(std::uint32_t selector, std::uint32_t size,
                                                                    void* record) {
  return ShapeMain(selector, size, record);
}
