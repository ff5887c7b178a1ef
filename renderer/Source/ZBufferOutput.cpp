// Z-buffer frames of render mode 1: no file, the depths go into a shadow
// cache entry keyed by the output path, for the shadow lookups of the
// frames that follow.
#include <algorithm>
#include <cstring>
#include <limits>

#include "base/fourcc.h"
#include "renderer/Source/BufferCache.h"
#include "renderer/Source/FrameOutput.h"
#include "renderer/Source/FrameUtilities.h"
#include "renderer/Source/RenderScene.h"
#include "renderer/Source/ShadowCache.h"
#include "renderer/Source/ShadowState.h"
#include "renderer/Source/StatusReport.h"
#include "renderer/Source/UMemory.h"
#include "renderer/services/errors/UError.h"
#include "renderer/services/files/UFile.h"

namespace {

// The entry the open frame writes into; null when it has no pages.
ShadowCacheEntry* gFrameEntry = nullptr;

}  // namespace

void OpenOutputZBuffer(UFFileRec* file) {
  // Cleared first, so each early return below leaves the frame without an entry and WriteZBuffer
  // then only serves the preview.
  gFrameEntry = nullptr;
  // Perspective depths are stored as -1/z, which lies below 0, so 0 and minus infinity form an
  // empty range that the first value replaces at both ends.
  gOutput.DepthMin = 0;
  gOutput.DepthMax = -std::numeric_limits<float>::infinity();
  const RenderScene& s = gRenderScene;
  std::uint32_t sum[2];
  UFGetChecksum(file, sum);
  ShadowCacheEntry* e = NewCacheShadow(sum, kOutputTag, 1);
  if (!e) return;
  const FrameWindow& w = s.frameWindow;
  SetLRect(&e->bounds, w.firstColumn, w.firstRow, w.endColumn, w.endRow);
  const CameraProjection& p = s.camera.projection;
  std::memcpy(e->matrix, s.camera.viewMatrix.m, sizeof e->matrix);
  e->near = s.camera.nearDistance;
  e->zInverse = p.perspective ? 1.0 : 0.0;
  e->projectionScale = p.focal;
  e->offset[0] = p.offsetX;
  e->offset[1] = p.offsetY;
  e->xScale = 1;
  e->pixelAspect = p.aspect;
  if (e->bounds.width < 1 || e->bounds.height < 1) return;
  // A tile row takes 512 bytes, or 128 floats: 300 columns give (1200 + 511) >> 9 = 3 tiles, and
  // 200 rows give (200 + 127) >> 7 = 2 tile rows, so count is 6.
  e->tilesPerRow = (e->bounds.width * 4 + 511) >> 9;
  const std::int32_t count = e->tilesPerRow * ((e->bounds.height + 127) >> 7);
  CacheSlot* slot = GetCacheSlot(count);
  if (!slot) return;  // reported by the cache; the entry stays without pages
  const std::uint64_t bytes = std::uint64_t(count) * sizeof(CachePageEntry);
  auto* pages = static_cast<CachePageEntry*>(AllocatePermBlock(bytes));
  if (!pages) {
    UEMemoryError(kOutputTag, 5, static_cast<std::int64_t>(bytes), nullptr);
    // The entry does not hold the slot yet, so it has to be given back here.
    FreeCacheSlot(slot);
    return;
  }
  InitializeSlotPages(pages, slot->offset, count);
  e->slot = slot;
  e->pageRecords = pages;
  gFrameEntry = e;
}

void WriteZBuffer(UFFileRec*, unsigned char** rows, const LRect* band, bool hasContent, bool showProgress) {
  ShadowCacheEntry* e = gFrameEntry;
  const bool preview = PreviewShown();
  const std::int32_t width = band->right - band->left;
  BandStatus status("Writing Z-Buffer", *band, showProgress);
  for (std::int32_t k = 0; k < band->bottom - band->top && !UEAborted(); ++k) {
    status.Row(k);
    const std::int32_t r = band->top + k;
    unsigned char* row = rows[k];
    if (e && r < e->bounds.height) {
      float* tile = nullptr;
      for (std::int32_t i = 0; i < width; ++i) {
        const std::int32_t c = band->left + i;
        if (c >= e->bounds.width) break;
        // The tile is fetched at the band's first column, even in the middle of a tile, and again
        // wherever the low bits of c are zero, where the next tile begins. A page that cannot be
        // had ends the storing of this row only.
        if (!tile || (c & (kShadowTile - 1)) == 0) {
          CachePageEntry* page = e->pageRecords + ShadowTileIndex(c, r, e->tilesPerRow);
          tile = reinterpret_cast<float*>(AccessCachePage(page));
          if (!tile) break;
        }
        std::memcpy(&tile[ShadowTexelIndex(c, r)], row + 4 * i, 4);
      }
    }
    // The preview bytes go into the row's own memory, so the depths must be in the cache before
    // this point.
    if (preview) {
      if (hasContent) {
        DepthRowToGrey(row, width, gOutput.DepthMin, gOutput.DepthMax);
      } else {
        FillMemoryBlock(row, static_cast<std::uint64_t>(width), 255);
      }
    }
  }
  if (preview && !UEAborted()) SendPreviewRows(rows, band->top, band->bottom);
}

void CloseOutputZBuffer(UFFileRec*) {
  // The range is complete only after the last band, so it is copied here; an aborted frame leaves
  // the entry's own values as they were.
  if (gFrameEntry && !UEAborted()) {
    gFrameEntry->depthMin = gOutput.DepthMin;
    gFrameEntry->depthMax = gOutput.DepthMax;
  }
  gFrameEntry = nullptr;
}
