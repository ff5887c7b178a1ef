/*
 * Fills a layer description with its defaults and answers questions about it from its type and
 * flags. The functions keep no state of their own. The transparency rule builds on the data size
 * rule, so a change to a type's size can also change which layers get transparency.
 */
#include "renderer/Source/Layers/LayerInfo.h"

#include <algorithm>
#include <cstring>

#include "base/fourcc.h"

void LayerInfoInit(TWLayerInfo* info) {
  info->id = 0;
  info->flags = 0;
  info->type = 2;
  info->size = 4;
  info->standardKind = 0;
  std::memset(info->defaultData, 0, 4);  // the other 60 bytes are the caller's
  info->carrierId = 0;
  info->blendKey = Atlas::MakeFourCC("norm");
  info->name[0] = 0;
  info->kind = 0;
  info->userValue = nullptr;
  info->firstPass = 0;
  info->lastPass = 0;
  std::memset(info->reserved, 0, sizeof info->reserved);
}

bool LayerIsImageType(std::int32_t type) { return type == 2 || type == 3 || type == 4 || type == kLayerBitMask; }

// Flag 0x8 demands type 1, and such a description still goes on to the output test at the end.
// Image types pass at once, so the output flags are refused just for the other types.
std::int32_t LayerInfoCheck(const TWLayerInfo& info) {
  if (info.flags & kLayerTypeOne) {
    if (info.type != 1) return -1;
  } else if (LayerIsImageType(info.type)) {
    return 0;
  }
  return (info.flags & (kLayerOutput | kLayerOutput2)) ? -1 : 0;
}

std::int32_t LayerDataSize(const TWLayerInfo& info) {
  if (info.flags & kLayerPostProcess) return info.size;
  switch (info.type) {
    case 1: return 0;
    case 2: return 4;
    case 3: return 3;
    case 4:
    case 5: return 1;
    case 6: return 2;
    case 7:
    case 8: return 4;
    case 9: return 12;
    default: return info.size;
  }
}

bool LayerNeedsTransparency(const TWLayerInfo& info) {
  if (info.flags & kLayerTransparent) return false;
  if (info.type == kLayerBitMask || LayerDataSize(info) == 0) return false;
  return (info.flags & kLayerAdditive) || info.standardKind == -1;
}

std::uint8_t LayerDefaultByte(const TWLayerInfo& info, std::int32_t channel, std::uint8_t value) {
  if (channel < 0 || channel > 3) return value;
  if (info.type == 2) return info.defaultData[channel];
  // Type 3 has three default bytes and no alpha, so channel 1 reads defaultData[0] and channel 0
  // falls through to `value`.
  if (info.type == 3 && channel > 0) return info.defaultData[channel - 1];
  return value;
}

void SetLayerName(std::uint8_t name[64], const unsigned char* counted) {
  const std::uint8_t length = counted ? std::min<std::uint8_t>(counted[0], 63) : 0;
  name[0] = length;
  if (length) std::memcpy(name + 1, counted + 1, length);
}

// The struct already declares one list entry, so count 0 takes 16 bytes like count 1; count 3
// takes 24.
std::uint64_t MembershipSize(std::int32_t count) { return 12 + 4 * std::uint64_t(std::max(count, 1)); }
