/*
 * Keeps a map's high-dynamic-range values in step with the channels that animate them. The
 * settings hold both the values and the channel ids, and an id of 0 means no channel. Evaluation
 * brings channel values into the settings, storing sends them back, and copying can drop the ids
 * or carry curves across between two maps.
 */
#include "animator/materials/maps/map_hdr_settings.h"

#include <algorithm>
#include <string>

#include "animator/channels/channel.h"
#include "animator/channels/channel_edit.h"
#include "animator/channels/channel_values.h"
#include "animator/channels/custom_channels.h"
#include "animator/scene/element_access.h"
#include "base/fw_string.h"
#include "base/string_lists.h"

namespace {

Channel* FindChannel(const Element* owner, std::int32_t id) {
  return owner && id ? Channel_FindById(Element_GetChannels(owner), id) : nullptr;
}

}  // namespace

void MapHDRSettingsInit(MapHDRSettings& settings) { settings = MapHDRSettings(); }

// Without keepChannels the ids are cleared after the whole block is copied; left in place, they
// would still name the source's channels.
void MapHDRSettingsCopy(const MapHDRSettings& source, MapHDRSettings& target, bool keepChannels) {
  target = source;
  if (!keepChannels) MapHDRSettingsClearChannels(target);
}

// Clears the ids and leaves the values as they are.
void MapHDRSettingsClearChannels(MapHDRSettings& settings) {
  settings.low.channel = settings.high.channel = 0;
  std::fill(std::begin(settings.tone.channels), std::end(settings.tone.channels), 0);
}

void MapHDRSettingsEvaluate(MapHDRSettings& settings, const MapRecord& map, const MapTime& time) {
  MapChannelFloat(map, settings.low.channel, time, settings.low.value);
  MapChannelFloat(map, settings.high.channel, time, settings.high.value);
  // The switch is read through a double that starts from the stored flag, so the flag survives if
  // the channel writes nothing. The result is reduced to 0 or 1: a channel value of 0.3 counts as
  // on.
  double enabled = settings.tone.enabled;
  MapChannelScalar(map, settings.tone.channels[0], time, &enabled);
  settings.tone.enabled = enabled != 0 ? 1 : 0;
  // Tone channel 0 belongs to the switch, so value i pairs with channel i + 1; storing uses the
  // same shift.
  for (int i = 0; i < 3; ++i) MapChannelFloat(map, settings.tone.channels[i + 1], time, settings.tone.values[i]);
}

// The ids come from the settings but are looked up among the channels of the map's owner. A null
// owner, an id of 0 or an id not found skips that value.
void MapHDRSettingsStore(const MapHDRSettings& settings, const MapRecord& map) {
  const auto store = [&](std::int32_t id, double value) {
    if (Channel* channel = FindChannel(map.owner, id)) Channel_SetValue(channel, ValueTypeDouble, &value, 0);
  };
  store(settings.low.channel, settings.low.value);
  store(settings.high.channel, settings.high.value);
  store(settings.tone.channels[0], settings.tone.enabled ? 1.0 : 0.0);
  for (int i = 0; i < 3; ++i) store(settings.tone.channels[i + 1], settings.tone.values[i]);
}

void MapHDRSettingsCopyCurves(const MapHDRSettings& source, const MapRecord& target, Channel* sourceChannels,
                              Channel* targetChannels) {
  if (target.projection == kProjectionShaderMap) return;
  const MapHDRSettings& t = target.hdr;
  // Both lists must keep the same order, since curves are paired by position. The target's ids are
  // read from its own settings, so its channels must exist before this is called; a pair with
  // either side absent is skipped.
  const std::int32_t from[6] = {source.low.channel, source.high.channel, source.tone.channels[0],
                                source.tone.channels[1], source.tone.channels[2], source.tone.channels[3]};
  const std::int32_t to[6] = {t.low.channel, t.high.channel, t.tone.channels[0],
                              t.tone.channels[1], t.tone.channels[2], t.tone.channels[3]};
  for (int i = 0; i < 6; ++i) {
    if (!from[i] || !to[i]) continue;
    const Channel* s = Channel_FindById(sourceChannels, from[i]);
    Channel* d = Channel_FindById(targetChannels, to[i]);
    if (s && d) Channel_CopyCurve(s, d);
  }
}
