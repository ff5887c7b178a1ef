// The Scale, Shear and Twist deformers: an amount and the axis flags, no
// parameters, channels or dialog of their own.
#include "animator/deformers/deformer_kinds.h"
#include "renderer/DeformMgr/source/DeformSteps.h"

namespace {

namespace M = DeformMessage;

constexpr std::uint32_t kAxisAndDeformedBits = 0x80 | 0x100 | 0x200 | 0x400 | 0x800 | 0x1000;
constexpr std::uint32_t kAllAxesBits = 0x80 | 0x100 | 0x200;
constexpr Atlas::FourCC kAxisChanged = Atlas::MakeFourCC("DAAX");

// A new Scale scales on every axis.
void ScaleEveryAxis(DeformerSettings& d) {
  for (std::uint8_t& f : d.deformed) f = 1;
  d.flags &= ~kAxisAndDeformedBits;
}

// A Twist turns the two coordinates across its axis.
void TwistAcrossAxis(DeformerSettings& d) {
  if (d.axis < 0 || d.axis > 2) d.axis = 1;
  for (int k = 0; k < 3; ++k) d.deformed[k] = k == d.axis ? 0 : 1;
}

// 'DIND' with new = 1 and 'DCHG' 'DAAX' through the kind's setters; every
// other message as the kinds share them.
std::int32_t Handle(const DeformerOptionsKind& kind, void (*initialise)(DeformerSettings&),
                    void (*axisChanged)(DeformerSettings&), Atlas::FourCC message, std::int32_t size,
                    DeformerMessageHeader* block) {
  if (message == M::kInitialise) {
    if (!initialise) return kDeformerUnknownMessage;
    auto* b = DeformerBlockAs<DeformerInitBlock>(size, block);
    if (b && b->deformer && b->isNew == 1) initialise(b->deformer->settings);
    return kDeformerHandled;
  }
  if (message == M::kChange) {
    if (!axisChanged) return kDeformerUnknownMessage;
    auto* b = DeformerBlockAs<DeformerChangeBlock>(size, block);
    if (b && b->deformer && b->change == kAxisChanged) axisChanged(b->deformer->settings);
    return kDeformerHandled;
  }
  return DeformerHandleOptionsKind(kind, message, size, block);
}

}  // namespace

std::int32_t DeformKind0Handler(Atlas::FourCC message, std::int32_t size, DeformerMessageHeader* block) {
  static const DeformerOptionsKind scale{8113, scale_deform, nullptr, nullptr};
  return Handle(
      scale,
      [](DeformerSettings& d) {
        d.axis = -1;
        ScaleEveryAxis(d);
        d.flags |= kAllAxesBits;
      },
      ScaleEveryAxis, message, size, block);
}

std::int32_t DeformKind1Handler(Atlas::FourCC message, std::int32_t size, DeformerMessageHeader* block) {
  static const DeformerOptionsKind shear{8112, shear_deform, nullptr, nullptr};
  return Handle(shear, nullptr, nullptr, message, size, block);
}

std::int32_t DeformKind2Handler(Atlas::FourCC message, std::int32_t size, DeformerMessageHeader* block) {
  static const DeformerOptionsKind twist{8111, twist_deform, nullptr, nullptr};
  return Handle(twist, TwistAcrossAxis, TwistAcrossAxis, message, size, block);
}
