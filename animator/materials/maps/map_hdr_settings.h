#pragma once
// A map's high-dynamic-range block beyond its project form: its defaults,
// copies, values at a time and its channels.  The project and undo forms
// are the project file code's (MapHDRSettingsRead, MapHDRSettingsWrite,
// MapHDRSettingsTransfer, MapBoundsTransfer); the control file's 'HDRI' is
// written by the render hand-off from MapHDRControlValues.
#include <cstdint>

#include "animator/materials/maps/map_record_values.h"
#include "animator/scene/map_record.h"

struct Channel;
struct Element;

void MapHDRSettingsInit(MapHDRSettings& settings);
// The whole block; without keepChannels the target's channel ids are 0.
void MapHDRSettingsCopy(const MapHDRSettings& source, MapHDRSettings& target, bool keepChannels);
void MapHDRSettingsClearChannels(MapHDRSettings& settings);

// The range values and the four tone values from their channels.
void MapHDRSettingsEvaluate(MapHDRSettings& settings, const MapRecord& map, const MapTime& time);
// The reverse: the values into their channels (key mode 0).
void MapHDRSettingsStore(const MapHDRSettings& settings, const MapRecord& map);
// After a copy of a map that is no shader map: the curve of each HDR
// channel the source has into the target's channel of the same place.
void MapHDRSettingsCopyCurves(const MapHDRSettings& source, const MapRecord& target, Channel* sourceChannels,
                              Channel* targetChannels);

// Makes channels for a map inside its owner's channel list: a folder
// (type 1, opened) or a value channel named by an entry of the channel-name
// list, in the parent folder.  Answers the new id, 0 when it could not be
// made; may throw.
class MapChannelBuilder {
 public:
  virtual ~MapChannelBuilder() = default;
  virtual std::int32_t Add(std::int32_t type, std::int16_t nameItem, double initial, std::int32_t parentId) = 0;
  virtual void EndFolder() = 0;
};
// The program's builder: a custom-channel block on the owner for as long
// as it lives.
class OwnerChannelBuilder : public MapChannelBuilder {
 public:
  explicit OwnerChannelBuilder(Element* owner);
  ~OwnerChannelBuilder() override;
  OwnerChannelBuilder(const OwnerChannelBuilder&) = delete;
  OwnerChannelBuilder& operator=(const OwnerChannelBuilder&) = delete;
  std::int32_t Add(std::int32_t type, std::int16_t nameItem, double initial, std::int32_t parentId) override;
  void EndFolder() override;
};

// The HDR folder in parentId: low and high values, and the tone folder
// with its switch and three values.  False (throws pass through) when a
// channel could not be made.
bool MapHDRSettingsAddChannels(MapHDRSettings& settings, std::int32_t parentId, MapChannelBuilder& builder);
// For a map of an older project, not a shader map: with a low channel but
// no tone channels adds the tone folder beside the low channel; without a
// low channel adds the whole folder beside the displacement-scale channel.
// Any failure leaves the map with no HDR channel ids at all; answers false.
bool MapHDRSettingsEnsureChannels(MapRecord& map, Element* owner, MapChannelBuilder& builder);
