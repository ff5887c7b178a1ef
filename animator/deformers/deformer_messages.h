#pragma once
// The message blocks the host sends to deformer kinds.  Every block starts
// with the same header; the kind's handler is a plain function of (message,
// block size, block).
#include <cstdint>

#include "animator/deformers/deformer_records.h"
#include "base/fourcc.h"
#include "base/pstring.h"

struct DeformerServiceRequest;
// What a deformer calls back for host services (channels, bones, drawing).
using DeformerServiceCallback = std::int32_t (*)(Atlas::FourCC service, std::int32_t size,
                                                 DeformerServiceRequest* request);

struct DeformerMessageHeader {
  DeformerServiceCallback callback = nullptr;
  DeformerContext* context = nullptr;
  std::int16_t version = 4;
};

using DeformerHandler = std::int32_t (*)(Atlas::FourCC message, std::int32_t size, DeformerMessageHeader* block);

namespace DeformMessage {
using Atlas::MakeFourCC;
constexpr Atlas::FourCC kQuery = MakeFourCC("DQRY"), kInitialise = MakeFourCC("DIND"),
                        kOptions = MakeFourCC("DINT"), kDeform = MakeFourCC("DFRM"), kChange = MakeFourCC("DCHG"),
                        kStoreChannels = MakeFourCC("DSCH"), kLoadChannels = MakeFourCC("DGCH"),
                        kAddChannels = MakeFourCC("DACH"), kDuplicate = MakeFourCC("DUPE"),
                        kGetBones = MakeFourCC("DGBN"), kApplyBones = MakeFourCC("DABN");
// 'DQRY' sub-queries.
constexpr Atlas::FourCC kHasAmount = MakeFourCC("DAMT"), kDisplayName = MakeFourCC("DAST"),
                        kHasOptions = MakeFourCC("DHIN"), kExtent = MakeFourCC("DEXT"),
                        kWorkSize = MakeFourCC("DDSZ"), kAmountRange = MakeFourCC("DMMT");
// Private-parameter transfers.
constexpr Atlas::FourCC kWriteParameters = MakeFourCC("PDWT"), kReadParameters = MakeFourCC("PDRD"),
                        kWriteWork = MakeFourCC("WDWT"), kReadWork = MakeFourCC("WDRD");
}  // namespace DeformMessage

// Results every handler shares.
constexpr std::int32_t kDeformerHandled = 0, kDeformerRefused = 1, kDeformerUnknownMessage = 3;

struct DeformerQueryBlock : DeformerMessageHeader {
  Atlas::FourCC query = 0;
  DeformerRecord* deformer = nullptr;
  DeformRegionRecord* region = nullptr;
  std::int32_t* answer = nullptr;
  void* data = nullptr;  // 'DAST': a PStr; 'DEXT': two points; 'DMMT': two doubles
};

struct DeformerInitBlock : DeformerMessageHeader {
  DeformerRecord* deformer = nullptr;
  DeformRegionRecord* region = nullptr;
  std::uint8_t isNew = 0;
  std::uint8_t always = 1;
};

struct DeformerOptionsBlock : DeformerMessageHeader {
  DeformerRecord* deformer = nullptr;
  DeformRegionRecord* region = nullptr;
  std::uint8_t changed = 0;
};

struct DeformerDeformBlock : DeformerMessageHeader {
  DeformerRecord* deformer = nullptr;
  DeformRegionRecord* region = nullptr;
  double* point = nullptr;
  std::int32_t vertexIndex = -1;
};

struct DeformerChangeBlock : DeformerMessageHeader {
  Atlas::FourCC change = 0;
  DeformerRecord* deformer = nullptr;
  DeformRegionRecord* region = nullptr;
};

// 'DSCH', 'DGCH'.
struct DeformerChannelsBlock : DeformerMessageHeader {
  DeformerRecord* deformer = nullptr;
  DeformRegionRecord* region = nullptr;
};

struct DeformerAddChannelsBlock : DeformerMessageHeader {
  DeformerRecord* deformer = nullptr;
  std::int32_t amountChannel = 0;
};

struct DeformerDuplicateBlock : DeformerMessageHeader {
  DeformerRecord* target = nullptr;
  DeformRegionRecord* region = nullptr;
  DeformerRecord* source = nullptr;
};

// 'DGBN', 'DABN'.
struct DeformerBonesBlock : DeformerMessageHeader {
  DeformerRecord* deformer = nullptr;
  Element* element = nullptr;
};

// The block a handler was sent, as its own kind: null when the size does
// not match, so a handler never reads past what the sender built.
template <class Block>
Block* DeformerBlockAs(std::int32_t size, DeformerMessageHeader* block) {
  return size == static_cast<std::int32_t>(sizeof(Block)) ? static_cast<Block*>(block) : nullptr;
}
