/*
 * Turns the master state's layer sets and their stored pieces into a complete PSD stream, copying
 * packed rows where planes were stored and compressing anew where only ARGB lines exist.
 * WritePSDPrim sorts the sets and walks them twice, first for the layer records, then for the
 * channel data, which the format ties to the records by order alone. Lengths not yet known are
 * written as blanks and filled in by seeking back, through CAutoSaver and `channelInfoPos`, so
 * `out` must be seekable. The merged image comes last.
 */
#include "renderer/Source/Layers/PSDWriter.h"

#include <algorithm>
#include <cstring>

#include "base/fourcc.h"
#include "renderer/Source/Layers/LayerPieces.h"
#include "renderer/Source/Layers/PackBits.h"
#include "renderer/services/errors/UError.h"
#include "renderer/services/files/BufferedFile.h"

namespace {

constexpr std::uint32_t Code(const char (&t)[5]) { return Atlas::MakeFourCC(t); }

// A 32-bit length that closes itself, also on early exits.
class CAutoSaver {
 public:
  explicit CAutoSaver(UFFileRec* out) : mOut(out), mPos(GetOutFilePos(out)) { WriteLong(out, 0); }
  ~CAutoSaver() { Close(); }
  std::int64_t Length() const { return GetOutFilePos(mOut) - mPos - 4; }
  // Fills in the length and returns to the end, so writing can go on: with the length at 100 and
  // the end at 150 it stores 46. The flag keeps the destructor from counting in bytes written
  // after an explicit Close.
  void Close() {
    if (mClosed) return;
    mClosed = true;
    const std::int64_t end = GetOutFilePos(mOut);
    SetOutFilePos(mOut, mPos);
    WriteLong(mOut, std::int32_t(end - mPos - 4));
    SetOutFilePos(mOut, end);
  }

 private:
  UFFileRec* mOut;
  std::int64_t mPos;
  bool mClosed = false;
};

// The fifth channel is a user mask. WriteLRHead and the channel writers must both ask here, since
// the channel table is reserved for exactly this many entries.
bool FiveChannels(const LayerRecord& l) { return l.info.flags & (kLayerTransparent | kLayerGroupMask); }
bool Written(const LayerRecord& l) { return !(l.info.flags & kLayerGroupMask) && l.chunks.Count(); }
// Looks at the first piece only, so a layer must hold either whole ARGB lines or separate planes,
// not a mixture.
bool HasLines(const LayerRecord& l) { return l.chunks.Count() && l.chunks[0].plane == 255; }

std::int64_t PackSize(const LayerRecord& l, std::int32_t plane) {
  std::int64_t n = 0;
  for (const CChunkImage& c : l.chunks)
    if (c.plane == plane) n += c.packedSize;
  return n;
}

void WritePaddedName(UFFileRec* out, const std::uint8_t* name) {
  const std::uint32_t length = std::min<std::uint32_t>(name[0], 255);
  WriteBlock(out, name, length + 1);
  // The length byte counts in the padding: a name of 14 characters takes 15 bytes and gets 1
  // blank, to make 16.
  const std::uint32_t padded = (length + 1 + 3) / 4 * 4;
  WriteBlank(out, padded - length - 1);
}

struct Writer {
  CLayersManager& m;
  UFFileRec* in;
  UFFileRec* out;
  std::int32_t width, height;
  std::int32_t steps = 0, total = 1, shown = -1;

  bool Step() {
    ++steps;
    const std::int32_t percent = std::int32_t(std::int64_t(steps) * 100 / total);
    if (percent != shown) shown = percent;
    return !UEAborted();
  }

  void WriteMaskData() {
    WriteLong(out, 20);
    WriteLong(out, m.frame[0]), WriteLong(out, m.frame[1]), WriteLong(out, m.frame[2]), WriteLong(out, m.frame[3]);
    WriteInt(out, 1), WriteInt(out, 0);
  }

  bool WriteLRHead(LayerRecord& l) {
    const std::int32_t c = FiveChannels(l) ? 5 : 4;
    WriteLong(out, m.frame[0]), WriteLong(out, m.frame[1]), WriteLong(out, m.frame[2]), WriteLong(out, m.frame[3]);
    WriteInt(out, c);
    l.channelInfoPos = GetOutFilePos(out);
    // Six bytes per channel, a short ID and a long length, stay blank until WriteChannelInfo knows
    // the packed sizes.
    WriteBlank(out, 6 * std::uint64_t(c));
    WriteUnsignedLong(out, Code("8BIM")), WriteUnsignedLong(out, l.info.blendKey);
    WriteByte(out, 255), WriteByte(out, 0), WriteByte(out, 8), WriteByte(out, 0);
    CAutoSaver extra(out);
    if (c == 5) WriteMaskData();
    else WriteLong(out, 0);
    WriteLong(out, c * 8);
    for (std::int32_t i = 0; i < 2 * c; ++i) WriteLong(out, 0x0000FFFF);
    WritePaddedName(out, l.info.name);
    if (l.info.flags & kLayerAdditive) {
      WriteUnsignedLong(out, Code("8BIM")), WriteUnsignedLong(out, Code("tsly")), WriteLong(out, 4), WriteLong(out, 0);
    }
    return !UEAborted();
  }

  // A group takes two records with an empty rectangle: `section` 3 marks its lower end, 1 the open
  // folder with its name and mask. The channel lengths can go in at once, as each ordinary channel
  // is just a 2-byte compression code and the mask's size is known from its pieces.
  bool WriteLRFold(const std::uint8_t* name, const LayerRecord* mask, std::int32_t section) {
    WriteBlank(out, 16);
    WriteInt(out, mask ? 5 : 4);
    for (std::int32_t id = -1; id <= 2; ++id) WriteInt(out, id), WriteLong(out, 2);
    if (mask) WriteInt(out, -2), WriteLong(out, std::int32_t(PackSize(*mask, MaskPlane(*mask)) + 2));
    WriteUnsignedLong(out, Code("8BIM")), WriteUnsignedLong(out, Code("pass"));
    WriteByte(out, 255), WriteByte(out, 0), WriteByte(out, 24), WriteByte(out, 0);
    CAutoSaver extra(out);
    if (mask) WriteMaskData();
    else WriteLong(out, 0);
    WriteLong(out, 40);
    for (int i = 0; i < 10; ++i) WriteLong(out, 0x0000FFFF);
    WritePaddedName(out, name);
    WriteUnsignedLong(out, Code("8BIM")), WriteUnsignedLong(out, Code("lsct")), WriteLong(out, 4), WriteLong(out, section);
    return !UEAborted();
  }

  // Picks the plane that serves as the group's mask: the alpha plane if stored, else the first
  // other plane with data. WriteLRFold sizes the mask by it and WritePSDPrim copies it, so the two
  // agree.
  static std::int32_t MaskPlane(const LayerRecord& mask) {
    const std::int32_t order[5] = {FiveChannels(mask) ? -1 : 0, 1, 2, 3, 0};
    for (std::int32_t p : order)
      if (PackSize(mask, p)) return p;
    return 0;
  }

  // The stored plane's row tables of every piece, then its packed rows.
  void CopyPlane(const LayerRecord& l, std::int32_t plane, bool tables, bool rows) {
    // A PSD channel needs the byte counts of all its rows ahead of the first row, while each piece
    // is stored with its own table before its rows; hence two walks. Pieces of 100 and 50 rows
    // give 200 and 100 table bytes, then the rows of both.
    for (const CChunkImage& c : l.chunks) {
      if (c.plane != plane || !tables) continue;
      SetInFilePos(in, c.filePos);
      TransferBytes(in, out, 2 * std::uint64_t(c.height));
    }
    for (const CChunkImage& c : l.chunks) {
      if (c.plane != plane || !rows) continue;
      SetInFilePos(in, c.filePos + 2 * std::int64_t(c.height));
      TransferBytes(in, out, std::uint64_t(c.packedSize - 2 * std::int64_t(c.height)));
    }
  }

  // A whole-canvas plane of one byte; its channel length.
  std::int64_t WriteConstantPlane(std::uint8_t value, CChunkBuffer& buffer, bool tables, bool rows) {
    std::memset(buffer.row.Data(), value, std::size_t(width));
    // The rows are all alike, so one is packed and repeated. At 300 by 100 pixels a row packs to 6
    // bytes (runs of 128, 128 and 44), and the length is 100 * (6 + 2) + 2 = 802, where the last 2
    // stand for the compression code the caller wrote.
    const std::uint32_t n = PackBitsCompress(buffer.row.Data(), std::uint32_t(width), buffer.packed.Data());
    if (tables)
      for (std::int32_t y = 0; y < height; ++y) WriteInt(out, std::int32_t(n));
    if (rows)
      for (std::int32_t y = 0; y < height; ++y) WriteBlock(out, buffer.packed.Data(), n);
    return std::int64_t(height) * (n + 2) + 2;
  }

  // Rows of one channel picked from whole ARGB lines: `pick` 0-3 is a byte
  // of the pixel, -1 the constant `value`.
  bool WriteLinePlane(CReaderARGB& reader, std::int32_t pick, std::uint8_t value, CChunkBuffer& buffer, bool tables,
                      bool rows) {
    // Tables and rows are made in separate calls, so each call starts again at the first line;
    // packing the same row twice gives the same counts.
    reader.Reset();
    for (std::int32_t y = 0; y < height; ++y) {
      const std::uint8_t* line = reader.NextLine();
      if (!line) return false;
      std::uint8_t* row = buffer.row.Data();
      for (std::int32_t x = 0; x < width; ++x) row[x] = pick < 0 ? value : line[4 * x + pick];
      const std::uint32_t n = PackBitsCompress(row, std::uint32_t(width), buffer.packed.Data());
      if (tables) WriteInt(out, std::int32_t(n));
      if (rows) WriteBlock(out, buffer.packed.Data(), n);
    }
    return !UEAborted();
  }

  // Fills the blanks WriteLRHead left, then returns to the end of the stream. `lengths` has to
  // follow the order of kIds: alpha, red, green, blue, user mask.
  void WriteChannelInfo(const LayerRecord& l, const std::int64_t* lengths, std::int32_t c) {
    static const std::int16_t kIds[5] = {-1, 0, 1, 2, -2};
    const std::int64_t end = GetOutFilePos(out);
    SetOutFilePos(out, l.channelInfoPos);
    for (std::int32_t i = 0; i < c; ++i) WriteInt(out, kIds[i]), WriteLong(out, std::int32_t(lengths[i]));
    SetOutFilePos(out, end);
  }

  bool UnpackLayer(const LayerRecord& l, bool constantAlpha, CChunkBuffer& buffer) {
    const std::int32_t c = FiveChannels(l) ? 5 : 4;
    CReaderARGB reader(l.chunks, m.frame, 4, in);
    if (!reader.LoadBuf()) return SetMemError(std::int64_t(width) * 4), false;
    std::int64_t lengths[5];
    // The fifth channel, the mask, takes the pixel's alpha byte again. With constantAlpha the
    // first becomes solid 255 while the mask keeps the stored alpha.
    static const std::int32_t kPick[5] = {0, 1, 2, 3, 0};
    for (std::int32_t i = 0; i < c; ++i) {
      WriteInt(out, 1);
      const std::int64_t start = GetOutFilePos(out);
      const std::int32_t pick = (i == 0 && constantAlpha) ? -1 : kPick[i];
      if (!WriteLinePlane(reader, pick, 255, buffer, true, false)) return false;
      if (!WriteLinePlane(reader, pick, 255, buffer, false, true)) return false;
      lengths[i] = GetOutFilePos(out) - start + 2;
    }
    WriteChannelInfo(l, lengths, c);
    return !UEAborted();
  }

  bool WriteLRChan(const LayerRecord& l, CChunkBuffer& buffer) {
    if (HasLines(l)) return UnpackLayer(l, l.info.kind == Code("GLOW"), buffer);
    const std::int32_t c = FiveChannels(l) ? 5 : 4;
    std::int64_t lengths[5];
    for (std::int32_t i = 0; i < c; ++i) {
      // With five channels the planes run -1, 1, 2, 3, 0, so plane 0 becomes the mask and -1 the
      // transparency; with four they run 0, 1, 2, 3.
      const std::int32_t plane = (i == 0 && c == 5) ? -1 : i % 4;
      WriteInt(out, 1);
      const std::int64_t packed = PackSize(l, plane);
      if (packed) {
        CopyPlane(l, plane, true, true);
        lengths[i] = packed + 2;
      } else {
        lengths[i] = WriteConstantPlane(255, buffer, true, true);
      }
    }
    WriteChannelInfo(l, lengths, c);
    return !UEAborted();
  }

  // The merged red, green and blue: all three tables, then all rows.
  bool WriteMerged(const LayerRecord& l, CChunkBuffer& buffer) {
    // One compression code serves the whole merged image, unlike the layers, where each channel
    // has its own.
    WriteInt(out, 1);
    if (HasLines(l)) {
      CReaderARGB reader(l.chunks, m.frame, 4, in);
      if (!reader.LoadBuf()) return SetMemError(std::int64_t(width) * 4), false;
      for (std::int32_t p = 1; p <= 3; ++p)
        if (!WriteLinePlane(reader, p, 0, buffer, true, false)) return false;
      for (std::int32_t p = 1; p <= 3; ++p)
        if (!WriteLinePlane(reader, p, 0, buffer, false, true) || !Step()) return false;
      return true;
    }
    for (std::int32_t p = 1; p <= 3; ++p) {
      if (PackSize(l, p)) CopyPlane(l, p, true, false);
      else WriteConstantPlane(255, buffer, true, false);
    }
    for (std::int32_t p = 1; p <= 3; ++p) {
      if (PackSize(l, p)) CopyPlane(l, p, false, true);
      else WriteConstantPlane(255, buffer, false, true);
      if (!Step()) return false;
    }
    return !UEAborted();
  }
};

}  // namespace

namespace {

// Whether each stored plane's pieces run from the canvas top to its bottom,
// band after band, each as wide as the canvas: the file takes them as
// whole-canvas channels.
bool PiecesCoverCanvas(const LayerRecord& l, const std::int32_t frame[6]) {
  for (std::int32_t plane : {0, 1, 2, 3, 255}) {
    // Pieces must come in order from top to bottom: in a frame from 0 to 1080, pieces 0-540 and
    // 540-1080 pass, while a gap, an overlap or the reverse order fails. A plane without pieces
    // passes, as a constant is written for it.
    std::int32_t next = frame[0];
    bool any = false;
    for (const CChunkImage& c : l.chunks) {
      if (c.plane != plane) continue;
      any = true;
      if (c.top != next || c.left != frame[1] || c.right != frame[3]) return false;
      next = c.bottom;
    }
    if (any && next != frame[2]) return false;
  }
  return true;
}

}  // namespace

// Lower ranks lie nearer the top of the stack, because WritePSDPrim writes the sorted sets from
// last to first; 'BACK' thus ends up at the bottom.
std::int32_t LayerSetRank(const LayerSet& set) {
  if (!set.layers.Count()) return 3;
  const std::uint32_t kind = set.layers[0].info.kind;
  if (kind == Code("FORE")) return 0;
  if (kind == Code("BLUR")) return 1;
  if (kind == Code("GLOW")) return 2;
  if (kind == Code("BACK")) return 4;
  return 3;
}

std::int32_t WritePSDPrim(CLayersManager& manager, UFFileRec* out) {
  LayerPixelState& master = manager.states[0];
  const std::int32_t n = NumLayersPSD(manager);
  Writer w{manager, manager.tempFile, out, manager.frame[4], manager.frame[5]};
  // The layer count goes out as a signed 16-bit number, and a negative one has a meaning of its
  // own in PSD.
  if (n <= 0 || n > 0x7FFF || w.width <= 0 || w.height <= 0) return 0;
  w.total = n + 4;
  CChunkBuffer buffer;
  if (!buffer.Allocate(w.height, w.width)) return SetMemError(std::int64_t(w.height) * 2), 0;
  // Sets in sorted order; the stack is written bottom up.
  TVector<LayerSet*> sorted;
  if (!sorted.SetCapacity(master.sets.Count())) return SetMemError(master.sets.Count() * 8), 0;
  for (LayerSet& set : master.sets) sorted.Append(&set);
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const LayerSet* a, const LayerSet* b) { return LayerSetRank(*a) < LayerSetRank(*b); });

  // The merged image's source: the first written layer of the first set whose
  // kind is not an effect's; failing that, of the first set with one.
  const LayerRecord* merged = nullptr;
  for (int pass = 0; pass < 2 && !merged; ++pass)
    for (LayerSet* set : sorted) {
      if (pass == 0 && LayerSetRank(*set) != 3) continue;
      if (pass == 0 && !set->layers.Count()) continue;
      for (const LayerRecord& l : set->layers)
        if (Written(l)) {
          merged = &l;
          break;
        }
      if (merged) break;
    }
  if (!merged) return 0;
  // Checked before the first byte goes out, group masks included: a piece out of place would give
  // a channel too few or too many rows, and a reader would lose its place in what follows.
  for (LayerSet& set : master.sets)
    for (const LayerRecord& l : set.layers)
      if (l.chunks.Count() && !PiecesCoverCanvas(l, manager.frame)) {
        UEInternalError(Code("LAYR"), 30, l.info.id, manager.tempFile);
        return 0;
      }

  WriteUnsignedLong(out, Code("8BPS"));
  WriteInt(out, 1);
  WriteBlank(out, 6);
  WriteInt(out, 3);
  WriteLong(out, w.height), WriteLong(out, w.width);
  WriteInt(out, 8), WriteInt(out, 3);
  WriteLong(out, 0);
  WriteLong(out, 0);
  {
    CAutoSaver all(out);
    {
      CAutoSaver info(out);
      WriteInt(out, n);
      // Both passes must skip the same sets and layers, or a reader would pair channel data with
      // the wrong records.
      for (int pass = 0; pass < 2; ++pass) {
        for (std::uint32_t s = sorted.Count(); s-- > 0;) {
          LayerSet& set = *sorted[s];
          bool any = false;
          for (const LayerRecord& l : set.layers) any = any || Written(l);
          if (!any) continue;
          const bool group = !(set.kindFlags & kSetNoGroup);
          if (group) {
            // The stack runs bottom up, so a group's end marker comes before its layers and its
            // folder record after them.
            static const std::uint8_t kEnd[] = "\x0E</Layer group>";
            if (pass == 0 && !w.WriteLRFold(kEnd, nullptr, 3)) return 0;
            // Four channels of just a compression code of 0, 2 bytes each, as WriteLRFold
            // declared.
            if (pass == 1) WriteBlank(out, 8);
          }
          for (std::uint32_t i = set.layers.Count(); i-- > 0;) {
            LayerRecord& l = set.layers[i];
            if (!Written(l)) continue;
            if (pass == 0 && !w.WriteLRHead(l)) return 0;
            if (pass == 1 && (!w.WriteLRChan(l, buffer) || !w.Step())) return 0;
          }
          if (group) {
            const LayerRecord* mask = LookGrpMask(set);
            static const std::uint8_t kNone = 0;
            const std::uint8_t* name = set.name.Count() ? set.name.Data() : &kNone;
            if (pass == 0 && !w.WriteLRFold(name, mask, 1)) return 0;
            if (pass == 1) {
              WriteBlank(out, 8);
              if (mask) {
                WriteInt(out, 1);
                w.CopyPlane(*mask, Writer::MaskPlane(*mask), true, true);
              }
            }
          }
          if (UEAborted()) return 0;
        }
      }
      // The layer information's length counts its padding to an even size.
      if (info.Length() & 1) WriteByte(out, 0);
      info.Close();
    }
  }
  if (!w.WriteMerged(*merged, buffer)) return 0;
  return UEAborted() ? 0 : 1;
}
