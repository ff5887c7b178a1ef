/*
 * Checks a move's byte range against the preview image's size, computed from the job record as row
 * bytes times rows.
 */
#include "renderer/bridge/BridgeBlock.h"

#include "base/byte_order.h"
#include "renderer/bridge/HostRecord.h"

bool MoveFitsPreview(const unsigned char* hostRecord, std::uint64_t destination, std::uint64_t count) {
  if (!hostRecord || count > kMoveCapacity) return false;
  const std::int64_t rowBytes = static_cast<std::int32_t>(Atlas::LoadLE32(hostRecord + kHRPreviewRowBytes));
  // The rectangle is stored left, top, right, bottom, so top is 4 bytes in and bottom 12.
  const std::int64_t top = static_cast<std::int32_t>(Atlas::LoadLE32(hostRecord + kHRPreviewRect + 4));
  const std::int64_t bottom = static_cast<std::int32_t>(Atlas::LoadLE32(hostRecord + kHRPreviewRect + 12));
  if (rowBytes <= 0 || bottom <= top) return false;
  // Every term is below 2^34: the sums cannot wrap.
  return destination + count <= static_cast<std::uint64_t>(rowBytes * (bottom - top));
}
