// A group's override records from the control stream.
#include "renderer/Source/GroupOverrides.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>

#include "base/byte_order.h"
#include "base/fourcc.h"
#include "renderer/DeformMgr/source/DeformationData.h"
#include "renderer/Source/ControlJob.h"
#include "renderer/Source/FrameRecords.h"
#include "renderer/Source/GroupRecord.h"
#include "renderer/Source/GroupSetup.h"
#include "renderer/Source/HDRI/HDRMapValues.h"
#include "renderer/Source/JobDefaults.h"
#include "renderer/Source/MapSetup.h"
#include "renderer/Source/OutputStage.h"
#include "renderer/Source/RenderScene.h"
#include "renderer/Source/ShaderLifecycle.h"
#include "renderer/Source/ShadingStage.h"
#include "renderer/Source/UMemory.h"
#include "renderer/services/errors/UError.h"
#include "renderer/services/fact_records/FactSources.h"
#include "renderer/services/files/BufferedFile.h"
#include "renderer/services/files/UFile.h"

namespace {

using Atlas::MakeFourCC;

constexpr ModuleTag kGroupTag = MakeFourCC("GRPR");
constexpr ModuleTag kControlTag = MakeFourCC("CTRL");
// In effect no cut: a variable block is taken at the full length its record states.
constexpr std::int64_t kVariableCap = std::numeric_limits<std::int32_t>::max();
// The stored record is 260 bytes, four fewer than the decoded structure, which has padding to
// align its colours. Anything beyond is not decoded.
constexpr std::int64_t kAttributeCap = 260;

// For the detail value of an error report, which has 32 bits: an offset of 2^31 is reported as
// 2147483647 and does not turn negative.
std::int32_t Clamp32(std::int64_t v) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, std::numeric_limits<std::int32_t>::min(),
                                                            std::numeric_limits<std::int32_t>::max()));
}

// Bytes of the control stream after its position.
std::int64_t StreamLeft() { return GetInFileSize(gControlFile) - GetInFilePos(gControlFile); }

// A count from the stream that the stream cannot hold is a damaged control
// file, as a record cut short by its end is.
bool StreamHolds(std::int64_t n) {
  // The error is reported here, so a caller that gets false only has to return.
  if (n <= StreamLeft()) return true;
  UEInternalError(kControlTag, 55, Clamp32(n), gControlFile);
  return false;
}

// The same record can come from the control stream, from a block in memory or from elsewhere in
// the file. ReadOverrideBlock picks the reader, and all three must fill the destination alike. The
// memory form advances the cursor it is given.
template <class Record, class Length>
struct Decoders {
  void (*stream)(UFFileRec*, Record*, Length);
  void (*file)(UFFileRec*, Record*, Length);
  void (*memory)(const unsigned char**, Record*, Length);
};

// One record body in either form, at most `cap` bytes of it decoded; the
// body's length (inline: the length word).
template <class Record, class Length>
std::int64_t ReadOverrideBlock(Record* destination, std::int64_t cap, const Decoders<Record, Length>& d) {
  UFFileRec* s = gControlFile;
  // The sign of this word selects the form. From 0 up it is the length of a body that follows at
  // once; below 0 it points into the frame data. For -64, the length word is at offset 64 there
  // and the body at 68.
  const std::int32_t n = ReadLong(s);
  // The value returned after an abort means nothing, so callers test UEAborted before they use it.
  if (UEAborted()) return n;
  if (n >= 0) {
    if (!StreamHolds(n)) return n;
    // A body longer than the structure is cut and its rest skipped, which leaves the stream at the
    // next tag: of 300 bytes with a cap of 260, 40 are skipped. A shorter body is decoded only as
    // far as it goes, which is why callers fill in defaults first.
    const std::int64_t take = std::min<std::int64_t>(n, cap);
    d.stream(s, destination, static_cast<Length>(take));
    if (n > take) SkipBytes(s, n - take);
    return n;
  }
  // By reference: -n in 64 bits, so that -2^31 stays an offset.
  const std::int64_t offset = -static_cast<std::int64_t>(n);
  const std::int64_t size = gJob.header.frameDataLength;
  if (offset >= size) {
    UEInternalError(kGroupTag, 1, Clamp32(offset), s);
    return n;
  }
  // The buffer cache may release the block whenever memory runs short while
  // it is in place: it stays out of the job state while it is read.
  unsigned char* data = gJob.frameData;
  gJob.frameData = nullptr;
  // A length of -1 stands for a length word that does not fit in the frame data; the range checks
  // below refuse it along with a negative stored length.
  std::int64_t length = -1;
  if (data) {
    if (offset + 4 <= size) length = static_cast<std::int32_t>(Atlas::LoadBE32(data + offset));
    // The 4 counts the length word itself: with 100 bytes of frame data and an offset of 90, a
    // body of 6 still fits and one of 7 does not.
    if (length < 0 || offset + length + 4 > size) {
      UEInternalError(kGroupTag, 2, Clamp32(length), s);
    } else {
      const unsigned char* cursor = data + offset + 4;
      d.memory(&cursor, destination, static_cast<Length>(std::min(length, cap)));
    }
  } else {
    // The frame data lies in the same file as the control stream, so reading it moves the stream's
    // position. It is saved here and restored on success and failure alike; otherwise the next tag
    // would be read from the frame data.
    const std::int64_t saved = UFGetPos(s);
    // Added in 64 bits, so a large file offset cannot overflow.
    const std::int64_t at = std::int64_t(gJob.header.frameDataOffset) + offset;
    std::int32_t word = -1;
    if (offset + 4 <= size) {
      UFSetPos(s, at);
      UFReadEndian(s, &word, 4);
    }
    length = word;
    // After a failed read the error already stands, so the empty branch adds no second one and
    // only lets the position be restored.
    if (UEAborted()) {
    } else if (length < 0 || offset + length + 4 > size || at + 4 + length > UFGetSize(s)) {
      UEInternalError(kGroupTag, 3, Clamp32(length), s);
    } else {
      d.file(s, destination, static_cast<Length>(std::min(length, cap)));
    }
    UFSetPos(s, saved);
  }
  // No path returns between taking the block out and this line, so it goes back even after an
  // error was reported.
  if (!gJob.frameData) gJob.frameData = data;
  // This is the stated length and not the number of bytes decoded, so it can exceed the cap.
  return length;
}

template <class Source>
void FillPtr(Source source, void** block, std::int64_t n) {
  *block = nullptr;
  // Null is the result for an empty body as well as for one that could not be had; a caller tells
  // them apart by the length.
  if (n <= 0 || !source.Holds(n, false)) return;
  *block = AllocateMemoryBlock(static_cast<std::uint64_t>(n));
  // When memory runs out the body is still skipped, so the source stands where it would after a
  // successful read. Reporting the shortage is left to the caller.
  if (*block) {
    source.Bytes(*block, static_cast<std::uint32_t>(n));
  } else {
    source.Skip(n);
  }
}

// Bytes as stored, for the records read as raw bytes.
void StreamBytes(UFFileRec* s, unsigned char* d, std::int64_t n) { ReadBlock(s, d, static_cast<std::uint64_t>(n)); }
void FileBytes(UFFileRec* f, unsigned char* d, std::int64_t n) { UFRead(f, d, static_cast<std::uint64_t>(n)); }
// Advances the caller's cursor past the bytes, as the other memory decoders do.
void MemoryBytes(const unsigned char** c, unsigned char* d, std::int64_t n) {
  std::memcpy(d, *c, static_cast<std::size_t>(n));
  *c += n;
}

// The destination here is the caller's pointer, which receives a newly allocated block that the
// caller then owns.
constexpr Decoders<void*, std::int64_t> kPtr{ReadPtr, ReadFilePtr, UnpackPtr};
constexpr Decoders<unsigned char, std::int64_t> kBytes{StreamBytes, FileBytes, MemoryBytes};
constexpr Decoders<GINFRecord, std::int64_t> kGINF{ReadGINF, ReadFileGINF, UnpackGINF};
constexpr Decoders<GIMNRecord, std::int64_t> kGIMN{ReadGIMN, ReadFileGIMN, UnpackGIMN};
constexpr Decoders<GBLRRecord, std::int64_t> kGBLR{ReadGBLR, ReadFileGBLR, UnpackGBLR};
constexpr Decoders<GBMNRecord, std::int64_t> kGBMN{ReadGBMN, ReadFileGBMN, UnpackGBMN};
constexpr Decoders<GATRRecord, std::int64_t> kGATR{ReadGATR, ReadFileGATR, UnpackGATR};
constexpr Decoders<GOUTRecord, std::int64_t> kGOUT{ReadGOUT, ReadFileGOUT, UnpackGOUT};
constexpr Decoders<TMAPRecord, std::int64_t> kTMAP{ReadTMAP, ReadFileTMAP, UnpackTMAP};
constexpr Decoders<TMMNRecord, std::int64_t> kTMMN{ReadTMMN, ReadFileTMMN, UnpackTMMN};
constexpr Decoders<SHADRecord, std::int64_t> kSHAD{ReadSHAD, ReadFileSHAD, UnpackSHAD};
constexpr Decoders<MORFRecord, std::int64_t> kMORF{ReadMORF, ReadFileMORF, UnpackMORF};

// Differs from the job's defaults in flags0 alone. ReadOverrideTexture passes this record on when
// the texture brings no 'TATR' of its own.
GATRRecord UnsetTextureAttributes() {
  GATRRecord r = gJobDefaults.gatr;
  r.flags0 = 0x7FFF;
  return r;
}

// The option slots are overwritten without releasing any block, which is right only because
// StoreOptions never leaves a block pointer in them.
void ResetSlots(GroupOverrideBlock* o) {
  o->info = gJobDefaults.ginf;
  o->blur = gJobDefaults.gblr;
  o->attributes = gJobDefaults.gatr;
  o->textureAttributes1 = o->textureAttributes2 = UnsetTextureAttributes();
  o->textureMap1 = o->textureMap2 = o->reflectionMap = gJobDefaults.tmap;
  InitMapOptions(&o->textureOptions1);
  InitMapOptions(&o->textureOptions2);
  InitMapOptions(&o->reflectionOptions);
}

void ApplyInfo(GroupRec* g, const GINFRecord& info) {
  SetupInfoFlags(g, &info);
  g->childGroupsFollow = info.value846;
  g->childCount = info.value850;
  XMatrix4ToMatrix4(&info.matrix1, &g->modelToCamera);
  // Without a blur record the group does not move. This also overwrites a blur matrix set earlier,
  // so the blur record has to come after the info record to take effect.
  g->blurModelToCamera = g->modelToCamera;
  // The record keeps these as 32-bit words; the bits are taken over as floats, not converted.
  for (int k = 0; k < 6; ++k) g->extents[k] = std::bit_cast<float>(info.values12[k]);
  if (g->overrides) g->overrides->info = info;
}

void ApplyBlur(GroupRec* g, const GBLRRecord& blur) {
  ApplyBlurFlags(g, static_cast<std::uint32_t>(blur.value0));
  g->blurParameter = std::bit_cast<float>(blur.value4);
  XMatrix4ToMatrix4(&blur.matrix, &g->blurModelToCamera);
  if (g->overrides) g->overrides->blur = blur;
}

// Both forms start from the job's default blur, so a field that the record does not reach keeps
// its default.
void ReadBlur(GroupRec* g, bool shortForm) {
  GBLRRecord blur = gJobDefaults.gblr;
  if (!shortForm) {
    ReadOverrideBlock(&blur, kGBLRSize, kGBLR);
  } else {
    // The short record fills the default record as far as it reaches.
    GBMNRecord m;
    m.value0 = blur.value0;
    m.value4 = blur.value4;
    m.value8 = blur.value8;
    XMatrix4ToMatrix4(&blur.matrix, &m.matrix);
    ReadOverrideBlock(&m, kGBMNSize, kGBMN);
    blur.value0 = m.value0;
    blur.value4 = m.value4;
    blur.value8 = m.value8;
    Matrix4ToXMatrix4(&m.matrix, &blur.matrix);
  }
  // Nothing reaches the group or its slot unless the whole record was read.
  if (!UEAborted()) ApplyBlur(g, blur);
}

void ReadAttributes(GroupRec* g) {
  GATRRecord r = gJobDefaults.gatr;
  ReadOverrideBlock(&r, kAttributeCap, kGATR);
  if (UEAborted()) return;
  SetupAttributes(g, &r);
  if (g->overrides) g->overrides->attributes = r;
}

void ReadOutline(GroupRec* g) {
  GOUTRecord r;
  // The record starts from its initial values, so a short body leaves the rest defined.
  InitGOUT(&r);
  ReadOverrideBlock(&r, kGOUTSize, kGOUT);
  if (UEAborted()) return;
  OutlineFromGOUT(&r, &g->outline);
  // Outlines need both the frame's switch and at least one of the top three bits of value0. The
  // flag is cleared otherwise, so a later record can turn off what an earlier one turned on.
  const bool drawn = gRenderScene.drawOutlines && (static_cast<std::uint32_t>(r.value0) & 0xE0000000u) != 0;
  g->flags = drawn ? g->flags | kGroupOutlines : g->flags & ~kGroupOutlines;
  // Widths become half widths in subpixels: a width of 3 on a grid of 4 gives 4 * 0.5 * 3 = 6. A
  // width of 0 means the wire half width instead.
  const float grid = static_cast<float>(gRenderScene.SubsampleCount);
  for (float* w : {&g->outline.edgeWidth, &g->outline.borderWidth, &g->outline.silhouetteWidth})
    *w = *w != 0 ? grid * 0.5f * *w : g->wireHalfWidth;
}

// The body may have fewer than four bytes, so it is read raw and assembled from the high byte
// down: 01 02 gives 258. An empty body gives layer 0, and bytes after the fourth are ignored.
void ReadLayer(GroupRec* g) {
  unsigned char bytes[4] = {0, 0, 0, 0};
  const std::int64_t length = ReadOverrideBlock(bytes, 4, kBytes);
  if (UEAborted()) return;
  std::int32_t layer = 0;
  for (std::int64_t i = 0; i < std::min<std::int64_t>(length, 4); ++i) layer = (layer << 8) | bytes[i];
  g->layer = layer;
}

// The mask is allocated at the first record and reused by later ones, so a repeated record
// replaces the contents and not the block.
void ReadLightMask(std::uint8_t** mask) {
  const std::uint32_t size = LightMaskSize();
  if (!*mask) {
    *mask = static_cast<std::uint8_t*>(AllocateMemoryBlock(size));
    if (!*mask) {
      UEMemoryError(kGroupTag, 4, size, gControlFile);
      return;
    }
  }
  // Clearing first matters when the body is shorter than the mask: the lights it does not reach
  // stay 0 and keep nothing from an earlier record. A longer body is cut to the mask's size.
  std::memset(*mask, 0, size);
  ReadOverrideBlock(*mask, size, kBytes);
}

void ReleaseDeformation(GroupRec* g) {
  // Both pointers may name the same block, which must then be released only once.
  if (g->blurDeformation != g->deformation) ReleaseMemoryBlock(g->blurDeformation);
  ReleaseMemoryBlock(g->deformation);
  g->deformation = g->blurDeformation = nullptr;
}

// A variable block; null (after reporting `missing` with the length) when a
// body that is not empty could not be had.
void* ReadVariable(std::int32_t missing, std::int64_t* length) {
  void* block = nullptr;
  *length = ReadOverrideBlock(&block, kVariableCap, kPtr);
  // A null block is an error only when the body had a length; an empty record passes and returns
  // null without a report. Callers therefore test UEAborted, not the pointer, to learn of a
  // failure. A block returned belongs to the caller.
  if (!UEAborted() && !block && *length > 0) UEMemoryError(kGroupTag, missing, *length, gControlFile);
  if (UEAborted()) {
    ReleaseMemoryBlock(block);
    return nullptr;
  }
  return block;
}

void ReadDeformation(GroupRec* g) {
  std::int64_t length;
  void* block = ReadVariable(8, &length);
  if (UEAborted()) return;
  // The old blocks go only after the new one has been read, so a failed read leaves the group as
  // it was.
  ReleaseDeformation(g);
  g->deformation = block;
  // An empty body removes the deformation and leaves both pointers null.
  if (length == 0 || !block) return;
  // The blur state gets a copy of its own and does not share the block, because 'DDEF' and 'DDFB'
  // patch the two in place, and a patch to one must not change the other.
  g->blurDeformation = AllocateMemoryBlock(static_cast<std::uint64_t>(length));
  if (!g->blurDeformation) {
    UEMemoryError(kGroupTag, 10, length, gControlFile);
    return;
  }
  std::memcpy(g->blurDeformation, block, static_cast<std::size_t>(length));
}

void ReadBlurDeformation(GroupRec* g) {
  std::int64_t length;
  void* block = ReadVariable(13, &length);
  if (UEAborted()) return;
  // Only the blur block is replaced. If it is the same block as the deformation it must survive,
  // since the group still uses it there.
  if (g->blurDeformation != g->deformation) ReleaseMemoryBlock(g->blurDeformation);
  g->blurDeformation = block;
}

// The two numbers are the error codes for a patch that could not be loaded and for one that could
// not be applied; they differ between the two deformations.
void ReadDeformationPatch(void* block, std::int32_t missing, std::int32_t failed) {
  std::int64_t length;
  void* patch = ReadVariable(missing, &length);
  // An empty patch changes nothing and is not an error.
  if (UEAborted() || !patch) return;
  // The patch is in stored order: it applies only to a block not yet converted.
  const std::int32_t result =
      DeltaDeformationData(static_cast<std::uint8_t*>(block), block ? GetBlockSize(block) : 0,
                           static_cast<const std::uint8_t*>(patch), static_cast<std::uint64_t>(length));
  if (result != 0) UEInternalError(kGroupTag, failed, result, gControlFile);
  ReleaseMemoryBlock(patch);
}

void ReadMorph(GroupRec* g) {
  MORFRecord r{};
  ReadOverrideBlock(&r, kVariableCap, kMORF);
  // The decoder may have allocated the entries before the abort, so they are released here.
  if (UEAborted()) {
    ReleaseMemoryBlock(r.entries);
    return;
  }
  // Unlike a deformation, a morph record without entries is reported as an error, and the group
  // keeps its earlier morph data.
  if (!r.entries) {
    UEMemoryError(kGroupTag, 5, 0, gControlFile);
    return;
  }
  ReleaseMemoryBlock(g->morphData);
  g->morphCount = static_cast<std::uint32_t>(r.count);
  g->morphData = r.entries;
}

void ReleaseOptionBlocks(MapOptions* o) {
  ReleaseMemoryBlock(o->effectData);
  ReleaseMemoryBlock(o->hdri);
  ReleaseMemoryBlock(o->lightMatrix);
  // The pointers are cleared so that no later use or release finds the old blocks.
  o->effectData = nullptr;
  o->hdri = nullptr;
  o->lightMatrix = nullptr;
}

void ReadHDRIOption(MapOptions* o) {
  // A repeated option replaces the earlier one. If reading fails, the pointer is left null and
  // does not name the released block.
  ReleaseMemoryBlock(o->hdri);
  o->hdri = ReadHDROptions();
  if (!o->hdri && !UEAborted()) UEMemoryError(kGroupTag, 6, 0, gControlFile);
}

// 'PIND': the light's index and, when the count word is not 0, its matrix.
// The count only says that a matrix follows; the block is the matrix's own.
void ReadInstanceOption(MapOptions* o) {
  // The index is taken even when no matrix follows.
  UFFileRec* s = gControlFile;
  o->lightIndex = ReadLong(s);
  const std::uint32_t n = ReadUnsignedLong(s);
  if (UEAborted() || n == 0) return;
  ReleaseMemoryBlock(o->lightMatrix);
  o->lightMatrix = static_cast<double*>(AllocateMemoryBlock(sizeof(Matrix4)));
  if (!o->lightMatrix) {
    UEMemoryError(kGroupTag, 25, n, s);
    return;
  }
  // The matrix is decoded into a local first and then copied as a whole into the block of doubles.
  Matrix4 m;
  ReadMatrix4(s, &m);
  std::memcpy(o->lightMatrix, &m, sizeof m);
}

void ReadEffectOption(MapOptions* o) {
  UFFileRec* s = gControlFile;
  o->effectId = ReadUnsignedLong(s);
  const std::uint32_t n = ReadUnsignedLong(s);
  // The identifier stands even without data. The length is checked against the stream before
  // anything is allocated, so a damaged count cannot ask for a huge block.
  if (UEAborted() || n == 0 || !StreamHolds(n)) return;
  ReleaseMemoryBlock(o->effectData);
  o->effectData = AllocateMemoryBlock(n);
  if (!o->effectData) {
    UEMemoryError(kGroupTag, 6, n, s);
    return;
  }
  ReadBlock(s, o->effectData, n);
}

// The option records after a map description; false at the first that is
// not one (left in the stream).
bool ReadMapOption(MapDescription* d, MapOptions* o, GATRRecord* attributes, bool reflection) {
  UFFileRec* s = gControlFile;
  // The tag is only looked at here and consumed after the first switch has accepted it. A refused
  // tag thus stays in the stream for ReadOverrideGroup, which reads it as the next record.
  const std::uint32_t tag = NextLong(s);
  const bool texture = !reflection;
  switch (tag) {
    case MakeFourCC("ABLD"):
    case MakeFourCC("HDRI"):
      break;
    case MakeFourCC("RFRM"):
    case MakeFourCC("ROPA"):
      // These tags belong to reflections alone, as the group below belongs to textures alone;
      // 'ABLD' and 'HDRI' are taken for both.
      if (texture) return false;
      break;
    case MakeFourCC("DSEA"): case MakeFourCC("PIND"): case MakeFourCC("TALP"): case MakeFourCC("TATR"):
    case MakeFourCC("TCLP"): case MakeFourCC("TDIS"): case MakeFourCC("TFAL"): case MakeFourCC("TFRM"):
    case MakeFourCC("TOPA"): case MakeFourCC("TPFX"):
      if (reflection) return false;
      break;
    default:
      return false;
  }
  ReadLong(s);
  switch (tag) {
    case MakeFourCC("ABLD"): o->blend = ReadUnsignedLong(s); break;
    case MakeFourCC("HDRI"): ReadHDRIOption(o); break;
    case MakeFourCC("RFRM"):
    // Replaces the frame number that the caller put in the description before reading the options.
    case MakeFourCC("TFRM"): d->int614 = ReadLong(s); break;
    case MakeFourCC("ROPA"):
    case MakeFourCC("TOPA"): o->opacity = ReadReal(s); break;
    case MakeFourCC("DSEA"): o->seaLevel = ReadReal(s); break;
    case MakeFourCC("PIND"): ReadInstanceOption(o); break;
    case MakeFourCC("TALP"): o->alphaIndex = ReadUnsignedLong(s); break;
    case MakeFourCC("TATR"):
      *attributes = gJobDefaults.gatr;
      // The defaults are set just before, so a short record falls back on the job's attributes and
      // not on the unset ones passed in.
      ReadOverrideBlock(attributes, kAttributeCap, kGATR);
      break;
    case MakeFourCC("TCLP"): o->clipThreshold = ReadReal(s); break;
    case MakeFourCC("TDIS"): o->displacement = ReadReal(s); break;
    case MakeFourCC("TFAL"):
      for (float& f : o->falloff) f = ReadReal(s);
      break;
    case MakeFourCC("TPFX"): ReadEffectOption(o); break;
    default: break;
  }
  return !UEAborted();
}

// The description kept in a slot names its image by name and folder rather
// than by index, when both fit the record's names (else by index).
void StoreDescription(MapDescription* slot, const MapDescription& d) {
  *slot = d;
  // A description whose low bit of value0 is set, or which already has a name, is stored as it
  // stands. ReadOverrideTMAP sets that bit when value2 is 0.
  if ((static_cast<std::uint16_t>(d.value0) & 1) || d.name262[0] != 0) return;
  // The map set-up has just made a record of the same entry.
  UFFileRec* file = nullptr;
  const bool made = UFGetReference(gControlFile, d.int374, &file);
  if (made && file) {
    unsigned char name[256], folder[256];
    UFGetName(file, name);
    UFGetVolumeName(file, folder);
    // The names carry their length in byte 0, so name[0] + 1 bytes are copied. Both must fit
    // before either is written; a name without its folder would not find the image.
    if (name[0] < sizeof(FactName) && folder[0] < sizeof(FactName)) {
      std::memcpy(slot->name262, name, name[0] + 1u);
      std::memcpy(slot->name378, folder, folder[0] + 1u);
    }
  }
  // Reached whether or not the names fitted, so the reference obtained above is given back on each
  // path from there.
  UFReleaseFile(file);
}

void StoreOptions(MapOptions* slot, const MapOptions& o) {
  *slot = o;
  // The blocks still belong to the caller's options, which ReleaseOptionBlocks frees soon after;
  // pointers kept here would outlive them.
  slot->effectData = nullptr;
  slot->hdri = nullptr;
  slot->lightMatrix = nullptr;
}

std::int32_t FrameNumber() { return CameraFrameNumber(); }

// 'SHA2': the shader's custom data relocation table, in the machine's order.
ShaderRelocationTable* ReadRelocationTable() {
  UFFileRec* s = gControlFile;
  const std::int32_t size = ReadLong(s);
  if (UEAborted()) return nullptr;
  if (size <= 0) {
    UEMemoryError(kGroupTag, 7, 0, s);
    return nullptr;
  }
  const auto total = static_cast<std::uint32_t>(size);
  // The stated size includes its own four bytes, already read, so the stream has to hold total - 4
  // more. It must also cover the table's fixed head, or the first entry would start past the end.
  if (total < sizeof(ShaderRelocationTable) || total - 4 > StreamLeft()) {
    UEInternalError(kGroupTag, 26, size, s);
    return nullptr;
  }
  auto* bytes = static_cast<unsigned char*>(AllocateMemoryBlock(total));
  if (!bytes) {
    UEMemoryError(kGroupTag, 7, 0, s);
    return nullptr;
  }
  const std::uint32_t count = ReadUnsignedLong(s);
  // The size and count are copied in as numbers already converted by the readers, not as stored
  // bytes. An entry's contents, by contrast, are taken over as they are.
  std::memcpy(bytes, &total, 4);
  std::memcpy(bytes + 4, &count, 4);
  std::uint32_t at = sizeof(ShaderRelocationTable);
  for (std::uint32_t i = 0; i < count && !UEAborted(); ++i) {
    // Each entry must lie within the stated size.
    if (total - at < 8) {
      UEInternalError(kGroupTag, 26, size, s);
      break;
    }
    const std::uint32_t slot = ReadUnsignedLong(s);
    const std::uint32_t length = ReadUnsignedLong(s);
    // The 8 is the entry's own slot and length words: with 16 bytes left, contents of up to 8 fit.
    // Subtracting on this side avoids an overflow that adding to a huge length would cause.
    if (length > total - at - 8) {
      UEInternalError(kGroupTag, 26, size, s);
      break;
    }
    std::memcpy(bytes + at, &slot, 4);
    std::memcpy(bytes + at + 4, &length, 4);
    ReadBlock(s, bytes + at + 8, length);
    at += 8 + length;
  }
  // After an abort the partly filled table is released and not handed out.
  if (UEAborted()) {
    ReleaseMemoryBlock(bytes);
    return nullptr;
  }
  return reinterpret_cast<ShaderRelocationTable*>(bytes);
}

}  // namespace

// Overwrites the whole structure without releasing the blocks it may point to, so it is meant for
// options that own none.
void InitMapOptions(MapOptions* o) {
  *o = MapOptions{};
  o->opacity = 1.0f;
  o->clipThreshold = 0.5f;
  o->lightIndex = -1;
}

// The three forms share FillPtr and differ only in the source they read from.
void ReadPtr(UFFileRec* stream, void** block, std::int64_t n) { FillPtr(FactStreamSource{stream}, block, n); }
void ReadFilePtr(UFFileRec* file, void** block, std::int64_t n) { FillPtr(FactFileSource{file}, block, n); }
void UnpackPtr(const unsigned char** cursor, void** block, std::int64_t n) {
  FillPtr(FactMemorySource{cursor}, block, n);
}

// Running out of memory is not reported here: the block is then null while the size is still the
// stated length, so a caller has to check the block before using the size.
std::int32_t ReadPluginControl(PluginControlRecord* control) {
  control->block = nullptr;
  control->size = 0;
  const std::int64_t length = ReadOverrideBlock(&control->block, kVariableCap, kPtr);
  if (UEAborted()) {
    ReleaseMemoryBlock(control->block);
    control->block = nullptr;
    return 0;
  }
  control->size = static_cast<std::int32_t>(std::max<std::int64_t>(length, 0));
  return control->size;
}

void ApplyBlurFlags(GroupRec* g, std::uint32_t f) {
  const RenderScene& s = gRenderScene;
  // The object bit chooses between the two kinds of blur, so at most one is set: 0x90000000 asks
  // for object blur and 0x80000000 for vertex blur, each only if the frame allows it. Without the
  // top bit both are cleared.
  const bool on = (f & 0x80000000u) != 0, object = (f & 0x10000000) != 0;
  auto assign = [&](std::uint32_t bit, bool set) { g->flags = set ? g->flags | bit : g->flags & ~bit; };
  assign(kGroupObjectBlur, s.objectBlur && on && object);
  assign(kGroupVertexBlur, s.vertexBlur && on && !object);
  assign(0x1000000, (f & 0x40000000) != 0);
}

void ReadOverrideGINF(GINFRecord* info, bool shortForm) {
  *info = gJobDefaults.ginf;
  if (!shortForm) {
    ReadOverrideBlock(info, kGINFSize, kGINF);
  } else {
    GIMNRecord m;
    // The short record is first filled from the defaults, so fields that the body does not reach
    // return unchanged when everything is copied back.
    XMatrix4ToMatrix4(&info->matrix1, &m.matrix1);
    std::memcpy(m.values12, info->values12, sizeof m.values12);
    m.infoFlags = info->infoFlags;
    std::memcpy(m.name, info->name, sizeof m.name);
    m.value846 = info->value846;
    m.value850 = info->value850;
    ReadOverrideBlock(&m, kGIMNSize, kGIMN);
    Matrix4ToXMatrix4(&m.matrix1, &info->matrix1);
    std::memcpy(info->values12, m.values12, sizeof m.values12);
    info->infoFlags = m.infoFlags;
    std::memcpy(info->name, m.name, sizeof m.name);
    info->value846 = m.value846;
    info->value850 = m.value850;
  }
  // Applies to both forms: the other three matrices take the first one's value even if the long
  // record stored its own.
  info->matrix2 = info->matrix3 = info->matrix4 = info->matrix1;
}

void ReadOverrideTMAP(MapDescription* d, bool shortForm) {
  *d = gJobDefaults.tmap;
  if (!shortForm) {
    ReadOverrideBlock(d, kTMAPSize, kTMAP);
  } else {
    TMMNRecord m{};
    // The short form counts only when complete. A shorter body leaves all the defaults in place,
    // unlike the short info and blur records, which are used as far as they reach.
    if (ReadOverrideBlock(&m, kTMMNSize, kTMMN) >= kTMMNSize && !UEAborted()) {
      d->value0 = m.value0;
      d->value2 = m.value2;
      d->value36 = m.value36;
      Matrix4ToXMatrix4(&m.matrix1, &d->matrix1);
      d->rect294 = m.rect294;
      for (int k = 0; k < 3; ++k) {
        d->triple302[k] = m.triple302[k];
        d->triple338[k] = m.triple338[k];
      }
      d->int374 = m.int374;
      d->real410 = m.real410;
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) d->matrix2.m[i][j] = m.matrix2.m[i][j];
      d->int614 = m.int614;
      d->real622 = m.real622;
      d->value626 = m.value626;
    }
  }
  // Names are dropped in both forms, which leaves the index int374 to identify the image.
  d->name262[0] = d->name378[0] = 0;
  SRect& r = d->rect294;
  if (d->value2 != 0) {
    // An empty or reversed rectangle, say left 10 and right 10, is reduced to all zeros.
    if (!(r.left < r.right && r.top < r.bottom)) r = SRect{0, 0, 0, 0};
  } else {
    d->value0 = static_cast<std::int16_t>(d->value0 | 1);
  }
}

void ReadOverrideTexture(GroupRec* g, bool shortForm, std::int32_t ordinal) {
  MapDescription d;
  ReadOverrideTMAP(&d, shortForm);
  if (UEAborted()) return;
  // Set before the options are read, so that a 'TFRM' among them can override it.
  d.int614 = FrameNumber();
  GATRRecord attributes = UnsetTextureAttributes();
  MapOptions o;
  InitMapOptions(&o);
  while (!UEAborted() && ReadMapOption(&d, &o, &attributes, false)) {
  }
  // This must come before the slots are filled: StoreDescription looks up the file record that the
  // map set-up makes.
  if (!UEAborted()) SetupMap(g, &d, &o, &attributes, nullptr);
  GroupOverrideBlock* slots = g->overrides;
  // Only the first two textures have slots; later ones are still set up on the group.
  if (!UEAborted() && slots && (ordinal == 1 || ordinal == 2)) {
    StoreDescription(ordinal == 1 ? &slots->textureMap1 : &slots->textureMap2, d);
    (ordinal == 1 ? slots->textureAttributes1 : slots->textureAttributes2) = attributes;
    StoreOptions(ordinal == 1 ? &slots->textureOptions1 : &slots->textureOptions2, o);
  }
  // Reached after an abort too, so blocks read by the options before it are released.
  ReleaseOptionBlocks(&o);
}

void ReadOverrideReflection(GroupRec* g, bool shortForm, std::int32_t ordinal) {
  MapDescription d;
  ReadOverrideTMAP(&d, shortForm);
  if (UEAborted()) return;
  d.int614 = FrameNumber();
  MapOptions o;
  InitMapOptions(&o);
  // The null attributes are never written to, because ReadMapOption refuses 'TATR' for a
  // reflection.
  while (!UEAborted() && ReadMapOption(&d, &o, nullptr, true)) {
  }
  // The sign is a switch of its own: -0.5 clears the attribute flag, and the value then used is
  // 0.5.
  if (d.real622 < 0) {
    g->attributeFlags &= ~0x2000000u;
    d.real622 = -d.real622;
  }
  // A group with shading mode 0 gets no reflection map, yet the description below is stored all
  // the same.
  if (!UEAborted() && g->shadingMode != 0) SetupMap(g, &d, &o, nullptr, nullptr);
  if (!UEAborted() && g->overrides && ordinal == 1) {
    StoreDescription(&g->overrides->reflectionMap, d);
    StoreOptions(&g->overrides->reflectionOptions, o);
  }
  ReleaseOptionBlocks(&o);
}

void ReadOverrideTWShader(GroupRec* g) {
  UFFileRec* s = gControlFile;
  SHADRecord shader{};
  float falloff[3] = {0, 0, 0};
  std::uint32_t blend = 0;
  ShaderRelocationTable* table = nullptr;
  ReadOverrideBlock(&shader, kVariableCap, kSHAD);
  // A shader that states data but has none is given up before its options are read.
  if (!UEAborted() && shader.dataLength > 0 && !shader.data) {
    UEMemoryError(kGroupTag, 7, 0, s);
    return;
  }
  for (bool more = true; more && !UEAborted();) {
    // As with map options, the tag is only looked at; the first one that is not a shader option
    // ends the loop and stays in the stream for ReadOverrideGroup.
    switch (NextLong(s)) {
      case MakeFourCC("SFAL"):
        ReadLong(s);
        for (float& f : falloff) f = ReadReal(s);
        break;
      case MakeFourCC("SHA2"):
        ReadLong(s);
        // A second table replaces the first, which would otherwise be lost.
        ReleaseMemoryBlock(table);
        table = ReadRelocationTable();
        break;
      case MakeFourCC("ABLD"):
        ReadLong(s);
        blend = ReadUnsignedLong(s);
        break;
      default:
        more = false;
        break;
    }
  }
  // ShaderSetup is not reached on this path, so the data and the table are released here. After
  // the call below this function releases neither.
  if (UEAborted()) {
    ReleaseMemoryBlock(shader.data);
    ReleaseMemoryBlock(table);
    return;
  }
  ShaderSetup(g, &shader, table, falloff, blend);
}

// Records are applied in stream order until a tag of 0 or an abort, so a later one of the same
// kind usually replaces an earlier. The result is true on failure, not on success.
bool ReadOverrideGroup(GroupRec* g) {
  UFFileRec* s = gControlFile;
  if (g->overrides) ResetSlots(g->overrides);
  std::int32_t textures = 0, reflections = 0;
  while (!UEAborted()) {
    const std::uint32_t tag = ReadUnsignedLong(s);
    if (UEAborted() || tag == 0) break;
    switch (tag) {
      case MakeFourCC("GINF"):
      case MakeFourCC("GIMN"): {
        GINFRecord info;
        ReadOverrideGINF(&info, tag == MakeFourCC("GIMN"));
        if (!UEAborted()) ApplyInfo(g, info);
        break;
      }
      case MakeFourCC("GBLR"): ReadBlur(g, false); break;
      case MakeFourCC("GBMN"): ReadBlur(g, true); break;
      case MakeFourCC("GATR"): ReadAttributes(g); break;
      case MakeFourCC("GOUT"): ReadOutline(g); break;
      case MakeFourCC("GLYR"): ReadLayer(g); break;
      case MakeFourCC("GLEX"): ReadLightMask(&g->lightExclusion); break;
      case MakeFourCC("PORT"): ReadLightMask(&g->lightPortals); break;
      case MakeFourCC("DEFM"): ReadDeformation(g); break;
      case MakeFourCC("DEFB"): ReadBlurDeformation(g); break;
      // The patch works on the block the group holds at this moment, so it has to follow the
      // 'DEFM' record it changes.
      case MakeFourCC("DDEF"): ReadDeformationPatch(g->deformation, 11, 12); break;
      case MakeFourCC("DDFB"): ReadDeformationPatch(g->blurDeformation, 15, 16); break;
      case MakeFourCC("MORF"): ReadMorph(g); break;
      case MakeFourCC("RADE"): g->radiosityReflectance = ReadReal(s); break;
      case MakeFourCC("RMAP"):
      // The ordinal counts short and long records together and rises even when a map ends up
      // without a slot.
      case MakeFourCC("RMMN"): ReadOverrideReflection(g, tag == MakeFourCC("RMMN"), ++reflections); break;
      case MakeFourCC("TMAP"):
      case MakeFourCC("TMMN"): ReadOverrideTexture(g, tag == MakeFourCC("TMMN"), ++textures); break;
      case MakeFourCC("SHAD"): ReadOverrideTWShader(g); break;
      case MakeFourCC("layr"):
        ReadGroupLayers(g);
        break;
      default:
        // Nothing is skipped for an unknown tag; if the report does not abort, reading goes on
        // with the very next word.
        UEInternalError(kGroupTag, 17, static_cast<std::int32_t>(tag), s);
        break;
    }
  }
  return UEAborted();
}
