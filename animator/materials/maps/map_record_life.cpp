#include "animator/materials/maps/map_record_life.h"

#include <algorithm>
#include <limits>
#include <memory>

#include "animator/files/map_record_rules.h"
#include "animator/materials/maps/map_record_fields.h"
#include "base/motion_record.h"
#include "base/object_list.h"

namespace {

constexpr std::uint32_t kOptionDefaults = 1u << 2 | 1u << 9 | 1u << 10 | 1u << 13 | 1u << 14 | 1u << 15;
constexpr std::uint32_t kOptionImageDefaults = 1u << 5 | 1u << 6 | 1u << 11 | 1u << 12;
constexpr std::uint32_t kMapFlagDefaults = 1u << 11 | 1u << 31;
// The preferences' initial repeat modes (the image repeats mirrored).
constexpr std::int16_t kDefaultRepeat = 3;

MapHdriSettings DefaultHdr() {
  MapHdriSettings h;
  h.version = 2;
  h.levels[0].values[0] = 0.0f;
  h.levels[1].values[0] = 1000000.0f;
  for (MapHdriLevel& level : h.levels) level.values[1] = -1.0f;
  const std::uint8_t low[4] = {0xC0, 0x00, 0x00, 0xFF}, high[4] = {0xC0, 0xFF, 0x00, 0xFF};
  std::copy(low, low + 4, h.levels[0].colour);
  std::copy(high, high + 4, h.levels[1].colour);
  return h;
}

void CopyHdr(const MapHdriSettings& source, MapHdriSettings& target, bool copyChannels) {
  target = source;
  if (copyChannels) return;
  for (MapHdriLevel& level : target.levels) level.channel = 0;
  for (std::int32_t& c : target.channels) c = 0;
}

std::unique_ptr<ProcedureParameters> CopyProcedure(const ProcedureParameters* source) {
  if (!source) return nullptr;
  auto copy = std::make_unique<ProcedureParameters>();
  copy->head[0] = source->head[0];
  copy->head[1] = source->head[1];
  copy->parameters.resize(source->parameters.size());
  for (std::size_t i = 0; i < source->parameters.size(); ++i) {
    const ProcedureParameter& s = source->parameters[i];
    ProcedureParameter& t = copy->parameters[i];
    t.id = s.id;
    t.type = s.type;
    t.value = s.value;
    std::copy(std::begin(s.name), std::end(s.name), t.name);
    std::copy(std::begin(s.bytes), std::end(s.bytes), t.bytes);
    std::copy(std::begin(s.truths), std::end(s.truths), t.truths);
    std::copy(std::begin(s.words), std::end(s.words), t.words);
    std::copy(std::begin(s.reals), std::end(s.reals), t.reals);
  }
  return copy;
}

// The projection's parameters by projection code.
void CopyParameters(const TextureMapRecord& source, TextureMapRecord& target) {
  const ProjectionParameters& s = source.projection;
  ProjectionParameters& t = target.projection;
  const std::int16_t code = MapField::Projection(source);
  auto doubles = [&](int n) { std::copy(s.doubles, s.doubles + n, t.doubles); };
  if (code == 2 || code == 3) {
    doubles(4);
    if (code == 2) t.shortValue = s.shortValue;
  } else if (code == 6) {
    doubles(9);
    t.truths[0] = s.truths[0];
    t.truths[1] = s.truths[1];
    t.words[0] = s.words[0];  // the pixel size; the rendered image stays behind
  } else if (code >= 7 && code <= 9) {
    doubles(1);
  } else {
    doubles(3);
    if (code == kProjectionShaderMap) t.procedure = CopyProcedure(s.procedure.get());
  }
}

int SlotCount(std::int16_t projection) {
  if (projection == 3) return 4;
  if (projection >= 7 && projection <= 9) return 1;
  return 3;
}

void CopyChannelIds(const TextureMapRecord& source, TextureMapRecord& target) {
  const MapChannelBinding& s = source.settings.binding;
  MapChannelBinding& t = target.settings.binding;
  t.head = s.head;
  std::copy(std::begin(s.geom), std::end(s.geom), t.geom);
  std::copy(std::begin(s.filt), std::end(s.filt), t.filt);
  t.sead = s.sead;
  t.specWord = s.specWord;
  const int n = SlotCount(MapField::Projection(source));
  std::copy(s.spec, s.spec + n, t.spec);
  target.settings.mtfm[2] = source.settings.mtfm[2];
}

}  // namespace

void MapRecordInitialise(TextureMapRecord& map, Element* owner, std::int16_t role, std::int16_t projection,
                         std::int16_t mapType, std::int16_t channelUse, const double* placement) {
  map.owner = owner;
  map.settings = MapSettings();
  MapSettings& m = map.settings;
  m.kind = role;
  m.usageType = mapType;
  m.channelCount = channelUse;
  m.flagWord = kOptionDefaults;
  if (!(role == 2 && projection == 5)) m.flagWord |= kOptionImageDefaults;
  m.mapFlags = kMapFlagDefaults;
  m.intp = 1;
  m.repeat[0] = m.repeat[1] = kDefaultRepeat;
  m.hdri = DefaultHdr();
  map.codes[0] = projection;
  map.rects[0] = role == 2 && projection == 4 ? FWRect(0, 0, 320, 320) : FWRect();
  map.rects[1] = map.rects[0];
  map.images[0].Clear();
  map.images[1].Clear();
  map.sequence = MovieSequence();
  map.sequence.words[0] = 1;
  map.sequence.rate = 1.0;
  for (int i = 0; i < 3; ++i) map.placement[i] = placement ? placement[i] : 0.0;
  map.projection = ProjectionParameters();
  MapRecordSetProjectionDefaults(map);
}

TextureMapRecord* MapRecordCreate(Element* owner, std::int16_t role, std::int16_t projection, std::int16_t mapType,
                                  std::int16_t channelUse, const double* placement) {
  auto* map = new TextureMapRecord;
  Atlas::ObjectNodeInit(map, kObjectTextureMap, 0);
  Atlas::ObjectNodeNewID(map);
  MapRecordInitialise(*map, owner, role, projection, mapType, channelUse, placement);
  return map;
}

TextureMapRecord* MapRecordCreateDefault(Element* owner) { return MapRecordCreate(owner, 0, 0, 0, 0, nullptr); }

void MapRecordCopyInto(const TextureMapRecord& source, TextureMapRecord& target, const double* placement,
                       bool copyChannels) {
  const MapSettings& s = source.settings;
  MapSettings& t = target.settings;
  t.flagWord = s.flagWord;
  t.mapFlags = s.mapFlags & ~kMapFlagCameraList;
  target.codes[0] = source.codes[0];
  t.kind = s.kind;
  t.intp = s.intp;
  t.usageType = s.usageType;
  t.channelCount = s.channelCount;
  t.opacity = s.opacity;
  t.mmapValue = s.mmapValue;
  t.mmapCount = s.mmapCount;
  std::copy(std::begin(s.fal), std::end(s.fal), t.fal);
  t.bscl = s.bscl;
  t.dscl = s.dscl;
  t.dsea = s.dsea;
  t.cscl = s.cscl;
  std::copy(std::begin(s.tcst), std::end(s.tcst), t.tcst);
  target.rects[0] = source.rects[0];
  target.rects[1] = source.rects[1];
  target.images[0] = source.images[0];
  target.images[1] = source.images[1];
  t.repeat[0] = s.repeat[0];
  t.repeat[1] = s.repeat[1];
  t.ittl = s.ittl;
  t.istr = s.istr;
  target.sequence = source.sequence;
  t.mtfm[0] = s.mtfm[0];
  t.mtfm[1] = s.mtfm[1];
  t.cmul = s.cmul;
  t.algn = s.algn;
  t.algt = s.algt;
  std::copy(std::begin(s.offset), std::end(s.offset), t.offset);
  std::copy(std::begin(s.velocity), std::end(s.velocity), t.velocity);
  std::copy(std::begin(s.rotation), std::end(s.rotation), t.rotation);
  CopyHdr(s.hdri, t.hdri, copyChannels);
  for (int i = 0; i < 3; ++i) target.placement[i] = placement ? placement[i] : source.placement[i];
  target.projection = ProjectionParameters();
  CopyParameters(source, target);
  if (copyChannels) CopyChannelIds(source, target);
  target.lightWave = source.lightWave ? std::make_unique<LightWaveMapDescription>(*source.lightWave) : nullptr;
}

void MapRecordCopy(const TextureMapRecord* source, TextureMapRecord* target, const double* placement,
                   bool copyChannels) {
  if (source && target) MapRecordCopyInto(*source, *target, placement, copyChannels);
}

void MapRecordFree(TextureMapRecord* map) { delete map; }

Atlas::ObjectNode* MapRecordListFree(Atlas::ObjectNode* first) {
  while (first) {
    Atlas::ObjectNode* next = Atlas::ObjectNodeNext(first);
    MapRecordFree(static_cast<TextureMapRecord*>(first));
    first = next;
  }
  return nullptr;
}

Element* MapRecordGetOwner(const TextureMapRecord* map) { return map ? map->owner : nullptr; }

bool MapRecordHasImageFiles(const TextureMapRecord& map) {
  const std::int16_t role = MapField::Role(map), projection = MapField::Projection(map);
  return role == 1 || role == 4 || (role == 2 && projection != 4 && projection != 5);
}

std::int32_t MapRecord_StatClass(const TextureMapRecord& map) {
  const std::int16_t role = MapField::Role(map), projection = MapField::Projection(map);
  if (role == 3 || (role == 2 && (projection == 4 || projection == 5)) || map.images[0].Locator().IsEmpty()) return 0;
  return projection == kProjectionShaderMap ? 2 : 1;
}

std::int32_t MapRecordFrameAt(const TextureMapRecord* map, std::int32_t sceneFrame) {
  return map ? MapRecordFrameAtTotal(map, sceneFrame, map->sequence.words[2]) : 1;
}

std::int32_t MapRecordFrameAtTotal(const TextureMapRecord* map, std::int32_t sceneFrame, std::int32_t total) {
  if (!map) return 1;
  const MovieSequence& q = map->sequence;
  const Atlas::MotionRecord sequence{q.words[0], q.words[1], total, q.rate, std::int16_t(q.last)};
  // The relative frame, held in range so that far start frames cannot wrap.
  const std::int64_t relative = std::int64_t(sceneFrame) - MapField::StartFrame(*map);
  const std::int64_t held = std::clamp<std::int64_t>(relative, std::numeric_limits<std::int32_t>::min(),
                                                     std::numeric_limits<std::int32_t>::max());
  return Atlas::SequenceStep(&sequence, std::int32_t(held));
}

std::uint32_t MapRecordRepeatFlags(std::uint32_t options, std::int16_t repeatH, std::int16_t repeatV) {
  auto encode = [&](std::int16_t mode, int high, int middle, int low) {
    if (mode < 0 || mode > 3) return;
    const std::uint32_t mask = 1u << high | 1u << middle | 1u << low;
    const std::uint32_t bits = mode == 1 ? 1u << low : mode == 2 ? 1u << high : mode == 3 ? 1u << high | 1u << middle : 0;
    options = (options & ~mask) | bits;
  };
  encode(repeatH, 15, 10, 4);
  encode(repeatV, 14, 9, 3);
  return options;
}
