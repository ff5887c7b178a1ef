// libFuzzer entry for the art readers: any bytes, as an Illustrator file
// and as an EPS file, either read or fail with the importer's format error.
// Seeds: animator/vectorart/tests/data/fuzz/art (its make_seeds.py).
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "animator/translators/tests/art_fuzz_driver.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  for (const char* name : {"fuzz.ai", "fuzz.eps"})
    if (!ArtFuzz::ReadChecked(data, size, name)) std::abort();
  return 0;
}
