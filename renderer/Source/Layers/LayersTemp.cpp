/*
 * Writes and reads back "Layers.temp", which holds one SELF record with the master's layer sets,
 * followed by image records. Every record is a tag, a 32-bit length of what follows it, and the
 * body. InitTempFile starts the file, OpenTempFile reopens it for appending, and the Add...Line
 * functions append raw image records row by row. For reading, ReadLayerSets must come first: it
 * rebuilds the sets and leaves the position where ScanImageVecs starts attaching the stored pieces
 * to them.
 */
#include "renderer/Source/Layers/LayersTemp.h"

#include <algorithm>
#include <cstring>

#include "base/fourcc.h"
#include "renderer/services/errors/UError.h"
#include "renderer/services/files/BufferedFile.h"

namespace {

constexpr std::uint32_t kSelf = Atlas::MakeFourCC("SELF");
constexpr std::uint32_t kImag = Atlas::MakeFourCC("IMAG");
// Bytes WriteLayerSet spends on one layer, 168 in all. It must change together with the fields
// written and read below, because ReadLayerSet checks the layer count against it.
constexpr std::int64_t kEncodedLayerBytes = 5 * 4 + 64 + 2 * 4 + 64 + 4 + 2 * 4;

std::int64_t Remaining(UFFileRec* in) { return GetInFileSize(in) - GetInFilePos(in); }

// Data sizes are not in the file, so they are worked out again from each description, while the
// offsets are taken as stored. The record grows to the furthest layer end: offsets 0 and 16 with
// sizes 16 and 4 give 20. The caller zeroes recordSize before the first set.
void RecountSet(LayerPixelState& state, LayerSet& set) {
  set.dataSize = 0;
  for (LayerRecord& layer : set.layers) {
    layer.dataSize = LayerDataSize(layer.info);
    if (&layer == set.layers.begin()) set.dataOffset = layer.dataOffset;
    set.dataSize += layer.dataSize;
    state.recordSize = std::max(state.recordSize, layer.dataOffset + layer.dataSize);
  }
}

}  // namespace

// The field order here is the file format and must match ReadLayerSet. A set without a name is
// written as a single zero length byte, so the smallest set takes 5 bytes: that byte and the layer
// count.
bool WriteLayerSet(UFFileRec* out, const LayerSet& set) {
  const std::uint8_t none = 0;
  const std::uint8_t* name = set.name.Count() ? set.name.Data() : &none;
  WriteBlock(out, name, std::uint64_t(name[0]) + 1);
  WriteLong(out, std::int32_t(set.layers.Count()));
  for (const LayerRecord& layer : set.layers) {
    const TWLayerInfo& i = layer.info;
    WriteLong(out, i.id), WriteLong(out, i.flags), WriteLong(out, i.type), WriteLong(out, i.size);
    WriteLong(out, i.standardKind);
    WriteBlock(out, i.defaultData, 64);
    WriteLong(out, i.carrierId), WriteUnsignedLong(out, i.blendKey);
    WriteBlock(out, i.name, 64);
    WriteUnsignedLong(out, i.kind);
    WriteLong(out, layer.dataOffset), WriteLong(out, layer.transId);
  }
  return !UEAborted();
}

// `number` is the set's place in the file, counted from 1. On false the set may be left partly
// filled.
bool ReadLayerSet(UFFileRec* in, LayerSet& set, std::int32_t number) {
  ClearLayerList(set);
  unsigned char name[256];
  name[0] = ReadByte(in);
  ReadBlock(in, name + 1, name[0]);
  set.name.SetCapacity(0);
  if (!set.name.SetCapacity(std::uint32_t(name[0]) + 1)) return SetMemError(name[0] + 1), false;
  for (std::uint32_t i = 0; i <= name[0]; ++i) set.name.Append(name[i]);
  const std::int32_t count = ReadLong(in);
  // Checked before memory is asked for, so a damaged count cannot cause a huge allocation: 10
  // layers need 1680 bytes still in the file. The product is 64-bit and cannot overflow.
  if (UEAborted() || count < 0 || count * kEncodedLayerBytes > Remaining(in)) return false;
  if (count && !set.layers.SetCapacity(std::uint32_t(count))) return SetMemError(count * sizeof(LayerRecord)), false;
  for (std::int32_t n = 0; n < count; ++n) {
    LayerRecord* layer = set.layers.AppendNew();
    TWLayerInfo& i = layer->info;
    i.id = ReadLong(in), i.flags = ReadLong(in), i.type = ReadLong(in), i.size = ReadLong(in);
    i.standardKind = ReadLong(in);
    ReadBlock(in, i.defaultData, 64);
    i.carrierId = ReadLong(in), i.blendKey = ReadUnsignedLong(in);
    ReadBlock(in, i.name, 64);
    // The 64-byte field has room for the length byte and 63 characters.
    if (i.name[0] > 63) i.name[0] = 63;
    i.kind = ReadUnsignedLong(in);
    layer->dataOffset = ReadLong(in), layer->transId = ReadLong(in);
    // IDs must run without gaps in file order: the third layer of set 2 has to be 0x20003.
    if (UEAborted() || (std::uint32_t(i.id) >> 16) != std::uint32_t(number) || (i.id & 0xFFFF) != n + 1) return false;
    if (layer->dataOffset < 0 || i.size < 0 || i.size > 1 << 20) return false;
  }
  return true;
}

// With an empty pixel record there is nothing to store, so the call succeeds without touching the
// file or the mode.
bool InitTempFile(CLayersManager& manager) {
  LayerPixelState& master = manager.states[0];
  if (master.recordSize == 0) return true;
  if (manager.tempFile) UFReleaseFile(manager.tempFile);
  manager.tempFile = nullptr;
  UFGetPathFile(kLayersTempName, &manager.tempFile);
  if (!manager.tempFile || !CreateOutFile(manager.tempFile, Atlas::MakeFourCC("TWAR"), Atlas::MakeFourCC("TEMP")))
    return false;
  manager.tempMode = 2;
  UFFileRec* out = manager.tempFile;
  WriteUnsignedLong(out, kSelf);
  // The length is unknown until the sets are written, so a zero holds its place. It counts neither
  // the tag nor itself: with lengthPos 4 and an end at 312, 304 is stored. The position then
  // returns to the end, where image records are appended.
  const std::int64_t lengthPos = GetOutFilePos(out);
  WriteLong(out, 0);
  WriteLong(out, std::int32_t(master.sets.Count()));
  for (const LayerSet& set : master.sets)
    if (!WriteLayerSet(out, set)) return false;
  const std::int64_t end = GetOutFilePos(out);
  SetOutFilePos(out, lengthPos);
  WriteLong(out, std::int32_t(end - lengthPos - 4));
  SetOutFilePos(out, end);
  return !UEAborted();
}

bool OpenTempFile(CLayersManager& manager) {
  if (manager.tempFile) UFReleaseFile(manager.tempFile);
  manager.tempFile = nullptr;
  UFFileRec* file = nullptr;
  UFGetPathFile(kLayersTempName, &file);
  if (!file) return false;
  // Only a file this job wrote: another job's layers never join this PSD.
  if (!UFJobWrote(file)) {
    UFReleaseFile(file);
    return false;
  }
  if (!OpenOutFile(file)) {
    UFReleaseFile(file);
    return false;
  }
  manager.tempFile = file;
  manager.tempMode = 2;
  SetOutFilePos(file, GetOutFileSize(file));
  return !UEAborted();
}

// Replaces the master's sets and copies them to the other thread states. ScanImageVecs later adds
// pieces to the master alone.
bool ReadLayerSets(CLayersManager& manager, UFFileRec* in) {
  if (ReadUnsignedLong(in) != kSelf) return false;
  ReadLong(in);
  LayerPixelState& master = manager.states[0];
  master.sets.SetCapacity(0);
  master.recordSize = 0;
  const std::int32_t count = ReadLong(in);
  // No set takes fewer than 5 bytes, which bounds a damaged count.
  if (UEAborted() || count < 0 || count > Remaining(in) / 5) return false;
  for (std::int32_t n = 1; n <= count; ++n) {
    LayerSet* set = master.sets.AppendNew();
    if (!set) return SetMemError(sizeof(LayerSet)), false;
    if (!ReadLayerSet(in, *set, n)) return false;
    RecountSet(master, *set);
  }
  for (std::uint32_t t = 1; t < manager.states.Count(); ++t)
    if (!CopyPixelState(manager.states[t], master)) return SetMemError(0), false;
  return true;
}

// Walks the records from the current position and succeeds only if the last one ends exactly at
// the file's end. Records with other tags are skipped, though they must also have at least 24
// bytes.
bool ScanImageVecs(CLayersManager& manager) {
  UFFileRec* in = manager.tempFile;
  const std::int64_t size = GetInFileSize(in);
  LayerPixelState& master = manager.states[0];
  const std::int32_t* f = manager.frame;
  for (;;) {
    const std::int64_t b = GetInFilePos(in);
    if (b == size) return true;
    if (UEAborted() || size - b < 8) return false;
    const std::uint32_t tag = ReadUnsignedLong(in);
    const std::int64_t d = ReadUnsignedLong(in);
    // A record shorter than its fields, or reaching past the end, is damage.
    if (d < 24 || b + 8 + d > size) return false;
    if (tag == kImag) {
      CChunkImage c{};
      c.left = ReadLong(in), c.top = ReadLong(in), c.right = ReadLong(in), c.bottom = ReadLong(in);
      c.layerId = ReadLong(in), c.plane = ReadLong(in);
      c.width = c.right - c.left, c.height = c.bottom - c.top;
      // The body starts after 8 bytes of tag and length, and its six fields take 24: a record at
      // 1000 has its data at 1032.
      c.filePos = b + 32, c.packedSize = d - 24;
      if (UEAborted() || c.left < f[1] || c.top < f[0] || c.right > f[3] || c.bottom > f[2] || c.width <= 0 ||
          c.height <= 0)
        return false;
      // Raw pieces hold 4 bytes per pixel, so 100 by 16 pixels need a length of exactly 6424.
      // Their layerId is a kind code, which is why AddImgLayer places them instead of ID2Layer.
      if (c.plane == 255) {
        if (d != 24 + std::int64_t(c.height) * c.width * 4) return false;
        if (AddImgLayer(master, c, nullptr) != 0) return false;
      } else {
        LayerRecord* layer = ID2Layer(master, c.layerId);
        if (!layer || c.plane < 0 || c.plane > 3 || c.packedSize < 2 * std::int64_t(c.height)) return false;
        // The row counts must add up to the rows that follow them.
        std::int64_t rows = 0;
        for (std::int32_t y = 0; y < c.height; ++y) rows += ReadUnsigned(in);
        if (UEAborted() || rows != c.packedSize - 2 * std::int64_t(c.height)) return false;
        if (!layer->chunks.Append(c)) return SetMemError(sizeof c), false;
      }
    }
    // An absolute jump, so it does not matter how much of the body was read above.
    SetInFilePos(in, b + 8 + d);
  }
}

namespace {

// Writes the header at the piece's first row, with a length that already covers all its rows.
// Callers must therefore deliver every row from top to bottom, with no other write in between.
// `piece` is left, top, right, bottom.
bool LineRecordHeader(CLayersManager& manager, const std::int32_t piece[4], std::int32_t row, std::uint32_t kind,
                      bool registerNow, const std::uint32_t* mode) {
  if (row != piece[1]) return true;
  UFFileRec* out = manager.tempFile;
  const std::int32_t w = piece[2] - piece[0], h = piece[3] - piece[1];
  WriteUnsignedLong(out, kImag);
  WriteLong(out, std::int32_t(std::int64_t(h) * 4 * w + 24));
  WriteLong(out, piece[0]), WriteLong(out, piece[1]), WriteLong(out, piece[2]), WriteLong(out, piece[3]);
  WriteUnsignedLong(out, kind), WriteLong(out, 255);
  if (registerNow && manager.psdFile) {
    // The chunk's order is top, left, bottom, right, hence the swapped indices. The output
    // position is now just behind the header, where the first raw line will go.
    CChunkImage c{piece[1], piece[0], piece[3], piece[2], w, h, std::int32_t(kind), 255, GetOutFilePos(out),
                  std::int64_t(h) * 4 * w};
    if (AddImgLayer(manager.states[0], c, mode) != 0) return false;
  }
  return !UEAborted();
}

bool LinePieceValid(const CLayersManager& manager, const std::int32_t piece[4], std::int32_t row) {
  return manager.tempFile && manager.tempMode == 2 && piece[2] > piece[0] && piece[3] > piece[1] && row >= piece[1] &&
         row < piece[3];
}

}  // namespace

// Glow pieces are not registered while they are written; ScanImageVecs does that when the file is
// read back.
bool AddGlowLine(CLayersManager& manager, const std::uint8_t* line, const std::int32_t piece[4], std::int32_t row) {
  if (!LinePieceValid(manager, piece, row)) return false;
  if (!LineRecordHeader(manager, piece, row, Atlas::MakeFourCC("GLOW"), false, nullptr)) return false;
  WriteBlock(manager.tempFile, line, 4 * std::uint64_t(piece[2] - piece[0]));
  return !UEAborted();
}

// Turns one row of float alpha, red, green, blue into bytes, dividing the colours by alpha. Alpha
// 0.5 with red 0.25 gives 127 for both. `stride` counts floats from one pixel to the next.
bool AddBlurLine(CLayersManager& manager, const float* line, std::uint32_t stride, const std::int32_t piece[4],
                 std::int32_t row) {
  if (!LinePieceValid(manager, piece, row)) return false;
  const std::uint32_t w = std::uint32_t(piece[2] - piece[0]);
  // The buffer is secured before the header is written, so a shortage leaves no header without its
  // pixels.
  if (manager.runBuffer.Capacity() < 4 * w) {
    manager.runBuffer.SetCapacity(0);
    if (!manager.runBuffer.SetCapacity(4 * w)) return SetMemError(4 * std::int64_t(w)), false;
  }
  if (!LineRecordHeader(manager, piece, row, Atlas::MakeFourCC("BLUR"), true, nullptr)) return false;
  std::uint8_t* bytes = manager.runBuffer.Data();
  // Negative values and NaN become 0, large ones 255; fractions are cut off, not rounded.
  auto limit = [](float v) { return std::uint8_t(v > 0 ? std::min(v, 255.0f) : 0.0f); };
  for (std::uint32_t x = 0; x < w; ++x) {
    const float* p = line + std::size_t(stride) * x;
    // At an alpha of 0.001 or less the colours are left undivided, which avoids a division by zero
    // or near it.
    const float f = p[0] > 0.001f ? p[0] : 1.0f;
    bytes[4 * x] = limit(p[0] * 255.0f);
    for (int i = 1; i < 4; ++i) bytes[4 * x + i] = limit(p[i] / f * 255.0f);
  }
  WriteBlock(manager.tempFile, bytes, 4 * std::uint64_t(w));
  return !UEAborted();
}

// Takes rows that are already ARGB bytes. `mode` goes only to the registration and is not stored
// in the record, so a piece read back is registered without one.
bool AddBkgndLine(CLayersManager& manager, const std::uint8_t* line, const std::int32_t piece[4], std::int32_t row,
                  std::uint32_t kind, const std::uint32_t* mode) {
  if (!LinePieceValid(manager, piece, row)) return false;
  if (!LineRecordHeader(manager, piece, row, kind, true, mode)) return false;
  WriteBlock(manager.tempFile, line, 4 * std::uint64_t(piece[2] - piece[0]));
  return !UEAborted();
}
