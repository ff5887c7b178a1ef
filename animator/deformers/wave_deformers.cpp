// The Bulge, Linear Wave and Circular Wave deformers: they act along one
// axis of the box, the Bulge scaling the cross-section, the Linear Wave
// displacing across the axis, the Circular Wave along it in rings.
#include <cmath>

#include "animator/deformers/deformer_kinds.h"
#include "animator/deformers/deformer_requests.h"
#include "animator/deformers/deformer_services.h"
#include "base/files/strm_stream.h"
#include "renderer/DeformMgr/source/DeformSteps.h"

namespace {

namespace M = DeformMessage;

// Shared by the options kind and the channel set-up below, which have to name the same list.
constexpr std::int32_t kLinearWaveNames = 8104;
constexpr std::uint32_t kDeformedX = 0x400, kDeformedY = 0x800, kDeformedZ = 0x1000;
constexpr Atlas::FourCC kAxisChanged = Atlas::MakeFourCC("DAAX");

void LinearWaveInitialise(DeformerSettings& d) {
  DeformerSetSidewaysAxes(d);
  // The values are waves, phase and squared, in the order the private transfer also uses: two
  // waves, no phase shift, not squared.
  d.linearWave = {2.0, 0.0, 0};
}

// The rings lie across the axis: only the axis coordinate moves.
void CircularWaveAxisFlags(DeformerSettings& d) {
  // Both the entries and the three flag bits are cleared first, so nothing of the former axis
  // stays behind when the axis changes.
  for (std::uint8_t& f : d.deformed) f = 0;
  d.flags &= ~(kDeformedX | kDeformedY | kDeformedZ);
  if (d.axis == 0) {
    d.deformed[0] = 1;
    d.flags |= kDeformedY | kDeformedZ;
  } else if (d.axis == 2) {
    d.deformed[2] = 1;
    d.flags |= kDeformedX | kDeformedY;
  } else {
    // Reached for axis 1 and also for a value other than 0 and 2.
    d.deformed[1] = 1;
    d.flags |= kDeformedX | kDeformedZ;
  }
}

// A new Circular Wave runs along the box's thinnest side.
void CircularWaveInitialise(DeformerSettings& d, const DeformRegionRecord* region) {
  // Set whether or not there is a region to measure.
  d.amount = 100.0;
  double e[3] = {0, 0, 0};
  // Without a region the three extents stay 0, both tests below fail and the axis becomes 1. The
  // absolute value keeps an extent right even if minimum and maximum are swapped.
  if (region)
    for (int k = 0; k < 3; ++k) e[k] = std::fabs(region->settings.box.maximum[k] - region->settings.box.minimum[k]);
  // A side wins only by being strictly thinner than both others: 10 by 40 by 20 gives axis 0, 40
  // by 30 by 10 gives axis 2, and the tie 10 by 10 by 40 falls through to axis 1.
  if (e[0] < e[1] && e[0] < e[2])
    d.axis = 0;
  else if (e[1] > e[2] && e[0] > e[2])
    d.axis = 2;
  else
    d.axis = 1;
  // Has to follow the choice of axis, since the flags are worked out from it.
  CircularWaveAxisFlags(d);
  d.circularWaves = 3;
}

template <class Block>
Block* As(std::int32_t size, DeformerMessageHeader* block) {
  return DeformerBlockAs<Block>(size, block);
}

}  // namespace

std::int32_t DeformBulgeHandler(Atlas::FourCC message, std::int32_t size, DeformerMessageHeader* block) {
  // Built once, on the first call. The function in it carries over only the squared setting from
  // one deformer to another; the rest of the message work is left to the shared options handler.
  static const DeformerOptionsKind bulge{
      8103, bulge_deform, RunBulgeOptionsDialog,
      [](DeformerRecord& target, const DeformerRecord& source) { target.settings.squared = source.settings.squared; }};
  return DeformerHandleOptionsKind(bulge, message, size, block);
}

std::int32_t DeformWaveLinearHandler(Atlas::FourCC message, std::int32_t size, DeformerMessageHeader* block) {
  static const DeformerOptionsKind wave{kLinearWaveNames, wave_deform, RunLinearWaveOptionsDialog,
                                        [](DeformerRecord& target, const DeformerRecord& source) {
                                          target.settings.linearWave = source.settings.linearWave;
                                        }};
  namespace S = DeformService;
  if (message == M::kInitialise) {
    auto* b = As<DeformerInitBlock>(size, block);
    // Only a deformer marked as new gets the defaults; otherwise its settings are kept. The
    // message counts as handled either way and does not go on to the shared handler.
    if (b && b->deformer && b->isNew == 1) LinearWaveInitialise(b->deformer->settings);
    return kDeformerHandled;
  }
  if (message == M::kAddChannels) {
    auto* b = As<DeformerAddChannelsBlock>(size, block);
    if (!b || !b->deformer) return kDeformerHandled;
    LinearWaveParameters& w = b->deformer->settings.linearWave;
    // The pointers lead into the deformer's own record. Their order, waves then phase, has to
    // match the one used for loading and storing below, or the two channels would change places.
    double* const values[2] = {&w.waves, &w.phase};
    return DeformerKindAddChannels(b, *b->deformer, kLinearWaveNames, 8, b->amountChannel, values, 2,
                                   DeformRequest::kReal);
  }
  if (message == M::kLoadChannels || message == M::kStoreChannels) {
    auto* b = As<DeformerChannelsBlock>(size, block);
    if (!b || !b->deformer) return kDeformerHandled;
    LinearWaveParameters& w = b->deformer->settings.linearWave;
    // A missing channel is read as nothing: the field keeps its value.
    double* const values[2] = {&w.waves, &w.phase};
    // One call serves both directions: loading asks the get service, storing the set service, over
    // the same two fields.
    return DeformerKindChannels(b, message == M::kLoadChannels ? S::kGetChannel : S::kSetChannel, *b->deformer,
                                values, 2, DeformRequest::kReal);
  }
  return DeformerHandleOptionsKind(wave, message, size, block);
}

std::int32_t DeformWaveCircularHandler(Atlas::FourCC message, std::int32_t size, DeformerMessageHeader* block) {
  static const DeformerOptionsKind wave{
      8105, circular_wave_deform, RunCircularWaveOptionsDialog,
      [](DeformerRecord& target, const DeformerRecord& source) {
        target.settings.circularWaves = source.settings.circularWaves;
      }};
  if (message == M::kInitialise) {
    auto* b = As<DeformerInitBlock>(size, block);
    if (b && b->deformer && b->isNew == 1) CircularWaveInitialise(b->deformer->settings, b->region);
    return kDeformerHandled;
  }
  if (message == M::kChange) {
    auto* b = As<DeformerChangeBlock>(size, block);
    // The flags are rebuilt only when the axis is what changed; other changes are answered as
    // handled with nothing done.
    if (b && b->deformer && b->change == kAxisChanged) CircularWaveAxisFlags(b->deformer->settings);
    return kDeformerHandled;
  }
  return DeformerHandleOptionsKind(wave, message, size, block);
}

// Writes or reads two doubles and one 16-bit value, in the same order both ways; another operation
// leaves stream and record alone.
void LinearWavePrivateTransfer(Atlas::Strm_Stream& s, Atlas::FourCC operation, DeformerRecord& record) {
  LinearWaveParameters& w = record.settings.linearWave;
  if (operation == M::kWriteParameters) {
    Atlas::Strm_WriteDouble(s, w.waves);
    Atlas::Strm_WriteDouble(s, w.phase);
    Atlas::Strm_Write16(s, static_cast<std::uint16_t>(w.squared));
  } else if (operation == M::kReadParameters) {
    const double waves = Atlas::Strm_ReadDouble(s);
    const double phase = Atlas::Strm_ReadDouble(s);
    const std::int16_t squared = static_cast<std::int16_t>(Atlas::Strm_Read16(s));
    // Tested after all three values are read, so the stream stands past the whole set even when
    // they are rejected. A NaN or infinite number then leaves all three fields as they were.
    if (!std::isfinite(waves) || !std::isfinite(phase)) return;
    // Any squared value but 0 becomes 1, so a stored 5 is read as 1.
    w = {waves, phase, static_cast<std::int16_t>(squared ? 1 : 0)};
  }
}

// The count passes through an unsigned 16-bit value and comes back signed, so even -1, written as
// 65535, returns as -1.
void CircularWavePrivateTransfer(Atlas::Strm_Stream& s, Atlas::FourCC operation, DeformerRecord& record) {
  if (operation == M::kWriteParameters)
    Atlas::Strm_Write16(s, static_cast<std::uint16_t>(record.settings.circularWaves));
  else if (operation == M::kReadParameters)
    record.settings.circularWaves = static_cast<std::int16_t>(Atlas::Strm_Read16(s));
}
