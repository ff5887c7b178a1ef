#include "animator/files/map_record_rules.h"

#include <iterator>

#include "animator/files/map_record_chunks.h"
#include "animator/scene/texture_map_record.h"

namespace {

constexpr std::int16_t kProjectionFlat = 1;
constexpr std::int16_t kProjectionPyramid = 6;
constexpr std::uint32_t kFlagDefaults = 1u << 2 | 1u << 9 | 1u << 10 | 1u << 13 | 1u << 14 | 1u << 15;
constexpr std::uint32_t kFlagImageDefaults = 1u << 5 | 1u << 6 | 1u << 11 | 1u << 12;
constexpr std::uint32_t kMapFlagDefaults = 1u << 31 | 1u << 11;
constexpr std::uint32_t kMapFlagVariant = 1u << 5;

void SetDoubles(ProjectionParameters& p, std::initializer_list<double> values) {
  int i = 0;
  for (double v : values) p.doubles[i++] = v;
}

std::int16_t RepeatMode(std::uint32_t flags, int both, int other, int single) {
  if (flags >> both & 1u) return flags >> other & 1u ? 3 : 2;
  return flags >> single & 1u ? 1 : 0;
}

}  // namespace

void MapRecordCreate(TextureMapRecord& map, std::int32_t requestedKind) {
  const bool camera = requestedKind == kRequestCameraMap;
  map.settings = MapSettings();
  MapSettings& m = map.settings;
  m.kind = std::int16_t(camera ? 1 : requestedKind);
  m.usageType = 0;
  m.channelCount = 3;
  map.codes[0] = camera ? kProjectionPyramid : kProjectionFlat;
  m.flagWord = kFlagDefaults;
  if (!(m.kind == 2 && map.codes[0] == 5)) m.flagWord |= kFlagImageDefaults;
  m.mapFlags = kMapFlagDefaults;
  map.projection = ProjectionParameters();
  for (double& v : map.placement) v = 0;
  map.sequence = MovieSequence();
  map.rects[0] = map.rects[1] = FWRect();
  map.images[0].Clear();
  map.images[1].Clear();
  MapRecordSetProjectionDefaults(map);
}

void MapRecordSetProjectionDefaults(TextureMapRecord& map) {
  ProjectionParameters& p = map.projection;
  std::int32_t* spec = map.settings.binding.spec;
  switch (map.codes[0]) {
    case 2:
      SetDoubles(p, {1.0, 360.0, 1.0, 1.0});
      p.shortValue = 0;
      for (int i = 0; i < 3; ++i) spec[i] = 0;
      return;
    case 3:
      SetDoubles(p, {1.0, 360.0, 180.0, 0.0});
      for (int i = 0; i < 4; ++i) spec[i] = 0;
      return;
    case kProjectionPyramid:
      SetDoubles(p, {0, 0, 0, 0, 0, 100.0, 0, 2.0, 1.0});
      p.truths[0] = 0;
      p.truths[1] = 1;
      p.words[0] = 1024;
      return;
    case 7:
    case 8:
    case 9: p.doubles[0] = 180.0; return;
    case kProjectionShaderMap: p.procedure.reset(); [[fallthrough]];
    default:
      SetDoubles(p, {1.0, 1.0, 1.0});
      for (int i = 0; i < 3; ++i) spec[i] = 0;
      return;
  }
}

void MapRecordTypeFromLegacy(TextureMapRecord& map) {
  MapSettings& m = map.settings;
  const std::int16_t low = std::int16_t(m.legacyType & 0xFF);
  const std::int16_t high = std::int16_t(m.legacyType >> 8 & 0xFF);
  if (low == 1) {
    m.channelCount = 2;
    m.usageType = high == 2 ? 3 : high;
    return;
  }
  m.usageType = low;
  if (high == 2) {
    m.channelCount = 3;
    m.mapFlags |= kMapFlagVariant;
  } else {
    m.channelCount = 1;
  }
}

void MapRecordDeriveRepeatModes(TextureMapRecord& map) {
  const std::uint32_t flags = map.settings.flagWord;
  map.settings.repeat[0] = RepeatMode(flags, 15, 10, 4);
  map.settings.repeat[1] = RepeatMode(flags, 14, 9, 3);
}

std::int32_t MapSpecValueCount(const TextureMapRecord& map) {
  if (map.settings.kind != 1 && map.settings.kind != 2) return 0;
  const std::int16_t code = map.codes[0];
  if (code == 3) return 4;
  if (code >= 7 && code <= 9) return 1;
  return 3;
}

std::int32_t MapSortKey(const TextureMapRecord& map) {
  const std::int16_t kind = map.settings.kind;
  const std::int32_t byKind = kind == 1 ? 300 : kind == 2 ? 200 : kind == 3 ? 100 : 0;
  // Ranks of usage types 0 to 24.
  static const std::int32_t kByType[] = {0,  88, 87, 0,  0,  99, 97, 98, 94, 92, 93, 96, 95,
                                         91, 90, 89, 0,  86, 84, 83, 82, 81, 80, 79, 85};
  const std::int16_t type = map.settings.usageType;
  const std::int32_t byType = type >= 0 && type < std::int16_t(std::size(kByType)) ? kByType[type] : 0;
  return byKind + byType;
}

std::int16_t MapSortCompare(const Atlas::ObjectNode* a, const Atlas::ObjectNode* b) {
  const std::int32_t ka = MapSortKey(*static_cast<const TextureMapRecord*>(a));
  const std::int32_t kb = MapSortKey(*static_cast<const TextureMapRecord*>(b));
  return ka <= kb ? -1 : 1;
}
