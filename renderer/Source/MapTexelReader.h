#pragma once
// The texels of one map read through one page set.  A filter reads many
// texels of one map per operation: the reader takes the tile geometry, the
// map's sides and its depth from the map once, and keeps the data of the
// last held page, so that texels that follow on the same page read with no
// look-up in the set; a footprint that lies on one page inside the map (a
// window) reads its texels straight from that page.  The free readers of
// MapSampling.h are this reader used for one texel.
#include <algorithm>
#include <cstdint>

#include "renderer/Source/BitDepth.h"
#include "renderer/Source/BufferCache.h"
#include "renderer/Source/HDRI/HDRMapValues.h"
#include "renderer/Source/MapSampling.h"
#include "renderer/Source/RendererTables.h"
#include "renderer/Source/TextureMap.h"

// A 16-bit big-endian channel in 0 .. 1, under the frame's input gamma.
float DecodeChannel16(const unsigned char* p);

// The stored pixel of a depth other than 8 and 32 decoded; false for an
// unknown depth.
bool DecodeWideMapTexel(const MapBuffer* map, std::int32_t depth, const unsigned char* p, float out[4]);

// Depths whose pixels decode through a table (8 through its palette, 32),
// inline and with no call.
inline bool IsTableDepth(std::int32_t depth) { return depth == 32 || depth == 8; }
// The loops over a texel's channels here and in the reader are unrolled by
// pragma: left as loops, they keep the texel in memory at -O2.
[[gnu::always_inline]] inline void DecodeTableTexel(std::int32_t depth, const float* palette, const unsigned char* p,
                                                    float out[4]) {
  if (depth == 32) {
#pragma GCC unroll 4
    for (int k = 0; k < 4; ++k) out[k] = ByteToUnitTable[p[k]];
  } else {
#pragma GCC unroll 4
    for (int k = 0; k < 4; ++k) out[k] = palette[4 * p[0] + k];
  }
}

// The stored pixel into alpha, red, green, blue by the map's depth (depth 8
// through the palette given); false for an unknown depth or no palette.
// The table formats inline into the filters' loops; the wide ones take a
// call, through a local of their own so that out may stay in registers.
[[gnu::always_inline]] inline bool DecodeMapTexel(const MapBuffer* map, std::int32_t depth, const float* palette,
                                                  const unsigned char* p, float out[4]) {
  if (IsTableDepth(depth)) {
    if (!palette && depth == 8) return false;
    DecodeTableTexel(depth, palette, p, out);
    return true;
  }
  float wide[4];
  if (!DecodeWideMapTexel(map, depth, p, wide)) return false;
#pragma GCC unroll 4
  for (int k = 0; k < 4; ++k) out[k] = wide[k];
  return true;
}

// A coordinate by the edge mode over n texels; false when there is no texel.
inline bool ApplyEdgeMode(std::int64_t& c, std::int64_t n, std::int32_t mode) {
  if (n <= 0) return false;
  switch (mode) {
    case 0: return c >= 0 && c < n;
    case 1: c = std::clamp<std::int64_t>(c, 0, n - 1); return true;
    case 3:
      if (c < 0) c = c % (2 * n) + 2 * n;
      if (c >= 2 * n) c %= 2 * n;
      if (c >= n) c = 2 * n - 1 - c;
      return true;
    default:
      if (c < 0) c = c % n + n;
      if (c >= n) c %= n;
      return true;
  }
}

// Locks the entry for reading and makes it resident: its data (null only
// when the job was aborted).
const unsigned char* LockMapPage(CachePageEntry* e);

class MapTexelReader {
 public:
  // Reads through the set; without one every read locks its page alone.
  MapTexelReader(const MapBuffer* map, PageSet* set)
      : map_(map),
        set_(set),
        tile_(DepthTileLayout(std::int32_t(map->depth))),
        rowBytes_(tile_.rowBytes),
        pixelBytes_(tile_.pixelBytes),
        imageWidth_(std::int64_t(map->imageRect.right) - map->imageRect.left),
        imageHeight_(std::int64_t(map->imageRect.bottom) - map->imageRect.top),
        useWidth_(std::int64_t(map->useRect.right) - map->useRect.left),
        useHeight_(std::int64_t(map->useRect.bottom) - map->useRect.top),
        useLeft_(map->useRect.left),
        useBottom_(map->useRect.bottom),
        pageColumns_(map->pageColumns),
        depth_(std::int32_t(map->depth)),
        repeatU_(map->repeatU),
        repeatV_(map->repeatV),
        invertAlpha_(map->invert && map->invertAlpha),
        invertColour_(map->invert && map->invertColour),
        windowable_(map->pages[0] && (depth_ != 8 || map->palettes[0]) && tile_.pixelBytes > 0 &&
                    tile_.columns > 0 && tile_.rows > 0),
        useInsideImage_(useLeft_ >= 0 && useBottom_ - useHeight_ >= 0 && useLeft_ + useWidth_ <= imageWidth_ &&
                        useBottom_ <= imageHeight_) {}
  ~MapTexelReader() {
    if (set_) set_->fetches += fetches_;
  }
  MapTexelReader(const MapTexelReader&) = delete;
  MapTexelReader& operator=(const MapTexelReader&) = delete;

  // GetMapAlphaColor, GetMapColor, GetMapAlpha and GetMapCubicColor of
  // MapSampling.h.  kHeld: the texel is one HoldsWindowTexel accepts.
  template <bool kHeld = false>
  [[gnu::always_inline]] bool AlphaColor(std::int64_t x, std::int64_t y, float out[4]) {
    float texel[4];
    if (!Ordinary<kHeld>(x, y, texel)) {
      out[0] = 0;
      return false;
    }
    Invert(texel, true, true);
#pragma GCC unroll 4
    for (int k = 0; k < 4; ++k) out[k] = texel[k];
    return true;
  }
  template <bool kHeld = false>
  [[gnu::always_inline]] bool Color(std::int64_t x, std::int64_t y, float out[4]) {
    float texel[4];
    if (!Ordinary<kHeld>(x, y, texel)) return false;
    Invert(texel, false, true);
#pragma GCC unroll 4
    for (int k = 1; k < 4; ++k) out[k] = texel[k];
    return true;
  }
  template <bool kHeld = false>
  [[gnu::always_inline]] bool Alpha(std::int64_t x, std::int64_t y, float* out) {
    float texel[4];
    if (!Ordinary<kHeld>(x, y, texel)) {
      *out = 0;
      return false;
    }
    // A grey map's alpha is its grey.
    if (depth_ == 16) texel[0] = texel[1];
    Invert(texel, true, false);
    *out = texel[0];
    return true;
  }
  // Whether the window texel (x, y) lies on a page the set holds, in a
  // table depth: its read then takes no call, and a filter's loop over such
  // texels reads them through Held, keeping its sums in registers (a call
  // in the loop, even one never taken, keeps them in memory).
  bool HoldsWindowTexel(std::int64_t x, std::int64_t y) const { return IsTableDepth(depth_) && WindowPixel(x, y); }
  // Whether every texel of the expected window is one HoldsWindowTexel
  // accepts: the window lies on the quadrants that have an entry.
  bool HoldsWindow() const {
    if (!IsTableDepth(depth_) || blockColumns_ == 0) return false;
    for (int q = 0; q < 4; ++q)
      if (quadEntry_[q] && !quadData_[q]) return false;
    return true;
  }
  // The reads of texels that HoldsWindowTexel accepts, as the reader's own.
  struct Held {
    MapTexelReader& reader;
    bool AlphaColor(std::int64_t x, std::int64_t y, float out[4]) { return reader.AlphaColor<true>(x, y, out); }
    bool Color(std::int64_t x, std::int64_t y, float out[4]) { return reader.Color<true>(x, y, out); }
    bool Alpha(std::int64_t x, std::int64_t y, float* out) { return reader.Alpha<true>(x, y, out); }
    bool Cubic(std::int64_t x, std::int64_t y, std::int32_t face, float out[4]) {
      return reader.Cubic(x, y, face, out);
    }
  };
  // The texels x0 .. x1, y0 .. y1 that an operation is about to read from an
  // ordinary map: when they lie inside the map, or over a seam of a map
  // that repeats there, and on at most two pages across and two down (any
  // footprint narrower than a tile), reads in them skip the edge modes and
  // the page look-up once their page is held.
  [[gnu::always_inline]] void ExpectWindow(std::int64_t x0, std::int64_t x1, std::int64_t y0, std::int64_t y1) {
    if (!WindowPages(x0, x1, y0, y1)) {
      windowX0_ = windowY0_ = 0, windowSpanX_ = windowSpanY_ = 0;
      blockColumns_ = 0;
      std::fill(quadEntry_, quadEntry_ + 4, nullptr);
      std::fill(quadData_, quadData_ + 4, nullptr);
      return;
    }
    windowX0_ = x0, windowSpanX_ = std::uint64_t(x1 - x0), windowY0_ = y0, windowSpanY_ = std::uint64_t(y1 - y0);
  }
  bool Cubic(std::int64_t x, std::int64_t y, std::int32_t face, float out[4]) {
    float texel[4];
    if (face < 0 || face >= kMaxMapFaces || !CheckMapPos(map_, x, y, face) || !Stored(face, x, y, texel))
      return false;
    Invert(texel, true, true);
#pragma GCC unroll 4
    for (int k = 0; k < 4; ++k) out[k] = texel[k];
    return true;
  }

 private:
  // Texel (x, y) of an ordinary map by its edge modes, decoded.
  // Inlined into the filters' loops: the texel's floats then stay in
  // registers; what the window does not cover takes the call.
  template <bool kHeld>
  [[gnu::always_inline]] bool Ordinary(std::int64_t x, std::int64_t y, float out[4]) {
    if constexpr (kHeld) {
      ++fetches_;
      DecodeTableTexel(depth_, map_->palettes[0], WindowPixel(x, y), out);
      return true;
    }
    // The calls read through a local: out's address passed to them would
    // keep the texel out of registers on the window's path too.
    float slow[4];
    bool read;
    if (InWindow(x, y)) {
      const int q = Quadrant(x, y);
      if (const unsigned char* data = quadData_[q]) {
        ++fetches_;
        return DecodeMapTexel(map_, depth_, map_->palettes[0], data + WindowOffset(q, x, y), out);
      }
      read = FirstInQuadrant(q, x, y, slow);
    } else {
      read = OutsideWindow(x, y, slow);
    }
    if (!read) return false;
#pragma GCC unroll 4
    for (int k = 0; k < 4; ++k) out[k] = slow[k];
    return true;
  }
  // Unsigned differences: one test a side, and no overflow for any x, y.
  bool InWindow(std::int64_t x, std::int64_t y) const {
    return std::uint64_t(x) - std::uint64_t(windowX0_) <= windowSpanX_ &&
           std::uint64_t(y) - std::uint64_t(windowY0_) <= windowSpanY_;
  }
  // The quadrants' pages of a window, kept from the last window when it lay
  // on the same tiles inside the map (an operation's footprints often do);
  // false when the window lies off the map or over more than two tiles
  // either way.
  [[gnu::always_inline]] bool WindowPages(std::int64_t x0, std::int64_t x1, std::int64_t y0, std::int64_t y1) {
    if (!windowable_ || x0 > x1 || y0 > y1) return false;
    if (x0 < 0 || y0 < 0 || x1 >= useWidth_ || y1 >= useHeight_) return SeamBlock(x0, x1, y0, y1);
    const std::int64_t left = x0 + useLeft_, right = x1 + useLeft_;
    const std::int64_t top = useBottom_ - 1 - y1, bottom = useBottom_ - 1 - y0;
    if (!useInsideImage_ && (left < 0 || top < 0 || right >= imageWidth_ || bottom >= imageHeight_)) return false;
    const std::int64_t firstColumn = left >> tile_.columnShift, firstRow = TileRow(std::uint32_t(top));
    const std::int64_t columns = (right >> tile_.columnShift) - firstColumn + 1;
    const std::int64_t rows = std::int64_t(TileRow(std::uint32_t(bottom))) - firstRow + 1;
    if (columns > 2 || rows > 2) return false;
    if (columns != blockColumns_ || rows != blockRows_ || firstColumn != blockColumn_ || firstRow != blockRow_)
      NewBlock(firstColumn, firstRow, columns, rows);
    else if (lastEntry_ != filledFrom_)
      FillFromLast();
    return true;
  }
  // The quadrants of the tiles from (firstColumn, firstRow).
  [[gnu::noinline]] void NewBlock(std::int64_t firstColumn, std::int64_t firstRow, std::int64_t columns,
                                  std::int64_t rows) {
    blockColumn_ = firstColumn, blockRow_ = firstRow, blockColumns_ = columns, blockRows_ = rows;
    // Quadrant bit 0: the right tile column (x from splitX_), bit 1: the
    // lower tile row (y below splitY_).
    splitX_ = (firstColumn + 1) * tile_.columns - useLeft_;
    splitY_ = useBottom_ - (firstRow + 1) * tile_.rows;
    std::fill(quadEntry_, quadEntry_ + 4, nullptr);
    std::fill(quadData_, quadData_ + 4, nullptr);
    // Only the quadrants that a texel of the window lies in.
    SetQuadrant(0, firstColumn, firstRow, 0, 0);
    if (columns > 1) SetQuadrant(1, firstColumn + 1, firstRow, 0, 0);
    if (rows > 1) SetQuadrant(2, firstColumn, firstRow + 1, 0, 0);
    if (columns > 1 && rows > 1) SetQuadrant(3, firstColumn + 1, firstRow + 1, 0, 0);
    FillFromLast();
  }
  // The quadrants of a window over a seam of a map that repeats there;
  // false when it lies off the map or on more than two pieces either way.
  [[gnu::noinline]] bool SeamBlock(std::int64_t x0, std::int64_t x1, std::int64_t y0, std::int64_t y1) {
    Pieces across, down;
    if (!ColumnPieces(x0, x1, &across) || !RowPieces(y0, y1, &down)) return false;
    // No tile column is -1: no window inside the map takes these quadrants.
    blockColumn_ = -1, blockRow_ = -1, blockColumns_ = across.count, blockRows_ = down.count;
    splitX_ = across.split, splitY_ = down.split;
    std::fill(quadEntry_, quadEntry_ + 4, nullptr);
    std::fill(quadData_, quadData_ + 4, nullptr);
    SetQuadrant(0, across.tile[0], down.tile[0], across.shift[0], down.shift[0]);
    if (across.count > 1) SetQuadrant(1, across.tile[1], down.tile[0], across.shift[1], down.shift[0]);
    if (down.count > 1) SetQuadrant(2, across.tile[0], down.tile[1], across.shift[0], down.shift[1]);
    if (across.count > 1 && down.count > 1)
      SetQuadrant(3, across.tile[1], down.tile[1], across.shift[1], down.shift[1]);
    FillFromLast();
    return true;
  }
  // A window's texels along one axis in up to two pieces, each on one tile
  // and on one side of a seam of a repeating map: texel t of piece k is the
  // map's t + shift[k]; piece 1 holds the texels from `split` (across) or
  // below it (down).  No seam: -1.
  struct Pieces {
    std::int64_t tile[2], shift[2], split, seam;
    int count;
  };
  // Edge modes that repeat the map.
  static bool Repeats(std::int32_t mode) { return mode != 0 && mode != 1 && mode != 3; }
  // The seam at 0 or at n that texels t0 .. t1 cross, within one repeat of
  // it either side; -1 when none.
  static std::int64_t SeamOf(std::int64_t t0, std::int64_t t1, std::int64_t n) {
    const std::int64_t seam = t0 < 0 && t1 >= 0 ? 0 : t0 < n && t1 >= n ? n : -1;
    return seam >= 0 && t0 >= seam - n && t1 < seam + n ? seam : -1;
  }
  // The tile columns of texels x0 .. x1 of the map, added to the pieces.
  bool AddColumns(std::int64_t x0, std::int64_t x1, std::int64_t shift, Pieces* p) const {
    const std::int64_t left = x0 + useLeft_, right = x1 + useLeft_;
    if (left < 0 || right >= imageWidth_) return false;
    const std::int64_t first = left >> tile_.columnShift, last = right >> tile_.columnShift;
    if (last - first + 1 + p->count > 2) return false;
    for (std::int64_t column = first; column <= last; ++column)
      p->tile[p->count] = column, p->shift[p->count++] = shift;
    return true;
  }
  // The tile rows of texels y0 .. y1 of the map, the upper first.
  bool AddRows(std::int64_t y0, std::int64_t y1, std::int64_t shift, Pieces* p) const {
    const std::int64_t top = useBottom_ - 1 - y1, bottom = useBottom_ - 1 - y0;
    if (top < 0 || bottom >= imageHeight_) return false;
    const std::int64_t first = TileRow(std::uint32_t(top)), last = TileRow(std::uint32_t(bottom));
    if (last - first + 1 + p->count > 2) return false;
    for (std::int64_t row = first; row <= last; ++row) p->tile[p->count] = row, p->shift[p->count++] = shift;
    return true;
  }
  bool ColumnPieces(std::int64_t x0, std::int64_t x1, Pieces* p) const {
    p->count = 0, p->seam = -1;
    if (x0 >= 0 && x1 < useWidth_) {
      if (!AddColumns(x0, x1, 0, p)) return false;
      p->split = (p->tile[0] + 1) * tile_.columns - useLeft_;
      return true;
    }
    if (!Repeats(repeatU_) || (p->seam = SeamOf(x0, x1, useWidth_)) < 0) return false;
    // Before the seam the map's last texels, after it its first.
    p->split = p->seam;
    return AddColumns(x0 + useWidth_ - p->seam, useWidth_ - 1, useWidth_ - p->seam, p) &&
           AddColumns(0, x1 - p->seam, -p->seam, p);
  }
  bool RowPieces(std::int64_t y0, std::int64_t y1, Pieces* p) const {
    p->count = 0, p->seam = -1;
    if (y0 >= 0 && y1 < useHeight_) {
      if (!AddRows(y0, y1, 0, p)) return false;
      p->split = useBottom_ - (p->tile[0] + 1) * tile_.rows;
      return true;
    }
    if (!Repeats(repeatV_) || (p->seam = SeamOf(y0, y1, useHeight_)) < 0) return false;
    // Above the seam the map's first rows, below it its last.
    p->split = p->seam;
    return AddRows(0, y1 - p->seam, -p->seam, p) &&
           AddRows(y0 + useHeight_ - p->seam, useHeight_ - 1, useHeight_ - p->seam, p);
  }
  // Quadrant q on the tile at (column, row), window texel (x, y) being the
  // map's (x + shiftX, y + shiftY).
  void SetQuadrant(int q, std::int64_t column, std::int64_t row, std::int64_t shiftX, std::int64_t shiftY) {
    quadEntry_[q] = &map_->pages[0][row * pageColumns_ + column];
    // The texel (x, y) lies at quadBase_ - y row bytes + x pixel bytes.
    quadBase_[q] = (useBottom_ - 1 - shiftY - row * tile_.rows) * tile_.rowBytes +
                   (useLeft_ + shiftX - column * tile_.columns) * tile_.pixelBytes;
  }
  // The data of the quadrants whose page is the last one the set gave: a
  // window on the same tiles as the last needs this only once the last
  // page changed.
  void FillFromLast() {
    filledFrom_ = lastEntry_;
    for (int q = 0; q < 4; ++q)
      if (!quadData_[q] && quadEntry_[q] && quadEntry_[q] == lastEntry_) quadData_[q] = lastData_;
  }
  // The quadrant of a window texel, and the texel's place in its page.
  int Quadrant(std::int64_t x, std::int64_t y) const { return int(x >= splitX_) | int(y < splitY_) << 1; }
  std::int64_t WindowOffset(int q, std::int64_t x, std::int64_t y) const {
    return quadBase_[q] - y * rowBytes_ + x * pixelBytes_;
  }
  // The stored pixel of window texel (x, y) when the reader has its page's
  // data, else null.
  const unsigned char* WindowPixel(std::int64_t x, std::int64_t y) const {
    if (!InWindow(x, y)) return nullptr;
    const int q = Quadrant(x, y);
    return quadData_[q] ? quadData_[q] + WindowOffset(q, x, y) : nullptr;
  }
  // The first read in a window quadrant whose page the reader has no data
  // of: its entry and the texel's place are known, so no edge modes and no
  // look-up.  Once the set holds the page, the rest of the quadrant reads
  // straight from it.
  [[gnu::noinline]] bool FirstInQuadrant(int q, std::int64_t x, std::int64_t y, float out[4]) {
    CachePageEntry* e = quadEntry_[q];
    if (!e) return OutsideWindow(x, y, out);  // no window: texel (0, 0) alone
    const bool read = ReadEntry(e, 0, std::size_t(WindowOffset(q, x, y)), out);
    if (lastEntry_ == e) quadData_[q] = lastData_;
    return read;
  }
  [[gnu::noinline]] bool OutsideWindow(std::int64_t x, std::int64_t y, float out[4]) {
    if (!ApplyEdgeMode(x, useWidth_, repeatU_) || !ApplyEdgeMode(y, useHeight_, repeatV_)) return false;
    return Stored(0, x + useLeft_, useBottom_ - 1 - y, out);
  }

  // The tile row of a stored row of the image: a shift where the tile's
  // rows are a power of two (a division costs more than a whole texel read).
  std::uint32_t TileRow(std::uint32_t row) const {
    return tile_.rowShift >= 0 ? row >> tile_.rowShift : row / std::uint32_t(tile_.rows);
  }

  // The entry of the face's page that holds the stored pixel at (column,
  // row), and the pixel's offset in it; false when the image has no such
  // pixel or its depth none.
  bool Locate(std::int32_t face, std::int64_t column, std::int64_t row, CachePageEntry** entry, std::size_t* offset) {
    CachePageEntry* pages = map_->pages[face];
    if (!pages || (depth_ == 8 && !map_->palettes[face])) return false;
    if (tile_.pixelBytes <= 0 || tile_.columns <= 0 || tile_.rows <= 0) return false;
    if (column < 0 || row < 0 || column >= imageWidth_ || row >= imageHeight_) return false;
    // Both lie in 0 .. a rectangle's side now: unsigned 32-bit arithmetic,
    // shifts and masks where the tile's sides are powers of two.
    const auto c = static_cast<std::uint32_t>(column), r = static_cast<std::uint32_t>(row);
    const std::uint32_t tileColumn = c >> tile_.columnShift, inColumn = c & (std::uint32_t(tile_.columns) - 1);
    const std::uint32_t tileRow = TileRow(r), inRow = r - tileRow * std::uint32_t(tile_.rows);
    *entry = &pages[std::int64_t(tileRow) * pageColumns_ + tileColumn];
    *offset = std::size_t(inRow) * std::size_t(tile_.rowBytes) + std::size_t(inColumn) * std::size_t(tile_.pixelBytes);
    return true;
  }

  // The stored pixel of the face at (column, row) decoded (no inversion);
  // false when the image has no such pixel or its depth none.
  bool Stored(std::int32_t face, std::int64_t column, std::int64_t row, float out[4]) {
    CachePageEntry* e;
    std::size_t offset;
    if (!Locate(face, column, row, &e, &offset)) return false;
    return ReadEntry(e, face, offset, out);
  }

  // The pixel at the offset in the entry's page decoded, the page through
  // the set.
  bool ReadEntry(CachePageEntry* e, std::int32_t face, std::size_t offset, float out[4]) {
    bool transient = false;
    const unsigned char* data;
    if (e == lastEntry_) {
      ++fetches_;
      data = lastData_;
    } else {
      data = PageData(e, &transient);
    }
    const bool read = data && DecodeMapTexel(map_, depth_, map_->palettes[face], data + offset, out);
    if (transient) ReleasePageRead(e);
    return read;
  }

  // The entry's data through the set: an entry already held is used as it
  // is; a new one takes the first free place and stays locked until
  // ReleasePageSet.  With no set, or a full one, the lock serves this read
  // alone (*transient).
  const unsigned char* PageData(CachePageEntry* e, bool* transient) {
    if (set_) {
      ++fetches_;
      for (int k = 0; k < kPageSetSize; ++k) {
        if (set_->entries[k] == e) return Remember(e, set_->data[k]);
        if (set_->entries[k]) continue;
        set_->entries[k] = e;
        return Remember(e, set_->data[k] = LockMapPage(e));
      }
    }
    *transient = true;
    return LockMapPage(e);
  }

  const unsigned char* Remember(CachePageEntry* e, const unsigned char* data) {
    if (data) lastEntry_ = e, lastData_ = data;
    return data;
  }

  void Invert(float out[4], bool alpha, bool colour) const {
    if (alpha && invertAlpha_) out[0] = 1 - out[0];
    if (colour && invertColour_)
#pragma GCC unroll 4
      for (int k = 1; k < 4; ++k) out[k] = 1 - out[k];
  }

  const MapBuffer* map_;
  PageSet* set_;
  const TileLayout& tile_;
  // Its sides in bytes as every window read takes them.
  std::int64_t rowBytes_, pixelBytes_;
  // The map's fields every read takes, copied: stores through the set could
  // alias them, and the filters' loops would load them again per texel.
  std::int64_t imageWidth_, imageHeight_, useWidth_, useHeight_, useLeft_, useBottom_, pageColumns_;
  std::int32_t depth_, repeatU_, repeatV_;
  bool invertAlpha_, invertColour_;
  // Whether the map's pages can be read through a window at all, and
  // whether every texel of the map lies in the image (a window inside the
  // map then needs no test against the image).
  bool windowable_, useInsideImage_;
  std::uint32_t fetches_ = 0;
  // The expected window from (windowX0_, windowY0_), and per quadrant its
  // page, that page's data once the set holds it, and the base of a texel's
  // offset in it.  No window: texel (0, 0) alone, with no page.
  std::int64_t windowX0_ = 0, windowY0_ = 0;
  std::uint64_t windowSpanX_ = 0, windowSpanY_ = 0;
  std::int64_t splitX_ = 0, splitY_ = 0;
  // The tiles the quadrants stand for (none while blockColumns_ is 0).
  std::int64_t blockColumn_ = 0, blockRow_ = 0, blockColumns_ = 0, blockRows_ = 0;
  // The last entry FillFromLast took data from.
  const CachePageEntry* filledFrom_ = nullptr;
  CachePageEntry* quadEntry_[4] = {};
  const unsigned char* quadData_[4] = {};
  std::int64_t quadBase_[4] = {};
  // The last entry read that the set holds, and its data.
  const CachePageEntry* lastEntry_ = nullptr;
  const unsigned char* lastData_ = nullptr;
};
