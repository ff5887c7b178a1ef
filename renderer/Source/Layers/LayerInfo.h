#pragma once
// The layer description that layer shaders fill in and get back, and the
// small rules on it: validity, data sizes, defaults and the set encoding.
#include <cstddef>
#include <cstdint>

#include "renderer/services/memory/TVector.h"

// Exchanged with layer shaders as it stands: 208 bytes, native byte order,
// 64-bit pointers.
struct TWLayerInfo {
  std::int32_t id;        // set number << 16 | layer number, both from 1; 0: none
  std::int32_t flags;     // kLayer* bits
  std::int32_t type;      // 1-10, see LayerDataSize
  std::int32_t size;      // data bytes per position when the type does not fix it
  std::int32_t standardKind;  // 1-16 fed when no data was set; -1: none
  std::uint8_t defaultData[64];
  std::int32_t carrierId;     // carrier of a per-group bit layer
  std::uint32_t blendKey;     // PSD blend mode, 'norm' by default
  std::uint8_t name[64];      // counted string, at most 63 characters
  std::uint32_t kind;         // 'FORE', 'BLUR', 'GLOW', 'BACK' or anything else
  void* userValue;
  std::int32_t firstPass;     // 0: from the first pass
  std::int32_t lastPass;      // 0: to the last pass
  std::int32_t reserved[8];
};
static_assert(sizeof(TWLayerInfo) == 208);
static_assert(offsetof(TWLayerInfo, carrierId) == 84 && offsetof(TWLayerInfo, name) == 92 &&
              offsetof(TWLayerInfo, userValue) == 160 && offsetof(TWLayerInfo, reserved) == 176);

enum : std::int32_t {
  kLayerOutput = 0x1,      // written to the PSD (image types only)
  kLayerTransparent = 0x2, // gets a transparency layer and five PSD channels
  kLayerOutput2 = 0x4,
  kLayerTypeOne = 0x8,     // only with type 1
  kLayerNoCombine = 0x10,
  kLayerPostProcess = 0x20,
  kLayerAdditive = 0x40,
  kLayerOpaque = 0x80,
  kLayerGroupMask = 0x100,
  kLayerEdgeMask = 0x200,
};

// Type 10: bit-mask layers (the carrier and its per-group bit layers).
constexpr std::int32_t kLayerBitMask = 10;

void LayerInfoInit(TWLayerInfo* info);
// 0 when the description may make a layer, else -1.
std::int32_t LayerInfoCheck(const TWLayerInfo& info);
std::int32_t LayerDataSize(const TWLayerInfo& info);
bool LayerIsImageType(std::int32_t type);
bool LayerNeedsTransparency(const TWLayerInfo& info);
// The default byte of ARGB channel 0-3, or `value` when the type has none.
std::uint8_t LayerDefaultByte(const TWLayerInfo& info, std::int32_t channel, std::uint8_t value);
// Copies a counted string into a 64-byte name field, cut to 63 characters.
void SetLayerName(std::uint8_t name[64], const unsigned char* counted);

// The membership of a group in the frame's layer shader lists: a flag word
// (non-zero: pseudo-transparent) and the list indices.  `index` is the
// group's number for standard kind 13, -1 until numbered.
struct GroupLayerMembership {
  std::int32_t index;
  std::int32_t flags;
  std::int32_t count;
  std::int32_t lists[1];  // count entries
};
// Bytes of a membership record with `count` list indices.
std::uint64_t MembershipSize(std::int32_t count);
