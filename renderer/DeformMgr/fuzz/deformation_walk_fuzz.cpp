// The deformation walk on any bytes as a stream of exactly their length:
// it must answer a code and stay inside the buffer, the second walk of a
// converted stream as much as the first.
#include <cstdint>
#include <cstring>
#include <memory>

#include "renderer/DeformMgr/source/DeformationWalk.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto block = std::make_unique<std::uint8_t[]>(size ? size : 1);
  if (size) std::memcpy(block.get(), data, size);
  for (int pass = 0; pass < 2; ++pass) {
    double point[3] = {0.25, 5, -0.5}, normal[3] = {0, 0, 1}, frame[3][3] = {};
    ParseDeformationData(block.get(), size, pass - 1, point, normal, frame);
  }
  return 0;
}
