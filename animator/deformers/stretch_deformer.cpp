// The Stretch deformer: remembers its region's box and frame at one moment
// and afterwards maps what lay in that box into the region's current box,
// blended out over a fade margin around it.
#include <cmath>

#include "animator/deformers/deformer_kinds.h"
#include "animator/deformers/deformer_services.h"
#include "base/files/strm_stream.h"
#include "renderer/DeformMgr/source/DeformSteps.h"

namespace {

namespace M = DeformMessage;

constexpr std::int32_t kStretchNames = 8106;
// Initialising clears all six bits and sets only the three of kAllAxesBits again, so 0x400, 0x800
// and 0x1000 end up clear; bits outside the mask keep their values.
constexpr std::uint32_t kAxisAndDeformedBits = 0x80 | 0x100 | 0x200 | 0x400 | 0x800 | 0x1000;
constexpr std::uint32_t kAllAxesBits = 0x80 | 0x100 | 0x200;

void StretchInitialise(DeformerSettings& d, const DeformRegionRecord* region) {
  d.axis = -1;
  for (std::uint8_t& f : d.deformed) f = 1;
  d.flags = (d.flags & ~kAxisAndDeformedBits) | kAllAxesBits;
  d.amount = 100.0;
  d.stretch.fade = 1.0;
  // With no region there is no box to remember, and the captured fields stay as they were.
  if (region) StretchCapture(d.stretch, region->settings.box, false);
}

}  // namespace

void StretchCapture(StretchParameters& s, const DeformRegionBox& box, bool singleCentre) {
  s.boxMinimum = box.minimum;
  s.boxMaximum = box.maximum;
  for (int k = 0; k < 3; ++k) {
    // An axis thinner than 1e-5 is widened about its centre, so the remembered box has extent on
    // each axis: a box flat at 5 becomes 4.99999 to 5.00001.
    if (std::fabs(s.boxMaximum[k] - s.boxMinimum[k]) >= 1e-5) continue;
    double centre = (s.boxMinimum[k] + s.boxMaximum[k]) / 2.0;
    // Only the centre goes through single precision; the margin is still applied in double.
    if (singleCentre) centre = static_cast<float>(centre);
    s.boxMinimum[k] = centre - 1e-5;
    s.boxMaximum[k] = centre + 1e-5;
  }
  // Both matrices are taken together with the box, so that bounds and frame describe the same
  // moment.
  s.capturedMatrix = box.toObject;
  s.capturedInverse = box.fromObject;
  s.captured = 1;
}

std::int32_t DeformStretchHandler(Atlas::FourCC message, std::int32_t size, DeformerMessageHeader* block) {
  static const DeformerOptionsKind stretch{
      kStretchNames, stretch_deform, RunStretchOptionsDialog,
      [](DeformerRecord& target, const DeformerRecord& source) { target.settings.stretch = source.settings.stretch; },
      2};
  namespace S = DeformService;
  if (message == M::kInitialise) {
    auto* b = DeformerBlockAs<DeformerInitBlock>(size, block);
    // A deformer that is not new keeps its settings, yet the message still counts as handled.
    if (b && b->deformer && b->isNew == 1) StretchInitialise(b->deformer->settings, b->region);
    return kDeformerHandled;
  }
  if (message == M::kAddChannels) {
    auto* b = DeformerBlockAs<DeformerAddChannelsBlock>(size, block);
    if (!b || !b->deformer) return kDeformerHandled;
    return DeformerKindAddChannel(b, *b->deformer, kStretchNames, 8, b->amountChannel, 1,
                                  &b->deformer->settings.stretch.fade);
  }
  if (message == M::kLoadChannels || message == M::kStoreChannels) {
    auto* b = DeformerBlockAs<DeformerChannelsBlock>(size, block);
    if (!b || !b->deformer) return kDeformerHandled;
    const bool load = message == M::kLoadChannels;
    // Loading and storing differ only in the service requested. The index 1 and the fade field
    // match those given when the channel was added, and have to stay in step with them.
    const std::int32_t answer = DeformerKindChannel(b, load ? S::kGetChannel : S::kSetChannel, *b->deformer, 1,
                                                    &b->deformer->settings.stretch.fade);
    // A failed read is not reported to the caller, while a store passes its answer on.
    return load ? kDeformerHandled : answer;
  }
  return DeformerHandleOptionsKind(stretch, message, size, block);
}

// The stream holds the box corners, the two matrices row by row, the fade and then one byte for
// the captured flag. Both branches must keep this order, since nothing in the stream marks the
// fields.
void StretchPrivateTransfer(Atlas::Strm_Stream& s, Atlas::FourCC operation, DeformerRecord& record) {
  StretchParameters& p = record.settings.stretch;
  if (operation == M::kWriteParameters) {
    for (const DeformPoint* v : {&p.boxMinimum, &p.boxMaximum})
      for (double x : *v) Atlas::Strm_WriteDouble(s, x);
    for (const Atlas::Matrix4* m : {&p.capturedMatrix, &p.capturedInverse})
      for (const auto& row : m->m)
        for (double x : row) Atlas::Strm_WriteDouble(s, x);
    Atlas::Strm_WriteDouble(s, p.fade);
    Atlas::Strm_Write8(s, p.captured);
  } else if (operation == M::kReadParameters) {
    // Read whole before anything is kept: a cut or damaged block changes
    // nothing.
    StretchParameters read = p;
    bool finite = true;
    auto next = [&] {
      const double x = Atlas::Strm_ReadDouble(s);
      // One non-finite value spoils the whole block, but reading goes on, so the remaining fields
      // are still consumed in sequence.
      finite = finite && std::isfinite(x);
      return x;
    };
    for (DeformPoint* v : {&read.boxMinimum, &read.boxMaximum})
      for (double& x : *v) x = next();
    for (Atlas::Matrix4* m : {&read.capturedMatrix, &read.capturedInverse})
      for (auto& row : m->m)
        for (double& x : row) x = next();
    read.fade = next();
    // Any nonzero byte counts as captured and is stored as 1.
    read.captured = Atlas::Strm_Read8(s) ? 1 : 0;
    if (finite) p = read;
  }
}
