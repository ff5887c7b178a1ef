/*
 * Saves texture map records as FORMs of tagged chunks and rebuilds them, including the layouts of
 * older versions. Reading creates a default record, lets each chunk overwrite its own settings,
 * then runs a finishing step that converts old values and binds channels. The version read so far
 * steers how later chunks are decoded, so the writer puts it first. Finished maps are appended to
 * an element's list, or held as pending until their owner exists. Projection, channel binding, HDR
 * and sequence data have their own pairs of writer and reader, whose field order must stay the
 * same on both sides.
 */
#include "animator/files/map_record_chunks.h"

#include <algorithm>
#include <initializer_list>

#include "animator/feedback/user_feedback_services.h"
#include "animator/files/chunk_body.h"
#include "animator/files/locator_forms.h"
#include "animator/files/map_read_services.h"
#include "animator/files/map_record_rules.h"
#include "animator/files/procedure_parameter_chunks.h"
#include "animator/media/vid_file_info.h"
#include "animator/media/vid_registry.h"
#include "animator/scene/element_access.h"
#include "animator/scene/materials_services.h"
#include "animator/scene/map_record.h"
#include "base/files/chunk_io.h"
#include "base/object_list.h"

using Atlas::FourCC;
using Atlas::MakeFourCC;
using Atlas::Strm_Stream;

namespace {

constexpr std::uint32_t kHdriBodySize = 73;
// From this version on the tone block follows the two levels.
constexpr std::int32_t kHdriVersion = 2;
constexpr std::int32_t kBindingGeomVersion = 2;
constexpr std::int32_t kBindingFiltVersion = 3;
constexpr std::int32_t kBindingSpecVersion = 2;
// Shared by the flat, cylinder, sphere and shader value chunks; the reader steps over this word
// without testing it.
constexpr std::int32_t kFlatVersion = 1;
// From this version on two truth bytes and a word follow the nine doubles.
constexpr std::int32_t kPyramidVersion = 2;
// Records below this version have their repeat modes derived, and the count in their 'mmap' chunk
// is read but dropped.
constexpr std::int32_t kCountVersion = 2800;
// Below this version the chunks read through ChunkReadReal hold their reals in the older form.
constexpr std::int32_t kDoubleRealVersion = 210;
constexpr std::int32_t kOldRepeatVersion = 118;

void WriteWord(Strm_Stream& s, FourCC id, std::uint32_t v) {
  ChunkWriteHeader(s, id, 4);
  Atlas::Strm_Write32(s, v);
}
void WriteReal(Strm_Stream& s, FourCC id, double v) {
  ChunkWriteHeader(s, id, 8);
  Atlas::Strm_WriteDouble(s, v);
}
void WriteTriple(Strm_Stream& s, FourCC id, const double v[3]) {
  ChunkWriteHeader(s, id, 24);
  for (int i = 0; i < 3; ++i) Atlas::Strm_WriteDouble(s, v[i]);
}
void ReadTriple(Strm_Stream& s, double v[3]) {
  for (int i = 0; i < 3; ++i) v[i] = Atlas::Strm_ReadDouble(s);
}
// Widens with the sign: -1 is stored as 0xFFFFFFFF, not 0x0000FFFF. The readers cut the word back
// to 16 bits and get -1 again.
std::uint32_t Signed(std::int16_t v) { return std::uint32_t(std::int32_t(v)); }

// Takes 20 bytes: two floats, four colour bytes and two words. ReadHdriLevel must keep the same
// order.
void WriteHdriLevel(Strm_Stream& s, const MapHDRRange& level) {
  Atlas::Strm_WriteFloat(s, level.value);
  Atlas::Strm_WriteFloat(s, level.measured);
  ChunkWriteBytes(s, level.colour, 4);
  Atlas::Strm_Write32(s, std::uint32_t(level.channel));
  Atlas::Strm_Write32(s, std::uint32_t(level.mode));
}
void ReadHdriLevel(Strm_Stream& s, MapHDRRange& level) {
  level.value = Atlas::Strm_ReadFloat(s);
  level.measured = Atlas::Strm_ReadFloat(s);
  s.Read(level.colour, 4);
  level.channel = std::int32_t(Atlas::Strm_Read32(s));
  level.mode = std::int32_t(Atlas::Strm_Read32(s));
}

// The header already counts `extra` bytes that the caller must write straight afterwards. A
// pyramid has 4 + 8 * 9 + 6 = 82 bytes, of which the last six come from the caller.
void WriteProjectionValues(Strm_Stream& s, FourCC id, std::int32_t version, const double* values, int count,
                           std::uint32_t extra) {
  ChunkWriteHeader(s, id, std::uint32_t(4 + 8 * count + extra));
  Atlas::Strm_Write32(s, std::uint32_t(version));
  for (int i = 0; i < count; ++i) Atlas::Strm_WriteDouble(s, values[i]);
}

void ReadDoubles(Strm_Stream& s, double* values, int count) {
  for (int i = 0; i < count; ++i) values[i] = Atlas::Strm_ReadDouble(s);
}

// The older plain projection chunks: 'mapg' with doubles, 'mapt' and 'mapv'
// with reals by the version.  No defaults are applied.
void ReadOldProjection(Strm_Stream& s, MapRecord& map, FourCC id, std::int32_t version) {
  ProjectionParameters& p = map.params;
  const std::int16_t code = std::int16_t(Atlas::Strm_Read16(s));
  map.projection = code;
  if (id == MakeFourCC("mapg")) {
    // Cylinder (2) and sphere (3) hold four doubles, code 6 holds nine and the others three. The
    // cylinder adds a 16-bit value after them.
    const int count = code == 2 || code == 3 ? 4 : code == 6 ? 9 : 3;
    ReadDoubles(s, p.doubles, count);
    if (code == 2) p.shortValue = std::int16_t(Atlas::Strm_Read16(s));
    return;
  }
  const bool oldReal = version < kDoubleRealVersion;
  // A sphere has four values in both chunks, a cylinder four only in 'mapv'.
  const int count = code == 3 || (code == 2 && id == MakeFourCC("mapv")) ? 4 : 3;
  for (int i = 0; i < count; ++i) p.doubles[i] = ChunkReadReal(s, oldReal);
  if (code == 2) {
    // A 'mapt' cylinder stores three values, so its third also serves as the fourth.
    if (id == MakeFourCC("mapt")) p.doubles[3] = p.doubles[2];
    p.shortValue = 0;
  }
}

// The map holds one pending step at a time, so a later chunk of this group replaces the step of an
// earlier one.
void ReadImportStep(Strm_Stream& s, MapRecord& map, FourCC id) {
  if (id == MakeFourCC("shad")) {
    auto step = std::make_unique<MapImportShader>();
    step->value = std::int32_t(Atlas::Strm_Read32(s));
    map.importAdjust = std::move(step);
    return;
  }
  // Stored left, right, top, bottom; kept top, left, right, bottom.
  double v[4];
  ReadDoubles(s, v, 4);
  // For example, stored 0.1, 0.9, 0.2, 0.8 become 0.2, 0.1, 0.9, 0.8 in the kept order.
  const float fractions[4] = {float(v[2]), float(v[0]), float(v[1]), float(v[3])};
  if (id == MakeFourCC("crop")) {
    auto step = std::make_unique<MapImportImageSize>();
    std::copy(fractions, fractions + 4, step->fractions);
    map.importAdjust = std::move(step);
  } else {
    auto step = std::make_unique<MapImportImageApply>();
    std::copy(fractions, fractions + 4, step->fractions);
    map.importAdjust = std::move(step);
  }
}

// The warning of a map whose channel binding lost its head.
void WarnInvalidBinding(const MapRecord& map, Element* owner) {
  // Without a feedback service the warning is dropped and reading goes on. A missing type name or
  // owner leaves its place in the message empty.
  UserFeedbackServices* feedback = UserFeedback::Get();
  if (!feedback) return;
  FWDynamicString type, file, ownerName;
  if (MapReadServices* reading = MapReading::Get()) reading->MapRecordTypeName(&map, type);
  VideoImage::Vid_FileLocator image = map.imageFile;
  if (!image.Locator().IsEmpty()) image.GetDisplayName(file);
  if (file.Length() == 0) file = "<unnamed>";
  if (owner) Element_GetName(owner, ownerName);
  FWDynamicString message;
  message = "Error in project data: ";
  message.Append(type);
  message.AppendCString(" texture ");
  message.Append(file);
  message.AppendCString(" (owner ");
  message.Append(ownerName);
  message.AppendCString(") is invalid, please re-apply it.");
  feedback->ShowAlert(kAlertCaution, message);
}

void ReadMapChunk(const ProjectChunk& c, Strm_Stream& b, MapRecord& map, std::int32_t& version,
                  bool& bindingSeen) {
  // A FORM and a plain chunk may share a tag: 'mapg' as a FORM is the current projection, as a
  // plain chunk the older one. FORMs are therefore sorted out first.
  if (c.IsForm()) {
    switch (c.formType) {
      case MakeFourCC("file"): ReadSequenceLocatorForm(b, c.size, map.imageFile); return;
      case MakeFourCC("falp"): ReadSequenceLocatorForm(b, c.size, map.alphaFile); return;
      case MakeFourCC("hdri"): MapHDRSettingsRead(map.hdr, b, c.size); return;
      case MakeFourCC("tcst"): MapBoundsTransfer(map.bounds, b, 0, c.size); return;
      case MakeFourCC("mapg"): ReadMapProjection(b, map, c.size); return;
      case MakeFourCC("chan"):
        ReadMapChannelBinding(b, map, c.size);
        // Records that a binding was present, so that the finishing step can tell a map without
        // one from a map whose binding has no head.
        bindingSeen = true;
        return;
      default: return;  // the older per-value channel FORMs among them
    }
  }
  // Uses the version known so far, which is the caller's file version until a 'vers' chunk has
  // been read.
  const bool oldReal = version < kDoubleRealVersion;
  switch (c.id) {
    case MakeFourCC("vers"): version = std::int32_t(Atlas::Strm_Read32(b)); return;
    case MakeFourCC("flag"):
      // Bit 2 is set whatever the file holds: a stored 1 becomes 5.
      map.options = Atlas::Strm_Read32(b) | 1u << 2;
      map.legacyKind = std::int16_t(Atlas::Strm_Read32(b));
      return;
    case MakeFourCC("mflg"):
      map.mapFlags = Atlas::Strm_Read32(b);
      // Up to version 3000 the level is bit 4 of these flags and in 3001 it is bit 9, so 0x10 and
      // 0x200 respectively give 1. Later versions store it in 'cmul'.
      if (version <= 3000) map.multiplyLevel = map.mapFlags >> 4 & 1u;
      else if (version == 3001) map.multiplyLevel = map.mapFlags >> 9 & 1u;
      return;
    case MakeFourCC("intp"): map.interpolation = std::int16_t(Atlas::Strm_Read16(b)); return;
    case MakeFourCC("cmul"): map.multiplyLevel = std::int32_t(Atlas::Strm_Read32(b)); return;
    case MakeFourCC("pfab"): map.mapType = std::int16_t(Atlas::Strm_Read32(b)); return;
    case MakeFourCC("ccnl"): map.channelUse = std::int16_t(Atlas::Strm_Read32(b)); return;
    case MakeFourCC("algn"): map.alignment = std::int32_t(Atlas::Strm_Read32(b)); return;
    case MakeFourCC("algt"): map.alignTarget = std::int32_t(Atlas::Strm_Read32(b)); return;
    case MakeFourCC("ittl"): map.frameCountOverride = std::int32_t(Atlas::Strm_Read32(b)); return;
    case MakeFourCC("istr"): map.startFrame = std::int32_t(Atlas::Strm_Read32(b)); return;
    case MakeFourCC("mtfm"):
      for (std::int32_t* v : {&map.frameFromChannel, &map.channelFrame, &map.frameChannel}) *v = std::int32_t(Atlas::Strm_Read32(b));
      return;
    case MakeFourCC("rect"):
      map.imageRect = ChunkReadRect(b);
      map.cropRect = ChunkReadRect(b);
      return;
    case MakeFourCC("orig"):
      for (double& v : map.origin) v = ChunkReadReal(b, oldReal);
      return;
    case MakeFourCC("bscl"): map.bumpScale = ChunkReadReal(b, oldReal); return;
    case MakeFourCC("oset"): ReadTriple(b, map.offset); return;
    case MakeFourCC("rota"): ReadTriple(b, map.rotation); return;
    case MakeFourCC("velo"): ReadTriple(b, map.velocity); return;
    case MakeFourCC("opac"): map.opacity = Atlas::Strm_ReadDouble(b); return;
    case MakeFourCC("dscl"): map.displaceScale = Atlas::Strm_ReadDouble(b); return;
    case MakeFourCC("dsea"): map.displaceOffset = Atlas::Strm_ReadDouble(b); return;
    case MakeFourCC("falx"): map.falloff[0] = Atlas::Strm_ReadDouble(b); return;
    case MakeFourCC("faly"): map.falloff[1] = Atlas::Strm_ReadDouble(b); return;
    case MakeFourCC("falz"): map.falloff[2] = Atlas::Strm_ReadDouble(b); return;
    case MakeFourCC("cscl"): {
      const double v = Atlas::Strm_ReadDouble(b);
      // A scale above 1 is replaced by 0.5, not clamped: 1.0 stays 1.0, but 1.5 becomes 0.5.
      map.colorScale = v > 1.0 ? 0.5 : v;
      return;
    }
    case MakeFourCC("mmap"): {
      map.mmapValue = float(ChunkReadReal(b, oldReal));
      // The count is read for any version, but records older than 2800 keep the count the map was
      // created with.
      const std::int16_t count = std::int16_t(Atlas::Strm_Read16(b));
      if (version >= kCountVersion) map.mmapCount = count;
      return;
    }
    case MakeFourCC("rpet"):
      map.repeatH = std::int16_t(Atlas::Strm_Read16(b));
      map.repeatV = std::int16_t(Atlas::Strm_Read16(b));
      return;
    case MakeFourCC("mseq"): ReadMapSequence(b, map.sequence); return;
    case MakeFourCC("crop"):
    case MakeFourCC("cro2"):
    case MakeFourCC("shad"): ReadImportStep(b, map, c.id); return;
    case MakeFourCC("mapg"):
    case MakeFourCC("mapt"):
    case MakeFourCC("mapv"): ReadOldProjection(b, map, c.id, version); return;
    // An unknown chunk changes nothing, so a record with extra chunks can still be read.
    default: return;
  }
}

// The settings a map takes after its chunks: older placements and repeat
// modes, its usage type, and its channel bindings.
void FinishMapRecord(MapRecord& map, std::int32_t requestedKind, Element* owner, std::int32_t version,
                     bool bindingSeen) {
  ProjectionParameters& p = map.params;
  // Only records of exactly this version are rescaled, and the test for zero keeps the division
  // below defined.
  if (version == kOldRepeatVersion && requestedKind != 2 && requestedKind != kRequestCameraMap && map.projection == 2 &&
      p.doubles[2] != 1.0 && p.doubles[3] != 0) {
    const double height = double(map.cropRect.bottom - map.cropRect.top);
    // With a crop height of 200, a fourth value of 400 and a third of 3, the third becomes 200 /
    // 400 * 3 = 1.5.
    p.doubles[2] = height / p.doubles[3] * p.doubles[2];
  }
  if (version < kCountVersion) MapRecordDeriveRepeatModes(map);
  // Runs before the legacy fix, so that the fix sees type 11 and not 0 for a map of role 2.
  if (map.mapType == 0 && map.role == 2) map.mapType = 11;
  MapRecordFixLegacyType(map);
  // Runs after the legacy fix, so it tests the type that call leaves. A map of role 2 and type 12
  // moves to role 1, and the writers below then choose its FORM by that role.
  if (map.mapType == 12 && map.role == 2) map.role = 1;
  if (map.projection != kProjectionShaderMap)
    if (MapReadServices* reading = MapReading::Get()) {
      reading->MapHdriBindChannels(&map, owner);
      // When slot 8 is still 0 after the general binding, the channel whose id stands in slot 7 is
      // bound. This needs an owner, so pending maps miss this step.
      if (map.parameterChannels[8] == 0 && owner) reading->MapRecordBindChannel(&map, owner, map.parameterChannels[7]);
    }
  // Comes last because the binding above may still change the map. WriteMapRecord leaves out the
  // FORM when the head is 0, so a binding that was read but has no head is reported; role 4 is
  // exempt.
  if (bindingSeen && map.channelFolder == 0 && map.role != 4) WarnInvalidBinding(map, owner);
}

}  // namespace

// Gives 0 for a kind that has no FORM here, and the element writer passes over such maps.
FourCC ElementMapFormType(std::int32_t kind) {
  switch (kind) {
    case 1: return MakeFourCC("txtr");
    case 2: return MakeFourCC("rflc");
    case 3: return MakeFourCC("txtp");
    default: return 0;
  }
}

// The object-file counterpart of ElementMapFormType; ObjectMapKind searches it for the way back,
// so a new kind must be added to both.
FourCC ObjectMapFormType(std::int32_t kind) {
  switch (kind) {
    case 1: return MakeFourCC("MAPT");
    case 2: return MakeFourCC("MAPR");
    case 3: return MakeFourCC("MAPA");
    default: return 0;
  }
}

void WriteMapRecord(Strm_Stream& s, FourCC formType, const MapRecord& map) {
  // Maps of role 3 are written without files, image rectangles and projection.
  const bool imageKind = map.role != 3;
  FormScope form(s, formType);
  // Must stay the first chunk, since the reader decodes the following ones by the version it has
  // seen.
  WriteWord(s, MakeFourCC("vers"), kMapRecordVersion);
  if (imageKind) {
    WriteSequenceLocatorForm(s, MakeFourCC("file"), map.imageFile);
    WriteSequenceLocatorForm(s, MakeFourCC("falp"), map.alphaFile);
  }
  ChunkWriteHeader(s, MakeFourCC("flag"), 8);
  Atlas::Strm_Write32(s, map.options);
  Atlas::Strm_Write32(s, Signed(map.legacyKind));
  WriteWord(s, MakeFourCC("mflg"), map.mapFlags);
  ChunkWriteHeader(s, MakeFourCC("intp"), 2);
  Atlas::Strm_Write16(s, std::uint16_t(map.interpolation));
  // Follows 'mflg', so that on reading this value wins over one taken from the flags.
  WriteWord(s, MakeFourCC("cmul"), std::uint32_t(map.multiplyLevel));
  WriteWord(s, MakeFourCC("pfab"), Signed(map.mapType));
  WriteWord(s, MakeFourCC("ccnl"), Signed(map.channelUse));
  if (imageKind) {
    ChunkWriteHeader(s, MakeFourCC("rect"), 16);
    ChunkWriteRect(s, map.imageRect);
    ChunkWriteRect(s, map.cropRect);
  }
  WriteTriple(s, MakeFourCC("orig"), map.origin);
  WriteTriple(s, MakeFourCC("oset"), map.offset);
  WriteTriple(s, MakeFourCC("rota"), map.rotation);
  WriteReal(s, MakeFourCC("bscl"), map.bumpScale);
  WriteReal(s, MakeFourCC("cscl"), map.colorScale);
  {
    FormScope hdri(s, MakeFourCC("hdri"));
    MapHDRSettingsWrite(map.hdr, s);
    hdri.Complete();
  }
  {
    FormScope tcst(s, MakeFourCC("tcst"));
    // The transfer serves both directions and takes a reference it could change, so the const map
    // lends it a copy.
    MapBounds bounds = map.bounds;
    MapBoundsTransfer(bounds, s, 1, 0);
    tcst.Complete();
  }
  WriteReal(s, MakeFourCC("dscl"), map.displaceScale);
  WriteReal(s, MakeFourCC("dsea"), map.displaceOffset);
  // Ten bytes: the float widened to a double, then the 16-bit count.
  ChunkWriteHeader(s, MakeFourCC("mmap"), 10);
  Atlas::Strm_WriteDouble(s, double(map.mmapValue));
  Atlas::Strm_Write16(s, std::uint16_t(map.mmapCount));
  WriteReal(s, MakeFourCC("opac"), map.opacity);
  WriteReal(s, MakeFourCC("falx"), map.falloff[0]);
  WriteReal(s, MakeFourCC("faly"), map.falloff[1]);
  WriteReal(s, MakeFourCC("falz"), map.falloff[2]);
  ChunkWriteHeader(s, MakeFourCC("rpet"), 4);
  Atlas::Strm_Write16(s, std::uint16_t(map.repeatH));
  Atlas::Strm_Write16(s, std::uint16_t(map.repeatV));
  WriteWord(s, MakeFourCC("algn"), std::uint32_t(map.alignment));
  WriteWord(s, MakeFourCC("algt"), std::uint32_t(map.alignTarget));
  WriteWord(s, MakeFourCC("ittl"), std::uint32_t(map.frameCountOverride));
  WriteWord(s, MakeFourCC("istr"), std::uint32_t(map.startFrame));
  WriteMapSequence(s, MakeFourCC("mseq"), map.sequence);
  ChunkWriteHeader(s, MakeFourCC("mtfm"), 12);
  for (std::int32_t v : {map.frameFromChannel, map.channelFrame, map.frameChannel}) Atlas::Strm_Write32(s, std::uint32_t(v));
  // Must precede the channel binding, whose reader depends on the projection already being set.
  if (imageKind) WriteMapProjection(map, s);
  if (map.channelFolder != 0) WriteMapChannelBinding(s, map);
  form.Complete();
}

// Returns a map that the caller owns, or null when none could be created. `fileVersion` applies
// until the record's own 'vers' chunk replaces it, and `owner` may be null.
MapRecord* ReadMapRecord(Strm_Stream& s, std::uint32_t size, std::int32_t requestedKind, Element* owner,
                                std::int32_t fileVersion) {
  MaterialsServices& materials = Materials::Require("materials");
  auto* map = static_cast<MapRecord*>(materials.MapRecordCreateDefault(owner));
  if (!map) return nullptr;
  try {
    MapRecordCreate(*map, requestedKind);
    std::int32_t version = fileVersion;
    bool bindingSeen = false;
    WalkChunks(s, size,
               [&](const ProjectChunk& c, Strm_Stream& b) { ReadMapChunk(c, b, *map, version, bindingSeen); });
    FinishMapRecord(*map, requestedKind, owner, version, bindingSeen);
  } catch (...) {
    // Damage found half-way must not leak the map, so it is freed before the exception goes on to
    // the caller.
    materials.MapRecordListFree(map);
    throw;
  }
  return map;
}

void MapHDRSettingsWrite(const MapHDRSettings& settings, Strm_Stream& s) {
  Atlas::Strm_Write32(s, std::uint32_t(kHdriVersion));
  WriteHdriLevel(s, settings.low);
  WriteHdriLevel(s, settings.high);
  // Any value that counts as true is stored as 1, in a single byte and not a word.
  const std::uint8_t on = settings.tone.enabled ? 1 : 0;
  ChunkWriteBytes(s, &on, 1);
  for (float v : settings.tone.values) Atlas::Strm_WriteFloat(s, v);
  for (std::int32_t c : settings.tone.channels) Atlas::Strm_Write32(s, std::uint32_t(c));
}

void MapHDRSettingsRead(MapHDRSettings& settings, Strm_Stream& s, std::uint32_t) {
  const std::int32_t version = std::int32_t(Atlas::Strm_Read32(s));
  ReadHdriLevel(s, settings.low);
  ReadHdriLevel(s, settings.high);
  if (version >= kHdriVersion) {
    std::uint8_t on = 0;
    s.Read(&on, 1);
    settings.tone.enabled = on ? 1 : 0;
    for (float& v : settings.tone.values) v = Atlas::Strm_ReadFloat(s);
    for (std::int32_t& c : settings.tone.channels) c = std::int32_t(Atlas::Strm_Read32(s));
  } else {
    // An older record has no tone data, so the tone is reset to its defaults and keeps nothing
    // from before.
    settings.tone = MapToneBlock();
  }
  // After reading, the settings are complete in the current layout whichever version they came
  // from, so they are marked with that version.
  settings.version = kHdriVersion;
}

// Direction 1 writes and any other value reads; `size` matters only when reading.
void MapBoundsTransfer(MapBounds& bounds, Strm_Stream& s, int direction, std::uint32_t size) {
  if (direction == 1) {
    for (float v : bounds.values) Atlas::Strm_WriteFloat(s, v);
    return;
  }
  for (float& v : bounds.values) v = Atlas::Strm_ReadFloat(s);
  // Steps over bytes that follow the known values: a body eight bytes longer than the array moves
  // the position on by eight.
  if (size > sizeof bounds.values) s.SetPosition(s.GetPosition() + size - std::uint32_t(sizeof bounds.values));
}

// Tries kinds 1 to 3 against ObjectMapFormType; 0 means that the FORM is not a map.
std::int32_t ObjectMapKind(FourCC formType) {
  for (std::int32_t kind = 1; kind <= 3; ++kind)
    if (ObjectMapFormType(kind) == formType) return kind;
  return 0;
}

PendingMaps::~PendingMaps() {
  // With nothing left to free, the materials service is not asked for, so an empty holder can be
  // destroyed without it.
  if (maps_.empty()) return;
  MaterialsServices& materials = Materials::Require("materials");
  for (MapRecord* map : maps_) materials.MapRecordListFree(map);
}

void PendingMaps::Read(Strm_Stream& s, std::uint32_t size, std::int32_t requestedKind) {
  // Room is made before the map exists. Otherwise a failed allocation in push_back would lose the
  // only pointer to the new map.
  maps_.reserve(maps_.size() + 1);
  if (MapRecord* map = ReadMapRecord(s, size, requestedKind, nullptr, kMapRecordVersion)) maps_.push_back(map);
}

// Appends the maps in the order they were read and passes ownership to the element's list. The
// clearing keeps the destructor from freeing them as well.
void PendingMaps::HandTo(Element* owner) {
  for (MapRecord* map : maps_) AppendTextureMap(owner, map);
  maps_.clear();
}

void WriteElementTextureMaps(Strm_Stream& s, const Element* element) {
  for (Atlas::ObjectNode* n = Element_GetTextureMaps(element); n; n = Atlas::ObjectNodeNext(n)) {
    const auto* map = static_cast<const MapRecord*>(n);
    // A map whose role has no FORM, such as role 4, is left out of the file.
    if (const FourCC type = ElementMapFormType(map->role)) WriteMapRecord(s, type, *map);
  }
}

void WriteObjectTextureMaps(Strm_Stream& s, const Element* element) {
  for (Atlas::ObjectNode* n = Element_GetTextureMaps(element); n; n = Atlas::ObjectNodeNext(n)) {
    const auto* map = static_cast<const MapRecord*>(n);
    if (const FourCC type = ObjectMapFormType(map->role)) WriteMapRecord(s, type, *map);
  }
}

// Completes a map that still waits for its image, and does so only for the step made by 'cro2'. A
// false result leaves the step in place, so the call can be repeated once the image can be found.
bool MapImportReadImageBounds(MapRecord& map) {
  if (!dynamic_cast<const MapImportImageApply*>(map.importAdjust.get())) return false;
  VideoImage::Vid_FileLocator& image = map.imageFile;
  if (!image.Exists()) return false;
  // The kind is identified anew from the source before the file information is asked for, and it
  // stays set even if that query fails.
  image.SetKind(VideoImage::Vid_IdentifySource(image));
  FWRect bounds;
  std::int16_t alphaDepth = 0;
  if (!VideoImage::Vid_GetFileInfo(image, &bounds, nullptr, nullptr, &alphaDepth, nullptr, nullptr) ||
      bounds.Width() <= 0 || bounds.Height() <= 0)
    return false;
  map.imageRect = map.cropRect = bounds;
  // Bit 5 (0x20) is set only when channel use is 3 and the image really has an alpha channel.
  if (map.channelUse == 3 && alphaDepth != 0) map.mapFlags |= 1u << 5;
  // Dropping the step marks the map as done, and a second call returns false at the first test.
  map.importAdjust.reset();
  return true;
}

// Adds at the end, which keeps the order of the maps in the file. An empty list has no last node
// to insert after, so the map then becomes the head.
void AppendTextureMap(Element* element, MapRecord* map) {
  map->owner = element;
  Atlas::ObjectNode* head = Element_GetTextureMaps(element);
  if (!head) {
    Element_SetTextureMaps(element, map);
    return;
  }
  Atlas::ObjectNodeInsertAfter(Atlas::ObjectNodeLast(head), map);
}

MapRecord* ReadElementMapForm(Strm_Stream& s, std::uint32_t size, std::int32_t requestedKind, Element* element,
                                     std::int32_t fileVersion) {
  // The map joins the list only after it was read completely; if reading throws, the element's
  // list is unchanged. The pointer returned is then owned by that list.
  MapRecord* map = ReadMapRecord(s, size, requestedKind, element, fileVersion);
  if (map) AppendTextureMap(element, map);
  return map;
}

void WriteMapProjection(const MapRecord& map, Strm_Stream& s) {
  const ProjectionParameters& p = map.params;
  const std::int16_t code = map.projection;
  FormScope form(s, MakeFourCC("mapg"));
  // Must come before the values: the reader applies the projection's defaults on this chunk, which
  // could overwrite values read earlier.
  WriteWord(s, MakeFourCC("TYPE"), Signed(code));
  if (code == kProjectionShaderMap) {
    WriteProjectionValues(s, MakeFourCC("TPRC"), kFlatVersion, p.doubles, 3, 0);
    WriteProcedureParameters(s, p.shaderValues.get());
  } else if (code == 2) {
    // The last argument reserves four bytes for the word written next, so the chunk has 4 + 8 * 4
    // + 4 = 40 bytes.
    WriteProjectionValues(s, MakeFourCC("TCYL"), kFlatVersion, p.doubles, 4, 4);
    Atlas::Strm_Write32(s, Signed(p.shortValue));
  } else if (code == 3) {
    WriteProjectionValues(s, MakeFourCC("TSPE"), kFlatVersion, p.doubles, 4, 0);
  } else if (code == 6) {
    WriteProjectionValues(s, MakeFourCC("TPYR"), kPyramidVersion, p.doubles, 9, 6);
    // Brought to exactly 0 or 1, because the reader takes only 1 as true.
    const std::uint8_t truths[2] = {std::uint8_t(p.truths[0] ? 1 : 0), std::uint8_t(p.truths[1] ? 1 : 0)};
    ChunkWriteBytes(s, truths, 2);
    Atlas::Strm_Write32(s, std::uint32_t(p.words[0]));
  } else if (code >= 7 && code <= 9) {
    // Codes 7 to 9 need a single double, and this chunk has no version word.
    WriteReal(s, MakeFourCC("TANG"), p.doubles[0]);
  } else {
    // Any code not handled above, negative ones included, is stored in the flat layout.
    WriteProjectionValues(s, MakeFourCC("TFLT"), kFlatVersion, p.doubles, 3, 0);
  }
  form.Complete();
}

void ReadMapProjection(Strm_Stream& s, MapRecord& map, std::uint32_t size) {
  ProjectionParameters& p = map.params;
  WalkChunks(s, size, [&](const ProjectChunk& c, Strm_Stream& b) {
    if (c.IsForm(MakeFourCC("TPRO"))) {
      p.shaderValues = ReadProcedureParameters(b, c.size, true);
      return;
    }
    if (c.IsForm()) return;
    switch (c.id) {
      case MakeFourCC("TYPE"):
        map.projection = std::int16_t(Atlas::Strm_Read32(b));
        // Fills in the defaults first, so values that the following chunks lack are still defined.
        MapRecordSetProjectionDefaults(map);
        return;
      case MakeFourCC("TFLT"):
      case MakeFourCC("TFLI"):
      case MakeFourCC("TPRC"):
        // The version word is read only to reach the doubles behind it.
        Atlas::Strm_Read32(b);
        ReadDoubles(b, p.doubles, 3);
        return;
      case MakeFourCC("TCYL"):
        Atlas::Strm_Read32(b);
        ReadDoubles(b, p.doubles, 4);
        p.shortValue = std::int16_t(Atlas::Strm_Read32(b));
        return;
      case MakeFourCC("TSPE"):
        Atlas::Strm_Read32(b);
        ReadDoubles(b, p.doubles, 4);
        return;
      case MakeFourCC("TPYR"): {
        const std::int32_t version = std::int32_t(Atlas::Strm_Read32(b));
        ReadDoubles(b, p.doubles, 9);
        // An older pyramid ends after its doubles, and its truths and word keep what the defaults
        // gave them.
        if (version >= kPyramidVersion) {
          std::uint8_t truths[2] = {};
          b.Read(truths, 2);
          p.truths[0] = truths[0] == 1;
          p.truths[1] = truths[1] == 1;
          p.words[0] = std::int32_t(Atlas::Strm_Read32(b));
        }
        return;
      }
      case MakeFourCC("TANG"): p.doubles[0] = Atlas::Strm_ReadDouble(b); return;
      default: return;
    }
  });
}

void WriteMapChannelBinding(Strm_Stream& s, const MapRecord& map) {
  FormScope form(s, MakeFourCC("chan"));
  WriteWord(s, MakeFourCC("head"), std::uint32_t(map.channelFolder));
  // 36 bytes are the version and eight channel ids, so the array written below must have exactly
  // eight entries.
  ChunkWriteHeader(s, MakeFourCC("geom"), 36);
  Atlas::Strm_Write32(s, std::uint32_t(kBindingGeomVersion));
  for (std::int32_t v : map.placementChannels) Atlas::Strm_Write32(s, std::uint32_t(v));
  ChunkWriteHeader(s, MakeFourCC("filt"), 36);
  Atlas::Strm_Write32(s, std::uint32_t(kBindingFiltVersion));
  // Slots 0 to 7 go here and slot 8 has its own chunk, 'sead'.
  for (int i = 0; i < 8; ++i) Atlas::Strm_Write32(s, std::uint32_t(map.parameterChannels[i]));
  WriteWord(s, MakeFourCC("sead"), std::uint32_t(map.parameterChannels[8]));
  // The number of ids depends on the map; with three, the chunk has 8 + 4 * 3 = 20 bytes.
  const std::int32_t specCount = MapSpecValueCount(map);
  ChunkWriteHeader(s, MakeFourCC("spec"), std::uint32_t(8 + 4 * specCount));
  Atlas::Strm_Write32(s, std::uint32_t(kBindingSpecVersion));
  Atlas::Strm_Write32(s, std::uint32_t(map.projectionFolder));
  for (std::int32_t i = 0; i < specCount; ++i) Atlas::Strm_Write32(s, std::uint32_t(map.projectionChannels[i]));
  form.Complete();
}

void ReadMapChannelBinding(Strm_Stream& s, MapRecord& map, std::uint32_t size) {
  // Reads consecutive words into the listed slots and leaves the other slots as they were.
  auto readAt = [](Strm_Stream& b, std::int32_t* values, std::initializer_list<int> at) {
    for (int i : at) values[i] = std::int32_t(Atlas::Strm_Read32(b));
  };
  WalkChunks(s, size, [&](const ProjectChunk& c, Strm_Stream& b) {
    if (c.IsForm()) return;
    switch (c.id) {
      case MakeFourCC("head"): map.channelFolder = std::int32_t(Atlas::Strm_Read32(b)); return;
      case MakeFourCC("sead"): map.parameterChannels[8] = std::int32_t(Atlas::Strm_Read32(b)); return;
      case MakeFourCC("geom"): {
        const std::int32_t version = std::int32_t(Atlas::Strm_Read32(b));
        // Version 1 stored five ids without slots 2 to 4, so its third word belongs in slot 5. For
        // a version other than 1 or 2 no ids are taken.
        if (version == 1) readAt(b, map.placementChannels, {0, 1, 5, 6, 7});
        else if (version == kBindingGeomVersion) readAt(b, map.placementChannels, {0, 1, 2, 3, 4, 5, 6, 7});
        return;
      }
      case MakeFourCC("filt"): {
        const std::int32_t version = std::int32_t(Atlas::Strm_Read32(b));
        // Version 2 lacks slots 3 to 5. The last branch takes any other version as the oldest form
        // with four ids, whose fourth word goes to slot 6.
        if (version == 2) readAt(b, map.parameterChannels, {0, 1, 2, 6, 7});
        else if (version == kBindingFiltVersion) readAt(b, map.parameterChannels, {0, 1, 2, 3, 4, 5, 6, 7});
        else readAt(b, map.parameterChannels, {0, 1, 2, 6});
        return;
      }
      case MakeFourCC("spec"): {
        const std::int32_t version = std::int32_t(Atlas::Strm_Read32(b));
        map.projectionFolder = std::int32_t(Atlas::Strm_Read32(b));
        // The count is not stored but worked out from the map, so the projection must have been
        // read before this chunk.
        const std::int32_t count = MapSpecValueCount(map);
        // Older records lack the first value of a cylinder's or sphere's.
        const bool short_ = version < kBindingSpecVersion && (map.projection == 2 || map.projection == 3);
        // For a short record, reading starts at slot 1 and slot 0 keeps its value.
        for (std::int32_t i = short_ ? 1 : 0; i < count; ++i) map.projectionChannels[i] = std::int32_t(Atlas::Strm_Read32(b));
        return;
      }
      default: return;
    }
  });
}

// 24 bytes: four words and a double. The first word is written as 0 and skipped by the reader, and
// words[1] comes before words[0] in the file.
void WriteMapSequence(Strm_Stream& s, FourCC id, const MovieSequence& sequence) {
  ChunkWriteHeader(s, id, 24);
  Atlas::Strm_Write32(s, 0);
  Atlas::Strm_Write32(s, std::uint32_t(sequence.words[1]));
  Atlas::Strm_Write32(s, std::uint32_t(sequence.words[0]));
  Atlas::Strm_Write32(s, std::uint32_t(sequence.last));
  Atlas::Strm_WriteDouble(s, sequence.rate);
}

void ReadMapSequence(Strm_Stream& s, MovieSequence& sequence) {
  Atlas::Strm_Read32(s);
  sequence.words[1] = std::int32_t(Atlas::Strm_Read32(s));
  sequence.words[0] = std::int32_t(Atlas::Strm_Read32(s));
  sequence.last = std::int32_t(Atlas::Strm_Read32(s));
  sequence.rate = Atlas::Strm_ReadDouble(s);
}

// Goes through a MovieSequence so that timings and map sequences share one layout. The start
// travels in words[0] and the count limit in words[1], and ReadTimingSequence must undo the same
// pairing.
void WriteTimingSequence(Strm_Stream& s, FourCC id, const Atlas::MotionRecord& timing) {
  MovieSequence q;
  q.words[0] = timing.start;
  q.words[1] = timing.countLimit;
  q.last = timing.endMode;
  q.rate = timing.rate;
  WriteMapSequence(s, id, q);
}

void ReadTimingSequence(Strm_Stream& s, Atlas::MotionRecord& timing) {
  MovieSequence q;
  ReadMapSequence(s, q);
  timing.start = q.words[0];
  timing.countLimit = q.words[1];
  // The file holds a full word, of which the record keeps 16 bits.
  timing.endMode = std::int16_t(q.last);
  timing.rate = q.rate;
}
