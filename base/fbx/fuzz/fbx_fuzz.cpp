// libFuzzer entry: outside bytes as an FBX file, binary or ASCII.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "base/fbx/tests/fbx_fuzz_driver.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (!FbxFuzz::ReadChecked(data, size)) std::abort();
  return 0;
}
