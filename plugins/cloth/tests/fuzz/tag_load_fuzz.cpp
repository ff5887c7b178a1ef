// CVeltrixTag::Load over arbitrary stored forms.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "plugins/cloth/veltrix_tag.h"

// Loads a fresh tag from a heap copy of the input, freed only after the tag and its stream are
// gone.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  HostAllocHook = [](std::int64_t n) { return std::malloc(std::size_t(n)); };
  HostFreeHook = [](void* p) { std::free(p); };
  // An empty input still asks for one byte, since malloc(0) may return null.
  std::uint8_t* copy = static_cast<std::uint8_t*>(std::malloc(size ? size : 1));
  if (size) std::memcpy(copy, data, size);
  {
    CVeltrixTag tag(nullptr);
    CMemStream in(copy, copy + size);
    tag.Load(in);
  }
  std::free(copy);
  return 0;
}
