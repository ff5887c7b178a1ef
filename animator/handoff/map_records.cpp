/*
 * Writes an element's texture, reflection and shader maps into a render control stream, as records
 * that begin with four-character codes. WriteGroupMaps gathers a group's maps with
 * BuildEffectiveMapList and passes each to one of three writers, while WriteListMap writes a
 * single map with its body inline. The writers share MapState, which keeps a map's file index and
 * pooled body between calls, and whose reflection number, light number and earlier pass image must
 * be set before the lists are built and written. Optional records follow their map's body
 * directly, so their order is part of the format.
 */
#include "animator/handoff/map_records.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "animator/files/fact_record_services.h"
#include "animator/handoff/camera_render_services.h"
#include "animator/handoff/control_fields.h"
#include "animator/handoff/file_table_builder.h"
#include "animator/handoff/frame_values.h"
#include "animator/handoff/job_state.h"
#include "animator/handoff/light_render_services.h"
#include "animator/handoff/record_pool.h"
#include "animator/handoff/render_pass.h"
#include "animator/materials/map_render_services.h"
#include "animator/plugin_host/map_record_services.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/fact_records.h"
#include "animator/shell/group_render_services.h"
#include "base/env_exception.h"
#include "base/fourcc.h"
#include "base/math/matrix.h"

namespace {

using Atlas::MakeFourCC;

// A map with this projection goes to the shader writers whatever its class is.
constexpr std::int32_t kShaderProjection = 1000;
constexpr std::int32_t kProjectorProjection = 6;

MapRenderServices& Maps() { return MapRender::Require("map records"); }
MapRecordServices& Records() { return MapRecords::Require("map record queries"); }

// The cast keeps the bit pattern of negative values, so -1 goes out as FFFFFFFF hexadecimal.
void Word(Atlas::Strm_Stream& s, std::int32_t v) { Atlas::Strm_Write32(s, std::uint32_t(v)); }

// The frame here is the job's frame, not the image frame that MapImageFrame derives from it.
bool Renders(const Atlas::ObjectNode* map, std::int32_t frame) {
  return Records().MapRecordEnabled(map) && Records().MapRecordStartedAt(map, frame);
}

bool IsShader(const Atlas::ObjectNode* map) { return Maps().MapRecordGetProjection(map) == kShaderProjection; }

// The owner of a map seen from a group: the group itself, or its instance
// source, count as the group; any other owner places the map relative to it.
bool OwnedByGroup(const Element* owner, const Element* group) {
  if (owner == group) return true;
  GroupRenderServices* groups = GroupRender::Get();
  // Without the group services only the group itself counts. A map without an owner is then
  // foreign to a real group, just as it is with them.
  return groups && owner && owner == groups->Group_GetInstanceSource(group);
}

// The image file of the map at the frame: registered once for a single
// image or movie, the frame's file of a sequence every frame.  -1 when the
// map names none.
std::int32_t ImageFileIndex(const Atlas::ObjectNode* map, std::int32_t imageFrame, std::uint32_t usage) {
  MapJobState& state = MapState(map);
  const bool sequence = Maps().MapRecordIsSequence(map);
  // The stored index serves every later call for a still image or movie. A sequence skips it,
  // because each frame names another file.
  if (!sequence && state.fileIndex >= 0) return state.fileIndex;
  Atlas::FS_Locator file;
  // A failed lookup stores nothing, so the next call asks for the file again.
  if (!Records().MapRecordImageFile(map, imageFrame, &file)) return -1;
  const std::int32_t index = ControlFileNames().FileTableAdd(file, usage);
  if (!sequence) state.fileIndex = index;
  return index;
}

void WriteMapBody(Atlas::Strm_Stream& stream, MapRecordBody& record) {
  FactRecords::Require("FACT record writers").TransferMapRecord(stream, &record, 256, 1);
}

// The array of five takes four characters and the closing zero, so a code literal of another
// length does not compile.
void WriteFloatRecord(Atlas::Strm_Stream& stream, const char (&code)[5], double value) {
  Atlas::WriteFourCC(stream, MakeFourCC(code));
  Atlas::Strm_WriteFloat(stream, float(value));
}

void WriteFalloff(Atlas::Strm_Stream& stream, const char (&code)[5], const float (&falloff)[3]) {
  // The record is left out only when all three values are zero. A falloff of 0, 0, 5 writes the
  // code and all three floats.
  if (falloff[0] == 0 && falloff[1] == 0 && falloff[2] == 0) return;
  Atlas::WriteFourCC(stream, MakeFourCC(code));
  for (float f : falloff) Atlas::Strm_WriteFloat(stream, f);
}

// 'ABLD' of list maps: bit 0 for blend kind 18, bit 1 for kind 19.
void WriteListBlend(Atlas::Strm_Stream& stream, const Atlas::ObjectNode* map) {
  const std::int32_t kind = Maps().MapRecordBlendKind(map);
  if (kind != 18 && kind != 19) return;
  Atlas::WriteFourCC(stream, MakeFourCC("ABLD"));
  Atlas::Strm_Write32(stream, kind == 18 ? 1u : 2u);
}

// The image of a cube (4) or mirror (5) map, made in an earlier pass.
const Atlas::FS_Locator* EarlierPassImage(const Atlas::ObjectNode* map) {
  // The result points into the map's state, so use it before that state changes. Null sends
  // WriteReflectionMap on to the map's own image file.
  const std::int32_t projection = Maps().MapRecordGetProjection(map);
  if (projection != 4 && projection != 5) return nullptr;
  const MapJobState& state = MapState(map);
  return state.image.IsEmpty() ? nullptr : &state.image;
}

void WriteShaderBody(Atlas::Strm_Stream& stream, const Element* owner, const Atlas::ObjectNode* map,
                     const Atlas::Matrix4* relative, double time) {
  ShaderRecord record;
  Maps().BuildShaderRecord(owner, map, relative, nullptr, &record, time);
  MapJobState& state = MapState(map);
  // The data file is registered once per map. A shader that has none keeps a negative index and is
  // asked again on the next call.
  if (state.fileIndex < 0) {
    Atlas::FS_Locator data;
    if (Maps().ShaderDataFile(map, &data)) state.fileIndex = ControlFileNames().FileTableAdd(data, kUsageShaderData);
  }
  // The index is set after BuildShaderRecord has filled the record, since it comes from the file
  // table and not from the map.
  record.fileIndex = state.fileIndex;
  // The length varies with the shader's data: the fixed head plus the bytes in data, unlike the
  // constant 256 of a map body.
  FactRecords::Require("FACT record writers")
      .TransferShaderRecord(stream, &record, std::int32_t(kShaderRecordHeadSize + record.data.size()), 1);
}

void WriteShaderParameters(Atlas::Strm_Stream& stream, const Atlas::ObjectNode* map) {
  const std::vector<ShaderParameterEntry> entries = Maps().ShaderParameterList(map);
  if (entries.empty()) return;
  Atlas::WriteFourCC(stream, MakeFourCC("SHA2"));
  FactRecords::Require("FACT record writers").WriteShaderParameterList(stream, entries);
}

// Callers run this before they register the file or write the map's body, so a missing image stops
// the job with neither done for that map.
void CheckPrepared(const Atlas::ObjectNode* map, const Atlas::FS_Locator& file) {
  if (!Maps().MapImagePrepared(map, file)) throw MapImageMissingX(file);
}

// Walks a map list in order, expanding inherited lists in place.
void CollectMaps(const Atlas::ObjectNode* first, const Element* group, int depth,
                 std::vector<const Atlas::ObjectNode*>* list) {
  // Depths 0 to 64 are walked. A loop therefore ends after 65 nested lists, with its maps listed
  // repeatedly, instead of exhausting the stack.
  if (depth > 64) return;  // an inheritance loop
  MapRenderServices& maps = Maps();
  GroupRenderServices* groups = GroupRender::Get();
  for (const Atlas::ObjectNode* map = first; map; map = Atlas::ObjectNodeNext(map)) {
    const std::int32_t mapClass = maps.MapRecordClass(map);
    const Element* owner = maps.MapRecordOwner(map);
    // Kind 0 stands for a map without an owner, which then counts as neither group nor material.
    const std::uint16_t ownerKind = owner ? Atlas::ObjectNodeKind(owner) : 0;
    const bool groupOrMaterial = ownerKind == kKindGroup || ownerKind == kKindMaterial;
    if (mapClass == 3) {
      // The parent is that of the map's owner, so each nested call climbs one level, while group
      // stays the one being rendered. With the parent's maps P and Q, a list of A, this map and B
      // becomes A, P, Q, B. A disabled inheriting map adds nothing.
      if (Records().MapRecordEnabled(map))
        if (const Element* parent = Element_GetParent(owner))
          CollectMaps(Element_GetTextureMaps(parent), group, depth + 1, list);
      continue;
    }
    // Classes other than 2 and 3 are listed even when disabled; the group writers drop those later
    // through Renders.
    if (mapClass != 2) {
      list->push_back(map);
      continue;
    }
    const std::int32_t projection = maps.MapRecordGetProjection(map);
    // Without the group services the flags are 0, so the reflections of groups and materials are
    // left out below.
    const std::uint32_t ownerFlags = groups && owner ? groups->Group_RenderFlags(owner) : 0;
    if (projection != 4 && projection != 5) {
      // A group or material lets its reflections through with bit 1.
      if (!groupOrMaterial || (ownerFlags & (1u << 1))) list->push_back(map);
      continue;
    }
    // Cube and mirror maps need a reflection number above 0 and bit 2 of the owner's flags. A
    // material's map also needs the group itself to render, and such maps of any other kind of
    // owner are not listed.
    const bool numbered = MapState(map).reflectionNumber > 0;
    if (ownerKind == kKindGroup && (ownerFlags & (1u << 2)) && numbered) list->push_back(map);
    else if (ownerKind == kKindMaterial && (ownerFlags & (1u << 2)) && numbered && groups &&
             groups->Group_Renders(group))
      list->push_back(map);
  }
}


// The body rule of the group forms: pooled unless the map says it changes
// (flag bit 1, another owner, a projector, animated, a numbered sequence).
bool ShareableMap(const Atlas::ObjectNode* map, bool foreign) {
  // A shared body has to be the same for each use. A foreign map is placed relative to the group,
  // so its body would differ from group to group, and an animated one would differ from frame to
  // frame.
  MapRenderServices& maps = Maps();
  return !(maps.MapRecordFlags(map) & (1u << 1)) && !foreign &&
         maps.MapRecordGetProjection(map) != kProjectorProjection && !maps.MapRecordAnimated(map) &&
         !maps.MapRecordIsSequence(map);
}

// 'TMMN' or 'RMMN' in a group: the code and the body, placed relative to the
// group when another element owns the map.
void WriteGroupMapBody(Atlas::Strm_Stream& stream, Atlas::FourCC code, std::int32_t* cached, bool shareable,
                       const Element* group, const Atlas::ObjectNode* map, std::int32_t fileIndex,
                       std::int32_t imageFrame, double time) {
  MapRenderServices& maps = Maps();
  const Element* owner = maps.MapRecordOwner(map);
  const bool foreign = !OwnedByGroup(owner, group);
  WritePooledRecord(stream, code, cached, shareable, [&](Atlas::Strm_Stream& s) {
    Atlas::Matrix4 relative;
    // When no relative matrix can be had, the map is built with a null one, as if the group owned
    // it.
    const bool placed = foreign && maps.MapRecordRelativeMatrix(map, group, time, &relative);
    MapRecordBody record;
    BuildMapRecord(owner, map, placed ? &relative : nullptr, nullptr, fileIndex, &record, time);
    // Set after BuildMapRecord, which fills the record but leaves the image frame to its callers.
    record.frameIndex = imageFrame;
    WriteMapBody(s, record);
  });
}

}  // namespace

// The locator is kept beside the message, so a handler can get at the file without parsing the
// text.
MapImageMissingX::MapImageMissingX(const Atlas::FS_Locator& file)
    : SceneRecordX("The map image " + file.PathString() + " cannot be found or prepared."), file_(file) {}

std::int32_t MapImageFrame(const Atlas::ObjectNode* map, std::int32_t frame, double time) {
  // The frame count is assigned before the frame is asked for; keep this order. The result picks
  // the file of a sequence and is also the frame number written for a movie.
  Maps().AssignFrameCount(JobFrameCounts(), map);
  return Maps().MapRecordFrameAt(map, frame, time);
}

void BuildMapRecord(const Element* owner, const Atlas::ObjectNode* map, const Atlas::Matrix4* relative,
                    const Atlas::Matrix4* view, std::int32_t fileIndex, MapRecordBody* out, double time) {
  Maps().ComputeMapParameters(owner, map, relative, view, out, time);
  // The index goes in last, so that nothing ComputeMapParameters puts into the record can replace
  // it.
  out->fileIndex = fileIndex;
}

// The fields have no tags or lengths of their own, so their order and widths are the format. The
// switch is a single byte between four-byte values, which leaves the floats after it unaligned.
void WriteMapHDRBlock(Atlas::Strm_Stream& stream, const Atlas::ObjectNode* map, double time) {
  const MapHDRControlValues s = Maps().UpdateMapHDRSettings(map, time);
  Atlas::WriteFourCC(stream, MakeFourCC("HDRI"));
  Word(stream, s.value1);
  Atlas::Strm_WriteFloat(stream, s.real1);
  Word(stream, s.value2);
  Atlas::Strm_WriteFloat(stream, s.real2);
  Word(stream, s.value3);
  Atlas::Strm_Write8(stream, s.on ? 1 : 0);
  // A value below 0.01 goes out as 0.01, so a setting of 0 never reaches the stream as zero.
  Atlas::Strm_WriteFloat(stream, AtLeast(s.real3, 0.01));
  Atlas::Strm_WriteFloat(stream, s.real4);
  // The stream holds one more than the setting: a stored 0 is written as 1.
  Atlas::Strm_WriteFloat(stream, s.stored + 1);
}

void WriteTextureMap(Atlas::Strm_Stream& stream, const Element* group, const Atlas::ObjectNode* map,
                     std::uint32_t mapSwitches, std::int32_t frame, double time) {
  // A map that is switched off, disabled or not yet started writes nothing at all, so none of its
  // optional records can end up behind another map's body.
  if (!(mapSwitches & kSwitchTextureMaps) || !Renders(map, frame)) return;
  MapRenderServices& maps = Maps();
  const bool foreign = !OwnedByGroup(maps.MapRecordOwner(map), group);
  const std::int32_t imageFrame = MapImageFrame(map, frame, time);
  const std::int32_t fileIndex = ImageFileIndex(map, imageFrame, kUsageInput);
  WriteGroupMapBody(stream, MakeFourCC("TMMN"), &MapState(map).cached, ShareableMap(map, foreign), group, map,
                    fileIndex, imageFrame, time);
  Atlas::FS_Locator alpha;
  // Flag bit 3 suppresses the second file. It is looked up with the same image frame as the main
  // file, which keeps the two in step through a sequence.
  if (!(maps.MapRecordFlags(map) & (1u << 3)) && Records().MapRecordAltFile(map, imageFrame, &alpha)) {
    Atlas::WriteFourCC(stream, MakeFourCC("TALP"));
    WriteFileIndex(stream, alpha, kUsageInput);
  }
  // All frames of a movie share one file index, so the frame needs a record of its own. It stands
  // outside the body, which may be a pooled one.
  if (maps.MapRecordIsMovie(map)) {
    Atlas::WriteFourCC(stream, MakeFourCC("TFRM"));
    Word(stream, imageFrame);
  }
  const MapOptionValues options = maps.MapRecordOptions(map, time);
  // An opacity of exactly 1 is expressed by leaving the record out; 0.5 writes the code and 0.5.
  if (options.opacity != 1) WriteFloatRecord(stream, "TOPA", options.opacity);
  WriteFalloff(stream, "TFAL", options.falloff);
  if (const std::uint32_t blend = Records().MapRecordBlendValue(map, group)) {
    Atlas::WriteFourCC(stream, MakeFourCC("ABLD"));
    Atlas::Strm_Write32(stream, blend);
  }
  // Only a map that was given a light number above 0 gets this record. The word after the number
  // says whether a matrix follows: 1 and sixteen values, or 0 and nothing.
  if (const std::int32_t light = MapState(map).lightNumber; light > 0) {
    Atlas::WriteFourCC(stream, MakeFourCC("PIND"));
    Word(stream, light);
    Atlas::Matrix4 projector;
    if (maps.MapRecordProjectorMatrix(map, time, &projector)) {
      Word(stream, 1);
      WriteMatrix16(stream, projector);
    } else {
      Word(stream, 0);
    }
  }
  const std::int32_t type = maps.MapRecordType(map);
  if (type == 1) {
    if (options.displacement != 0) WriteFloatRecord(stream, "TDIS", options.displacement);
    if (options.seaLevel != 0) WriteFloatRecord(stream, "DSEA", options.seaLevel);
  } else if (type == 2) {
    // The clip value is written even when it is 0, unlike the displacement values, which are left
    // out at 0.
    WriteFloatRecord(stream, "TCLP", options.clip);
  }
  WriteMapHDRBlock(stream, map, time);
}

void WriteReflectionMap(Atlas::Strm_Stream& stream, const Element* group, const Atlas::ObjectNode* map,
                        std::uint32_t mapSwitches, std::int32_t frame, double time) {
  if (!(mapSwitches & kSwitchReflectionMaps) || !Renders(map, frame)) return;
  MapRenderServices& maps = Maps();
  const bool foreign = !OwnedByGroup(maps.MapRecordOwner(map), group);
  const std::int32_t imageFrame = MapImageFrame(map, frame, time);
  std::int32_t fileIndex = -1;
  bool hasImage = true;
  if (const Atlas::FS_Locator* made = EarlierPassImage(map)) {
    // The index of an earlier pass's image is not kept in MapState, so a new image made for
    // another frame is picked up. The preparation check applies only to the map's own files.
    fileIndex = ControlFileNames().FileTableAdd(*made, kUsageTemporary);
  } else {
    Atlas::FS_Locator file;
    hasImage = Records().MapRecordImageFile(map, imageFrame, &file);
    if (hasImage) {
      CheckPrepared(map, file);
      fileIndex = ImageFileIndex(map, imageFrame, kUsageInput);
    }
  }
  // Without an image the body goes to the pool anew every frame.
  std::int32_t fresh = 0;
  // The throwaway slot leaves the map's cached entry alone, so a body with file index -1 is not
  // reused once an image is found.
  std::int32_t* cached = hasImage ? &MapState(map).cached : &fresh;
  WriteGroupMapBody(stream, MakeFourCC("RMMN"), cached, ShareableMap(map, foreign), group, map, fileIndex, imageFrame,
                    time);
  if (maps.MapRecordIsMovie(map)) {
    Atlas::WriteFourCC(stream, MakeFourCC("RFRM"));
    Word(stream, imageFrame);
  }
  const MapOptionValues options = maps.MapRecordOptions(map, time);
  if (options.opacity != 1) WriteFloatRecord(stream, "ROPA", options.opacity);
  WriteMapHDRBlock(stream, map, time);
}

void WriteShaderMap(Atlas::Strm_Stream& stream, const Element* group, const Atlas::ObjectNode* map,
                    std::uint32_t mapSwitches, std::int32_t frame, double time) {
  if (!(mapSwitches & kSwitchShaderMaps) || !Renders(map, frame)) return;
  MapRenderServices& maps = Maps();
  const Element* owner = maps.MapRecordOwner(map);
  const bool foreign = !OwnedByGroup(owner, group);
  // Shaders are tested for less than ShareableMap asks of images: only a foreign owner or
  // animation keeps the body out of the pool.
  const bool shareable = !foreign && !maps.MapRecordAnimated(map);
  WritePooledRecord(stream, MakeFourCC("SHAD"), &MapState(map).cached, shareable, [&](Atlas::Strm_Stream& s) {
    Atlas::Matrix4 relative;
    const bool placed = foreign && maps.MapRecordRelativeMatrix(map, group, time, &relative);
    WriteShaderBody(s, owner, map, placed ? &relative : nullptr, time);
  });
  // Parameters, falloff and blend go to the stream after the body and outside the pooled part, so
  // they are written anew on each call.
  WriteShaderParameters(stream, map);
  WriteFalloff(stream, "SFAL", maps.MapRecordOptions(map, time).falloff);
  if (const std::uint32_t blend = Records().MapRecordBlendValue(map, group)) {
    Atlas::WriteFourCC(stream, MakeFourCC("ABLD"));
    Atlas::Strm_Write32(stream, blend);
  }
}

void CheckReflectionImageShapes(const std::vector<const Atlas::ObjectNode*>& maps) {
  std::vector<MapImageFile> checks;
  for (const Atlas::ObjectNode* map : maps) {
    if (!map || IsShader(map) || Maps().MapRecordClass(map) != 2 || !Records().MapRecordEnabled(map)) continue;
    // A map can be listed more than once, for instance when several groups inherit it. A list of
    // A, B, A gives two checks.
    if (std::find_if(checks.begin(), checks.end(), [&](const MapImageFile& c) { return c.map == map; }) !=
        checks.end())
      continue;
    // The first image stands for a sequence: its frames share one shape.
    Atlas::FS_Locator file;
    // Maps without an image file are left out. If none has one, the check below is not run.
    if (Records().MapRecordImageFile(map, 0, &file)) checks.push_back({map, file});
  }
  // The check has told the user why; the job stops as if cancelled.
  if (!checks.empty() && !Maps().MapRecordCheckImageShapes(checks)) throw User_KeyCancelX();
}

// The order is camera projector maps, then the master's own and inherited maps, then the world
// maps of type 11. Type 11 maps need bit 0 of the master's render flags, and a camera needs its
// flag bit 29 and must reach the group.
bool BuildEffectiveMapList(const Element* master, const Element* group, std::int32_t,
                           std::vector<const Atlas::ObjectNode*>* list) {
  list->clear();
  try {
    MapRenderServices& maps = Maps();
    if (CameraRenderServices* cameras = CameraRender::Get())
      for (Element* camera = Element_FirstOfKind(kKindCamera); camera; camera = Element_NextOfKind(camera))
        if (Element_FlagBit29(camera) && cameras->CameraProjectionReaches(camera, group))
          for (auto* map = Element_GetTextureMaps(camera); map; map = Atlas::ObjectNodeNext(map))
            if (maps.MapRecordGetProjection(map) == kProjectorProjection) list->push_back(map);
    CollectMaps(Element_GetTextureMaps(master), group, 0, list);
    GroupRenderServices* groups = GroupRender::Get();
    if (groups && (groups->Group_RenderFlags(master) & 1u))
      for (Element* world = Element_FirstOfKind(kKindWorld); world; world = Element_NextOfKind(world))
        for (auto* map = Element_GetTextureMaps(world); map; map = Atlas::ObjectNodeNext(map))
          if (maps.MapRecordType(map) == 11) list->push_back(map);
  } catch (const std::bad_alloc&) {
    // A half-built list is dropped, so false comes with an empty list. Exceptions other than
    // running out of memory pass through to the caller.
    list->clear();
    return false;
  }
  return true;
}

void WriteGroupMaps(Atlas::Strm_Stream& stream, const Element* master, const Element* group,
                    std::uint32_t mapSwitches, std::int32_t frame, double time, std::int32_t passKind) {
  if (!(mapSwitches & (kSwitchTextureMaps | kSwitchReflectionMaps | kSwitchShaderMaps))) return;
  std::vector<const Atlas::ObjectNode*> list;
  BuildEffectiveMapList(master, group, passKind, &list);
  MapRenderServices& maps = Maps();
  // The list is written from its end: with camera map C, own maps A and B and world map W, the
  // stream gets W, B, A, C.
  for (auto it = list.rbegin(); it != list.rend(); ++it) {
    const Atlas::ObjectNode* map = *it;
    // The shader test has to come before the class test, or a shader map of class 2 would be
    // written as a reflection image.
    if (IsShader(map)) WriteShaderMap(stream, group, map, mapSwitches, frame, time);
    else if (maps.MapRecordClass(map) == 2) WriteReflectionMap(stream, group, map, mapSwitches, frame, time);
    else WriteTextureMap(stream, group, map, mapSwitches, frame, time);
  }
}

bool IsFlatImageMap(const Atlas::ObjectNode* map) {
  const std::int32_t type = Maps().MapRecordType(map);
  return Maps().MapRecordGetProjection(map) == 1 && type >= 21 && type <= 23;
}

// Fits the image rectangle to a target, the light's size or the pass's picture, and replaces the
// scale and centre in the record. The scale is stored as a reciprocal, image units per target
// unit, and the centre is in image units. With no light and no pass the target is 1 by 1.
void PlaceFlatImage(const Atlas::ObjectNode* map, const Element* owner, const RenderPass* pass, double time,
                    MapRecordBody* record) {
  MapRenderServices& maps = Maps();
  const bool light = owner && Atlas::ObjectNodeKind(owner) == kKindLight;
  const std::int32_t lightType =
      light && LightRender::Get() ? LightRender::Get()->GetLightSettings(owner).type : 0;
  double W = 1, H = 1;
  if (light) {
    const bool area = lightType == 7;
    W = ChannelDouble(owner, area ? 5040 : 4010, time);
    H = ChannelDouble(owner, area ? 5050 : 4020, time);
  } else if (pass) {
    // Layout mode 1 fits the image to a quarter of the width: 4000 gives 1000.
    W = pass->spec.layoutMode == 1 ? pass->spec.width / 4 : pass->spec.width;
    H = pass->spec.height;
  }
  const FWRect rect = maps.MapRecordImageRect(map);
  // An empty rectangle counts as one unit wide or high, which keeps the divisions below finite.
  const double w = rect.Width() == 0 ? 1 : rect.Width();
  const double h = rect.Height() == 0 ? 1 : rect.Height();
  const FlatPlacement p = maps.MapRecordFlatPlacement(map, time);
  // The vertical scale is negative because the image is flipped. A 500 by 500 image on a 1000 by
  // 500 pass gives 2 and -1. Without fitX the width follows the height, giving 1 and -1. Without
  // only fitY the height follows the width, giving 2 and -2.
  double sx = W / w, sy = -H / h;
  if (!p.fitX) sx = -sy;
  else if (!p.fitY) sy = -sx;
  // The fitted scales are kept before the map's own scaling, so that the light branch can recover
  // that scaling as a ratio.
  const double sx0 = sx, sy0 = sy;
  sx *= p.scaleX;
  sy *= p.scaleY;
  if (light) sy = -sy;
  // This return has to come before the divisions by the scales. 1e10 stands in for the reciprocal
  // of zero, and the offsets are ignored.
  if (sx == 0 || sy == 0 || sx0 == 0 || sy0 == 0) {
    // A zero size or scale has no placement to compute.
    record->scale[0] = sx == 0 ? 1e10 : 1 / sx;
    record->scale[1] = sy == 0 ? 1e10 : 1 / sy;
    record->scale[2] = 0;
    record->centre[0] = rect.left;
    record->centre[1] = rect.top;
    return;
  }
  // Centres the image by moving it half the leftover space, in image units. With a target 1000
  // wide, an image 500 wide and sx 1, cx is -250; with sx 2 the image fills the width and cx is 0.
  const double cx = -(W - sx * w) / (2 * sx), cy = -(H - sy * h) / (2 * sy);
  // Offsets are fractions of the target, turned into image units. An offsetA of 0.1 on a width of
  // 1000 with sx 2 moves the origin by -50.
  double D = -p.offsetA * W / sx, C = p.offsetB * H / sy;
  // Moves a light's origin by half the image, divided by the map's own scale. For lights sy was
  // negated after sy0 was taken, so their ratio is minus scaleY and the first term of C is
  // positive. C is also negated here, which must happen before the centring is added.
  if (light) {
    C = -0.5 * h / (sy / sy0) - C;
    D = D + 0.5 * w / (sx / sx0);
  }
  D += cx;
  C += cy;
  if (!light && pass && pass->sizeOverride) {
    // Half the difference between the full and the overriding size, less the shift, in image
    // units. A width of 1000 overridden by 800 with no shift and sx 2 adds 50.
    D += ((W - pass->overrideWidth) / 2 - pass->spec.shiftX) / sx;
    C += ((H - pass->overrideHeight) / 2 - pass->spec.shiftY) / sy;
  }
  record->scale[0] = sx == 0 ? 1e10 : 1 / sx;
  record->scale[1] = sy == 0 ? 1e10 : 1 / sy;
  record->scale[2] = 0;
  // The placement's offset is the image origin; the rectangle's corner is
  // added to it.
  record->centre[0] = D + rect.left;
  record->centre[1] = C + rect.top;
  if (light && lightType != 2 && lightType != 7) {
    // Channel 2010 is used as a full angle in degrees and halved here. An angle of 90 has tangent
    // 1, so a size of 200 by 200 gives 100. The floor of 1e-6 keeps the division finite at angle
    // 0.
    const double t = std::max(std::tan(ChannelDouble(owner, 2010, time) * M_PI / 180 / 2), 1e-6);
    record->scale[2] = std::max(W, H) / 2 / t;
  }
}

// Makes no test of switches, enabling or start frame, so the caller decides which maps are
// written.
void WriteListMap(Atlas::Strm_Stream& stream, const Atlas::ObjectNode* map, std::int32_t frame, double time,
                  const RenderPass* pass) {
  MapRenderServices& maps = Maps();
  const Element* owner = maps.MapRecordOwner(map);
  if (IsShader(map)) {
    // A local slot, with sharing off, keeps this body out of the map's cached entry, which the
    // group writers use.
    std::int32_t inlineOnly = -1;
    WritePooledRecord(stream, MakeFourCC("SHAD"), &inlineOnly, false,
                      [&](Atlas::Strm_Stream& s) { WriteShaderBody(s, owner, map, nullptr, time); });
    WriteShaderParameters(stream, map);
    WriteFalloff(stream, "SFAL", maps.MapRecordOptions(map, time).falloff);
    WriteListBlend(stream, map);
    return;
  }
  const std::int32_t imageFrame = MapImageFrame(map, frame, time);
  std::int32_t fileIndex = -1;
  Atlas::FS_Locator file;
  // A map without an image is still written, with file index -1.
  if (Records().MapRecordImageFile(map, imageFrame, &file)) {
    CheckPrepared(map, file);
    fileIndex = ControlFileNames().FileTableAdd(file, kUsageInput);
  }
  MapRecordBody record;
  BuildMapRecord(owner, map, nullptr, nullptr, fileIndex, &record, time);
  record.frameIndex = imageFrame;
  // Must follow BuildMapRecord, whose scale and centre it replaces, and come before the body is
  // written.
  if (IsFlatImageMap(map)) PlaceFlatImage(map, owner, pass, time, &record);
  Atlas::WriteFourCC(stream, MakeFourCC("RMMN"));
  // The body's length, which must match the size that WriteMapBody transfers.
  Word(stream, 256);
  WriteMapBody(stream, record);
  if (maps.MapRecordIsMovie(map)) {
    Atlas::WriteFourCC(stream, MakeFourCC("RFRM"));
    Word(stream, imageFrame);
  }
  const MapOptionValues options = maps.MapRecordOptions(map, time);
  if (options.opacity != 1) WriteFloatRecord(stream, "ROPA", options.opacity);
  WriteListBlend(stream, map);
  WriteMapHDRBlock(stream, map, time);
}
