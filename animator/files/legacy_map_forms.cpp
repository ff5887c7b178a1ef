/*
 * Builds map records from two FORM layouts found in object files. Both readers walk the whole body
 * first, gathering into local objects, and create the map only when the body proved sufficient, so
 * damage met during the walk leaves no map behind. ReadParameterMap collects a ParameterMapParts
 * and ApplyParameterParts copies it over in a fixed order. ReadLightWaveMap fills a description
 * and a pending import step and hangs both on the map. Results leave through release(), which
 * passes ownership to the caller.
 */
#include "animator/files/legacy_map_forms.h"

#include <algorithm>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "animator/files/chunk_body.h"
#include "animator/files/fact_record_transfer.h"
#include "animator/files/lightwave_map_blocks.h"
#include "animator/files/locator_forms.h"
#include "animator/files/map_fact_reading.h"
#include "animator/files/map_record_chunks.h"
#include "animator/files/map_record_rules.h"
#include "animator/files/procedure_parameter_chunks.h"
#include "animator/scene/fact_records.h"
#include "animator/scene/materials_services.h"
#include "animator/scene/map_record.h"
#include "base/files/strm_stream.h"

using Atlas::FourCC;
using Atlas::MakeFourCC;
using Atlas::Strm_Stream;

namespace {

// A map made here and not yet handed over is freed as the materials free
// maps.
struct MapFree {
  // Never called with null by the owner, as unique_ptr skips its deleter for an empty pointer.
  void operator()(MapRecord* map) const { Materials::Require("materials").MapRecordListFree(map); }
};
using NewMap = std::unique_ptr<MapRecord, MapFree>;

NewMap CreateMap(Element* owner) {
  return NewMap(static_cast<MapRecord*>(Materials::Require("materials").MapRecordCreateDefault(owner)));
}

// Everything a 'MAPP' body says, gathered before the map is made: its
// chunks come in any order.
struct ParameterMapParts {
  // Counts toward the 2 that ReadParameterMap demands: 'TMAP' with 'TMEI' gives 1 + 1, 'PMAP' sets
  // 2 by itself, and 'TMAP' alone stays at 1 and yields no map.
  std::int32_t parts = 0;
  // 1 after 'TMAP', 2 after 'RMAP', 3 after 'PMAP'.
  std::int16_t kind = 0;
  std::int16_t usageType = 0;
  // Used when there is no 'CCNL' chunk; a stored count of 0 means 3 as well.
  std::int16_t channelCount = 3;
  MapRecordBody record;
  MapExtraRecord extension;
  bool extensionRead = false;
  // These flags tell a value that was read, even a 0, from one that never came, so that absent
  // chunks leave the new map's own values alone.
  bool cmulRead = false, opacityRead = false, falloffRead = false, clipRead = false, displaceRead = false;
  bool sequenceRead = false, hdriRead = false;
  std::int32_t cmul = 0;
  double opacity = 0, falloff[3] = {}, clip = 0, displace = 0;
  MovieSequence sequence;
  MapHDRSettings hdri;
  VideoImage::Vid_FileLocator images[2];
  bool imageRead[2] = {};
  std::unique_ptr<ShaderValueSet> shaderValues;
};

// Takes four bytes and keeps the lower half: 0x00010003 gives 3.
std::int16_t Low16(Strm_Stream& s) { return std::int16_t(Atlas::Strm_Read32(s) & 0xFFFFu); }

void ReadParameterChunk(const ProjectChunk& c, Strm_Stream& b, ParameterMapParts& p) {
  const auto size = std::int32_t(c.size);
  if (c.IsForm()) {
    switch (c.formType) {
      case MakeFourCC("TRGB"): p.imageRead[0] = ReadSequenceLocatorForm(b, c.size, p.images[0]); return;
      case MakeFourCC("TALA"): p.imageRead[1] = ReadSequenceLocatorForm(b, c.size, p.images[1]); return;
      // The two ids differ in the flag passed on and share one slot, so the later chunk replaces
      // the earlier.
      case MakeFourCC("TPRO"): p.shaderValues = ReadProcedureParameters(b, c.size, true); return;
      case MakeFourCC("TPRC"): p.shaderValues = ReadProcedureParameters(b, c.size, false); return;
      case MakeFourCC("HDRI"):
        MapHDRSettingsRead(p.hdri, b, c.size);
        p.hdriRead = true;
        return;
      default: return;
    }
  }
  switch (c.id) {
    case MakeFourCC("TMAP"):
    case MakeFourCC("RMAP"):
      // Starts from a fresh record, so nothing from an earlier record chunk can remain.
      p.record = MapRecordBody();
      TransferTextureMap(b, &p.record, size, 0);
      p.kind = c.id == MakeFourCC("TMAP") ? 1 : 2;
      ++p.parts;
      return;
    case MakeFourCC("PMAP"):
      p.kind = 3;
      // Assigned, not added: this chunk stands for the whole pair.
      p.parts = 2;
      return;
    case MakeFourCC("TMEI"):
    case MakeFourCC("RMEI"):
      p.extension = MapExtraRecord();
      TransferTextureMapExtra(b, &p.extension, size, 0);
      p.extensionRead = true;
      ++p.parts;
      return;
    case MakeFourCC("TATR"): {
      // Read for its bounds only: maps write this record unset, so the map
      // model takes nothing from it.
      MaterialAttributes attributes;
      TransferMaterialAttributesAt(b, &attributes, size, 0);
      return;
    }
    case MakeFourCC("PFAB"): p.usageType = Low16(b); return;
    case MakeFourCC("CCNL"): {
      const std::int16_t count = Low16(b);
      p.channelCount = count == 0 ? 3 : count;
      return;
    }
    case MakeFourCC("CMUL"):
      p.cmul = std::int32_t(Atlas::Strm_Read32(b));
      p.cmulRead = true;
      return;
    case MakeFourCC("OPAC"):
      p.opacity = Atlas::Strm_ReadDouble(b);
      p.opacityRead = true;
      return;
    case MakeFourCC("FALL"):
      for (double& v : p.falloff) v = Atlas::Strm_ReadDouble(b);
      p.falloffRead = true;
      return;
    case MakeFourCC("CLIP"):
      p.clip = Atlas::Strm_ReadDouble(b);
      p.clipRead = true;
      return;
    case MakeFourCC("DSPL"):
      p.displace = Atlas::Strm_ReadDouble(b);
      p.displaceRead = true;
      return;
    case MakeFourCC("MSEQ"):
      ReadMapSequence(b, p.sequence);
      p.sequenceRead = true;
      return;
    default: return;
  }
}

// Order matters: the map is set up for its kind, then filled from the records, then overwritten by
// the chunks that were read, so a chunk wins over a record for the same field.
void ApplyParameterParts(ParameterMapParts& p, MapRecord& map) {
  MapRecordCreate(map, p.kind);
  map.mapType = p.usageType;
  map.channelUse = p.channelCount;
  if (p.kind != 3) {
    // Without the reading service the records are passed over and the map gets just the chunk
    // settings.
    if (MapFactReadServices* fact = MapFactReading::Get())
      fact->MapRecordFromFactRecords(map, p.record, p.extensionRead ? &p.extension : nullptr, p.kind, p.usageType,
                                     p.channelCount);
  }
  for (int i = 0; i < 2; ++i)
    if (p.imageRead[i]) (i == 0 ? map.imageFile : map.alphaFile) = p.images[i];
  if (p.cmulRead) map.multiplyLevel = p.cmul;
  if (p.opacityRead) map.opacity = p.opacity;
  if (p.falloffRead) std::copy(std::begin(p.falloff), std::end(p.falloff), map.falloff);
  if (p.clipRead) map.colorScale = p.clip;
  if (p.hdriRead) map.hdr = p.hdri;
  if (p.displaceRead) map.displaceScale = p.displace;
  if (p.sequenceRead) map.sequence = p.sequence;
  // The projection is tested last, when the records have been applied. Parameters that find no
  // place here are freed with the parts.
  if ((p.kind == 1 || p.kind == 2) && map.projection == kProjectionShaderMap && p.shaderValues)
    map.params.shaderValues = std::move(p.shaderValues);
}

// A name text as its strings: each ends at a zero byte or at the text's end;
// empty ones are dropped.
std::vector<std::string> NameStrings(Strm_Stream& b, std::uint32_t size) {
  // Read a piece at a time: the text grows only by what the file holds.
  std::string bytes;
  char piece[1024];
  for (std::uint32_t left = size; left > 0;) {
    // A text of 2500 bytes comes in pieces of 1024, 1024 and 452.
    const std::uint32_t n = std::min<std::uint32_t>(left, sizeof piece);
    b.Read(piece, n);
    bytes.append(piece, n);
    left -= n;
  }
  std::vector<std::string> out;
  std::size_t from = 0;
  while (from < bytes.size()) {
    // The bytes a, b, 0, 0, c give "ab" and "c": the second zero is found at its own start, so the
    // empty string between is passed over.
    std::size_t to = bytes.find('\0', from);
    if (to == std::string::npos) to = bytes.size();
    if (to > from) out.push_back(bytes.substr(from, to - from));
    from = to + 1;
  }
  return out;
}

}  // namespace

LwssRecord* LwssRecordInit(LwssRecord* record) {
  *record = LwssRecord();
  record->first = 1;
  return record;
}

LwrmRecord* LwrmRecordInit(LwrmRecord* record) {
  *record = LwrmRecord();
  record->mode = 3;
  return record;
}

// An exception from the walk frees the parts, and one from ApplyParameterParts frees the map
// through NewMap.
MapRecord* ReadParameterMap(Strm_Stream& s, std::uint32_t size, Element* owner) {
  ParameterMapParts parts;
  WalkChunks(s, size, [&](const ProjectChunk& c, Strm_Stream& b) { ReadParameterChunk(c, b, parts); });
  if (parts.parts != 2) return nullptr;
  NewMap map = CreateMap(owner);
  if (!map) return nullptr;
  ApplyParameterParts(parts, *map);
  return map.release();
}

bool IsLightWaveMapForm(FourCC formType) {
  static const FourCC kTypes[] = {MakeFourCC("LWMB"), MakeFourCC("LWMC"), MakeFourCC("LWMD"),
                                  MakeFourCC("LWMF"), MakeFourCC("LWML"), MakeFourCC("LWMR"),
                                  MakeFourCC("LWMS"), MakeFourCC("LWMT"), MakeFourCC("LWRF")};
  return std::find(std::begin(kTypes), std::end(kTypes), formType) != std::end(kTypes);
}

namespace {

// A block's bytes: the chunk's body when it is a whole block, else the
// block of the reader's defaults.
template <class Block>
std::vector<std::uint8_t> BlockBytes(Strm_Stream& b, std::uint32_t size, std::size_t blockSize) {
  // A chunk of another size is not read in part: the defaults are encoded instead, so the step
  // gets a whole block either way.
  if (size != blockSize) return LightWaveEncode(Block());
  std::vector<std::uint8_t> bytes(blockSize);
  b.Read(bytes.data(), std::uint32_t(blockSize));
  return bytes;
}

// Just the first name reaches the import step; the full list stays in the description.
Atlas::ByteBlock FirstName(const std::vector<std::string>& names) {
  if (names.empty()) return Atlas::ByteBlock();
  return Atlas::ByteBlock(names.front().data(), std::int32_t(names.front().size()));
}

}  // namespace

MapRecord* ReadLightWaveMap(Strm_Stream& s, FourCC formType, std::uint32_t size, Element* owner) {
  auto description = std::make_unique<LightWaveMapDescription>();
  description->formType = formType;
  // The settings wait, as a pending import, for the image and the owner's size.
  auto step = std::make_unique<MapImportLightWave>(formType);
  // Stays valid while step owns the object; the last use comes before step is moved into the map.
  MapImportLightWave& pending = *step;
  WalkChunks(s, size, [&](const ProjectChunk& c, Strm_Stream& b) {
    if (c.IsForm()) return;
    switch (c.id) {
      case MakeFourCC("LWMP"):
        description->hasParameters = true;
        pending.surface = BlockBytes<LightWaveSurfaceBlock>(b, c.size, kLightWaveSurfaceBytes);
        return;
      case MakeFourCC("LWRM"):
        description->hasWordPair = true;
        // The description gets the defaults; what the chunk holds goes to the pending step as raw
        // block bytes.
        LwrmRecordInit(&description->wordPair);
        pending.reflection = BlockBytes<LightWaveReflectionBlock>(b, c.size, kLightWaveReflectionBytes);
        return;
      case MakeFourCC("LWSS"):
        description->hasSurfaceBlock = true;
        LwssRecordInit(&description->surfaceBlock);
        pending.procedural = BlockBytes<LightWaveProceduralBlock>(b, c.size, kLightWaveProceduralBytes);
        return;
      case MakeFourCC("LWNR"):
      // Both ids fill the same slot, so with two of them the later one counts.
      case MakeFourCC("LWNT"): description->names[0] = NameStrings(b, c.size); return;
      case MakeFourCC("LWNA"): description->names[1] = NameStrings(b, c.size); return;
      default: return;
    }
  });
  // 'LWSS' or names alone are not enough. No map has been created yet, so the locals free
  // themselves.
  if (!description->hasParameters && !description->hasWordPair) return nullptr;
  pending.imageName = FirstName(description->names[0]);
  pending.alphaName = FirstName(description->names[1]);
  NewMap map = CreateMap(owner);
  if (!map) return nullptr;
  // Role, projection and usage type 0 and one channel: the map is known
  // by its description alone.
  map->role = 0;
  map->mapType = 0;
  map->projection = 0;
  map->channelUse = 1;
  map->lightWave = std::move(description);
  map->importAdjust = std::move(step);
  return map.release();
}
