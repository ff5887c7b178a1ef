// The Taper deformer: scales the cross-axis coordinates by a factor that
// grows along the axis through the box, shaped by two options.
#include "animator/deformers/deformer_kinds.h"
#include "base/files/strm_stream.h"
#include "renderer/DeformMgr/source/DeformSteps.h"

namespace {
constexpr std::int32_t kTaperNames = 8102;
}

std::int32_t DeformTaperHandler(Atlas::FourCC message, std::int32_t size, DeformerMessageHeader* block) {
  namespace M = DeformMessage;
  if (message == M::kDeform) {
    auto* b = DeformerBlockAs<DeformerDeformBlock>(size, block);
    if (!b || !b->deformer || !b->region || !b->point) return kDeformerHandled;
    return taper_deform(DeformCall{&b->deformer->settings, &b->region->settings.box, b->point, b->vertexIndex});
  }
  if (message == M::kOptions) {
    auto* b = DeformerBlockAs<DeformerOptionsBlock>(size, block);
    if (b && b->deformer && RunTaperOptionsDialog(*b->deformer)) b->changed = 1;
    return kDeformerHandled;
  }
  if (message == M::kQuery) {
    auto* b = DeformerBlockAs<DeformerQueryBlock>(size, block);
    return b ? DeformerAnswerCommonQuery(*b, kTaperNames) : kDeformerHandled;
  }
  if (message == M::kDuplicate) {
    auto* b = DeformerBlockAs<DeformerDuplicateBlock>(size, block);
    if (b && b->target && b->source) b->target->settings.taper = b->source->settings.taper;
    return kDeformerHandled;
  }
  return kDeformerUnknownMessage;
}

void TaperPrivateTransfer(Atlas::Strm_Stream& s, Atlas::FourCC operation, DeformerRecord& record) {
  TaperParameters& t = record.settings.taper;
  if (operation == DeformMessage::kWriteParameters) {
    Atlas::Strm_Write8(s, t.smooth);
    Atlas::Strm_Write8(s, t.sine);
  } else if (operation == DeformMessage::kReadParameters) {
    const std::uint8_t smooth = Atlas::Strm_Read8(s);
    const std::uint8_t sine = Atlas::Strm_Read8(s);
    t.smooth = smooth ? 1 : 0;
    t.sine = sine ? 1 : 0;
  }
}
