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

constexpr int kChannelNames = 26000;
constexpr std::int16_t kHdrFolderName = 273, kLowName = 274, kHighName = 275, kToneFolderName = 276;
constexpr std::int16_t kToneEnabledName = 277, kToneValueName = 278;  // 278 to 280
// The maps' channels live under the owner's maps folder.
constexpr std::int32_t kMapsFolder = 1000000;
constexpr std::int16_t kMapChannelGroup = 101;

void Take(const MapRecord& map, std::int32_t id, const MapTime& time, float& value) {
  double v = 0;
  if (MapChannelScalar(map, id, time, &v)) value = float(v);
}

Channel* FindChannel(const Element* owner, std::int32_t id) {
  return owner && id ? Channel_FindById(Element_GetChannels(owner), id) : nullptr;
}

// The id of the folder that holds the channel; 0 when it has none.
std::int32_t FolderOf(const Element* owner, std::int32_t id) {
  const Channel* channel = FindChannel(owner, id);
  return channel && channel->parent ? channel->parent->id : 0;
}

bool AddTone(MapToneBlock& tone, std::int32_t parentId, MapChannelBuilder& builder) {
  const std::int32_t folder = builder.Add(CustomLabel, kToneFolderName, 0, parentId);
  if (!folder) return false;
  tone.channels[0] = builder.Add(CustomBoolean, kToneEnabledName, tone.enabled ? 1.0 : 0.0, folder);
  for (int i = 0; i < 3; ++i)
    tone.channels[i + 1] = builder.Add(CustomUnsignedReal, std::int16_t(kToneValueName + i), tone.values[i], folder);
  builder.EndFolder();
  return std::all_of(std::begin(tone.channels), std::end(tone.channels), [](std::int32_t id) { return id != 0; });
}

}  // namespace

void MapHDRSettingsInit(MapHDRSettings& settings) { settings = MapHDRSettings(); }

void MapHDRSettingsCopy(const MapHDRSettings& source, MapHDRSettings& target, bool keepChannels) {
  target = source;
  if (!keepChannels) MapHDRSettingsClearChannels(target);
}

void MapHDRSettingsClearChannels(MapHDRSettings& settings) {
  settings.low.channel = settings.high.channel = 0;
  std::fill(std::begin(settings.tone.channels), std::end(settings.tone.channels), 0);
}

void MapHDRSettingsEvaluate(MapHDRSettings& settings, const MapRecord& map, const MapTime& time) {
  Take(map, settings.low.channel, time, settings.low.value);
  Take(map, settings.high.channel, time, settings.high.value);
  double enabled = settings.tone.enabled;
  MapChannelScalar(map, settings.tone.channels[0], time, &enabled);
  settings.tone.enabled = enabled != 0 ? 1 : 0;
  for (int i = 0; i < 3; ++i) Take(map, settings.tone.channels[i + 1], time, settings.tone.values[i]);
}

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

OwnerChannelBuilder::OwnerChannelBuilder(Element* owner) {
  CustomChannels_BeginAtEnd(owner, kMapChannelGroup, 1, 0, 0, kMapsFolder);
}

OwnerChannelBuilder::~OwnerChannelBuilder() {
  try {
    CustomChannels_End();
  } catch (...) {
    // A block left with a folder open has nothing more to give back.
  }
}

std::int32_t OwnerChannelBuilder::Add(std::int32_t type, std::int16_t nameItem, double initial,
                                      std::int32_t parentId) {
  FWStr<255> name;
  GetIndStringToFWString(name, kChannelNames, nameItem);
  const std::string text(name.Data(), name.Length());
  const bool value = type != CustomLabel;
  return Channel_AddCustom(type, nullptr, text.c_str(), 0, false, value, value ? &initial : nullptr, 0, parentId);
}

void OwnerChannelBuilder::EndFolder() { CustomChannels_EndFolder(); }

bool MapHDRSettingsAddChannels(MapHDRSettings& settings, std::int32_t parentId, MapChannelBuilder& builder) {
  const std::int32_t folder = builder.Add(CustomLabel, kHdrFolderName, 0, parentId);
  if (!folder) return false;
  settings.low.channel = builder.Add(CustomUnsignedReal, kLowName, settings.low.value, folder);
  settings.high.channel = builder.Add(CustomUnsignedReal, kHighName, settings.high.value, folder);
  if (!settings.low.channel || !settings.high.channel) return false;
  if (!AddTone(settings.tone, folder, builder)) return false;
  builder.EndFolder();
  return true;
}

bool MapHDRSettingsEnsureChannels(MapRecord& map, Element* owner, MapChannelBuilder& builder) {
  if (map.projection == kProjectionShaderMap) return true;
  MapHDRSettings& h = map.hdr;
  const bool hasTone = std::any_of(std::begin(h.tone.channels), std::end(h.tone.channels),
                                   [](std::int32_t id) { return id != 0; });
  if (h.low.channel && hasTone) return true;
  bool made = false;
  try {
    if (h.low.channel) {
      const std::int32_t folder = FolderOf(owner, h.low.channel);
      made = folder && AddTone(h.tone, folder, builder);
    } else {
      const std::int32_t folder = FolderOf(owner, map.parameterChannels[MapChannels::kDisplaceScale]);
      made = folder && MapHDRSettingsAddChannels(h, folder, builder);
    }
  } catch (...) {
    made = false;
  }
  if (!made) MapHDRSettingsClearChannels(h);
  return made;
}
