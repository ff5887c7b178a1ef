/*
 * Converts angular probes and vertical crosses held in the texture cache into latitude-longitude
 * or six-face images, and keeps the list of maps waiting for an entry. UseCache decides whether a
 * found entry is attached to the map at once or the pair is queued in theBufCacheVec, which
 * ConvertMap works through later. ConvertAngular and ConvertVCross both read the source with
 * LoadMapBuffer, put a new entry into the same buffer, reserve one slot in the cache file and
 * write tiled pages there. Reading goes by the buffer's depth, so that must equal the source
 * entry's depth before a conversion starts.
 */
#include "renderer/Source/HDRI/EnvironmentMaps.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "base/fourcc.h"
#include "renderer/Source/BitDepth.h"
#include "renderer/Source/TextureCache.h"
#include "renderer/Source/UMemory.h"
#include "renderer/services/errors/UError.h"

// Waiting pairs in order of arrival. The functions here take no lock on the list, so calls that
// touch it must not overlap.
BufCacheVec theBufCacheVec{};

namespace {

constexpr ModuleTag kConvertTag = Atlas::MakeFourCC("TCNV");
constexpr std::int64_t kPage = kCachePageSize;

// One cell of a vertical cross, in units of the face size, and its flip.
struct CrossFace {
  // Counted from the top left cell, so multiplying by the face size gives the cell's first pixel
  // column and row.
  std::int32_t column, row;
  // True swaps left and right, false swaps top and bottom: a face is turned in one of the two
  // ways, not left as read.
  bool mirrorLeftRight;
};
// The index is the face number used in pages[]. With faces of 256 pixels, face 1 (column 1, row 3)
// is cut from pixel rows 768 to 1023 and columns 256 to 511, then turned upside down.
constexpr CrossFace kCrossFaces[6] = {{1, 1, true}, {1, 3, false}, {0, 1, true},
                                      {2, 1, true}, {1, 0, false}, {1, 2, false}};

// Reports a failed allocation itself, so callers only release what they hold and return. The
// caller owns the block.
void* Allocate(std::uint64_t size) {
  void* block = AllocateMemoryBlock(size);
  if (!block) UEMemoryError(kConvertTag, 20, static_cast<std::int64_t>(size), nullptr);
  return block;
}

// The new converted entry takes the source's identity; the buffer's files are
// released by now.  A depth-8 image keeps its palette on every face.
bool MakeConvertedEntry(MapBuffer* buffer, CacheTexture* source, std::uint32_t faces) {
  // From here buffer->entry is the new entry, which is why the source has to come in as a pointer
  // of its own.
  if (!CreateCacheTexture(buffer)) return false;
  CacheTexture* n = buffer->entry;
  std::memcpy(n->fileSum, source->fileSum, sizeof n->fileSum);
  std::memcpy(n->alphaSum, source->alphaSum, sizeof n->alphaSum);
  std::memcpy(n->reserved, source->reserved, sizeof n->reserved);
  n->effectId = source->effectId;
  n->frameIndex = source->frameIndex;
  std::memcpy(n->backColour, source->backColour, sizeof n->backColour);
  n->depth = source->depth;
  n->noAlpha = source->noAlpha;
  n->faceCount = faces;
  buffer->faceCount = faces;
  if (source->depth == 8 && source->palettes[0]) {
    // Each face gets a palette block of its own rather than a shared pointer. A failure part way
    // leaves the earlier faces' palettes in the entry.
    for (std::uint32_t f = 0; f < faces; ++f) {
      n->palettes[f] = static_cast<float*>(AllocatePermBlock(kMapPaletteBytes));
      if (!n->palettes[f]) {
        UEMemoryError(kConvertTag, 20, kMapPaletteBytes, nullptr);
        return false;
      }
      std::memcpy(n->palettes[f], source->palettes[0], kMapPaletteBytes);
    }
  }
  return true;
}

// Writes an image of width x height pixels into the pages from the file
// offset on, one tile row per block transfer past the page pool.
bool WriteConverted(const unsigned char* image, std::int64_t width, std::int64_t height, std::int32_t depth,
                    std::int64_t pageColumns, std::int64_t offset) {
  const std::int64_t px = Depth2PixelSizeBytes(depth), cols = Depth2PageColCount(depth);
  const std::int64_t rows = Depth2PageRowCount(depth), rowBytes = Depth2PageRowBytes(depth);
  const std::int64_t imageRowBytes = width * px;
  auto* band = static_cast<unsigned char*>(Allocate(static_cast<std::uint64_t>(pageColumns * kPage)));
  if (!band) return false;
  bool ok = true;
  for (std::int64_t top = 0, tileRow = 0; ok && top < height; top += rows, ++tileRow) {
    // Clearing the band for every tile row keeps pixels of the row above out of the unused right
    // and bottom parts of edge tiles.
    std::memset(band, 0, static_cast<std::size_t>(pageColumns * kPage));
    const std::int64_t bandRows = std::min(rows, height - top);
    for (std::int64_t k = 0; k < pageColumns; ++k) {
      // Bytes of an image row that fall into tile k. For tiles 64 pixels wide and an image of 100,
      // tile 0 takes 64 pixels and tile 1 the remaining 36; a tile beyond the image would get none
      // and ends the loop.
      const std::int64_t n = std::min(rowBytes, imageRowBytes - k * cols * px);
      if (n <= 0) break;
      for (std::int64_t r = 0; r < bandRows; ++r)
        std::memcpy(band + k * kPage + r * rowBytes, image + (top + r) * imageRowBytes + k * cols * px,
                    static_cast<std::size_t>(n));
    }
    // Tile rows follow one another in the file, pageColumns pages each, the same order in which
    // LoadMapBuffer indexes the page table (tile row * columns + column).
    ok = WriteCacheBlock(offset + tileRow * pageColumns * kPage, band, pageColumns);
  }
  ReleaseMemoryBlock(band);
  if (CacheHeaderValid()) DirtyCacheFile();
  return ok && !UEAborted();
}

// A face's page table, initialised for pages written straight to the file.
CachePageEntry* FacePages(std::int64_t count, std::int64_t offset) {
  CachePageEntry* pages = AllocatePageEntries(count);
  if (!pages) {
    UEMemoryError(kConvertTag, 21, count * static_cast<std::int64_t>(sizeof(CachePageEntry)), nullptr);
    return nullptr;
  }
  // Gives the entries their places from the offset on. The unwritten mark is then cleared because
  // WriteConverted puts the pixels into the file directly and not through these pages.
  InitializeSlotPages(pages, offset, count);
  for (std::int64_t i = 0; i < count; ++i) pages[i].place &= ~kPlaceUnwritten;
  return pages;
}

void SetSquareRect(LRect* r, std::int32_t height, std::int32_t width) { *r = LRect{0, 0, height, width, width, height}; }

// Adds a pair at the end, growing the array by half: capacities run 16, 24, 36. When no memory is
// left, the error is reported and the list stays as it was.
bool Append(TextureMapRec* map, CacheTexture* entry) {
  BufCacheVec& v = theBufCacheVec;
  if (v.count == v.capacity) {
    const std::int32_t capacity = std::max(16, v.capacity + v.capacity / 2);
    auto* items = static_cast<CBufCache*>(AllocatePermBlock(sizeof(CBufCache) * std::uint64_t(capacity)));
    if (!items) {
      UEMemoryError(kConvertTag, 20, 0, nullptr);
      return false;
    }
    if (v.count) std::memcpy(items, v.items, sizeof(CBufCache) * std::uint64_t(v.count));
    ReleasePermBlock(v.items);
    v.items = items;
    v.capacity = capacity;
  }
  v.items[v.count++] = CBufCache{map, entry};
  return true;
}

}  // namespace

// Keeps about as many pixels as the probe's disc, which covers pi/4 of its rectangle: a result of
// 2d x d pixels has that area when d is the root of half of it. The height is then rounded up to a
// multiple of 8. A 1000 x 1000 probe gives 785398 disc pixels, d = 626, and so 632 rows of 1264
// pixels.
std::int32_t ConvertedAngularSize(std::int32_t width, std::int32_t height) {
  const std::uint32_t area = static_cast<std::uint32_t>(width) * static_cast<std::uint32_t>(height);
  const float quarter = static_cast<float>(static_cast<double>(area) * (std::numbers::pi / 4));
  const auto d = static_cast<std::int32_t>(std::sqrt(quarter * 0.5f));
  return (d + 7) & ~7;
}

// Works one tile row at a time: the tiles that the rectangle touches are gathered side by side in
// a band, then their pixel rows are copied out. The rectangle may reach past the image, and the
// pixels there come back as zero. The caller releases the result with ReleaseMemoryBlock.
unsigned char* LoadMapBuffer(MapBuffer* buffer, std::int32_t face, const LRect* rect) {
  const CacheTexture* e = buffer->entry;
  const std::int32_t depth = static_cast<std::int32_t>(buffer->depth);
  const std::int64_t px = Depth2PixelSizeBytes(depth), cols = Depth2PageColCount(depth);
  const std::int64_t rows = Depth2PageRowCount(depth), rowBytes = Depth2PageRowBytes(depth);
  const LRect r = rect ? *rect : buffer->imageRect;
  const std::int64_t width = std::int64_t(r.right) - r.left, height = std::int64_t(r.bottom) - r.top;
  const std::int64_t tilesPerRow = e ? TileColumns(e->imageRect.width, depth) : 0;
  const std::int64_t tileRows = e ? TileRows(e->imageRect.height, depth) : 0;
  // A missing entry, a face out of range and a face without pages all end in the same internal
  // error below, as does a depth without a pixel size.
  const CachePageEntry* pages = e && face >= 0 && face < kMaxMapFaces ? e->pages[face] : nullptr;
  if (!pages || px == 0) {
    UEInternalError(kConvertTag, 22, depth, nullptr);
    return nullptr;
  }
  const std::uint64_t resultSize = width > 0 && height > 0 ? static_cast<std::uint64_t>(px * width * height) : 0;
  const auto bandSize = static_cast<std::uint64_t>(tilesPerRow * kPage);
  auto* result = static_cast<unsigned char*>(AllocateMemoryBlock(resultSize));
  auto* band = static_cast<unsigned char*>(AllocateMemoryBlock(bandSize));
  if (!result || !band) {
    ReleaseMemoryBlock(result);
    ReleaseMemoryBlock(band);
    UEMemoryError(kConvertTag, 20, static_cast<std::int64_t>(std::max(resultSize, bandSize)), nullptr);
    return nullptr;
  }
  std::memset(result, 0, resultSize);
  // Only pixels inside the image come from its tiles; the rest stay zero.
  const std::int64_t left = std::max<std::int64_t>(r.left, 0), right = std::min<std::int64_t>(r.right, tilesPerRow * cols);
  const std::int64_t top = std::max<std::int64_t>(r.top, 0), bottom = std::min<std::int64_t>(r.bottom, tileRows * rows);
  bool ok = true;
  for (std::int64_t v = top / rows; ok && left < right && v * rows < bottom; ++v) {
    // First and last tile column touched. The band begins at u0, hence the (u - u0) in the offsets
    // into it.
    const std::int64_t u0 = left / cols, u1 = (right - 1) / cols;
    // Gather the tile row: resident pages from memory, runs of others in one read.
    for (std::int64_t u = u0; ok && u <= u1;) {
      const CachePageEntry& entry = pages[v * tilesPerRow + u];
      // A resident page is taken from memory. The acquire load makes the page's contents visible
      // if another thread published the pointer with a release store.
      if (CachePage* page = entry.page.load(std::memory_order_acquire)) {
        std::memcpy(band + (u - u0) * kPage, page->Data(), kPage);
        ++u;
        continue;
      }
      std::int64_t run = 1;
      // The place holds the file offset together with flag bits, which must be masked off before
      // offsets are compared or used for reading.
      const std::uint64_t first = entry.place & ~kPlaceFlags;
      // The run grows while the next page is not resident and lies exactly one page further in the
      // file. Places P, P + kPage, P + 2 * kPage are fetched by one read of three pages.
      while (u + run <= u1) {
        const CachePageEntry& next = pages[v * tilesPerRow + u + run];
        if (next.page.load(std::memory_order_acquire) ||
            (next.place & ~kPlaceFlags) != first + static_cast<std::uint64_t>(run * kPage))
          break;
        ++run;
      }
      ok = ReadCacheBlock(static_cast<std::int64_t>(first), band + (u - u0) * kPage, run);
      u += run;
    }
    for (std::int64_t y = std::max(top, v * rows); ok && y < std::min(bottom, (v + 1) * rows); ++y) {
      // Copies in spans that end at tile borders, because neighbouring pixels of a row are not
      // adjacent in the band across a border. With 64-pixel tiles, x from 50 to 150 goes in spans
      // of 14, 64 and 22.
      for (std::int64_t x = left; x < right;) {
        const std::int64_t u = x / cols;
        const std::int64_t span = std::min(right, (u + 1) * cols) - x;
        std::memcpy(result + ((y - r.top) * width + (x - r.left)) * px,
                    band + (u - u0) * kPage + (y % rows) * rowBytes + (x % cols) * px, static_cast<std::size_t>(span * px));
        x += span;
      }
    }
  }
  ReleaseMemoryBlock(band);
  if (!ok || UEAborted()) {
    ReleaseMemoryBlock(result);
    return nullptr;
  }
  return result;
}

// Computes the whole result in memory before the new entry is made, while buffer->entry still
// leads to the probe's pages. The probe is loaded by the buffer's imageRect but indexed with the
// source entry's width, so the two rectangles must agree.
bool ConvertAngular(MapBuffer* buffer) {
  CacheTexture* source = buffer->entry;
  const std::int32_t depth = static_cast<std::int32_t>(buffer->depth);
  const std::int64_t px = Depth2PixelSizeBytes(depth);
  const std::int64_t w = source->imageRect.width, h = source->imageRect.height;
  unsigned char* probe = LoadMapBuffer(buffer, 0, nullptr);
  if (!probe) return false;
  const std::int32_t d = ConvertedAngularSize(source->imageRect.width, source->imageRect.height);
  const std::int64_t W = 2 * std::int64_t(d), H = d;
  auto* out = static_cast<unsigned char*>(Allocate(static_cast<std::uint64_t>(px * W * H)));
  if (!out) {
    ReleaseMemoryBlock(probe);
    return false;
  }
  const double pi = std::numbers::pi;
  for (std::int64_t i = 0; i < H; ++i) {
    // Rows run from pole to pole with both ends included, so the divisor is H - 1. Columns go once
    // round the circle from -pi, with phi = 0 at column W / 2.
    const double theta = double(i) * pi / double(H - 1);
    const double m = std::cos(theta);
    const double s = std::sqrt(std::max(0.0, 1 - m * m));
    for (std::int64_t j = 0; j < W; ++j) {
      const double phi = double(j - W / 2) * 2 * pi / double(W);
      const double dx = std::sin(phi) * s, dy = -m, dz = std::cos(phi) * s;
      // In a probe the distance from the centre grows with the angle to the z axis, reaching the
      // rim at pi. The clamp holds rounding within the domain of acos, and the floor of 1e-6
      // prevents a division by zero along the axis.
      const double radius = std::acos(std::clamp(dz, -1.0, 1.0)) / std::max(std::sqrt(dx * dx + dy * dy), 1e-6) / pi;
      // Nearest pixel, without blending. For a 1000 x 1000 probe the first output row has dy = -1
      // and radius 0.5, which gives row 250 and column 500. The clamps below keep the rim inside
      // the image.
      auto row = static_cast<std::int64_t>(double(h) / 2 * (dy * radius + 1) + 0.5);
      auto column = static_cast<std::int64_t>(double(w) / 2 * (dx * radius + 1) + 0.5);
      row = std::clamp<std::int64_t>(row, 0, h - 1);
      column = std::clamp<std::int64_t>(column, 0, w - 1);
      std::memcpy(out + (i * W + j) * px, probe + (row * w + column) * px, static_cast<std::size_t>(px));
    }
  }
  ReleaseMemoryBlock(probe);
  bool ok = MakeConvertedEntry(buffer, source, 1);
  CacheTexture* n = buffer->entry;
  const std::int64_t pageColumns = TileColumns(W, depth);
  const std::int64_t count = pageColumns * TileRows(H, depth);
  if (ok) {
    n->pageColumns = buffer->pageColumns = static_cast<std::uint32_t>(pageColumns);
    SetSquareRect(&n->imageRect, static_cast<std::int32_t>(H), static_cast<std::int32_t>(W));
    buffer->imageRect = buffer->useRect = n->imageRect;
    buffer->useWidth = float(W);
    buffer->useHeight = float(H);
    // The slot must exist before the page table, whose places are counted from the slot's offset.
    n->slot = GetCacheSlot(static_cast<std::int32_t>(count));
    ok = n->slot != nullptr;
  }
  if (ok) {
    // The && chain gives up at the first failure, but control still reaches the release of the
    // output block.
    n->pages[0] = buffer->pages[0] = FacePages(count, n->slot->offset);
    ok = n->pages[0] && !UEAborted() && WriteConverted(out, W, H, depth, pageColumns, n->slot->offset);
  }
  ReleaseMemoryBlock(out);
  return ok && !UEAborted();
}

// Creates the entry first and then cuts, turns and writes one face at a time, so a single face
// image is in memory at once. A failure part way returns false with the new entry still in the
// buffer.
bool ConvertVCross(MapBuffer* buffer) {
  CacheTexture* source = buffer->entry;
  const std::int32_t depth = static_cast<std::int32_t>(buffer->depth);
  // The cross is four faces high and three wide, and the smaller quotient makes all cells fit: 768
  // x 1024 gives 256, while 700 x 1024 gives 233. An image too small for one pixel per face is
  // refused.
  const auto c = static_cast<std::int32_t>(std::min(static_cast<std::uint32_t>(source->imageRect.height) / 4,
                                                    static_cast<std::uint32_t>(source->imageRect.width) / 3));
  if (c < 1) {
    UEMemoryError(kConvertTag, 20, 0, nullptr);
    return false;
  }
  SetSquareRect(&buffer->imageRect, c, c);
  buffer->useRect = buffer->imageRect;
  if (!MakeConvertedEntry(buffer, source, 6)) return false;
  CacheTexture* n = buffer->entry;
  n->imageRect = buffer->useRect;
  const std::int64_t pageColumns = TileColumns(c, depth);
  const std::int64_t perFace = pageColumns * TileRows(c, depth);
  n->pageColumns = buffer->pageColumns = static_cast<std::uint32_t>(pageColumns);
  buffer->useWidth = buffer->useHeight = float(c);
  // One slot holds all six faces back to back; face f starts f * perFace pages after the slot's
  // offset.
  n->slot = GetCacheSlot(static_cast<std::int32_t>(6 * perFace));
  if (!n->slot) return false;
  const std::int64_t px = Depth2PixelSizeBytes(depth);
  for (std::int32_t f = 0; f < 6; ++f) {
    const CrossFace& cell = kCrossFaces[f];
    const LRect r{c * cell.row, c * cell.column, c * cell.row + c, c * cell.column + c, c, c};
    // LoadMapBuffer reads through buffer->entry, so the source is put back for the call. The new
    // entry must return before the failure test, or the buffer would be left with the unconverted
    // image.
    buffer->entry = source;
    unsigned char* image = LoadMapBuffer(buffer, 0, &r);
    buffer->entry = n;
    if (!image) return false;
    const std::int64_t rowBytes = px * c;
    if (cell.mirrorLeftRight) {
      for (std::int64_t y = 0; y < c; ++y)
        for (std::int64_t a = 0, b = c - 1; a < b; ++a, --b)
          std::swap_ranges(image + y * rowBytes + a * px, image + y * rowBytes + (a + 1) * px,
                           image + y * rowBytes + b * px);
    } else {
      // Swaps whole pixel rows from the outside in; with an odd face size the middle row stays
      // where it is.
      for (std::int64_t a = 0, b = c - 1; a < b; ++a, --b)
        std::swap_ranges(image + a * rowBytes, image + (a + 1) * rowBytes, image + b * rowBytes);
    }
    const std::int64_t offset = n->slot->offset + f * perFace * kPage;
    n->pages[f] = buffer->pages[f] = FacePages(perFace, offset);
    const bool ok = n->pages[f] && !UEAborted() && WriteConverted(image, c, c, depth, pageColumns, offset);
    ReleaseMemoryBlock(image);
    if (!ok) return false;
  }
  return true;
}

// For an angular map the expected size is worked out from the map's own rectangle, so that must
// still be the unconverted probe's. A map of 1000 x 1000 accepts an entry of 1264 x 632 at the
// origin. A cross is told by its six faces alone, whatever their size.
bool ConvertedFormOf(const TextureMapRec* map, const CacheTexture* entry) {
  const LRect& mine = map->buffer.imageRect;
  const LRect& its = entry->imageRect;
  switch (map->projection) {
    case kProjectionAngular: {
      const std::int32_t d = ConvertedAngularSize(mine.width, mine.height);
      return its.top == 0 && its.left == 0 && its.bottom == d && its.right == 2 * d;
    }
    case kProjectionVerticalCross:
      return entry->faceCount == 6;
    default:
      return its.top == mine.top && its.left == mine.left && its.bottom == mine.bottom && its.right == mine.right;
  }
}

// Copies pointers, not pixels: afterwards the map and the entry refer to the same page tables and
// palettes. An alpha-less mark already on the map stays set.
void AttachCacheEntry(TextureMapRec* map, CacheTexture* entry) {
  MapBuffer& b = map->buffer;
  b.entry = entry;
  b.imageRect = b.useRect = entry->imageRect;
  b.useWidth = float(entry->imageRect.width);
  b.useHeight = float(entry->imageRect.height);
  b.noAlpha |= entry->noAlpha;
  b.depth = entry->depth;
  b.faceCount = entry->faceCount;
  std::memcpy(b.backColour, entry->backColour, sizeof b.backColour);
  b.pageColumns = entry->pageColumns;
  // Goes through all face slots, so that pointers from an entry attached earlier are replaced even
  // when the new one has fewer faces.
  for (int f = 0; f < kMaxMapFaces; ++f) {
    b.pages[f] = entry->pages[f];
    b.palettes[f] = entry->palettes[f];
  }
}

// Keeps the order of the rest, so index i then names the following pair; ConvertMap relies on this
// when it goes on searching from the same index. An index out of range is ignored.
void RemoveConversion(std::int32_t i) {
  BufCacheVec& v = theBufCacheVec;
  if (i < 0 || i >= v.count) return;
  std::memmove(v.items + i, v.items + i + 1, sizeof(CBufCache) * std::uint64_t(v.count - i - 1));
  --v.count;
}

// True does not mean that the map is ready: it may only have been queued. False is returned for a
// null map, or for a map of another projection whose rectangle differs from the entry's.
bool UseCache(TextureMapRec* map, CacheTexture* entry) {
  if (!map) return false;
  if (!ConvertedFormOf(map, entry)) {
    // An environment map draws from its image's entry until the map that
    // reads the image settles it (ConvertMap).
    if (map->projection != kProjectionAngular && map->projection != kProjectionVerticalCross) return false;
    Append(map, entry);
    return true;
  }
  // The map's earlier waits are over once its final form is found. Going backwards, a removal
  // shifts only pairs that have been looked at already.
  for (std::int32_t i = theBufCacheVec.count - 1; i >= 0; --i)
    if (theBufCacheVec.items[i].map == map) RemoveConversion(i);
  // Without a slot the entry has no stored pixels to hand over yet, so the map waits on this entry
  // instead.
  if (entry->slot) {
    AttachCacheEntry(map, entry);
    return true;
  }
  Append(map, entry);
  return true;
}

std::uint32_t ConvertedNumSides(const TextureMapRec* map, const CacheTexture* entry, const MapBuffer* buffer) {
  if (map && map->projection == kProjectionVerticalCross && entry && entry->faceCount == 6) return 6;
  return buffer->faceCount;
}

// Resetting after the release leaves a null array with zero capacity, so a later Append starts a
// new one.
void ConvertMapFinish() {
  ReleasePermBlock(theBufCacheVec.items);
  ResetConversionList();
}

void ResetConversionList() { theBufCacheVec = BufCacheVec{}; }
