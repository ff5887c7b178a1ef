/*
 * Gives a texture map its starting settings, turns older type codes and flag bits into the present
 * fields, and ranks maps for their owner's list. MapRecordCreate sets the projection code first
 * and then lets MapRecordSetProjectionDefaults fill the parameters that code uses.
 * MapRecordSetProjection instead changes the code of an existing map and keeps the parameters that
 * still apply.
 */
#include "animator/files/map_record_rules.h"

#include <iterator>

#include "animator/files/map_record_chunks.h"
#include "animator/scene/map_record.h"

namespace {

constexpr std::int16_t kProjectionFlat = 1;
constexpr std::int16_t kProjectionPyramid = 6;
constexpr std::uint32_t kFlagDefaults = 1u << 2 | 1u << 9 | 1u << 10 | 1u << 13 | 1u << 14 | 1u << 15;
constexpr std::uint32_t kFlagImageDefaults = 1u << 5 | 1u << 6 | 1u << 11 | 1u << 12;
constexpr std::uint32_t kMapFlagDefaults = 1u << 31 | 1u << 11;
constexpr std::uint32_t kMapFlagVariant = 1u << 5;

// Fills from the first double on and leaves those past the list as they were. The list must not be
// longer than the array, as nothing checks it.
void SetDoubles(ProjectionParameters& p, std::initializer_list<double> values) {
  int i = 0;
  for (double v : values) p.doubles[i++] = v;
}

// With bits 15, 10 and 4 as the three arguments, 0x8400 gives 3, 0x8000 gives 2, 0x0010 gives 1
// and 0x0400 alone gives 0: `other` counts only beside `both`.
std::int16_t RepeatMode(std::uint32_t flags, int both, int other, int single) {
  if (flags >> both & 1u) return flags >> other & 1u ? 3 : 2;
  return flags >> single & 1u ? 1 : 0;
}

}  // namespace

void MapRecordCreate(MapRecord& map, std::int32_t requestedKind) {
  const bool camera = requestedKind == kRequestCameraMap;
  MapRecordResetSettings(map);
  map.role = std::int16_t(camera ? 1 : requestedKind);
  map.mapType = 0;
  map.channelUse = 3;
  map.projection = camera ? kProjectionPyramid : kProjectionFlat;
  map.options = kFlagDefaults;
  if (!(map.role == 2 && map.projection == 5)) map.options |= kFlagImageDefaults;
  map.mapFlags = kMapFlagDefaults;
  map.params = ProjectionParameters();
  for (double& v : map.origin) v = 0;
  map.sequence = MovieSequence();
  map.imageRect = map.cropRect = FWRect();
  map.imageFile.Clear();
  map.alphaFile.Clear();
  MapRecordSetProjectionDefaults(map);
}

// Only what the projection uses is written, so on a map that is not fresh the remaining parameters
// keep their old values; codes 7 to 9 touch just the first double.
void MapRecordSetProjectionDefaults(MapRecord& map) {
  ProjectionParameters& p = map.params;
  std::int32_t* spec = map.projectionChannels;
  switch (map.projection) {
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
      p.renderedSize[0] = p.renderedSize[1] = 1024.0;
      p.renderedElement = 0;
      p.renderedImage.reset();
      return;
    case 7:
    case 8:
    case 9: p.doubles[0] = 180.0; return;
    case kProjectionShaderMap: p.shaderValues.reset(); [[fallthrough]];
    default:
      SetDoubles(p, {1.0, 1.0, 1.0});
      for (int i = 0; i < 3; ++i) spec[i] = 0;
      return;
  }
}

// A low byte of 1 takes the type from the high byte: 0x0201 gives type 3 and channel use 2.
// Otherwise the low byte gives it: 0x0205 gives type 11, channel use 3 and the variant flag, while
// 0x0502 gives type 5, channel use 1 and answers 5. Codes beyond a table count as 0.
std::int16_t MapRecordTypeFromLegacy(MapRecord& map) {
  // The older codes' map types, by the low byte (A) and by the high byte (B).
  const auto a = [](int code) -> std::int16_t {
    static const std::int16_t kA[] = {0, 0, 5, 6, 7, 11, 8, 9, 10, 5, 17, 24};
    return code >= 0 && code < int(std::size(kA)) ? kA[code] : 0;
  };
  const auto b = [](int code) -> std::int16_t {
    static const std::int16_t kB[] = {0, 0, 0, 0, 1, 5, 6, 7, 11, 8, 9, 10, 0, 17, 24};
    return code >= 0 && code < int(std::size(kB)) ? kB[code] : 0;
  };
  const int low = map.legacyKind & 0xFF;
  const int high = map.legacyKind >> 8 & 0xFF;
  if (low == 1) {
    map.channelUse = 2;
    map.mapType = high == 2 ? 3 : b(high);
    return 0;
  }
  map.mapType = a(low);
  map.channelUse = 1;
  if (high == 2) {
    map.channelUse = 3;
    map.mapFlags |= kMapFlagVariant;
  }
  return high != 1 && high != 2 ? b(high) : 0;
}

// The type is never 0 afterwards, so a second call changes nothing. For a type of 0 the channel
// use is rewritten too.
void MapRecordFixLegacyType(MapRecord& map) {
  if (map.mapType != 0) return;
  MapRecordTypeFromLegacy(map);
  if (map.mapType == 0) map.mapType = 5;
}

// The branches depend on the code being left, so the new one is stored last. A cylinder {20, 270,
// 1, 8} made a sphere with value 50 becomes {50, 270, 180, 0}. Between codes that are neither of
// these nor 7 to 9, the parameters stay untouched.
void MapRecordSetProjection(MapRecord& map, std::int16_t projection, double value) {
  // Cylinder: radius, angle, third value, height; sphere: radius, spans, shift.
  double* p = map.params.doubles;
  const std::int16_t from = map.projection;
  if (from == 2 && projection == 3) {
    p[0] = value, p[2] = 180, p[3] = 0;
  } else if (from == 3 && projection == 2) {
    p[2] = 1, p[3] = 1;
    map.params.shortValue = 0;
  } else if (from == 2 || from == 3) {
    p[0] = p[1] = p[2] = 1;
    // The environment kinds keep their angle where the sizes were.
    if (projection >= 7 && projection <= 9) p[0] = 180;
  } else if (projection == 2) {
    p[0] = value, p[1] = 360, p[2] = 1, p[3] = 1;
    map.params.shortValue = 0;
  } else if (projection == 3) {
    p[0] = value, p[1] = 360, p[2] = 180, p[3] = 0;
  } else if (projection >= 7 && projection <= 9) {
    p[0] = 180;
  }
  map.projection = projection;
}

void MapRecordDeriveRepeatModes(MapRecord& map) {
  const std::uint32_t flags = map.options;
  map.repeatH = RepeatMode(flags, 15, 10, 4);
  map.repeatV = RepeatMode(flags, 14, 9, 3);
}

std::int32_t MapSpecValueCount(const MapRecord& map) {
  if (map.role != 1 && map.role != 2) return 0;
  const std::int16_t code = map.projection;
  if (code == 3) return 4;
  if (code >= 7 && code <= 9) return 1;
  return 3;
}

// Type ranks stay below 100, so for kinds 1 to 3 the kind decides first: kind 1 with type 5 gives
// 399, kind 2 with the same type 299.
std::int32_t MapSortKey(const MapRecord& map) {
  const std::int16_t kind = map.role;
  const std::int32_t byKind = kind == 1 ? 300 : kind == 2 ? 200 : kind == 3 ? 100 : 0;
  // Ranks of usage types 0 to 24.
  static const std::int32_t kByType[] = {0,  88, 87, 0,  0,  99, 97, 98, 94, 92, 93, 96, 95,
                                         91, 90, 89, 0,  86, 84, 83, 82, 81, 80, 79, 85};
  const std::int16_t type = map.mapType;
  const std::int32_t byType = type >= 0 && type < std::int16_t(std::size(kByType)) ? kByType[type] : 0;
  return byKind + byType;
}

// Both nodes must be map records, as the casts are unchecked. Equal keys answer -1 whichever way
// round they are given, never 0, so this is no comparison for a general sort.
std::int16_t MapSortCompare(const Atlas::ObjectNode* a, const Atlas::ObjectNode* b) {
  const std::int32_t ka = MapSortKey(*static_cast<const MapRecord*>(a));
  const std::int32_t kb = MapSortKey(*static_cast<const MapRecord*>(b));
  return ka <= kb ? -1 : 1;
}
