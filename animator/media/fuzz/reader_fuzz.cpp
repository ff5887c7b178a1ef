// libFuzzer entry for one reader, chosen by FUZZ_READER at build time.
#include <cstddef>
#include <cstdint>

#include "animator/media/tests/fuzz_driver.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  MediaFuzz::ReadAll(MediaFuzz::FUZZ_READER, data, size);
  return 0;
}
