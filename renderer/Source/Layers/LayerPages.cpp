/*
 * Maps sample positions of a band to fixed-size records in cache pages, and moves records between
 * those pages and a state's buffers. SetSlabR must run first for each band: it records the window,
 * builds the page table and writes default records to the cache slot. After that the per-sample
 * functions find a page and byte offset through LayerPageOf and copy under the page's lock. A
 * state's boundPage links them: once it is set, oldRecord counts as loaded. Record layout comes
 * from states[0], whose record size fixes the grid.
 */
#include "renderer/Source/Layers/LayerPages.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "renderer/Source/BufferCache.h"
#include "renderer/Source/UMemory.h"
#include "renderer/services/errors/UError.h"

namespace {

// Reads a position's stored record into the old record, under the page's lock.
void ReadRecord(CachePageEntry* entry, std::int64_t offset, std::uint8_t* to, std::int32_t size) {
  AcquirePageRead(entry);
  if (entry->page.load()) TouchCachePage(entry);
  else LoadCachePage(entry);
  // When the page could not be loaded, the target buffer keeps its earlier bytes.
  if (CachePage* page = entry->page.load()) std::memcpy(to, page->Data() + offset, std::size_t(size));
  ReleasePageRead(entry);
}

void WriteRecord(CachePageEntry* entry, std::int64_t offset, const std::uint8_t* from, std::int32_t size) {
  AcquirePageRead(entry);
  if (unsigned char* data = AccessCachePage(entry)) std::memcpy(data + offset, from, std::size_t(size));
  ReleasePageRead(entry);
}

}  // namespace

// The square root makes pages about as many rows high as they are records wide. For 28-byte
// records, sqrt(65536 / 28) is 48.4, so 48 rows, and 65536 / 48 / 28 gives 48 columns, 64,512
// bytes in use. A record over 65,536 bytes gives 0 for both, which callers must test before
// dividing.
void LayerPageShape(std::int32_t s, std::int32_t* rows, std::int32_t* columns) {
  *rows = *columns = 0;
  if (s <= 0) return;
  *rows = std::int32_t(std::sqrt(65536.0 / s));
  if (*rows > 0) *columns = 65536 / *rows / s;
}

std::int64_t GetCacheSize(const CLayersManager& manager, std::int32_t width, std::int32_t height) {
  if (!manager.states.Count() || manager.states[0].recordSize == 0) return 0;
  std::int32_t r, c;
  LayerPageShape(manager.states[0].recordSize, &r, &c);
  if (r == 0 || c == 0) return 0;
  // Both divisions round up, so a partly covered page counts in full: 100 x 100 samples at 48 x 48
  // a page need 3 x 3 pages.
  const std::int64_t pages = std::int64_t((width + c - 1) / c) * ((height + r - 1) / r);
  return pages * std::int64_t(GetAllocationSize(kCachePageBlockSize));
}

// Returns null outside the band or without a page table. With 48 x 48 pages, 3 pages across and
// 28-byte records, dx 50 and dy 100 fall in table entry 2 * 3 + 1 = 7, at byte (2 + 48 * 4) * 28 =
// 5432 of that page.
CachePageEntry* LayerPageOf(CLayersManager& m, std::int32_t x, std::int32_t y, std::int64_t* offset) {
  const std::int32_t dx = x - m.band[1], dy = y - m.band[0];
  if (!m.pageTable || dx < 0 || dy < 0 || dx >= m.band[4] || dy >= m.band[5]) return nullptr;
  const std::int32_t s = m.states[0].recordSize;
  *offset = (std::int64_t(dx % m.positionsPerRow) + std::int64_t(m.positionsPerRow) * (dy % m.rowsPerPage)) * s;
  return &m.pageTable[std::int64_t(dy / m.rowsPerPage) * m.pagesAcross + dx / m.positionsPerRow];
}

bool SetSlabR(CLayersManager& m, const std::int32_t w[4]) {
  FreeLayerPages(m);
  m.band[0] = w[0], m.band[1] = w[1], m.band[2] = w[2], m.band[3] = w[3];
  m.band[4] = w[3] - w[1], m.band[5] = w[2] - w[0];
  ++m.bandCounter;
  const std::int32_t s = m.states[0].recordSize;
  // Without layer data no grid is needed, yet the band and its counter are already up to date.
  if (s == 0) return true;
  m.writeBackPos = 0;
  LayerPageShape(s, &m.rowsPerPage, &m.positionsPerRow);
  if (m.rowsPerPage == 0 || m.positionsPerRow == 0) return SetMemError(0), false;
  if (m.band[4] <= 0 || m.band[5] <= 0) return true;
  const std::int32_t across = (m.band[4] + m.positionsPerRow - 1) / m.positionsPerRow;
  const std::int32_t down = (m.band[5] + m.rowsPerPage - 1) / m.rowsPerPage;
  const std::int64_t n = std::int64_t(across) * down;
  void* table = AllocateMemoryBlock(std::uint64_t(n) * sizeof(CachePageEntry));
  if (!table) return SetMemError(n * std::int64_t(sizeof(CachePageEntry))), false;
  m.pageTable = static_cast<CachePageEntry*>(table);
  // The block is raw memory, so each entry is constructed in place before use.
  for (std::int64_t i = 0; i < n; ++i) new (&m.pageTable[i]) CachePageEntry{};
  m.pagesAcross = across, m.pagesDown = down;
  m.cacheSlot = GetCacheSlot(std::int32_t(n));
  if (!m.cacheSlot || UEAborted()) return false;
  InitializeSlotPages(m.pageTable, m.cacheSlot->offset, n);
  // Every page starts as R x C default records, written in runs of 16 pages.
  std::uint8_t* page = m.pageBuffer.Data();
  const std::uint8_t* def = m.states[0].defaultRecord.Data();
  const std::int64_t records = std::int64_t(m.rowsPerPage) * m.positionsPerRow;
  // Clearing first gives the tail behind the last record a defined value, and leaves zero records
  // when there is no default record.
  std::memset(page, 0, 65536);
  for (std::int64_t i = 0; i < records && def; ++i) std::memcpy(page + i * s, def, std::size_t(s));
  std::uint8_t* run = m.runBuffer.Data();
  for (int i = 0; i < 16; ++i) std::memcpy(run + i * 65536, page, 65536);
  for (std::int64_t i = 0; i < n; ++i) {
    // The loop below writes defaults for every page straight to the slot, so no page may stay
    // marked as unwritten.
    m.pageTable[i].place &= ~kPlaceUnwritten;
    m.pageTable[i].lock = 0;
    m.pageTable[i].stamp = 0;
  }
  // The last run may be shorter: 20 pages go out as 16 and then 4.
  for (std::int64_t first = 0; first < n; first += 16) {
    const std::int64_t count = std::min<std::int64_t>(16, n - first);
    if (!WriteCacheBlock(m.cacheSlot->offset + first * 65536, run, count) || UEAborted()) return false;
  }
  return true;
}

void ProcessPixel(CLayersManager& m, LayerPixelState& state, const LayerSample& sample) {
  const std::int32_t s = state.recordSize;
  if (s == 0) return;
  std::int64_t offset = 0;
  CachePageEntry* entry = LayerPageOf(m, sample.x, sample.y, &offset);
  if (!entry) return;
  // Set before shading, together with the old record, so that GetOldPixel finds both ready and
  // does not read the page again.
  state.boundPage = entry;
  ReadRecord(entry, offset, state.oldRecord.Data(), s);
  NewShadePixel(state, sample, m.passNumber);
  const std::uint8_t* result = state.newRecord.Data();
  // From pass 2 on, CombinePixel leaves the merged record in oldRecord, so that buffer is stored
  // instead of the new one.
  if (m.passNumber >= 2) {
    CombinePixel(state, m.passNumber);
    result = state.oldRecord.Data();
  }
  WriteRecord(entry, offset, result, s);
}

void CopyPixel(CLayersManager& m, LayerPixelState& state, std::int32_t x, std::int32_t y) {
  const std::int32_t s = state.recordSize;
  // A null boundPage means the state has no bound sample, so there is nothing to copy.
  if (s == 0 || !state.boundPage) return;
  std::int64_t offset = 0;
  CachePageEntry* entry = LayerPageOf(m, x, y, &offset);
  if (!entry) return;
  const std::uint8_t* result = state.newRecord.Data();
  if (m.passNumber >= 2) {
    // The merge needs what the target position holds, so oldRecord is overwritten here and no
    // longer describes the sample that was shaded.
    ReadRecord(entry, offset, state.oldRecord.Data(), s);
    CombinePixel(state, m.passNumber);
    result = state.oldRecord.Data();
  }
  WriteRecord(entry, offset, result, s);
}

std::int32_t GetOldPixel(CLayersManager& m, LayerPixelState& state, const LayerSample& sample, std::int32_t id,
                         void* out) {
  const LayerRecord* layer = ID2Layer(state, id);
  if (!layer) return -1;
  std::int64_t offset = 0;
  CachePageEntry* entry = LayerPageOf(m, sample.x, sample.y, &offset);
  if (!entry) return -1;
  // With a page already bound, the answer comes from oldRecord whatever position the sample has.
  // The binding therefore has to match the current sample.
  if (!state.boundPage) {
    state.boundPage = entry;
    ReadRecord(entry, offset, state.oldRecord.Data(), state.recordSize);
  }
  std::memcpy(out, state.oldRecord.Data() + layer->dataOffset, std::size_t(layer->dataSize));
  return 0;
}

std::int32_t ReadWritePixs(CLayersManager& m, std::int32_t mode, const std::int32_t r[4], std::int32_t count,
                           const std::int32_t* ids, void* data) {
  // The rectangle is half-open and must lie wholly inside the band; an empty one is refused too.
  if (r[1] < m.band[1] || r[3] > m.band[3] || r[0] < m.band[0] || r[2] > m.band[2] || r[2] <= r[0] || r[3] <= r[1])
    return -1;
  LayerPixelState& master = m.states[0];
  // The asked layers' bytes within a pixel's record, adjacent ones joined.
  struct DataRun {
    std::int32_t offset, length;
  };
  TVector<DataRun> runs;
  std::int32_t n = 0;
  for (std::int32_t i = 0; i < count; ++i) {
    const LayerRecord* layer = ID2Layer(master, ids[i]);
    if (!layer) return -1;
    // Layers join only when they are neighbours both in the list and in the record. Four-byte
    // layers at offsets 0, 4 and 12 give the runs {0, 8} and {12, 4}, and n is 12; listing 4
    // before 0 keeps two runs, which preserves list order.
    if (runs.Count() && runs[runs.Count() - 1].offset + runs[runs.Count() - 1].length == layer->dataOffset)
      runs[runs.Count() - 1].length += layer->dataSize;
    else if (!runs.Append(DataRun{layer->dataOffset, layer->dataSize}))
      return SetMemError(8 * count), -1;
    n += layer->dataSize;
  }
  auto* bytes = static_cast<std::uint8_t*>(data);
  for (std::int32_t y = r[0]; y < r[2]; ++y)
    for (std::int32_t x = r[1]; x < r[3]; ++x) {
      std::int64_t offset = 0;
      CachePageEntry* entry = LayerPageOf(m, x, y, &offset);
      if (!entry) return -1;
      std::uint8_t* at = bytes + (std::int64_t(y - r[0]) * (r[3] - r[1]) + (x - r[1])) * n;
      if (mode == 0) {
        AcquirePageRead(entry);
        if (entry->page.load()) TouchCachePage(entry);
        else LoadCachePage(entry);
        CachePage* page = entry->page.load();
        for (const DataRun& p : runs) {
          // Without a page the caller's bytes stay as they were, but `at` still advances.
          if (page) std::memcpy(at, page->Data() + offset + p.offset, std::size_t(p.length));
          at += p.length;
        }
        ReleasePageRead(entry);
      } else {
        AcquirePageRead(entry);
        unsigned char* page = AccessCachePage(entry);
        for (const DataRun& p : runs) {
          if (page) std::memcpy(page + offset + p.offset, at, std::size_t(p.length));
          at += p.length;
        }
        ReleasePageRead(entry);
      }
    }
  // An abort turns the result into -1 even though bytes may already have been copied.
  return UEAborted() ? -1 : 0;
}
