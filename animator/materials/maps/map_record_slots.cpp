/*
 * Puts the map record functions behind the service interfaces through which other parts of the
 * program ask about maps. A map arrives as a plain Atlas::ObjectNode; Map casts it back to
 * MapRecord, and the method then reads a field or hands the record to a free function. The slots
 * keep no state of their own, so whatever they answer comes from the record, its owner's channels
 * or the disk. MapRecordOptions and UpdateMapHDRSettings write evaluated channel values into the
 * record before reading it, even though their handle is const. MapRecords_Install registers the
 * slots with their services.
 */
#include "animator/materials/maps/map_record_slots.h"

#include <stdexcept>

#include "animator/channels/channel.h"
#include "animator/channels/element_channels.h"
#include "animator/materials/maps/map_fact_records.h"
#include "animator/scene/map_record.h"
#include "animator/materials/maps/image_frame_count_cache.h"
#include "animator/materials/maps/map_image_checks.h"
#include "animator/materials/maps/map_read_slot.h"
#include "animator/materials/maps/map_record_files.h"
#include "animator/materials/maps/map_record_life.h"
#include "animator/materials/maps/map_record_values.h"
#include "animator/materials/maps/map_shader_records.h"
#include "animator/materials/surfaces/material_element.h"
#include "animator/materials/surfaces/surface_links.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_access.h"
#include "animator/scene/group_element.h"
#include "base/files/fs_actions.h"

namespace {

using namespace MapChannels;

// The cast is unchecked: the node has to be a map record, and a caller that accepts null must test
// for it before coming here.
MapRecord& Map(Atlas::ObjectNode* map) { return *static_cast<MapRecord*>(map); }
// The hand-off reads maps through const handles; evaluation stores the
// values at the time into the record, as every export does.
MapRecord& Map(const Atlas::ObjectNode* map) {
  return *static_cast<MapRecord*>(const_cast<Atlas::ObjectNode*>(map));
}

// A sequence gives the locator for imageFrame; any other file ignores the number and gives its own
// locator. An empty locator returns false and leaves out alone. True says that a file is named,
// not that it exists.
bool FileOf(VideoImage::Vid_FileLocator& file, std::int32_t imageFrame, Atlas::FS_Locator* out) {
  if (file.Locator().IsEmpty()) return false;
  if (file.IsSequence()) file.FrameLocator(imageFrame, *out);
  else *out = file.Locator();
  return true;
}

[[noreturn]] void NotAvailable(const char* what) {
  throw std::logic_error(std::string(what) + " are not available in this version");
}

}  // namespace

// The leading :: matters: the plain name would find this method again and recurse without end.
Atlas::ObjectNode* MapMaterialsSlot::MapRecordCreateDefault(Element* owner) { return ::MapRecordCreateDefault(owner); }

void MapMaterialsSlot::MapRecordCopy(Atlas::ObjectNode* source, Atlas::ObjectNode* target) {
  ::MapRecordCopy(static_cast<MapRecord*>(source), static_cast<MapRecord*>(target), nullptr, true);
}

Atlas::ObjectNode* MapMaterialsSlot::MapRecordListFree(Atlas::ObjectNode* first) { return ::MapRecordListFree(first); }

// Groups keep a display material record only where the views make one; the
// record's builder comes with the views' surface display.
void MapMaterialsSlot::Group_RefreshInstanceFromMaster(Element* group) {
  const GroupElement* g = Group_Record(group);
  if (g && g->displayMaterial) NotAvailable("display material records");
}

const GroupMaterialBlock* MapMaterialsSlot::Material_GetBlock(const Element* material) {
  // Surface_Block is asked for material nodes only; every other kind gives null, so the caller has
  // to test the result.
  return Atlas::ObjectNodeKind(material) == kKindMaterial ? Surface_Block(const_cast<Element*>(material)) : nullptr;
}
void MapMaterialsSlot::Material_PushFromGroup(Element* group, bool flag) { MaterialPushFromGroup(group, flag); }
void MapMaterialsSlot::Material_PullToGroup(Element* group, bool flag) { MaterialPullToGroup(group, flag); }

// The interface and the record use different names: Flags is mapFlags, Flags2 is options, Class is
// role and Type is mapType. The setters replace the whole word, so to change one bit a caller
// reads the word, alters the bit and writes it all back.
std::uint32_t MapRenderSlot::MapRecordFlags(const Atlas::ObjectNode* map) { return (Map(map)).mapFlags; }
void MapRenderSlot::SetMapRecordFlags(Atlas::ObjectNode* map, std::uint32_t flags) { (Map(map)).mapFlags = flags; }
std::uint32_t MapRenderSlot::MapRecordFlags2(const Atlas::ObjectNode* map) { return (Map(map)).options; }
void MapRenderSlot::SetMapRecordFlags2(Atlas::ObjectNode* map, std::uint32_t flags) { (Map(map)).options = flags; }
std::int32_t MapRenderSlot::MapRecordClass(const Atlas::ObjectNode* map) { return (Map(map)).role; }
std::int32_t MapRenderSlot::MapRecordType(const Atlas::ObjectNode* map) { return (Map(map)).mapType; }
std::int32_t MapRenderSlot::MapRecordGetProjection(const Atlas::ObjectNode* map) { return (Map(map)).projection; }
Element* MapRenderSlot::MapRecordOwner(const Atlas::ObjectNode* map) { return MapRecordGetOwner(&Map(map)); }

bool MapRenderSlot::MapRecordRelativeMatrix(const Atlas::ObjectNode* map, const Element* group, double,
                                            Atlas::Matrix4* out) {
  // The time is not used: the matrix is worked out from the map and the group alone.
  return MapRecordElementMatrix(Map(map), group, out);
}

void MapRenderSlot::ComputeMapParameters(const Element* owner, const Atlas::ObjectNode* map,
                                         const Atlas::Matrix4* relative, const Atlas::Matrix4* view,
                                         MapRecordBody* out, double time) {
  // A null map is allowed and passed on as null; the test keeps Map from dereferencing it.
  MapRecordToFACT(owner, map ? &Map(map) : nullptr, relative, view, out, nullptr, nullptr, time);
}

std::int32_t MapRenderSlot::MapRecordFrameAt(const Atlas::ObjectNode* node, std::int32_t frame, double time) {
  MapRecord& map = Map(node);
  double fromChannel = 0;
  // A frame channel takes precedence over the frame passed in. Its value is cut towards zero, so
  // 12.9 gives frame 12. Zero, negative, too large and NaN values give 0, because converting a
  // double outside the int32 range is undefined. A channel id whose channel has gone also reads as
  // 0 here.
  if (map.frameFromChannel && MapChannelScalar(map, map.frameChannel, time, &fromChannel))
    return fromChannel > 0 && fromChannel < 2147483647.0 ? std::int32_t(fromChannel) : 0;
  return ::MapRecordFrameAtTotal(&map, frame, map.sequence.words[2]);
}

void MapRenderSlot::AssignFrameCount(ImageFrameCountCache& cache, const Atlas::ObjectNode* map) {
  cache.AssignFrameCount(Map(map));
}

bool MapRenderSlot::MapRecordCheckImageShapes(const std::vector<MapImageFile>& maps) {
  std::vector<MapImageToCheck> checks;
  checks.reserve(maps.size());
  // Entries without a map are dropped, so the list to check can be shorter than the one passed in,
  // or empty.
  for (const MapImageFile& m : maps)
    if (m.map) checks.push_back({&Map(m.map), VideoImage::Vid_FileLocator(m.file)});
  return ::MapRecordCheckImageShapes(checks);
}

bool MapRenderSlot::MapRecordCheckCameraImage(const Atlas::ObjectNode* map) {
  return ::MapRecordCheckCameraImage(Map(map));
}

bool MapRenderSlot::MapRecordIsMovie(const Atlas::ObjectNode* node) {
  const MapRecord& map = Map(node);
  // A movie is one file with several frames. A sequence has its frames in separate files and is
  // ruled out, and a stored count of 0 or 1 means a still image.
  return !map.imageFile.IsSequence() && map.sequence.words[2] > 1;
}

bool MapRenderSlot::MapRecordIsSequence(const Atlas::ObjectNode* map) { return (Map(map)).imageFile.IsSequence(); }

bool MapRenderSlot::MapRecordAnimated(const Atlas::ObjectNode* node) {
  const MapRecord& map = Map(node);
  // The map's channels hang under channelFolder in its owner's list, so without an owner or a
  // folder id there is nothing to look up.
  if (!map.owner || map.channelFolder == 0) return false;
  return Element_HasAnimatedChannels(Channel_FindById(Element_GetChannels(map.owner), map.channelFolder));
}

MapOptionValues MapRenderSlot::MapRecordOptions(const Atlas::ObjectNode* node, double time) {
  MapRecord& map = Map(node);
  // Has to come before the reads below, which copy the values this stores in the record.
  MapRecordEvaluateAt(map, time);
  MapOptionValues v;
  v.opacity = map.opacity;
  for (int i = 0; i < 3; ++i) v.falloff[i] = float(map.falloff[i]);
  // Displacement and seaLevel are filled for type 1 only and clip for type 2 only; otherwise they
  // keep what MapOptionValues starts with. Both scales come from the same channel, so the type
  // decides which meaning applies.
  if (map.mapType == 1) {
    v.displacement = map.displaceScale;
    v.seaLevel = map.displaceOffset;
  } else if (map.mapType == 2) {
    v.clip = map.colorScale;
  }
  return v;
}

std::int32_t MapRenderSlot::MapRecordBlendKind(const Atlas::ObjectNode* map) { return Map(map).multiplyLevel; }

MapHDRControlValues MapRenderSlot::UpdateMapHDRSettings(const Atlas::ObjectNode* node, double time) {
  MapRecord& map = Map(node);
  // Brings map.hdr up to the requested time first; the copy below would otherwise hand out values
  // from an earlier evaluation.
  MapRecordEvaluateAt(map, time);
  const MapHDRSettings& h = map.hdr;
  MapHDRControlValues s;
  s.value1 = h.version;
  s.real1 = h.low.value;
  s.value2 = h.low.mode;
  s.real2 = h.high.value;
  s.value3 = h.high.mode;
  s.on = h.tone.enabled != 0;
  // The tone values change order on the way: index 2 goes to real3, 0 to real4 and 1 to stored.
  s.real3 = h.tone.values[2];
  s.real4 = h.tone.values[0];
  s.stored = h.tone.values[1];
  return s;
}

FlatPlacement MapRenderSlot::MapRecordFlatPlacement(const Atlas::ObjectNode* node, double time) {
  const MapRecord& map = Map(node);
  // Holds sizes at 0 to 2, offset at 3 to 5 and rotation at 6 to 8. A flat placement needs just
  // the first two of the sizes and of the offsets. The record itself is not written.
  double at[9];
  MapRecordPlacementAt(map, time, at);
  FlatPlacement p;
  // The bits are stored the other way round: a set bit 12 or 13 turns the fit off in that
  // direction.
  p.fitX = !(map.mapFlags & (1u << 12));
  p.fitY = !(map.mapFlags & (1u << 13));
  p.scaleX = at[0];
  p.scaleY = at[1];
  p.offsetA = at[3];
  p.offsetB = at[4];
  return p;
}

FWRect MapRenderSlot::MapRecordImageRect(const Atlas::ObjectNode* map) { return (Map(map)).imageRect; }
void MapRenderSlot::SetMapRecordImageRect(Atlas::ObjectNode* map, const FWRect& rect) {
  MapRecordSetFiles(Map(map), nullptr, nullptr, &rect);
}

bool MapRenderSlot::MapImagePrepared(const Atlas::ObjectNode*, const Atlas::FS_Locator& file) {
  // The map plays no part: an image counts as prepared once its file exists.
  return Atlas::FS_FileExists(file);
}

// Projector placements are the cameras' projection locks, which the maps
// do not reach; the hand-off then writes the projector without a matrix.
bool MapRenderSlot::MapRecordProjectorMatrix(const Atlas::ObjectNode*, double, Atlas::Matrix4*) { return false; }

void MapRenderSlot::BuildShaderRecord(const Element* owner, const Atlas::ObjectNode* node,
                                      const Atlas::Matrix4* relative, const Atlas::Matrix4* view, ShaderRecord* out,
                                      double time) {
  MapShaderRecord(owner, Map(node), relative, view, time, out);
}
std::vector<ShaderParameterEntry> MapRenderSlot::ShaderParameterList(const Atlas::ObjectNode* node) {
  return MapShaderParameterList(Map(node));
}
bool MapRenderSlot::ShaderDataFile(const Atlas::ObjectNode* node, Atlas::FS_Locator* out) {
  const MapRecord& map = Map(node);
  // A shader map keeps its data file in imageFile, the field that holds the picture for other
  // projections, so the projection has to be tested as well as the name.
  if (map.projection != kProjectionShaderMap || map.imageFile.Locator().IsEmpty()) return false;
  *out = map.imageFile.Locator();
  return true;
}

bool MapQuerySlot::MapRecordEnabled(const Atlas::ObjectNode* map) { return !((Map(map)).options & kMapOptionOff); }

bool MapQuerySlot::MapRecordStartedAt(const Atlas::ObjectNode* map, std::int32_t frame) {
  // The start frame itself counts: with startFrame 10, frame 9 gives false and frame 10 gives
  // true.
  return frame >= (Map(map)).startFrame;
}

bool MapQuerySlot::MapRecordImageFile(const Atlas::ObjectNode* node, std::int32_t imageFrame,
                                      Atlas::FS_Locator* out) {
  MapRecord& map = Map(node);
  return MapRecordHasImageFiles(map) && FileOf(map.imageFile, imageFrame, out);
}

bool MapQuerySlot::MapRecordAltFile(const Atlas::ObjectNode* node, std::int32_t imageFrame, Atlas::FS_Locator* out) {
  MapRecord& map = Map(node);
  return MapRecordHasImageFiles(map) && FileOf(map.alphaFile, imageFrame, out);
}

void MapQuerySlot::MapRecordSetFileRef(Atlas::ObjectNode* map, const Atlas::FS_Locator& file) {
  ::MapRecordSetFileRef(Map(map), VideoImage::Vid_FileLocator(file));
}

// The frame count goes along with the files. MapRecordIsMovie relies on it, so a count above 1
// left from the old file could make an empty map pass for a movie.
void MapQuerySlot::MapRecordClearFileRefs(Atlas::ObjectNode* map) {
  (Map(map)).imageFile.Clear();
  (Map(map)).alphaFile.Clear();
  (Map(map)).sequence.words[2] = 0;
}

bool MapQuerySlot::MapRecordIsProjectorCandidate(const Atlas::ObjectNode* node) {
  const MapRecord& map = Map(node);
  // params.truths belongs to projection 6, while the other projections keep numbers in
  // params.doubles, so truths[0] means something only after the projection test.
  return !(map.options & kMapOptionOff) && map.projection == 6 && map.params.truths[0] != 0;
}

bool MapQuerySlot::MapRecordIsProjector(const Atlas::ObjectNode* node) {
  if (!MapRecordIsProjectorCandidate(node)) return false;
  Atlas::FS_Locator file;
  // The name is tested before the disk, so existence is never asked of an empty locator. A
  // sequence is judged by the one file its locator gives for image 0.
  return FileOf((Map(node)).imageFile, 0, &file) && Atlas::FS_FileExists(file);
}

std::uint32_t MapQuerySlot::MapRecordBlendValue(const Atlas::ObjectNode* node, const Element*) {
  const std::uint32_t flags = (Map(node)).mapFlags;
  // Moves flag bits 16 and 17 down to bits 2 and 3. With only bit 17 set the result is 8, with
  // both set 12, and with neither 0.
  return (flags >> 16 & 1u) << 2 | (flags >> 17 & 1u) << 3;
}

void MapFactSlot::MapRecordFromFactRecords(MapRecord& map, const MapRecordBody& attributes,
                                           const MapExtraRecord* extension, std::int16_t role,
                                           std::int16_t usageType, std::int16_t channelCount) {
  MapRecordFromFACT(map, attributes, extension, role, usageType, channelCount);
}

// The slots are function statics, so they are built on the first call and stay in place until the
// program ends, as the services need when they hold on to the pointers. A second call installs the
// same objects again.
void MapRecords_Install() {
  static MapMaterialsSlot materials;
  Materials::Install(&materials);
  static MapRenderSlot render;
  MapRender::Install(&render);
  static MapQuerySlot queries;
  MapRecords::Install(&queries);
  static MapFactSlot fact;
  MapFactReading::Install(&fact);
  MapReading_Install();
}
