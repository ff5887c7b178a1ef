// The movie file: its start, the movie atom written after every frame, and
// the check that reads the movie atom of an existing movie back.
#include "renderer/services/quicktime/QTMovieFile.h"

#include <cstring>

#include "base/byte_order.h"
#include "renderer/Source/UMemory.h"
#include "renderer/services/files/BufferedFile.h"
#include "renderer/services/files/UFile.h"

namespace {

// The parameter type takes a four-character literal plus its terminator, so a tag of another
// length does not compile.
constexpr std::uint32_t Tag(const char (&s)[5]) { return Atlas::MakeFourCC(s); }

// The identity matrix: 0x10000 is 1.0 in 16.16 fixed point, and the last element is 1.0 in 2.30.
// The writer puts it into the movie and track headers, and the reader insists on it in the movie
// header.
constexpr std::uint32_t kMatrix[9] = {0x10000, 0, 0, 0, 0x10000, 0, 0, 0, 0x40000000};
constexpr std::uint32_t kResolution = 0x00480000;
constexpr std::uint32_t kQuality = 1024;
const char* const kMediaHandlerName = "Apple Video Media Handler";
const char* const kDataHandlerName = "Apple Alias Data Handler";

// A codec other than raw gets the Animation name. The reader compares the stored name with this
// result, so changing a string here makes existing movies fail the check.
const char* CompressorName(std::uint32_t codec) { return codec == kCodecRaw ? "None" : "Animation"; }

// Depth and colour table ID of the sample description by depth code.
void DepthPair(std::int32_t depth, std::int32_t* bits, std::int32_t* tableId) {
  // Grey is stored as 32 plus its bits, so 8 becomes 40, while -8 is stored as plain 8 with table
  // ID 0, meaning that the colour table follows. The ID -1 means no table and ends up as 0xFFFF in
  // 16 bits. The pairs in Walker::Depth are the inverse of this switch and must change with it.
  switch (depth) {
    case 1: *bits = 1, *tableId = 1; break;
    case 8: *bits = 40, *tableId = 40; break;
    case -8: *bits = 8, *tableId = 0; break;
    case 16: *bits = 16, *tableId = -1; break;
    case 24: *bits = 24, *tableId = -1; break;
    default: *bits = 32, *tableId = -1; break;
  }
}

// Widens a colour byte so that 255 reaches full scale: 255 gives 0xFFFF and 128 gives 0x8000.
// Shifting right by 8 gives the byte back in both cases, which is how the reader recovers it.
std::uint16_t TableComponent(std::uint8_t b) { return b == 255 ? 0xFFFF : static_cast<std::uint16_t>(b << 8); }

// ---------------------------------------------------------------- writing

// Atoms are written with size 0 and patched once their last child is in.
class AtomWriter {
 public:
  explicit AtomWriter(UFFileRec* s) : s_(s) {}
  // Pushes the atom's start so that the matching Close can find it. Opens and Closes must pair up
  // like brackets, and whatever is written between them belongs to the atom.
  void Open(std::uint32_t type) {
    starts_[depth_++] = GetOutFilePos(s_);
    WriteLong(s_, 0);
    WriteUnsignedLong(s_, type);
  }
  void Close() {
    // The size counts the 8 header bytes too: a movie header with 100 bytes of content is patched
    // to 108.
    const std::int64_t start = starts_[--depth_];
    InsertLong(s_, static_cast<std::int32_t>(GetOutFilePos(s_) - start), start);
  }
  void U32(std::uint32_t v) { WriteUnsignedLong(s_, v); }
  // The mask lets negative values through as their 16-bit pattern: a table ID of -1 is written as
  // 0xFFFF.
  void U16(std::uint32_t v) { WriteInt(s_, static_cast<std::int32_t>(v & 0xFFFF)); }
  void Zeros(std::uint32_t n) { WriteBlank(s_, n); }
  // Writes a length byte and then the characters without a terminator, so the text must stay below
  // 256 characters.
  void Counted(const char* text) {
    const auto n = static_cast<std::uint32_t>(std::strlen(text));
    WriteByte(s_, n);
    WriteBlock(s_, text, n);
  }
  void Matrix() {
    for (std::uint32_t v : kMatrix) U32(v);
  }

 private:
  UFFileRec* s_;
  // Open does not check the depth. The deepest chain written here is seven levels (moov, trak,
  // mdia, minf, stbl, stsd, sample description).
  std::int64_t starts_[12];
  int depth_ = 0;
};

// Length of the whole movie in time-scale units: 50 frames of 100 units at a scale of 2500 make
// 5000 units, or 2 seconds. Movie and media share one scale, so the same number serves all the
// headers.
std::uint32_t Duration(const QTMovieRecord& r) { return r.frameDuration * r.frameCount; }

// Walker::MovieHeader checks these fields one by one in this order. A change to a constant or a
// width here needs the same change there, or appending to the movie fails.
void WriteMovieHeaderAtom(AtomWriter& w, const QTMovieRecord& r) {
  w.Open(Tag("mvhd"));
  w.U32(0);
  w.U32(r.timeStamp);
  w.U32(r.timeStamp);
  w.U32(r.timeScale);
  w.U32(Duration(r));
  w.U32(0x10000);
  w.U16(0x00FF);
  w.Zeros(10);
  w.Matrix();
  w.Zeros(24);
  // The next free track ID: the one track has ID 1.
  w.U32(2);
  w.Close();
}

void WriteTrackHeaderAtom(AtomWriter& w, const QTMovieRecord& r) {
  w.Open(Tag("tkhd"));
  // The four low flag bits: track enabled, and used in the movie, its preview and its poster.
  w.U32(0xF);
  w.U32(r.timeStamp);
  w.U32(r.timeStamp);
  w.U32(1);
  w.U32(0);
  w.U32(Duration(r));
  w.Zeros(8);
  w.Zeros(8);  // layer, alternate group, volume, reserved
  w.Matrix();
  // Width and height are 16.16 fixed point here, so 640 becomes 0x02800000. The sample description
  // stores them as plain 16-bit integers.
  w.U32(static_cast<std::uint32_t>(r.width) << 16);
  w.U32(static_cast<std::uint32_t>(r.height) << 16);
  w.Close();
}

// One edit that plays the whole media from time 0 at rate 1.0.
void WriteEditsAtom(AtomWriter& w, const QTMovieRecord& r) {
  w.Open(Tag("edts"));
  w.Open(Tag("elst"));
  w.U32(0);
  w.U32(1);
  w.U32(Duration(r));
  w.U32(0);
  w.U32(0x10000);
  w.Close();
  w.Close();
}

void WriteHandlerAtom(AtomWriter& w, std::uint32_t type, std::uint32_t subtype, std::uint32_t mask, const char* name) {
  w.Open(Tag("hdlr"));
  w.U32(0);
  w.U32(type);
  w.U32(subtype);
  w.U32(Tag("appl"));
  w.U32(0x40000000);
  w.U32(mask);
  w.Counted(name);
  w.Close();
}

// `s` must be the stream that `w` writes to, since the compressor name goes out through it
// directly. The frame table must hold frameCount entries with both size and offset filled in.
void WriteSampleTableAtom(AtomWriter& w, UFFileRec* s, const QTMovieRecord& r) {
  w.Open(Tag("stbl"));
  w.Open(Tag("stsd"));
  w.U32(0);
  w.U32(1);
  // The one sample description.
  w.Open(r.codec);
  w.Zeros(6);
  // The data reference index: samples are found through entry 1 of the dref atom, its sole entry.
  w.U16(1);
  w.U16(1);
  w.U16(1);
  w.U32(Tag("appl"));
  w.U32(kQuality);
  w.U32(kQuality);
  w.U16(static_cast<std::uint32_t>(r.width));
  w.U16(static_cast<std::uint32_t>(r.height));
  w.U32(kResolution);
  w.U32(kResolution);
  w.U32(0);
  w.U16(1);
  // A fixed field of 32 bytes: length, characters, zero padding. "Animation" takes 1 + 9 bytes and
  // leaves 22 zeros.
  unsigned char name[32] = {};
  const char* text = CompressorName(r.codec);
  name[0] = static_cast<unsigned char>(std::strlen(text));
  std::memcpy(name + 1, text, name[0]);
  WriteBlock(s, name, sizeof name);
  std::int32_t bits = 0, tableId = 0;
  DepthPair(r.depth, &bits, &tableId);
  w.U16(static_cast<std::uint32_t>(bits));
  w.U16(static_cast<std::uint32_t>(tableId));
  // The colour table sits inside the description. Its count field holds the last index, 255, not
  // the number of entries.
  if (r.depth == -8) {
    w.U32(0);
    w.U16(0);
    w.U16(255);
    for (std::uint32_t i = 0; i < 256; ++i) {
      // Byte 0 of each four-byte entry is unused, so the components start at 1. Without a table
      // all entries are written black, and Walker::Depth expects zeros in the same case.
      const unsigned char* e = r.colourTable ? r.colourTable + 4 * i : nullptr;
      w.U16(i);
      for (int c = 1; c <= 3; ++c) w.U16(e ? TableComponent(e[c]) : 0);
    }
  }
  w.Close();
  w.Close();
  w.Open(Tag("stts"));
  w.U32(0);
  // One run covers the movie, because all frames last equally long.
  w.U32(1);
  w.U32(r.frameCount);
  w.U32(r.frameDuration);
  w.Close();
  w.Open(Tag("stsc"));
  w.U32(0);
  // One entry, starting at chunk 1 with one sample per chunk, holds for all later chunks as well.
  // That is why the stco atom below lists one offset per frame.
  w.U32(1);
  w.U32(1);
  w.U32(1);
  w.U32(1);
  w.Close();
  w.Open(Tag("stsz"));
  w.U32(0);
  // A single frame puts its size in the uniform-size field and has no list. Otherwise that field
  // is 0 and a list follows. Walker::SampleSizes tells the two forms apart by the count alone.
  if (r.frameCount == 1) {
    w.U32(r.frameTable[0].size);
    w.U32(1);
  } else {
    w.U32(0);
    w.U32(r.frameCount);
    for (std::uint32_t i = 0; i < r.frameCount && !UEAborted(); ++i) w.U32(r.frameTable[i].size);
  }
  w.Close();
  w.Open(Tag("stco"));
  w.U32(0);
  w.U32(r.frameCount);
  for (std::uint32_t i = 0; i < r.frameCount && !UEAborted(); ++i) w.U32(r.frameTable[i].offset);
  w.Close();
  w.Close();
}

// Nests the atoms in the order trak, mdia, minf, stbl, the path that Walker::Movie follows down to
// the sample table.
void WriteTrackDirectory(AtomWriter& w, UFFileRec* s, const QTMovieRecord& r) {
  w.Open(Tag("trak"));
  WriteTrackHeaderAtom(w, r);
  WriteEditsAtom(w, r);
  w.Open(Tag("mdia"));
  w.Open(Tag("mdhd"));
  w.U32(0);
  w.U32(r.timeStamp);
  w.U32(r.timeStamp);
  w.U32(r.timeScale);
  w.U32(Duration(r));
  w.U16(0);
  w.U16(0);
  w.Close();
  WriteHandlerAtom(w, Tag("mhlr"), Tag("vide"), 0x20023, kMediaHandlerName);
  w.Open(Tag("minf"));
  w.Open(Tag("vmhd"));
  w.U32(1);
  // The graphics mode: depth 32 gets its own, as its pixels carry an alpha channel.
  w.U16(r.depth == 32 ? 0x0100 : 0x0040);
  w.U16(0x8000);
  w.U16(0x8000);
  w.U16(0x8000);
  w.Close();
  WriteHandlerAtom(w, Tag("dhlr"), Tag("alis"), 0x20026, kDataHandlerName);
  w.Open(Tag("dinf"));
  w.Open(Tag("dref"));
  w.U32(0);
  w.U32(1);
  w.Open(Tag("alis"));
  // Flag 1 says that the media data lies in this same file, so no alias record follows.
  w.U32(1);
  w.Close();
  w.Close();
  w.Close();
  WriteSampleTableAtom(w, s, r);
  w.Close();  // minf
  w.Close();  // mdia
  w.Close();  // trak
}

// ---------------------------------------------------------------- reading

class Walker {
 public:
  Walker(const UFFileRec* file, QTMovieRecord* r) : file_(file), r_(r) {}

  // The state is the global abort flag, not a member, so an abort raised elsewhere stops the walk
  // too.
  bool Failed() const { return UEAborted(); }

  void Fail(std::int32_t code, std::int32_t value) {
    // Just the first error is reported. Those that follow from it are dropped, so the code that
    // comes out names the original cause.
    if (!UEAborted()) UEInternalError(kMovieTag, code, value, file_);
  }

  // A region of the movie atom: its bytes and the cursor.
  struct Span {
    // Passing a Span by value gives the callee its own cursor; the readers take it by reference to
    // advance the caller's.
    const unsigned char* p;
    std::uint64_t left;
  };

  // After an error this returns 0 and leaves the cursor alone, so callers can chain several reads
  // and test Failed once at the end.
  std::uint32_t GetLong(Span& s) {
    if (Failed()) return 0;
    if (s.left < 4) {
      Fail(kQTShortLong, static_cast<std::int32_t>(s.left));
      return 0;
    }
    const std::uint32_t v = Atlas::LoadBE32(s.p);
    s.p += 4;
    s.left -= 4;
    return v;
  }
  void CheckLong(Span& s, std::uint32_t expected) {
    if (Failed()) return;
    if (s.left < 4) return Fail(kQTShortLongCompare, static_cast<std::int32_t>(s.left));
    if (GetLong(s) != expected) Fail(kQTLongDiffers, static_cast<std::int32_t>(expected));
  }
  std::uint32_t GetInt(Span& s) {
    if (Failed()) return 0;
    if (s.left < 2) {
      Fail(kQTShortInt, static_cast<std::int32_t>(s.left));
      return 0;
    }
    const std::uint32_t v = Atlas::LoadBE16(s.p);
    s.p += 2;
    s.left -= 2;
    return v;
  }
  void CheckInt(Span& s, std::uint32_t expected) {
    if (Failed()) return;
    if (s.left < 2) return Fail(kQTShortIntCompare, static_cast<std::int32_t>(s.left));
    // The expected value is cut to 16 bits as in AtomWriter::U16, so a table ID of -1 matches the
    // stored 0xFFFF.
    if (GetInt(s) != (expected & 0xFFFF)) Fail(kQTIntDiffers, static_cast<std::int32_t>(expected));
  }
  // Compared with the record's value when it has one, else taken into it.
  template <class T>
  void MatchLong(Span& s, T& field) {
    // Zero in the record means "not known yet". A caller that appends with its own width or codec
    // thus has the movie checked against it, while one that leaves 0 learns the value from the
    // file.
    if (field != 0) return CheckLong(s, static_cast<std::uint32_t>(field));
    field = static_cast<T>(GetLong(s));
  }
  template <class T>
  void MatchInt(Span& s, T& field) {
    if (field != 0) return CheckInt(s, static_cast<std::uint32_t>(field));
    field = static_cast<T>(GetInt(s));
  }

  // The next child of a region: false at its end or after an error.
  bool NextChild(Span& parent, std::uint32_t* type, Span* child) {
    if (Failed() || parent.left == 0) return false;
    const std::uint32_t size = GetLong(parent);
    *type = GetLong(parent);
    if (Failed()) return false;
    // A child that cannot hold its own header would be stepped over by its
    // own size (or not at all): the walk would go astray or never end.
    if (size < 8 || size - 8 > parent.left) {
      // Reports the content size, which is negative when the header does not fit: a size of 4
      // gives -4.
      Fail(kQTChildSize, static_cast<std::int32_t>(size - 8));
      return false;
    }
    // The parent moves past the whole child before the child is looked at, so a handler may leave
    // bytes unread, and children of unknown type are skipped.
    child->p = parent.p;
    child->left = size - 8;
    parent.p += child->left;
    parent.left -= child->left;
    return true;
  }

  void Movie(Span moov) {
    std::uint32_t type;
    Span child;
    while (NextChild(moov, &type, &child)) {
      if (type == Tag("mvhd")) MovieHeader(child);
      else if (type == Tag("trak")) Find(child, Tag("mdia"), Tag("minf"), Tag("stbl"));
    }
  }

  // Walks down the named levels to the sample table.
  void Find(Span s, std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    // Each level shifts the names down by one: (mdia, minf, stbl) becomes (minf, stbl, 0), then
    // (stbl, 0, 0). With `b` at 0 the match is the last level, and its content goes to
    // SampleTable.
    std::uint32_t type;
    Span child;
    while (NextChild(s, &type, &child)) {
      if (type != a) continue;
      if (b == 0) SampleTable(child);
      else Find(child, b, c, 0);
    }
  }

  // Mirrors WriteMovieHeaderAtom. The two times and the duration are read and dropped, since they
  // differ from movie to movie; the constants must match exactly.
  void MovieHeader(Span s) {
    CheckLong(s, 0);
    GetLong(s);
    GetLong(s);
    MatchLong(s, r_->timeScale);
    GetLong(s);
    CheckLong(s, 0x10000);
    CheckInt(s, 0x00FF);
    // Two longs and a short cover the ten zero bytes that the writer puts after the volume.
    CheckLong(s, 0);
    CheckLong(s, 0);
    CheckInt(s, 0);
    for (std::uint32_t v : kMatrix) CheckLong(s, v);
    for (int i = 0; i < 6; ++i) CheckLong(s, 0);
    CheckLong(s, 2);
  }

  void SampleTable(Span s) {
    std::uint32_t type;
    Span child;
    // The sizes must come before the offsets, as in the written order: SampleSizes creates the
    // frame table and sets the count that ChunkOffsets relies on. With stco first the count is
    // still 0, and a movie with frames fails the comparison.
    while (NextChild(s, &type, &child)) {
      if (type == Tag("stsd")) {
        CheckLong(child, 0);
        CheckLong(child, 1);
        SampleDescription(child);
      } else if (type == Tag("stsz")) {
        SampleSizes(child);
      } else if (type == Tag("stco")) {
        ChunkOffsets(child);
      }
    }
  }

  void SampleDescription(Span s) {
    // The span still includes the entry's own header, so its size must equal all that is left: 86
    // bytes without a colour table, 2142 with one (8 more for its head and 256 entries of 8).
    CheckLong(s, static_cast<std::uint32_t>(s.left));
    MatchLong(s, r_->codec);
    CheckInt(s, 0);
    CheckInt(s, 0);
    CheckInt(s, 0);
    CheckInt(s, 1);
    CheckInt(s, 1);
    CheckInt(s, 1);
    CheckLong(s, Tag("appl"));
    CheckLong(s, kQuality);
    CheckLong(s, kQuality);
    MatchInt(s, r_->width);
    MatchInt(s, r_->height);
    CheckLong(s, kResolution);
    CheckLong(s, kResolution);
    CheckLong(s, 0);
    CheckInt(s, 1);
    CompressorName(s);
    Depth(s);
  }

  void CompressorName(Span& s) {
    if (Failed()) return;
    if (s.left < 32) return Fail(kQTNameShort, static_cast<std::int32_t>(s.left));
    // The member hides the free function of the same name, hence the `::`. The codec is known by
    // now, as SampleDescription matched it first.
    const char* expected = ::CompressorName(r_->codec);
    const auto n = static_cast<std::uint32_t>(std::strlen(expected));
    const std::uint32_t length = s.p[0];
    if (length > 31 || length != n) return Fail(kQTNameLength, static_cast<std::int32_t>(length));
    bool same = true;
    for (std::uint32_t i = 0; i < n; ++i) same = same && s.p[1 + i] == static_cast<unsigned char>(expected[i]);
    if (!same) return Fail(kQTNameDiffers, 0);
    s.p += 32;
    s.left -= 32;
  }

  void Depth(Span& s) {
    // With a known depth the stored pair and table must be just what the writer would produce for
    // this record.
    if (r_->depth != 0) {
      std::int32_t bits = 0, tableId = 0;
      DepthPair(r_->depth, &bits, &tableId);
      CheckInt(s, static_cast<std::uint32_t>(bits));
      CheckInt(s, static_cast<std::uint32_t>(tableId));
      if (r_->depth == -8) {
        CheckLong(s, 0);
        CheckInt(s, 0);
        CheckInt(s, 255);
        for (std::uint32_t i = 0; i < 256 && !Failed(); ++i) {
          const unsigned char* e = r_->colourTable ? r_->colourTable + 4 * i : nullptr;
          CheckInt(s, i);
          for (int c = 1; c <= 3; ++c) CheckInt(s, e ? TableComponent(e[c]) : 0);
        }
      }
      return;
    }
    // With an unknown depth the pair is looked up, and a colour table is taken over into the
    // caller's buffer.
    const std::uint32_t bits = GetInt(s), tableId = GetInt(s);
    if (Failed()) return;
    struct Pair {
      std::uint32_t bits, tableId;
      std::int32_t depth;
    } pairs[] = {{1, 1, 1}, {40, 40, 8}, {16, 0xFFFF, 16}, {24, 0xFFFF, 24}, {32, 0xFFFF, 32}, {8, 0, -8}};
    for (const Pair& p : pairs)
      if (p.bits == bits && p.tableId == tableId) r_->depth = p.depth;
    // Packs both values into one number for the report: 4 bits with table ID 0xFFFF gives 4 * 256
    // + 255 = 1279.
    if (r_->depth == 0) return Fail(kQTDepthPair, static_cast<std::int32_t>(bits * 256 + (tableId & 0xFF)));
    if (r_->depth != -8) return;
    GetLong(s);
    GetInt(s);
    GetInt(s);
    for (std::uint32_t i = 0; i < 256 && !Failed(); ++i) {
      GetInt(s);
      for (int c = 1; c <= 3; ++c) {
        const std::uint32_t v = GetInt(s);
        // Without a buffer the entries are still read, so a table that is cut short is reported
        // all the same.
        if (r_->colourTable) r_->colourTable[4 * i + static_cast<std::uint32_t>(c)] = static_cast<unsigned char>(v >> 8);
      }
    }
  }

  void SampleSizes(Span s) {
    CheckLong(s, 0);
    const std::uint32_t uniform = GetLong(s);
    const std::uint32_t count = GetLong(s);
    if (Failed()) return;
    // The sizes must lie inside the atom before anything is allocated for them.
    if (count != 1 && std::uint64_t(count) * 4 > s.left) return Fail(kQTShortLong, static_cast<std::int32_t>(s.left));
    // A further size table replaces the earlier one. The count stays 0 until the new table exists,
    // so a failed allocation leaves no count without entries.
    ReleaseQTFrameTable(r_);
    r_->frameCount = 0;
    if (!AllocateFrameList(r_, count, file_)) return;
    r_->frameCount = count;
    if (count == 1) {
      r_->frameTable[0].size = uniform;
      return;
    }
    for (std::uint32_t i = 0; i < count && !Failed(); ++i) r_->frameTable[i].size = GetLong(s);
  }

  void ChunkOffsets(Span s) {
    CheckLong(s, 0);
    // There must be as many offsets as sizes, because each frame is its own chunk.
    CheckLong(s, r_->frameCount);
    for (std::uint32_t i = 0; i < r_->frameCount && !Failed(); ++i) {
      const std::uint32_t offset = GetLong(s);
      if (Failed()) return;
      QTFrameEntry& e = r_->frameTable[i];
      // The table was zeroed when allocated, so 0 means "not set". An entry that already has an
      // offset must agree with the new one.
      if (e.offset != 0 && e.offset != offset) return Fail(kQTLongDiffers, static_cast<std::int32_t>(e.offset));
      e.offset = offset;
    }
  }

 private:
  const UFFileRec* file_;
  QTMovieRecord* r_;
};

}  // namespace

// Writes 14 bytes. The leading 0 is patched by EndQTMovieSample, which needs the position of this
// head as its `start`.
void WriteQTRleSampleHead(UFFileRec* stream, std::int32_t lines) {
  WriteLong(stream, 0);
  WriteInt(stream, 8);  // the header flag: a line range follows
  WriteInt(stream, 0);
  WriteInt(stream, 0);
  WriteInt(stream, lines);
  WriteInt(stream, 0);
}

bool EndQTMovieSample(UFFileRec* stream, QTMovieRecord* record, std::int64_t start, bool raw, std::int64_t* end) {
  // Raw samples have neither end codes nor a length word. An 'rle ' sample ends in 0, preceded by
  // 128 at depth 1.
  if (!raw) {
    if (record->depth == 1) WriteByte(stream, 128);
    WriteByte(stream, 0);
  }
  *end = GetOutFilePos(stream);
  // Chunk offsets and the media-data size hold 32 bits: a sample ending past
  // them is refused, not wrapped.
  if (!UEAborted() && *end > 0xFFFFFFFFll)
    UEInternalError(kMovieTag, kQTBeyondOffsets, static_cast<std::int32_t>(*end >> 32), stream);
  // The length counts the head and the end codes: a sample from 8 to 108 gets 100 | 0x40000000 =
  // 0x40000064.
  if (!raw) InsertLong(stream, static_cast<std::int32_t>((*end - start) | kQTSampleLengthFlag), start);
  if (UEAborted()) return false;
  record->currentFrame = record->frameCount;
  // The table is not grown here. The caller must have asked for at least one spare entry (8 bytes
  // in frameTableBytes) before the table was allocated.
  record->frameTable[record->frameCount] = {static_cast<std::uint32_t>(start), static_cast<std::uint32_t>(*end - start)};
  ++record->frameCount;
  return true;
}

void SetQTMovieTiming(QTMovieRecord* record, float seconds, std::int64_t start) {
  constexpr std::uint32_t kSecondsTo1970 = 2082844800u;  // from 1 January 1904
  const auto round = [](float v) { return static_cast<std::uint32_t>(v + 0.5f); };
  record->timeStamp = static_cast<std::uint32_t>(start) + kSecondsTo1970;
  record->timeScale = round(100.0f / seconds);
  // Uses the rounded scale, not a fixed 100, so that the quotient stays right: 0.04 seconds gives
  // 2500 and 100, while 30 seconds gives scale 3 and duration 90, which is still 30 seconds.
  // `seconds` must be above 0.
  record->frameDuration = round(seconds * static_cast<float>(record->timeScale));
}

// The size of 0 marks a movie without frames; CheckQTMovieHeader recognises it and answers 8, the
// position right behind this start.
void WriteQTMovieStart(UFFileRec* stream) {
  WriteLong(stream, 0);
  WriteUnsignedLong(stream, Tag("mdat"));
}

bool AllocateFrameList(QTMovieRecord* r, std::uint64_t frames, const UFFileRec* file) {
  // frameTableBytes goes in as the spare bytes and comes out as the total: 3 frames with 8 spare
  // give 32 bytes, room for a fourth entry. A table the record already has is not released here,
  // so callers do that first.
  const std::uint64_t bytes = frames * sizeof(QTFrameEntry) + r->frameTableBytes;
  void* block = r->permanentAlloc ? r->permanentAlloc(bytes) : AllocateMemoryBlock(bytes);
  if (!block) {
    UEMemoryError(kMovieTag, kQTNoFrameTable, static_cast<std::int64_t>(bytes), file);
    r->frameTableBytes = 0;
    return false;
  }
  // ChunkOffsets depends on the zeros to tell unset offsets from set ones.
  std::memset(block, 0, bytes);
  r->frameTable = static_cast<QTFrameEntry*>(block);
  r->frameTableBytes = bytes;
  return true;
}

std::uint32_t CheckQTMovieHeader(UFFileRec* file, QTMovieRecord* r) {
  if (UEAborted()) return 0;
  // Kept because AllocateFrameList overwrites the field with the total; it is put back just before
  // the walk.
  const std::uint64_t spare = r->frameTableBytes;
  const std::int64_t fileSize = UFGetSize(file);
  if (fileSize < 8) {
    UEInternalError(kMovieTag, kQTShortFile, static_cast<std::int32_t>(fileSize), file);
    return 0;
  }
  unsigned char head[8];
  UFSetPos(file, 0);
  if (UFRead(file, head, 8) != 8 || UEAborted()) {
    if (!UEAborted()) UEInternalError(kMovieTag, kQTShortFile, static_cast<std::int32_t>(fileSize), file);
    return 0;
  }
  const std::uint32_t mediaSize = Atlas::LoadBE32(head), type = Atlas::LoadBE32(head + 4);
  if (type != Tag("mdat")) {
    UEInternalError(kMovieTag, kQTNotMediaData, static_cast<std::int32_t>(type), file);
    return 0;
  }
  if (mediaSize == 0) {
    // A new movie, or one whose first frame never finished: written over.
    r->frameCount = 0;
    return AllocateFrameList(r, 0, file) ? 8 : 0;
  }
  // The media data starts at offset 0, so its size is also the position of the movie atom, which
  // must lie inside the file.
  if (mediaSize < 4 || std::int64_t(mediaSize) >= fileSize) {
    UEInternalError(kMovieTag, kQTMediaDataSize, static_cast<std::int32_t>(mediaSize), file);
    return 0;
  }
  unsigned char sizeBytes[4];
  UFSetPos(file, mediaSize);
  if (UFRead(file, sizeBytes, 4) != 4 && !UEAborted()) {
    UEInternalError(kMovieTag, kQTMovieAtomSize, 0, file);
    return 0;
  }
  const std::uint32_t atomSize = Atlas::LoadBE32(sizeBytes);
  if (UEAborted()) return 0;
  // With media data of 5000 bytes and an atom of 600, the file needs at least 5600 bytes. Bytes
  // behind the atom are tolerated.
  if (atomSize <= 8 || std::int64_t(mediaSize) + atomSize > fileSize) {
    UEInternalError(kMovieTag, kQTMovieAtomSize, static_cast<std::int32_t>(atomSize), file);
    return 0;
  }
  ReleaseQTMovieAtom(r);
  const bool temporary = r->temporaryAlloc != nullptr;
  void* buffer = temporary ? r->temporaryAlloc(atomSize) : AllocateMemoryBlock(atomSize);
  if (!buffer) {
    UEMemoryError(kMovieTag, temporary ? kQTNoAtomBuffer : kQTNoAtomBudget, atomSize, file);
    return 0;
  }
  r->movieAtom = static_cast<unsigned char*>(buffer);
  r->movieAtomBytes = atomSize;
  // The size was already consumed from the file, so it is stored back and the read goes on 4 bytes
  // into the atom. The buffer then holds the complete atom, fit to be written back unchanged.
  Atlas::StoreBE32(r->movieAtom, atomSize);
  if (UFRead(file, r->movieAtom + 4, atomSize - 4) != atomSize - 4 || UEAborted()) {
    if (!UEAborted()) UEInternalError(kMovieTag, kQTMovieAtomSize, static_cast<std::int32_t>(atomSize), file);
    return 0;
  }
  if (Atlas::LoadBE32(r->movieAtom + 4) != Tag("moov")) {
    UEInternalError(kMovieTag, temporary ? kQTNotMovieAtom : kQTNotMovieAtomBudget,
                    static_cast<std::int32_t>(Atlas::LoadBE32(r->movieAtom + 4)), file);
    return 0;
  }
  // A count left from earlier use must not reach the walk, where ChunkOffsets would compare
  // against it.
  r->frameCount = 0;
  r->frameTableBytes = spare;
  Walker walker(file, r);
  walker.Movie({r->movieAtom + 8, atomSize - 8u});
  // A movie without a sample-size table holds no frames the table knows of.
  if (!UEAborted() && !r->frameTable) {
    r->frameCount = 0;
    AllocateFrameList(r, 0, file);
  }
  if (UEAborted()) {
    // A table filled halfway is not handed out. The movie atom stays in the record for the caller
    // to release.
    ReleaseQTFrameTable(r);
    r->frameCount = 0;
    return 0;
  }
  // The next sample starts where the movie atom is now and overwrites it, so from then on the copy
  // in the record is the one that remains.
  return mediaSize;
}

void WriteQTMovieHeader(UFFileRec* stream, QTMovieRecord* r) {
  if (UEAborted()) return;
  const std::int64_t start = GetOutFilePos(stream);
  AtomWriter w(stream);
  w.Open(Tag("moov"));
  WriteMovieHeaderAtom(w, *r);
  WriteTrackDirectory(w, stream, *r);
  w.Close();
  // Patched last, once the atom is complete. If the first frame is aborted, the size stays 0 and
  // the file still counts as a new movie.
  if (!UEAborted()) InsertLong(stream, static_cast<std::int32_t>(start), 0);
}

// Clearing the pointer makes a second call do nothing. The frame count and frameTableBytes are
// left as they are, so the caller resets the count.
void ReleaseQTFrameTable(QTMovieRecord* r) {
  if (r->frameTable) ReleaseMemoryBlock(r->frameTable);
  r->frameTable = nullptr;
}

void ReleaseQTMovieAtom(QTMovieRecord* r) {
  if (r->movieAtom) ReleaseMemoryBlock(r->movieAtom);
  r->movieAtom = nullptr;
  r->movieAtomBytes = 0;
}
