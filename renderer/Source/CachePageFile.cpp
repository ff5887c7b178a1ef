/*
 * Carries converted textures and shadow maps from one job to the next in a page file.
 * InitCacheFile empties the shared lists in gCache, gTextureCache and gShadowCache, then refills
 * them from the directory of an existing file or starts a new file whose first page belongs to the
 * header. FinishCacheFile writes the lists back behind the last page, or deletes the file, and
 * then frees them. The write functions mirror the fields of DirectoryReader one by one, so a
 * change of layout has to be made on both sides together with kCacheFileVersion.
 */
#include "renderer/Source/CachePageFile.h"

#include <unistd.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <cstring>
#include <utility>
#include <vector>

#include "base/fourcc.h"
#include "renderer/Source/BitDepth.h"
#include "renderer/Source/BufferCacheState.h"
#include "renderer/Source/ControlJob.h"
#include "renderer/Source/HDRI/EnvironmentMaps.h"
#include "renderer/Source/ShadowCache.h"
#include "renderer/Source/TextureCache.h"
#include "renderer/Source/UMemory.h"
#include "renderer/services/errors/UError.h"
#include "renderer/services/files/BufferedFile.h"
#include "renderer/services/files/UFile.h"

UFFileRec* gCachePageFile = nullptr;

namespace {

constexpr ModuleTag kCacheTag = Atlas::MakeFourCC("CACB");
constexpr std::int64_t kPage = kCachePageSize;
// The shadow maps' tiles: 32-bit depths, 128 x 128 per page.
constexpr std::int32_t kShadowDepth = 32;

std::int32_t gRunId = 0;

// Mixes the clock with the process number, so that processes started at the same tick still get
// different ids. Only the id before this one is compared.
std::int32_t NewRunId() {
  static std::uint32_t last = 0;
  const auto ticks = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  std::uint32_t id = static_cast<std::uint32_t>(ticks ^ (ticks >> 32)) ^ (static_cast<std::uint32_t>(getpid()) << 16);
  // Zero is kept for entries restored from the file, and a repeated id moves on by one. With last
  // at 0xFFFFFFFF the sum wraps to 0 and becomes 1.
  if (id == 0 || id == last) {
    id = last + 1;
    if (id == 0) id = 1;
  }
  last = id;
  return static_cast<std::int32_t>(id);
}

void ClearFileState() {
  gCache.fileEnd = gCache.filePos = 0;
  // kNone equals neither transfer kind, so the next page transfer sets the file position instead
  // of relying on filePos.
  gCache.lastTransfer = CacheTransfer::kNone;
}

// Frees every free slot, texture entry and shadow entry, also after an
// abort (the long-lived blocks would outlive the job otherwise).  The lists
// end empty.
void FreeCacheLists() {
  for (CacheTexture* t = gTextureCache.head; t;) {
    // The link is read before the entry that holds it is released.
    CacheTexture* next = t->next;
    ReleaseCacheTextureImage(t);
    ReleasePermBlock(t);
    t = next;
  }
  for (ShadowCacheEntry* s = gShadowCache.head; s;) {
    ShadowCacheEntry* next = s->next;
    ReleaseShadowImage(s);
    ReleasePermBlock(s);
    s = next;
  }
  for (CacheSlot* slot = gCache.freeSlotHead; slot;) {
    CacheSlot* next = slot->next;
    ReleasePermBlock(slot);
    slot = next;
  }
  gTextureCache = TextureCacheList{};
  gShadowCache = ShadowCacheList{};
  gCache.freeSlotHead = gCache.freeSlotTail = nullptr;
  gCache.freeSlotCount = 0;
}

// The differences are taken in 64 bits: right = 2000000000 and left = -2000000000 give 4000000000,
// which no 32-bit width can equal, where a 32-bit subtraction would overflow. Empty rectangles
// fail too.
bool ValidRect(const LRect& r) {
  return r.top < r.bottom && r.left < r.right && std::int64_t(r.right) - r.left == r.width &&
         std::int64_t(r.bottom) - r.top == r.height;
}

// Reads the directory of an existing page file into the lists.  Any
// inconsistency makes it unusable; the checks keep every page table as long
// as its image needs and every slot inside the file, apart from the others.
class DirectoryReader {
 public:
  DirectoryReader(UFFileRec* file, std::int32_t key) : file_(file), key_(key) {}

  // Entries are linked into the shared lists while reading goes on, so after a false result the
  // caller has to empty them with FreeCacheLists.
  bool Read() {
    if (!OpenInFile(file_)) return false;
    const std::int64_t size = GetInFileSize(file_);
    const auto magic = static_cast<std::uint32_t>(ReadLong2(file_));
    const std::int32_t version = ReadLong2(file_);
    const std::int32_t key = ReadLong2(file_);
    // Four blank bytes put the 64-bit file end at byte 16 of the header.
    SkipBytes(file_, 4);
    fileEnd_ = ReadLongLong2(file_);
    const std::int32_t freeCount = ReadLong2(file_);
    const std::int32_t textureCount = ReadLong2(file_);
    const std::int32_t shadowCount = ReadLong2(file_);
    // A file that DirtyCacheFile marked and no WriteDirectory completed has a zero magic number
    // and is turned away here.
    bool usable = !UEAborted() && magic == kCacheFileMagic && version == kCacheFileVersion && key == key_ &&
                  fileEnd_ > 0 && fileEnd_ % kPage == 0 && fileEnd_ <= size && freeCount >= 0 &&
                  textureCount >= 0 && shadowCount >= 0;
    if (usable) {
      // The directory begins where the pages end. Its records have no type marks, so the loops
      // must follow the order of WriteDirectory: free slots, textures, shadows.
      SetInFilePos(file_, fileEnd_);
      for (std::int32_t i = 0; usable && i < freeCount; ++i) usable = ReadFreeSlot();
      for (std::int32_t i = 0; usable && i < textureCount; ++i) usable = ReadTexture();
      for (std::int32_t i = 0; usable && i < shadowCount; ++i) usable = ReadShadow();
      usable = usable && !UEAborted() && RunsApart();
    }
    CloseInFile(file_);
    // The shared file end is set only for a directory accepted as a whole.
    if (usable) gCache.fileEnd = fileEnd_;
    return usable;
  }

 private:
  // The first 16 bytes of every record: page count and offset of a slot.
  bool SlotFields(std::int32_t* count, std::int64_t* offset) {
    *count = ReadLong2(file_);
    SkipBytes(file_, 4);
    *offset = ReadLongLong2(file_);
    // The offset must be above 0 because page 0 holds the header, and it is bounded before the sum
    // so that the sum cannot overflow. With fileEnd_ at ten pages, a slot starting at page 7 may
    // have at most 3 pages.
    return !UEAborted() && *count > 0 && *offset > 0 && *offset % kPage == 0 && *offset < fileEnd_ &&
           *offset + std::int64_t(*count) * kPage <= fileEnd_;
  }

  CacheSlot* MakeSlot(std::int32_t count, std::int64_t offset) {
    auto* slot = static_cast<CacheSlot*>(AllocatePermBlock(sizeof(CacheSlot)));
    if (!slot) return nullptr;
    *slot = CacheSlot{nullptr, nullptr, count, offset};
    // Free and occupied slots are both noted, so that RunsApart compares them with one another.
    runs_.emplace_back(offset, std::int64_t(count) * kPage);
    return slot;
  }

  bool ReadFreeSlot() {
    std::int32_t count;
    std::int64_t offset;
    if (!SlotFields(&count, &offset)) return false;
    CacheSlot* slot = MakeSlot(count, offset);
    if (!slot) return false;
    // Appending at the tail keeps the order in which the slots were written.
    slot->previous = gCache.freeSlotTail;
    if (gCache.freeSlotTail) {
      gCache.freeSlotTail->next = slot;
    } else {
      gCache.freeSlotHead = slot;
    }
    gCache.freeSlotTail = slot;
    ++gCache.freeSlotCount;
    return true;
  }

  void ReadRect(LRect* r) {
    // The order of these pointers is the order on disk and must match the list in WriteRect.
    std::int32_t* v[6] = {&r->top, &r->left, &r->bottom, &r->right, &r->width, &r->height};
    for (std::int32_t* p : v) *p = ReadLong2(file_);
  }

  std::uint32_t Word() { return static_cast<std::uint32_t>(ReadLong2(file_)); }
  float Float() { return std::bit_cast<float>(Word()); }

  // The record is read into a local copy and checked there; only a plausible one gets a permanent
  // entry.
  bool ReadTexture() {
    std::int32_t count;
    std::int64_t offset;
    const bool slotGood = SlotFields(&count, &offset);
    // Zeroed, so that the slot, page and palette pointers stay null until they are filled in
    // below.
    CacheTexture t{};
    for (std::uint32_t& w : t.fileSum) w = Word();
    for (std::uint32_t& w : t.alphaSum) w = Word();
    for (std::uint32_t& w : t.reserved) w = Word();
    t.effectId = Word();
    ReadRect(&t.imageRect);
    for (float& c : t.backColour) c = Float();
    t.frameIndex = Word();
    t.faceCount = Word();
    t.depth = Word();
    t.pageColumns = Word();
    t.noAlpha = ReadByte(file_);
    SkipBytes(file_, 3);
    const auto depth = static_cast<std::int32_t>(t.depth);
    // The depth is checked before the tile functions are called with it. The page count must then
    // match the image exactly: 6 faces of 2 columns and 3 rows need 36 pages, and 35 or 37 are
    // refused.
    if (!slotGood || UEAborted() || !ValidRect(t.imageRect) || (t.faceCount != 1 && t.faceCount != 6) ||
        Depth2PixelSizeBytes(depth) == 0 || t.pageColumns != TileColumns(t.imageRect.width, depth) ||
        count != std::int64_t(t.faceCount) * t.pageColumns * TileRows(t.imageRect.height, depth))
      return false;
    auto* e = static_cast<CacheTexture*>(AllocatePermBlock(sizeof(CacheTexture)));
    if (!e) return false;
    *e = t;
    // Linked before its slot, pages and palettes exist, so that FreeCacheLists finds the entry if
    // one of those allocations fails.
    e->prev = gTextureCache.tail;
    if (gTextureCache.tail) {
      gTextureCache.tail->next = e;
    } else {
      gTextureCache.head = e;
    }
    gTextureCache.tail = e;
    ++gTextureCache.count;
    e->slot = MakeSlot(count, offset);
    if (!e->slot) return false;
    // Divides without remainder, since count was just checked to be a multiple of faceCount.
    const std::int64_t perFace = count / t.faceCount;
    for (std::uint32_t f = 0; f < t.faceCount; ++f) {
      e->pages[f] = AllocatePageEntries(perFace);
      if (!e->pages[f]) return false;
      // The faces lie one behind the other: with 36 pages and 6 faces, face 2 starts 12 pages
      // after the slot's offset.
      InitializeFilePages(e->pages[f], offset + f * perFace * kPage, perFace);
      // Palettes exist for 8-bit images alone and follow the record directly, so they have to be
      // consumed here before the next record can be read.
      if (depth == 8) {
        e->palettes[f] = static_cast<float*>(AllocatePermBlock(kMapPaletteBytes));
        if (!e->palettes[f]) return false;
        for (std::size_t i = 0; i < kMapPaletteBytes / sizeof(float); ++i) e->palettes[f][i] = Float();
        if (UEAborted()) return false;
      }
    }
    return true;
  }

  // Shadow records carry the shadow-map header as its matrix, its seven
  // doubles and four 32-bit words: depthMin and depthMax (float bits) and
  // the two checksum words, in this order; the file's stamp follows the
  // tile count.
  bool ReadShadow() {
    std::int32_t count;
    std::int64_t offset;
    const bool slotGood = SlotFields(&count, &offset);
    ShadowCacheEntry s{};
    for (double& m : s.matrix) m = ReadDouble2(file_);
    // Same order as the list of doubles in WriteShadow.
    double* values[7] = {&s.near, &s.zInverse, &s.projectionScale, &s.offset[0], &s.offset[1], &s.xScale,
                         &s.pixelAspect};
    for (double* v : values) *v = ReadDouble2(file_);
    s.depthMin = Float();
    s.depthMax = Float();
    s.checksum[0] = ReadLong2(file_);
    s.checksum[1] = ReadLong2(file_);
    ReadRect(&s.bounds);
    s.tilesPerRow = ReadLong2(file_);
    s.fileStamp = static_cast<std::uint32_t>(ReadLong2(file_));
    if (!slotGood || UEAborted() || !ValidRect(s.bounds) ||
        s.tilesPerRow != TileColumns(s.bounds.width, kShadowDepth) ||
        count != std::int64_t(s.tilesPerRow) * TileRows(s.bounds.height, kShadowDepth))
      return false;
    auto* e = static_cast<ShadowCacheEntry*>(AllocatePermBlock(sizeof(ShadowCacheEntry)));
    if (!e) return false;
    *e = s;
    // As with textures, the entry joins the list before its slot and page records are made, so a
    // failure leaves nothing unreachable.
    e->prev = gShadowCache.tail;
    if (gShadowCache.tail) {
      gShadowCache.tail->next = e;
    } else {
      gShadowCache.head = e;
    }
    gShadowCache.tail = e;
    ++gShadowCache.count;
    e->slot = MakeSlot(count, offset);
    if (!e->slot) return false;
    e->pageRecords = AllocatePageEntries(count);
    if (!e->pageRecords) return false;
    InitializeFilePages(e->pageRecords, offset, count);
    return true;
  }

  // Two owners of one page would overwrite each other. After sorting by offset, comparing
  // neighbours is enough. Runs may touch: pages 1 to 3 followed by a run at page 4 pass, while a
  // run at page 3 fails.
  bool RunsApart() {
    std::sort(runs_.begin(), runs_.end());
    for (std::size_t i = 1; i < runs_.size(); ++i)
      if (runs_[i - 1].first + runs_[i - 1].second > runs_[i].first) return false;
    return true;
  }

  UFFileRec* file_;
  std::int32_t key_;
  std::int64_t fileEnd_ = 0;
  std::vector<std::pair<std::int64_t, std::int64_t>> runs_;  // offset, bytes
};

// Tries the existing file; true when its directory was taken.
bool ReuseFile(UFFileRec* file, std::int32_t key) {
  // The caller's flags are put aside and errors silenced, so a damaged file costs only its
  // contents and does not abort the job.
  const bool aborted = UEAborted(), quiet = UEQuiet();
  UESetQuiet(true);
  UESetAborted(false);
  // From here a set abort flag means that the directory is unusable.
  bool usable = false;
  if (UFCheck(file, 0, 0)) {
    usable = DirectoryReader(file, key).Read();
    if (!usable) {
      // The failed read may have left part of the directory in the lists.
      FreeCacheLists();
      UFDelete(file);
      ClearFileState();
    }
  }
  UESetAborted(aborted);
  UESetQuiet(quiet);
  return usable;
}

// Writes the 16 bytes that SlotFields reads: a count, four blank bytes and the offset.
void WriteSlotFields(UFFileRec* out, const CacheSlot* slot) {
  WriteLong2(out, slot->pageCount);
  WriteBlank(out, 4);
  WriteLongLong2(out, slot->offset);
}

void WriteRect(UFFileRec* out, const LRect& r) {
  for (std::int32_t v : {r.top, r.left, r.bottom, r.right, r.width, r.height}) WriteLong2(out, v);
}

void WriteWord(UFFileRec* out, std::uint32_t w) { WriteLong2(out, static_cast<std::int32_t>(w)); }

// Uses the slot without a test, so callers must pass entries that Stored accepts.
void WriteTexture(UFFileRec* out, const CacheTexture* t) {
  WriteSlotFields(out, t->slot);
  for (std::uint32_t w : t->fileSum) WriteWord(out, w);
  for (std::uint32_t w : t->alphaSum) WriteWord(out, w);
  for (std::uint32_t w : t->reserved) WriteWord(out, w);
  WriteWord(out, t->effectId);
  WriteRect(out, t->imageRect);
  for (float c : t->backColour) WriteReal2(out, c);
  WriteWord(out, t->frameIndex);
  WriteWord(out, t->faceCount);
  WriteWord(out, t->depth);
  WriteWord(out, t->pageColumns);
  WriteByte(out, t->noAlpha);
  WriteBlank(out, 3);
  if (t->depth != 8) return;
  // A missing palette is written as zeros, because the reader expects one for each face of an
  // 8-bit image.
  for (std::uint32_t f = 0; f < t->faceCount; ++f)
    for (std::size_t i = 0; i < kMapPaletteBytes / sizeof(float); ++i)
      WriteReal2(out, t->palettes[f] ? t->palettes[f][i] : 0.0f);
}

void WriteShadow(UFFileRec* out, const ShadowCacheEntry* s) {
  WriteSlotFields(out, s->slot);
  for (double m : s->matrix) WriteDouble2(out, m);
  for (double v : {s->near, s->zInverse, s->projectionScale, s->offset[0], s->offset[1], s->xScale, s->pixelAspect})
    WriteDouble2(out, v);
  WriteWord(out, std::bit_cast<std::uint32_t>(s->depthMin));
  WriteWord(out, std::bit_cast<std::uint32_t>(s->depthMax));
  WriteLong2(out, s->checksum[0]);
  WriteLong2(out, s->checksum[1]);
  WriteRect(out, s->bounds);
  WriteLong2(out, s->tilesPerRow);
  WriteWord(out, s->fileStamp);
}

// Only loaded images go into the directory: an entry without pages has
// nothing in the file to come back to.
bool Stored(const CacheTexture* t) { return t->slot != nullptr; }
bool Stored(const ShadowCacheEntry* s) { return s->slot && s->pageRecords; }

// The header's counts come from the same Stored test that selects the records in WriteDirectory.
// If the two differed, the reader would take one kind of record for another.
template <class List>
std::int32_t CountStored(const List& list) {
  std::int32_t n = 0;
  for (auto* e = list.head; e; e = e->next) n += Stored(e);
  return n;
}

// Writes the directory at the file's end and then the header; false when
// any write failed.
bool WriteDirectory(UFFileRec* file) {
  if (!OpenOutFile(file)) return false;
  SetOutFilePos(file, gCache.fileEnd);
  for (CacheSlot* slot = gCache.freeSlotHead; slot; slot = slot->next) WriteSlotFields(file, slot);
  for (CacheTexture* t = gTextureCache.head; t; t = t->next)
    if (Stored(t)) WriteTexture(file, t);
  for (ShadowCacheEntry* s = gShadowCache.head; s; s = s->next)
    if (Stored(s)) WriteShadow(file, s);
  // Cuts off what may remain of a longer directory from an earlier job.
  SetOutFileSize(file, GetOutFilePos(file));
  SetOutFilePos(file, 0);
  WriteWord(file, kCacheFileMagic);
  WriteLong2(file, kCacheFileVersion);
  // The sign bit is dropped, while a key of 0 or more is stored unchanged and so matches in the
  // next job.
  WriteLong2(file, gJob.header.cacheKey & 0x7FFFFFFF);
  WriteBlank(file, 4);
  WriteLongLong2(file, gCache.fileEnd);
  WriteLong2(file, gCache.freeSlotCount);
  WriteLong2(file, CountStored(gTextureCache));
  WriteLong2(file, CountStored(gShadowCache));
  WriteBlank(file, 4);
  CloseOutFile(file);
  return !UEAborted();
}

}  // namespace

std::int32_t CacheRunId() { return gRunId; }

void InitCacheFile() {
  gRunId = NewRunId();
  gCache.fileOpen = false;
  gCache.headerInvalidated = false;
  ClearFileState();
  gTextureCache = TextureCacheList{};
  gShadowCache = ShadowCacheList{};
  gCache.freeSlotHead = gCache.freeSlotTail = nullptr;
  gCache.freeSlotCount = 0;
  ResetConversionList();
  // Returning here leaves fileOpen false and the lists empty, so FinishCacheFile has no file to
  // close or write.
  if (UEAborted()) return;
  UFFileRec* file = gCachePageFile;
  if (!file) {
    UEInternalError(kCacheTag, 4, 0, nullptr);
    return;
  }
  const std::int32_t key = gJob.header.cacheKey;
  // A negative key skips the reuse and always starts a new file.
  if (key >= 0 && ReuseFile(file, key)) {
    UFOpen(file);
  } else {
    UFCreate(file);
    if (!UEAborted()) {
      // Marks the header as out of date, which also makes FinishCacheFile write a directory for
      // the new file. The first slot then starts at kPage, behind the header's page.
      DirtyCacheFile();
      UFSetSize(file, kPage);
      gCache.fileEnd = kPage;
    }
  }
  if (UEAborted()) {
    UFClose(file);
    UFDelete(file);
    ClearFileState();
  } else {
    gCache.fileOpen = true;
  }
}

void FinishCacheFile() {
  UFFileRec* file = gCachePageFile;
  if (gCache.fileOpen) {
    UFClose(file);
    gCache.fileOpen = false;
    const std::int32_t images = CountStored(gTextureCache) + CountStored(gShadowCache);
    // A file with more holes than images is not kept: 3 images and 4 free slots delete it, 4 and 4
    // do not.
    bool drop = images < gCache.freeSlotCount;
    // The header is valid again only once the whole directory is written.
    if (!drop && gCache.headerInvalidated) drop = UEAborted() || !WriteDirectory(file);
    if (drop) {
      UFDelete(file);
      ClearFileState();
    }
  }
  // Comes last because WriteDirectory walks these lists.
  FreeCacheLists();
}
