#include "renderer/Source/SharedExpColor.h"

#include "base/byte_order.h"
#include "renderer/services/math/ValueHelpers.h"

// The word is the four packed bytes read big-endian.
void UnpackSharedExpColor(std::uint32_t word, float colour[3]) {
  unsigned char b[4];
  Atlas::StoreBE32(b, word);
  UnpackRGB(b, &colour[0], &colour[1], &colour[2]);
}

std::uint32_t PackSharedExpColor(const float colour[3]) {
  unsigned char b[4];
  PackRGB(b, colour[0], colour[1], colour[2]);
  return Atlas::LoadBE32(b);
}
