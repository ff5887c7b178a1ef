// The Bend deformer: lays the box along the axis onto a circular arc whose
// angle is the amount; beyond the ends points go on along the tangent.
#include "animator/deformers/deformer_kinds.h"
#include "base/files/strm_stream.h"
#include "renderer/DeformMgr/source/DeformSteps.h"

namespace {

constexpr std::int32_t kBendNames = 8108;

// A new Bend bends towards Y along X, towards X along Y or Z.
void BendInitialise(DeformerInitBlock& b) {
  if (!b.deformer || b.isNew != 1) return;
  DeformerSettings& d = b.deformer->settings;
  if (d.axis != 0 && d.axis != 1 && d.axis != 2) d.axis = 1;
  d.deformed[0] = d.axis == 0 ? 0 : 1;
  d.deformed[1] = d.axis == 0 ? 1 : 0;
  d.deformed[2] = 0;
  d.centred = 0;
}

}  // namespace

std::int32_t DeformBendHandler(Atlas::FourCC message, std::int32_t size, DeformerMessageHeader* block) {
  namespace M = DeformMessage;
  if (message == M::kDeform) {
    auto* b = DeformerBlockAs<DeformerDeformBlock>(size, block);
    if (!b || !b->deformer || !b->region || !b->point) return kDeformerHandled;
    return bend_deform(DeformCall{&b->deformer->settings, &b->region->settings.box, b->point, b->vertexIndex});
  }
  if (message == M::kInitialise) {
    if (auto* b = DeformerBlockAs<DeformerInitBlock>(size, block)) BendInitialise(*b);
    return kDeformerHandled;
  }
  if (message == M::kOptions) {
    auto* b = DeformerBlockAs<DeformerOptionsBlock>(size, block);
    if (b && b->deformer && RunBendOptionsDialog(*b->deformer)) b->changed = 1;
    return kDeformerHandled;
  }
  if (message == M::kQuery) {
    auto* b = DeformerBlockAs<DeformerQueryBlock>(size, block);
    return b ? DeformerAnswerCommonQuery(*b, kBendNames) : kDeformerHandled;
  }
  if (message == M::kDuplicate) {
    auto* b = DeformerBlockAs<DeformerDuplicateBlock>(size, block);
    if (b && b->target && b->source) b->target->settings.centred = b->source->settings.centred;
    return kDeformerHandled;
  }
  return kDeformerUnknownMessage;
}

void BendPrivateTransfer(Atlas::Strm_Stream& s, Atlas::FourCC operation, DeformerRecord& record) {
  // Bulge keeps its one option byte in the same place.
  std::uint8_t& option = record.settings.kind == 5 ? record.settings.squared : record.settings.centred;
  if (operation == DeformMessage::kWriteParameters)
    Atlas::Strm_Write8(s, option);
  else if (operation == DeformMessage::kReadParameters)
    option = Atlas::Strm_Read8(s) ? 1 : 0;
}
