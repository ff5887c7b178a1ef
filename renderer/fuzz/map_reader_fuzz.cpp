// libFuzzer entry for one map picture reader, chosen by FUZZ_READER at build time.
#include <cstddef>
#include <cstdint>

#include "renderer/tests/map_fuzz_driver.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  MapFuzz::ReadAll(MapFuzz::FUZZ_READER, data, size);
  return 0;
}
