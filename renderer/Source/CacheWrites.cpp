// Writing whole images into the tiles of the buffer cache.
#include <cstring>

#include "renderer/Source/BitDepth.h"
#include "renderer/Source/BufferCache.h"
#include "renderer/bridge/HostRecord.h"
#include "renderer/services/errors/UError.h"

namespace {

// Walks the tiles of rowCount source rows, bands of `rows` rows and tiles of
// `rowBytes` bytes per row, handing each resident, dirty tile to copy(page,
// band's first source row, rows in the band, byte offset in the row, bytes).
// A source row wider than tilesPerRow tiles is cut there.
template <class Copy>
void WalkTiles(CachePageEntry* entries, std::int32_t tilesPerRow, std::int64_t sourceRowBytes,
               std::int64_t rowCount, std::int64_t rows, std::int64_t rowBytes, Copy copy) {
  for (std::int64_t top = 0; top < rowCount && !UEAborted(); top += rows, entries += tilesPerRow) {
    const std::int64_t bandRows = rowCount - top < rows ? rowCount - top : rows;
    std::int64_t placed = 0;
    for (std::int32_t k = 0; k < tilesPerRow && placed < sourceRowBytes && !UEAborted(); ++k) {
      unsigned char* page = AccessCachePage(&entries[k]);
      if (!page) return;
      const std::int64_t n = sourceRowBytes - placed < rowBytes ? sourceRowBytes - placed : rowBytes;
      copy(page, top, bandRows, placed, n);
      placed += n;
      HostProgressCheckpoint();
    }
  }
}

}  // namespace

void WriteCachePages(CachePageEntry* entries, std::int32_t tilesPerRow, const unsigned char* source,
                     std::int64_t sourceRowBytes, std::int64_t rowCount, std::int32_t depth) {
  const std::int64_t rowBytes = Depth2PageRowBytes(depth);
  WalkTiles(entries, tilesPerRow, sourceRowBytes, rowCount, Depth2PageRowCount(depth), rowBytes,
            [&](unsigned char* page, std::int64_t top, std::int64_t bandRows, std::int64_t placed, std::int64_t n) {
              for (std::int64_t r = 0; r < bandRows; ++r) {
                std::memcpy(page + r * rowBytes, source + (top + r) * sourceRowBytes + placed,
                            static_cast<std::size_t>(n));
              }
            });
}

void SetCacheAlpha(CachePageEntry* entries, std::int32_t tilesPerRow, const unsigned char* source,
                   std::int64_t sourceRowBytes, std::int64_t rowCount) {
  constexpr std::int64_t kRowBytes = 512;
  WalkTiles(entries, tilesPerRow, sourceRowBytes, rowCount, 128, kRowBytes,
            [&](unsigned char* page, std::int64_t top, std::int64_t bandRows, std::int64_t placed, std::int64_t n) {
              for (std::int64_t r = 0; r < bandRows; ++r) {
                const unsigned char* from = source + (top + r) * sourceRowBytes + placed;
                unsigned char* to = page + r * kRowBytes;
                for (std::int64_t i = 0; i + 4 <= n; i += 4) to[i] = from[i];
              }
            });
}
