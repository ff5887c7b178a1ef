// The Bend deformer: lays the box along the axis onto a circular arc whose
// angle is the amount; beyond the ends points go on along the tangent.
#include "animator/deformers/deformer_kinds.h"
#include "base/files/strm_stream.h"
#include "renderer/DeformMgr/source/DeformSteps.h"

namespace {

// A new Bend bends towards Y along X, towards X along Y or Z.
void BendInitialise(DeformerInitBlock& b) {
  if (!b.deformer || b.isNew != 1) return;
  DeformerSettings& d = b.deformer->settings;
  DeformerSetSidewaysAxes(d);
  d.centred = 0;
}

}  // namespace

std::int32_t DeformBendHandler(Atlas::FourCC message, std::int32_t size, DeformerMessageHeader* block) {
  static const DeformerOptionsKind bend{
      8108, bend_deform, RunBendOptionsDialog,
      [](DeformerRecord& target, const DeformerRecord& source) { target.settings.centred = source.settings.centred; }};
  if (message == DeformMessage::kInitialise) {
    if (auto* b = DeformerBlockAs<DeformerInitBlock>(size, block)) BendInitialise(*b);
    return kDeformerHandled;
  }
  return DeformerHandleOptionsKind(bend, message, size, block);
}

void BendPrivateTransfer(Atlas::Strm_Stream& s, Atlas::FourCC operation, DeformerRecord& record) {
  // Bulge keeps its one option byte in the same place.
  std::uint8_t& option = record.settings.kind == 5 ? record.settings.squared : record.settings.centred;
  if (operation == DeformMessage::kWriteParameters)
    Atlas::Strm_Write8(s, option);
  else if (operation == DeformMessage::kReadParameters)
    option = Atlas::Strm_Read8(s) ? 1 : 0;
}
