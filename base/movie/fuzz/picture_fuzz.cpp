// libFuzzer entry: outside bytes as a version-2 picture.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "base/movie/tests/picture_fuzz_driver.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (!PictureFuzz::ReadChecked(data, size)) std::abort();
  return 0;
}
