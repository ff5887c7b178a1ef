// The Circular Wave II and Run Wave deformers: both move points along
// their axis only, the one by trains of ring waves running out from the
// axis, the other by a fractal noise field across it.
#include <algorithm>
#include <cmath>

#include "animator/deformers/deformer_kinds.h"
#include "animator/deformers/deformer_requests.h"
#include "animator/deformers/deformer_services.h"
#include "base/files/strm_stream.h"
#include "renderer/DeformMgr/source/DeformSteps.h"

namespace {

namespace M = DeformMessage;
namespace S = DeformService;

// Each number is used twice, once for the options kind and once as the name list of the kind's
// channels, so the two uses must stay on the same list.
constexpr std::int32_t kCircularWave2Names = 8114, kRunWaveNames = 8115;

// Both take the Y axis and use no axis flag.
void AlongY(DeformerSettings& d) {
  d.axis = 1;
  for (std::uint8_t& f : d.deformed) f = 0;
}

// The kind's channel values in slot order, of one value kind.
struct KindChannels {
  std::int32_t nameList;
  Atlas::FourCC valueKind;
  // Fills `out` with pointers into the given settings and returns how many it set. Handle passes
  // room for five, so no kind may return more.
  std::int32_t (*values)(DeformerSettings& d, double** out);
};

// 'DIND', 'DACH', 'DGCH' and 'DSCH' of the two kinds; the rest as the kinds
// share them.
std::int32_t Handle(const DeformerOptionsKind& kind, const KindChannels& channels, void (*initialise)(DeformerSettings&),
                    Atlas::FourCC message, std::int32_t size, DeformerMessageHeader* block) {
  if (message == M::kInitialise) {
    auto* b = DeformerBlockAs<DeformerInitBlock>(size, block);
    // Only a block with isNew equal to 1 gets the defaults. With any other value the settings stay
    // as they are, and the message still counts as handled.
    if (b && b->deformer && b->isNew == 1) {
      AlongY(b->deformer->settings);
      initialise(b->deformer->settings);
    }
    return kDeformerHandled;
  }
  // Five is the larger of the two counts: Circular Wave II fills every slot, Run Wave fills two
  // and leaves the other three null.
  double* values[5] = {};
  if (message == M::kAddChannels) {
    auto* b = DeformerBlockAs<DeformerAddChannelsBlock>(size, block);
    if (!b || !b->deformer) return kDeformerHandled;
    const std::int32_t n = channels.values(b->deformer->settings, values);
    return DeformerKindAddChannels(b, *b->deformer, channels.nameList, 8, b->amountChannel, values, n,
                                   channels.valueKind);
  }
  // Loading and storing differ only in the service asked for; both pass the same slot pointers, so
  // the slot order cannot drift apart between the two directions.
  if (message == M::kLoadChannels || message == M::kStoreChannels) {
    auto* b = DeformerBlockAs<DeformerChannelsBlock>(size, block);
    if (!b || !b->deformer) return kDeformerHandled;
    const std::int32_t n = channels.values(b->deformer->settings, values);
    return DeformerKindChannels(b, message == M::kLoadChannels ? S::kGetChannel : S::kSetChannel, *b->deformer,
                                values, n, channels.valueKind);
  }
  return DeformerHandleOptionsKind(kind, message, size, block);
}

// Reads `count` doubles; false when any is not finite.
bool ReadFinite(Atlas::Strm_Stream& s, double* out, int count) {
  // The loop does not stop at a bad value. All `count` doubles are consumed either way, which
  // leaves the stream just behind them for whatever is read next.
  bool finite = true;
  for (int i = 0; i < count; ++i) {
    out[i] = Atlas::Strm_ReadDouble(s);
    finite = finite && std::isfinite(out[i]);
  }
  return finite;
}

}  // namespace

std::int32_t DeformCircleWaveIIHandler(Atlas::FourCC message, std::int32_t size, DeformerMessageHeader* block) {
  static const DeformerOptionsKind wave{kCircularWave2Names, circular_wave2_deform, RunCircularWave2OptionsDialog,
                                        [](DeformerRecord& target, const DeformerRecord& source) {
                                          // Copies this kind's parameters alone; the target keeps
                                          // its own axis and flags.
                                          target.settings.circularWave2 = source.settings.circularWave2;
                                        }};
  static const KindChannels channels{kCircularWave2Names, DeformRequest::kReal,
                                     [](DeformerSettings& d, double** out) {
                                       CircularWave2Parameters& w = d.circularWave2;
                                       // This order fixes which channel slot drives which value,
                                       // and it is also the order of the stored doubles. The wave
                                       // count is an integer and has no slot.
                                       double* v[5] = {&w.height, &w.wavelength, &w.gap, &w.radius1, &w.radius2};
                                       std::copy(v, v + 5, out);
                                       return 5;
                                     }};
  return Handle(
      wave, channels, [](DeformerSettings& d) { d.circularWave2 = {3, 0, 1.0, 0.5, 1.0, 1.5}; }, message, size,
      block);
}

std::int32_t DeformRunWaveHandler(Atlas::FourCC message, std::int32_t size, DeformerMessageHeader* block) {
  static const DeformerOptionsKind wave{
      kRunWaveNames, run_wave_deform, RunRunWaveOptionsDialog,
      [](DeformerRecord& target, const DeformerRecord& source) { target.settings.runWave = source.settings.runWave; }};
  // Each slot here points to the first of three coordinates, so two slots cover six doubles.
  // Scale, octaves and exponent have no channel.
  static const KindChannels channels{kRunWaveNames, DeformRequest::kCoord, [](DeformerSettings& d, double** out) {
                                       out[0] = d.runWave.offset.data();
                                       out[1] = d.runWave.size.data();
                                       return 2;
                                     }};
  return Handle(
      wave, channels, [](DeformerSettings& d) { d.runWave = {4.0, 4, 1.0, {0, 0, 0}, {1, 1, 1}}; }, message, size,
      block);
}

// Reading must follow the order of writing: the wave count, then height, wavelength, gap and the
// two radii. Any other operation leaves both stream and record alone.
void CircularWave2PrivateTransfer(Atlas::Strm_Stream& s, Atlas::FourCC operation, DeformerRecord& record) {
  CircularWave2Parameters& w = record.settings.circularWave2;
  if (operation == M::kWriteParameters) {
    Atlas::Strm_Write32(s, w.waves);
    for (double v : {w.height, w.wavelength, w.gap, w.radius1, w.radius2}) Atlas::Strm_WriteDouble(s, v);
  } else if (operation == M::kReadParameters) {
    const std::uint32_t waves = Atlas::Strm_Read32(s);
    double v[5];
    // Nothing is stored until all five doubles have proved finite, so a damaged record keeps its
    // former parameters, the wave count included.
    if (!ReadFinite(s, v, 5)) return;
    w = {waves, v[0], v[1], v[2], v[3], v[4]};
  }
}

void RunWavePrivateTransfer(Atlas::Strm_Stream& s, Atlas::FourCC operation, DeformerRecord& record) {
  RunWaveParameters& w = record.settings.runWave;
  if (operation == M::kWriteParameters) {
    Atlas::Strm_WriteDouble(s, w.scale);
    Atlas::Strm_Write32(s, w.octaves);
    Atlas::Strm_WriteDouble(s, w.exponent);
    for (const DeformPoint* p : {&w.offset, &w.size})
      for (double v : *p) Atlas::Strm_WriteDouble(s, v);
  } else if (operation == M::kReadParameters) {
    double scale;
    // The result is only remembered here, because the octave count and seven more doubles still
    // have to be taken from the stream.
    const bool scaleFinite = ReadFinite(s, &scale, 1);
    // Read as signed: a count stored negative is as damaged as a huge one.
    const std::int32_t octaves = static_cast<std::int32_t>(Atlas::Strm_Read32(s));
    double v[7];
    // The read stands first in the condition so that it runs even when the scale was bad; the
    // other way round would skip it and leave the stream in mid-record.
    if (!ReadFinite(s, v, 7) || !scaleFinite) return;
    w.scale = scale;
    // A stored 0xFFFFFFFF reads as -1 and becomes 1, as does 0. Taken as unsigned it would have
    // been clamped to the most octaves instead.
    w.octaves = static_cast<std::uint32_t>(std::clamp<std::int32_t>(octaves, 1, std::int32_t(kRunWaveMostOctaves)));
    // The seven doubles are the exponent, then x, y and z of the offset, then x, y and z of the
    // size.
    w.exponent = v[0];
    w.offset = {v[1], v[2], v[3]};
    w.size = {v[4], v[5], v[6]};
  }
}
