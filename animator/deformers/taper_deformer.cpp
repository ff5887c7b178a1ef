// The Taper deformer: scales the cross-axis coordinates by a factor that
// grows along the axis through the box, shaped by two options.
#include "animator/deformers/deformer_kinds.h"
#include "base/files/strm_stream.h"
#include "renderer/DeformMgr/source/DeformSteps.h"

namespace {

const DeformerOptionsKind kTaper{
    8102, taper_deform, RunTaperOptionsDialog,
    [](DeformerRecord& target, const DeformerRecord& source) { target.settings.taper = source.settings.taper; }};

}  // namespace

std::int32_t DeformTaperHandler(Atlas::FourCC message, std::int32_t size, DeformerMessageHeader* block) {
  return DeformerHandleOptionsKind(kTaper, message, size, block);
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
