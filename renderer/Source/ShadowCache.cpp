/*
 * Keeps the depths of shadow files in the buffer cache and gives a light the numbers it needs to
 * look them up. ShadowMapToLoad comes first: it finds the entry with the file's checksum, or links
 * a new one, and hangs it on the light's state. LoadShadowMaps then reads the file if that entry
 * has no pages, and copies projection, filter settings and page pointer into the state. Entries
 * live in one global list, newest first, and a failed read leaves an entry without pages rather
 * than removing it.
 */
#include "renderer/Source/ShadowCache.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>

#include "base/byte_order.h"
#include "base/fourcc.h"
#include "renderer/Source/CachePageFile.h"
#include "renderer/Source/CameraMain.h"
#include "renderer/Source/ControlJob.h"
#include "renderer/Source/LightRec.h"
#include "renderer/Source/RenderScene.h"
#include "renderer/Source/ShadingStage.h"
#include "renderer/Source/ShadowState.h"
#include "renderer/Source/UMemory.h"
#include "renderer/services/errors/UError.h"
#include "renderer/services/files/BufferedFile.h"
#include "renderer/services/files/UFile.h"
#include "renderer/services/math/Matrix.h"

ShadowCacheList gShadowCache{};

namespace {

constexpr ModuleTag kShadowTag = Atlas::MakeFourCC("SHDO");
constexpr std::int32_t kShadowDepth = 32;
constexpr std::int64_t kTileRowBytes = kShadowTile * 4;

// PurgeCacheShadows drops entries whose run stamp is old, so both a new entry and a hit must pass
// through here.
void Stamp(ShadowCacheEntry* e) {
  e->frameStamp = gJob.frameIndex;
  e->clockStamp = CacheRunId();
}

bool SameSum(const ShadowCacheEntry* e, const std::uint32_t sum[2]) {
  return static_cast<std::uint32_t>(e->checksum[0]) == sum[0] && static_cast<std::uint32_t>(e->checksum[1]) == sum[1];
}

template <class Doomed>
void DeleteWhere(Doomed doomed) {
  for (ShadowCacheEntry* e = gShadowCache.head; e && !UEAborted();) {
    ShadowCacheEntry* next = e->next;
    if (doomed(e)) DeleteCacheShadow(e);
    e = next;
  }
}

// Reads the header into the entry; the data size, or -1 after a report.
std::int64_t ReadShadowHeader(ShadowCacheEntry* e, UFFileRec* file) {
  const std::int32_t version = ReadInt(file);
  if (UEAborted()) return -1;
  if (version != 1 && version != 2) {
    UEInternalError(kShadowTag, 2, version, file);
    return -1;
  }
  const std::int32_t one = ReadLong(file);
  if (UEAborted()) return -1;
  if (one != 1) {
    UEInternalError(kShadowTag, 3, one, file);
    return -1;
  }
  const std::int32_t dataSize = ReadLong(file);
  LRect& b = e->bounds;
  b.top = ReadInt(file);
  b.left = ReadInt(file);
  b.bottom = ReadInt(file);
  b.right = ReadInt(file);
  for (double& m : e->matrix) m = ReadDouble(file);
  // Version 1 has 128 bytes here that version 2 lacks; without the skip the doubles below would be
  // read from the wrong place.
  if (version == 1) SkipBytes(file, 128);
  for (double* v : {&e->near, &e->zInverse, &e->projectionScale, &e->offset[0], &e->offset[1], &e->xScale,
                    &e->pixelAspect})
    *v = ReadDouble(file);
  e->depthMin = ReadReal(file);
  e->depthMax = ReadReal(file);
  if (UEAborted()) return -1;
  b.width = b.right - b.left;
  b.height = b.bottom - b.top;
  // Sides of 16 bits: negative pairs and products past 32 bits are refused.
  if (b.width < 1 || b.height < 1 || std::int64_t(b.width) * b.height * 4 != dataSize) {
    UEInternalError(kShadowTag, 4, dataSize, file);
    return -1;
  }
  return dataSize;
}

// Reads the depths band by band into the tile rows; false when aborted.
bool ReadDepthBands(ShadowCacheEntry* e, UFFileRec* file, MapLoadProgress progress, void* record) {
  const std::int32_t width = e->bounds.width, height = e->bounds.height;
  const std::int64_t rowBytes = std::int64_t(width) * 4;
  auto* band = static_cast<unsigned char*>(AllocateTempBlock(rowBytes * kShadowTile));
  if (!band) {
    UEMemoryError(kShadowTag, 6, rowBytes * kShadowTile, file);
    return false;
  }
  const std::int64_t total = rowBytes * height;
  // At least 4, so that a block size of zero or less still moves the loop on.
  const std::int64_t piece = std::max<std::int64_t>(4, RendererPreferences().blockSize);
  std::int64_t done = 0;
  for (std::int32_t row = 0, tileRow = 0; row < height && !UEAborted(); row += kShadowTile, ++tileRow) {
    const std::int64_t rows = std::min<std::int32_t>(kShadowTile, height - row);
    const std::int64_t bytes = rows * rowBytes;
    for (std::int64_t at = 0; at < bytes && !UEAborted(); at += piece) {
      if (progress && progress(double(done) / double(total), record)) break;
      const std::int64_t n = std::min(piece, bytes - at);
      ReadBlock(file, band + at, static_cast<std::uint64_t>(n));
      done += n;
    }
    if (UEAborted()) break;
    // The depths are little-endian whatever the host.
    for (std::int64_t i = 0; i < bytes; i += 4) {
      const float depth = std::bit_cast<float>(Atlas::LoadLE32(band + i));
      std::memcpy(band + i, &depth, 4);
    }
    // The last band may be short: with a height of 200 it has 72 rows, and the other 56 are
    // cleared so that they do not repeat rows of the band before.
    std::memset(band + bytes, 0, static_cast<std::size_t>(rowBytes * kShadowTile - bytes));
    WriteCachePages(e->pageRecords + std::int64_t(tileRow) * e->tilesPerRow, e->tilesPerRow, band, rowBytes,
                    kShadowTile, kShadowDepth);
  }
  ReleaseTempBlock(band);
  return !UEAborted();
}

// Reads the shadow file into the entry's pages.  Any failure leaves the
// entry linked without pages; lookups then give the outside answer.
void ReadShadowFile(ShadowCacheEntry* e, UFFileRec* file, MapLoadProgress progress, void* record) {
  if (!OpenInFile(file)) return;
  const std::int64_t dataSize = ReadShadowHeader(e, file);
  if (dataSize < 0) {
    CloseInFile(file);
    return;
  }
  // A file too short for its depths fails before any page is taken.
  const std::int64_t available = GetInFileSize(file) - GetInFilePos(file);
  if (available < dataSize) {
    // Asks for a byte where none is left, so that the shortage is met in the file layer; nothing
    // is reported here.
    SetInFilePos(file, GetInFileSize(file));
    ReadByte(file);
    CloseInFile(file);
    return;
  }
  // Both counts round up: a map of 300 x 200 takes (1200 + 511) / 512 = 3 tiles across and (200 +
  // 127) / 128 = 2 down, 6 in all.
  e->tilesPerRow = static_cast<std::int32_t>((std::int64_t(e->bounds.width) * 4 + kTileRowBytes - 1) / kTileRowBytes);
  const std::int32_t tileRows = (e->bounds.height + kShadowTile - 1) / kShadowTile;
  const std::int32_t count = e->tilesPerRow * tileRows;
  CacheSlot* slot = GetCacheSlot(count);
  if (!slot) {  // reported by the cache
    CloseInFile(file);
    return;
  }
  const std::uint64_t recordBytes = std::uint64_t(count) * sizeof(CachePageEntry);
  auto* pages = static_cast<CachePageEntry*>(AllocatePermBlock(recordBytes));
  if (!pages) {
    UEMemoryError(kShadowTag, 5, static_cast<std::int64_t>(recordBytes), file);
    FreeCacheSlot(slot);
    CloseInFile(file);
    return;
  }
  InitializeSlotPages(pages, slot->offset, count);
  // Slot and records are hung on the entry before the read, so that ReleaseShadowImage can give
  // back both if it fails.
  e->slot = slot;
  e->pageRecords = pages;
  const bool read = ReadDepthBands(e, file, progress, record);
  CloseInFile(file);
  if (!read) {
    ReleaseShadowImage(e);
    return;
  }
  e->fileStamp = UFGetStamp(file);
}

// One block holds the state and, straight after it, a record per thread. The zero fill leaves the
// entry null, which makes LoadShadowMaps refuse the state until ShadowMapToLoad has set it.
LightShadowState* NewShadowState() {
  const std::int32_t threads = std::max(1, RendererPreferences().threadCount);
  const std::uint64_t bytes = sizeof(LightShadowState) + std::uint64_t(threads) * sizeof(ShadowThreadState);
  void* block = AllocateMemoryBlock(bytes);
  if (!block) {
    UEMemoryError(kShadowTag, 7, static_cast<std::int64_t>(bytes), nullptr);
    return nullptr;
  }
  std::memset(block, 0, bytes);
  auto* state = static_cast<LightShadowState*>(block);
  state->threadStates = reinterpret_cast<ShadowThreadState*>(state + 1);
  state->threadCount = threads;
  return state;
}

}  // namespace

void ReleaseShadowImage(ShadowCacheEntry* s) {
  FreeCacheSlot(s->slot);
  s->slot = nullptr;
  if (CachePageEntry* pages = s->pageRecords) {
    // The entry keeps no tile count, so it is worked out from the size of the block.
    const std::uint64_t count = GetBlockSize(pages) / sizeof(CachePageEntry);
    for (std::uint64_t i = 0; i < count; ++i)
      if (CachePage* page = pages[i].page.load(std::memory_order_relaxed)) FreeCachePage(page);
    ReleasePermBlock(pages);
    s->pageRecords = nullptr;
  }
}

ShadowCacheEntry* NewCacheShadow(const std::uint32_t checksum[2], std::uint32_t tag, std::int32_t code) {
  auto* e = static_cast<ShadowCacheEntry*>(AllocatePermBlock(sizeof(ShadowCacheEntry)));
  if (!e) {
    UEMemoryError(tag, code, sizeof(ShadowCacheEntry), nullptr);
    return nullptr;
  }
  std::memset(e, 0, sizeof *e);
  // With depthMin at 0 this is an empty depth range, which stands until a header is read.
  e->depthMax = -std::numeric_limits<float>::infinity();
  e->next = gShadowCache.head;
  if (gShadowCache.head) {
    gShadowCache.head->prev = e;
  } else {
    gShadowCache.tail = e;
  }
  gShadowCache.head = e;
  ++gShadowCache.count;
  e->checksum[0] = static_cast<std::int32_t>(checksum[0]);
  e->checksum[1] = static_cast<std::int32_t>(checksum[1]);
  Stamp(e);
  return e;
}

void DeleteCacheShadow(ShadowCacheEntry* e) {
  if (!e) return;
  ReleaseShadowImage(e);
  if (e->prev) {
    e->prev->next = e->next;
  } else {
    gShadowCache.head = e->next;
  }
  if (e->next) {
    e->next->prev = e->prev;
  } else {
    gShadowCache.tail = e->prev;
  }
  --gShadowCache.count;
  ReleasePermBlock(e);
}

// True means that a new entry was made. False covers a hit as well as a failed allocation, and a
// hit may still need reading, so false does not mean that LoadShadowMaps can be left out.
bool ShadowMapToLoad(ShadowRec* shadow) {
  if (!shadow->state && !(shadow->state = NewShadowState())) return false;
  LightShadowState* st = shadow->state;
  std::uint32_t sum[2];
  UFGetChecksum(shadow->file, sum);
  for (ShadowCacheEntry* e = gShadowCache.head; e; e = e->next) {
    if (!SameSum(e, sum)) continue;
    // A file rewritten since its map was cached is read again.
    if (e->pageRecords && e->fileStamp != 0 && e->fileStamp != UFGetStamp(shadow->file)) ReleaseShadowImage(e);
    Stamp(e);
    st->entry = e;
    return false;
  }
  st->entry = NewCacheShadow(sum, kShadowTag, 1);
  return st->entry != nullptr;
}

void SetupShadowState(LightShadowState* st, const ShadowRec* shadow) {
  const ShadowCacheEntry* e = st->entry;
  const std::int32_t width = e->bounds.width, height = e->bounds.height;
  st->bounds[0] = st->bounds[1] = 0;
  st->bounds[2] = height;
  st->bounds[3] = width;
  st->size[0] = static_cast<float>(width);
  st->size[1] = static_cast<float>(height);
  st->limits[0] = 0;
  // Just inside the last column: 299.999 for a width of 300.
  st->limits[1] = static_cast<float>(width) - 0.001f;
  st->limits[2] = 0;
  st->limits[3] = static_cast<float>(height) - 0.001f;
  st->near = static_cast<float>(e->near);
  st->perspective = e->zInverse > 0;
  st->centre[0] = static_cast<float>(e->offset[0] - e->bounds.left);
  st->centre[1] = static_cast<float>(e->offset[1] - e->bounds.top);
  st->depthMin = e->depthMin;
  st->depthMax = e->depthMax;
  // Eye space goes back through the camera and then through the file's matrix, so the result holds
  // for the present camera alone.
  Matrix4 m = gRenderScene.camera.inverseViewMatrix;
  Matrix4 file;
  std::memcpy(file.m, e->matrix, sizeof file.m);
  AppendMatrix4(&m, &file);
  ScaleMatrix4(&m, e->projectionScale * e->xScale, e->projectionScale * e->pixelAspect, 1);
  // In an orthographic map the centre can be built into the matrix. In perspective u and v still
  // have to be divided by the depth, so the centre stays apart in st->centre.
  if (!st->perspective) TranslateMatrix4(&m, st->centre[0], st->centre[1], 0);
  std::memcpy(st->matrix, m.m, sizeof st->matrix);
  // The lower limit keeps the division for the softness finite when the value is 0. With B = 1 and
  // a projection scale of 300 the bias is 3 / 300 = 0.01 and the plane bias 0.005.
  const float B = std::max(shadow->values[0], 0.000005f);
  st->softness = shadow->values[1] / B;
  st->bias = static_cast<float>(B * 3 / e->projectionScale);
  st->planeBias = st->bias / 2;
  st->footprintScale = shadow->value3;
  st->minFootprint = shadow->value4;
  st->maxSamples = static_cast<std::uint32_t>(shadow->samples);
  st->minSamples = static_cast<std::uint32_t>(shadow->size);
  for (int k = 0; k < 3; ++k) {
    st->baseColour[k] = shadow->pass[k];
    st->shadowColour[k] = shadow->keep[k];
  }
  st->coloured = shadow->tinted;
  for (std::int32_t t = 0; t < st->threadCount; ++t) {
    st->threadStates[t].outsideLit = shadow->sampled;
    // Meant to match no sample, so that points remembered from an earlier set-up are not taken up
    // again.
    st->threadStates[t].keyX = st->threadStates[t].keyY = 0x7FFFFFFF;
  }
  st->rowBytes = std::int64_t(width) * 4;
  st->totalBytes = st->rowBytes * height;
  // Borrowed from the entry: it holds until ReleaseShadowImage runs for that entry.
  st->pageRecords = e->pageRecords;
  st->tilesPerRow = e->tilesPerRow;
}

// Returns whether a read was tried, not whether it succeeded. The state is set up either way, and
// the record gives up its file, so a second call has nothing to read from.
bool LoadShadowMaps(ShadowRec* shadow, MapLoadProgress progress, void* record) {
  LightShadowState* st = shadow->state;
  if (!st || !st->entry) return false;
  ShadowCacheEntry* e = st->entry;
  bool read = false;
  if (!e->pageRecords && shadow->file) {
    read = true;
    ReadShadowFile(e, shadow->file, progress, record);
  }
  UFReleaseFile(shadow->file);
  shadow->file = nullptr;
  SetupShadowState(st, shadow);
  return read;
}

void PurgeCacheShadow(UFFileRec* file) {
  if (!file) return;
  std::uint32_t sum[2];
  UFGetChecksum(file, sum);
  // Compares by checksum, as the look-up does, and goes on after the first match.
  DeleteWhere([&](const ShadowCacheEntry* e) { return SameSum(e, sum); });
}

void PurgeCacheShadows() {
  const std::int32_t run = CacheRunId();
  DeleteWhere([&](const ShadowCacheEntry* e) { return e->clockStamp != run; });
}
