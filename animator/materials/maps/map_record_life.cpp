/*
 * Builds texture map records, copies their contents, frees them and works out which image frame
 * they show. Creation gives a new node its kind and id before the initialiser fills it, while
 * copying fills a record that already exists. The projection code decides which parameters and how
 * many channel slots are copied, so it must agree with what the parameters hold. Frame lookup
 * combines the start frame with the sequence, whose total is kept in words[2] and refreshed by a
 * separate call.
 */
#include "animator/materials/maps/map_record_life.h"

#include <algorithm>
#include <limits>
#include <memory>

#include "animator/files/map_record_rules.h"
#include "animator/materials/maps/map_hdr_settings.h"
#include "animator/materials/maps/shader_values.h"
#include "animator/scene/map_record.h"
#include "animator/scene/map_record_defaults.h"
#include "animator/views/TriD/trid_texel_filter.h"
#include "animator/views/TriD/trid_texture.h"
#include "base/motion_record.h"
#include "base/object_list.h"

namespace {

// Bits 15 and 10, and 14 and 9, are the pairs MapRecordRepeatFlags writes for mode 3, horizontally
// and vertically.
constexpr std::uint32_t kOptionDefaults = 1u << 2 | 1u << 9 | 1u << 10 | 1u << 13 | 1u << 14 | 1u << 15;
constexpr std::uint32_t kOptionImageDefaults = 1u << 5 | 1u << 6 | 1u << 11 | 1u << 12;
constexpr std::uint32_t kMapFlagDefaults = 1u << 11 | 1u << 31;

// The projection's parameters by projection code.
void CopyParameters(const MapRecord& source, MapRecord& target) {
  // Relies on the target's parameters having just been reset by MapRecordCopyInto: what a branch
  // does not copy keeps its initial value.
  const ProjectionParameters& s = source.params;
  ProjectionParameters& t = target.params;
  const std::int16_t code = source.projection;
  auto doubles = [&](int n) { std::copy(s.doubles, s.doubles + n, t.doubles); };
  if (code == 2 || code == 3) {
    doubles(4);
    if (code == 2) t.shortValue = s.shortValue;
  } else if (code == 6) {
    doubles(9);
    t.truths[0] = s.truths[0];
    t.truths[1] = s.truths[1];
    t.words[0] = s.words[0];  // the pixel size
    // The rendered image is the source's: the copy renders its own.
    t.renderedSize[0] = t.renderedSize[1] = 1.0;
    t.renderedElement = 0;
    t.renderedImage.reset();
  } else if (code >= 7 && code <= 9) {
    doubles(1);
  } else {
    doubles(3);
    // The target gets a value set of its own, so clearing channel ids in the copy does not touch
    // the source's set.
    if (code == kProjectionShaderMap) t.shaderValues = ShaderValuesCopy(s.shaderValues.get());
  }
}

// Handed over as the deleter together with the new texture in MapRecordInitialise, pairing that
// new with its delete.
void DeleteTexture(Engine3D::TriD_Texture* texture) { delete texture; }

// The number of projection channel ids to copy, which is not the number of doubles: projection 2
// has four doubles to copy but three slots here.
int SlotCount(std::int16_t projection) {
  if (projection == 3) return 4;
  if (projection >= 7 && projection <= 9) return 1;
  return 3;
}

void CopyChannelIds(const MapRecord& source, MapRecord& target) {
  target.channelFolder = source.channelFolder;
  std::copy(std::begin(source.placementChannels), std::end(source.placementChannels), target.placementChannels);
  std::copy(std::begin(source.parameterChannels), std::end(source.parameterChannels), target.parameterChannels);
  target.projectionFolder = source.projectionFolder;
  const int n = SlotCount(source.projection);
  std::copy(source.projectionChannels, source.projectionChannels + n, target.projectionChannels);
  target.frameChannel = source.frameChannel;
}

}  // namespace

void MapRecordInitialise(MapRecord& map, Element* owner, std::int16_t role, std::int16_t projection,
                         std::int16_t mapType, std::int16_t channelUse, const double* placement) {
  map.owner = owner;
  // The reset comes before the assignments below, so the values given by the caller and the
  // defaults set here are the ones that last.
  MapRecordResetSettings(map);
  map.role = role;
  map.mapType = mapType;
  map.channelUse = channelUse;
  map.options = kOptionDefaults;
  // Only role 2 with projection 5 goes without the image option bits.
  if (!(role == 2 && projection == 5)) map.options |= kOptionImageDefaults;
  map.mapFlags = kMapFlagDefaults;
  map.repeatH = MapRecord_Defaults().repeatH;
  map.repeatV = MapRecord_Defaults().repeatV;
  MapHDRSettingsInit(map.hdr);
  map.projection = projection;
  // Role 2 with projection 4 starts with a 320 by 320 image area and other maps with a default
  // rectangle. The crop is copied from it next, so it begins as the whole area.
  map.imageRect = role == 2 && projection == 4 ? FWRect(0, 0, 320, 320) : FWRect();
  map.cropRect = map.imageRect;
  map.imageFile.Clear();
  map.alphaFile.Clear();
  map.sequence = MovieSequence();
  map.sequence.words[0] = 1;
  map.sequence.rate = 1.0;
  for (int i = 0; i < 3; ++i) map.origin[i] = placement ? placement[i] : 0.0;
  map.params = ProjectionParameters();
  // Takes nothing but the record, so the projection must be set and the parameters cleared before
  // this call.
  MapRecordSetProjectionDefaults(map);
  map.displayTexture = MapDisplayTexture(new Engine3D::TriD_Texture, DeleteTexture);
  map.displayTexture->SetTexelFilter(std::make_unique<TexelFilter>());
}

// Fills only the sub-records that are missing, so repeated calls keep those already made. Without
// installed services the map is left as it is.
void MapRecordPrepareForUndo(MapRecord& map) {
  MapPartServices* parts = MapPartSlot::Get();
  if (!parts) return;
  if (!map.primitive) map.primitive = parts->NewPrimitive();
  if (!map.second) map.second = parts->NewSecondRecord();
}

MapRecord* MapRecordCreate(Element* owner, std::int16_t role, std::int16_t projection, std::int16_t mapType,
                                  std::int16_t channelUse, const double* placement) {
  // A record that cannot be completed is freed before the error goes on.
  auto map = std::make_unique<MapRecord>();
  Atlas::ObjectNodeInit(map.get(), kObjectTextureMap, 0);
  Atlas::ObjectNodeNewID(map.get());
  MapRecordInitialise(*map, owner, role, projection, mapType, channelUse, placement);
  // Ownership passes to the caller here; MapRecordFree or MapRecordListFree ends the record's
  // life.
  return map.release();
}

MapRecord* MapRecordCreateDefault(Element* owner) { return MapRecordCreate(owner, 0, 0, 0, 0, nullptr); }

void MapRecordCopyInto(const MapRecord& source, MapRecord& target, const double* placement,
                       bool copyChannels) {
  const MapRecord& s = source;
  MapRecord& t = target;
  t.options = s.options;
  // The camera list flag is not inherited: the copy has it clear even when the source has it set.
  t.mapFlags = s.mapFlags & ~kMapFlagCameraList;
  t.projection = s.projection;
  t.role = s.role;
  t.interpolation = s.interpolation;
  t.mapType = s.mapType;
  t.channelUse = s.channelUse;
  t.opacity = s.opacity;
  t.mmapValue = s.mmapValue;
  t.mmapCount = s.mmapCount;
  std::copy(std::begin(s.falloff), std::end(s.falloff), t.falloff);
  t.bumpScale = s.bumpScale;
  t.displaceScale = s.displaceScale;
  t.displaceOffset = s.displaceOffset;
  t.colorScale = s.colorScale;
  t.bounds = s.bounds;
  t.imageRect = s.imageRect;
  t.cropRect = s.cropRect;
  t.imageFile = s.imageFile;
  t.alphaFile = s.alphaFile;
  t.repeatH = s.repeatH;
  t.repeatV = s.repeatV;
  t.frameCountOverride = s.frameCountOverride;
  t.startFrame = s.startFrame;
  t.sequence = s.sequence;
  t.frameFromChannel = s.frameFromChannel;
  t.channelFrame = s.channelFrame;
  t.multiplyLevel = s.multiplyLevel;
  t.alignment = s.alignment;
  t.alignTarget = s.alignTarget;
  std::copy(std::begin(s.offset), std::end(s.offset), t.offset);
  std::copy(std::begin(s.velocity), std::end(s.velocity), t.velocity);
  std::copy(std::begin(s.rotation), std::end(s.rotation), t.rotation);
  MapHDRSettingsCopy(s.hdr, t.hdr, copyChannels);
  for (int i = 0; i < 3; ++i) t.origin[i] = placement ? placement[i] : s.origin[i];
  // Source and target must be different records, since this reset would wipe the parameters before
  // they are copied. It also drops a shader value set the target held from an earlier projection.
  t.params = ProjectionParameters();
  CopyParameters(source, target);
  if (copyChannels) CopyChannelIds(source, target);
  else ShaderValuesClearChannelIds(target.params.shaderValues.get());
  // Copied by value so that each record owns its description; a source without one removes the
  // target's.
  target.lightWave = source.lightWave ? std::make_unique<LightWaveMapDescription>(*source.lightWave) : nullptr;
}

void MapRecordCopy(const MapRecord* source, MapRecord* target, const double* placement,
                   bool copyChannels) {
  if (source && target) MapRecordCopyInto(*source, *target, placement, copyChannels);
}

void MapRecordFree(MapRecord* map) { delete map; }

Atlas::ObjectNode* MapRecordListFree(Atlas::ObjectNode* first) {
  while (first) {
    // The link is read before the node is freed. Each node is cast to a map record unchecked, so
    // the list must hold nothing else.
    Atlas::ObjectNode* next = Atlas::ObjectNodeNext(first);
    MapRecordFree(static_cast<MapRecord*>(first));
    first = next;
  }
  return nullptr;
}

Element* MapRecordGetOwner(const MapRecord* map) { return map ? map->owner : nullptr; }

std::int32_t MapRecordGetAlignment(const MapRecord* map) { return map ? map->alignment : 0; }

void MapRecordUpdateFrameCount(MapRecord* map) {
  if (!map) return;
  // An override of 0 means none was entered. MapRecordFrameAt takes its total from words[2], so a
  // new file or override has no effect there until this has run.
  map->sequence.words[2] = map->frameCountOverride != 0 ? map->frameCountOverride : map->imageFile.FrameCount();
}

bool MapRecordHasImageFiles(const MapRecord& map) {
  const std::int16_t role = map.role, projection = map.projection;
  return role == 1 || role == 4 || (role == 2 && projection != 4 && projection != 5);
}

std::int32_t MapRecord_StatClass(const MapRecord& map) {
  const std::int16_t role = map.role, projection = map.projection;
  // Goes by the file rather than by MapRecordHasImageFiles: a role 0 map that names a file is
  // counted here, though that function answers false for it.
  if (role == 3 || (role == 2 && (projection == 4 || projection == 5)) || map.imageFile.Locator().IsEmpty()) return 0;
  return projection == kProjectionShaderMap ? 2 : 1;
}

std::int32_t MapRecordFrameAt(const MapRecord* map, std::int32_t sceneFrame) {
  return map ? MapRecordFrameAtTotal(map, sceneFrame, map->sequence.words[2]) : 1;
}

std::int32_t MapRecordFrameAtTotal(const MapRecord* map, std::int32_t sceneFrame, std::int32_t total) {
  if (!map) return 1;
  const MovieSequence& q = map->sequence;
  // A temporary sequence carries the given total, so a caller can try another frame count without
  // changing the record.
  const Atlas::MotionRecord sequence{q.words[0], q.words[1], total, q.rate, std::int16_t(q.last)};
  // The relative frame, held in range so that far start frames cannot wrap.
  const std::int64_t relative = std::int64_t(sceneFrame) - map->startFrame;
  // Scene frame 10 with start frame 4 gives 6. Scene frame 2000000000 with start frame -2000000000
  // gives 4000000000, which is held at 2147483647 instead of wrapping negative.
  const std::int64_t held = std::clamp<std::int64_t>(relative, std::numeric_limits<std::int32_t>::min(),
                                                     std::numeric_limits<std::int32_t>::max());
  return Atlas::SequenceStep(&sequence, std::int32_t(held));
}

std::uint32_t MapRecordRepeatFlags(std::uint32_t options, std::int16_t repeatH, std::int16_t repeatV) {
  auto encode = [&](std::int16_t mode, int high, int middle, int low) {
    if (mode < 0 || mode > 3) return;
    const std::uint32_t mask = 1u << high | 1u << middle | 1u << low;
    // For the horizontal bits, mode 1 sets bit 4, mode 2 bit 15, and mode 3 bits 15 and 10. Mode 0
    // sets none, and since the mask clears all three first, no bit of an earlier mode survives.
    const std::uint32_t bits = mode == 1 ? 1u << low : mode == 2 ? 1u << high : mode == 3 ? 1u << high | 1u << middle : 0;
    options = (options & ~mask) | bits;
  };
  encode(repeatH, 15, 10, 4);
  encode(repeatV, 14, 9, 3);
  return options;
}

