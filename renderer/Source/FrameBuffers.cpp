// The frame buffers: row lists sized to memory, EFX buffers, the window.
#include "renderer/Source/FrameBuffers.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

#include "renderer/Source/BufferCache.h"
#include "renderer/Source/EFXChannels.h"
#include "renderer/Source/FrameUtilities.h"
#include "renderer/Source/GI/FunctionsGI.h"
#include "renderer/Source/RayTracer/ReflectionRays.h"
#include "renderer/Source/RenderScene.h"
#include "renderer/Source/UMemory.h"

EfxBuffers gEfxBuffers;

namespace {

constexpr std::uint64_t kMinimumReserve = 8552448;

std::uint32_t FrameWidth() {
  const FrameWindow& w = gRenderScene.frameWindow;
  return static_cast<std::uint32_t>(std::max(0, w.endColumn - w.firstColumn));
}
std::uint32_t FrameHeight() {
  const FrameWindow& w = gRenderScene.frameWindow;
  return static_cast<std::uint32_t>(std::max(0, w.endRow - w.firstRow));
}

// A zeroed block; a failure reports the code and the size.
unsigned char* Block(std::uint64_t bytes, std::int32_t code) {
  auto* b = static_cast<unsigned char*>(AllocateMemoryBlock(bytes));
  if (!b) {
    UEMemoryError(kRenderLoopTag, code, static_cast<std::int64_t>(bytes), nullptr);
    return nullptr;
  }
  std::memset(b, 0, bytes);
  return b;
}

unsigned char** RowList(std::int32_t code) {
  return reinterpret_cast<unsigned char**>(Block(std::uint64_t(FrameHeight()) * sizeof(void*), code));
}

bool SeparateColorRows(const ShadeContext& c) { return c.ColorRows && c.ColorRows != c.FacetRows; }
bool SeparateTransmissionRows(const ShadeContext& c) {
  return c.TransmissionRows && c.TransmissionRows != c.FacetRows;
}

// The next free DeepScanLists entry of 4 bytes per pixel, its row-pointer
// array zeroed; null after a report.
DeepScanList* NextScanList(ShadeContext& c) {
  if (c.DeepScanCount >= kMaxDeepScanLists) return nullptr;
  const std::uint64_t rows = FrameHeight() / SubpixelsPerPixel();
  auto** list = reinterpret_cast<unsigned char**>(Block(std::max<std::uint64_t>(rows, 1) * sizeof(void*), 2));
  if (!list) return nullptr;
  DeepScanList& d = c.DeepScanLists[c.DeepScanCount++];
  d.bytesPerPixel = 4;
  d.rows = list;
  return &d;
}

// Allocates row k (and, with `layered`, the rows of the other lists) of one
// group; false when any allocation fails (what it got stays for the caller
// to release).
bool GroupRow(ShadeContext& c, std::uint32_t k, bool layered) {
  const bool ownColor = SeparateColorRows(c);
  c.FacetRows[k] = static_cast<unsigned char*>(AllocateMemoryBlock(c.FacetRowBytes));
  if (!c.FacetRows[k]) return false;
  if (layered) {
    if (!(c.FrontFacetRows[k] = static_cast<unsigned char*>(AllocateMemoryBlock(c.FacetRowBytes)))) return false;
    if (!(c.ColorRows[k] = static_cast<unsigned char*>(AllocateMemoryBlock(c.ColorRowBytes)))) return false;
    if (SeparateTransmissionRows(c) &&
        !(c.TransmissionRows[k] = static_cast<unsigned char*>(AllocateMemoryBlock(c.ColorRowBytes))))
      return false;
  } else if (ownColor) {
    // Not cleared here: every slab clears its colour rows on the render
    // threads before anything reads them (ZeroSlabColours), which also
    // faults their pages in there instead of on this one thread.
    if (!(c.ColorRows[k] = static_cast<unsigned char*>(AllocateMemoryBlock(c.ColorRowBytes)))) return false;
  }
  return true;
}

void ReleaseRow(unsigned char** list, std::uint32_t k) {
  if (list && list[k]) {
    ReleaseMemoryBlock(list[k]);
    list[k] = nullptr;
  }
}

// Releases rows first..first+n-1 of every list and pixel row `pixelRow` of
// every scan list.
void ReleaseGroup(ShadeContext& c, std::uint32_t first, std::uint32_t n, std::uint32_t pixelRow) {
  for (std::uint32_t k = first; k < first + n; ++k) {
    ReleaseRow(c.FacetRows, k);
    if (c.FrontFacetRows != c.FacetRows) ReleaseRow(c.FrontFacetRows, k);
    if (SeparateColorRows(c)) ReleaseRow(c.ColorRows, k);
    if (SeparateTransmissionRows(c)) ReleaseRow(c.TransmissionRows, k);
  }
  for (std::uint32_t i = 0; i < c.DeepScanCount; ++i) ReleaseRow(c.DeepScanLists[i].rows, pixelRow);
}

// The slab rows: groups of N rows until memory would fall below the reserve.
void AllocateSlabRows(ShadeContext& c) {
  const RenderScene& s = gRenderScene;
  const std::uint32_t N = SubpixelsPerPixel();
  const std::uint32_t height = FrameHeight();
  const std::uint32_t minimum = MinimumSlabRows();
  const std::uint64_t reserve = std::max<std::uint64_t>(MaxFreeSize() / 5, kMinimumReserve);
  for (std::uint32_t u = 0; u < height; u += N) {
    const std::uint32_t n = std::min(N, height - u);
    bool ok = true;
    for (std::uint32_t i = 0; i < n && ok; ++i) ok = GroupRow(c, u + i, s.LayeredTransparency);
    ok = ok && AllocateFrameLayerLines(c, u / N);
    if (ok && MaxFreeSize() < reserve) ok = false;
    if (!ok) {
      ReleaseGroup(c, u, n, u / N);
      break;
    }
    c.SlabRowCount += n;
    // Rows beyond the minimum slab never take memory from the cache.
    if (c.SlabRowCount >= minimum && c.SlabRowCount - n < minimum) LockCachePages(true);
  }
  if (c.SlabRowCount < minimum) UEMemoryError(kRenderLoopTag, 7, 0, nullptr);
}

bool KindHas(std::uint32_t kind, std::initializer_list<std::uint32_t> kinds) {
  return std::find(kinds.begin(), kinds.end(), kind) != kinds.end();
}

unsigned char* Line(std::uint64_t bytes) { return Block(std::max<std::uint64_t>(bytes, 1), 1); }

}  // namespace

namespace {

std::uint64_t LayerLineBytes(const DeepScanList& d) {
  return std::max<std::uint64_t>(std::uint64_t(FrameWidth() / SubpixelsPerPixel()) * d.bytesPerPixel, 1);
}

}  // namespace

bool AllocateFrameLayerLines(ShadeContext& c, std::uint32_t pixelRow) {
  for (std::uint32_t i = 0; i < c.DeepScanCount; ++i) {
    DeepScanList& d = c.DeepScanLists[i];
    d.rows[pixelRow] = static_cast<unsigned char*>(AllocateMemoryBlock(LayerLineBytes(d)));
    if (!d.rows[pixelRow]) return false;
  }
  return true;
}

std::uint64_t FrameLayerLineBytes(const ShadeContext& c) {
  std::uint64_t bytes = 0;
  for (std::uint32_t i = 0; i < c.DeepScanCount; ++i) bytes += LayerLineBytes(c.DeepScanLists[i]) + kMemoryBlockHeaderSize;
  return bytes;
}

std::uint32_t SubpixelsPerPixel() { return static_cast<std::uint32_t>(std::max(1, gRenderScene.SubsampleCount)); }
bool Supersampling() { return gRenderScene.antialiasing && SubpixelsPerPixel() > 1; }
std::uint32_t MinimumSlabRows() { return Supersampling() ? 3 * SubpixelsPerPixel() : 1; }
std::uint32_t SampleMaskBytes() {
  const std::uint32_t N = SubpixelsPerPixel();
  return (N * N + 7) / 8;
}

void InitShadeVars(ShadeContext& c, std::uint8_t* mask) {
  const RenderScene& s = gRenderScene;
  c.facet = nullptr;
  c.group = nullptr;
  c.motionRow = nullptr;
  c.steppers = nullptr;
  c.stepperCount = c.stepperLimit = 0;
  ShaderVarsRec& v = c.vars;
  v.sampleMask = mask;
  v.attributes = &c.attributes;
  v.parent = nullptr;
  v.threadIndex = 0;
  v.coverage = 1;
  v.mapExposure = 1;
  for (int k = 0; k < 3; ++k) v.transmissionWeights[k] = v.efxScale[k] = 1;
  for (float* n : {v.normal, v.baseNormal, v.leftNormal, v.upNormal}) {
    n[0] = n[1] = 0;
    n[2] = 1;
  }
  v.cameraToModel = nullptr;
  v.samplingGridF = static_cast<float>(s.SubsampleCount);
  const FrameWindow& w = s.frameWindow;
  SetLRect(&v.frameRect, w.firstColumn, w.firstRow, w.endColumn, w.endRow);
  v.efxOrigin[0] = w.firstRow;
  v.efxOrigin[1] = w.firstColumn;
  v.lightsOn = 1;
  v.lastBlockX = v.lastBlockY = 0x7FFFFFFF;
  BuildOriginVolumeList(&v);
}

void BuildDeepScanList(ShadeContext& c) {
  const RenderScene& s = gRenderScene;
  EfxBuffers& e = gEfxBuffers;
  std::int32_t indexes[3];
  for (int k = 0; k < 3; ++k) indexes[k] = e.slot[k].index;
  e = EfxBuffers{};
  for (int k = 0; k < 3; ++k) e.slot[k].index = indexes[k];
  if (!s.EfxOutput) return;
  const std::uint32_t kind = s.EfxKind;
  const std::uint64_t W = static_cast<std::uint64_t>(std::max(0, s.options.width));
  const bool a = KindHas(kind, {0, 2}) || (kind == 8 && s.efxOption);
  const bool bc = KindHas(kind, {1, 2, 6, 7, 8, 11});
  const bool mask = KindHas(kind, {0, 2});
  int slots = 0;
  if (KindHas(kind, {3, 9, 10, 6, 11, 8})) slots = 1;
  if (KindHas(kind, {4, 7})) slots = 2;
  if (kind == 5) slots = 3;
  if (a && !UEAborted()) e.lineA = Line(W);
  if (bc && !UEAborted()) e.lineB = Line(W);
  if (bc && !UEAborted()) e.lineC = Line(3 * W);
  if (mask && !UEAborted()) e.mask = NextScanList(c);
  // A slot whose index the effect settings chose (its channel's role, 0 to
  // 2) is allocated when the kind has that layer: by place, a kind of one
  // layer would drop the program channel when that is not the first, and
  // one of two the preview.  A slot of no chosen set (3 or more) goes by its
  // place; one of none (negative) has no maps and is not allocated.
  for (int k = 0; k < 3; ++k) {
    const std::int32_t index = e.slot[k].index;
    const bool wanted = index >= 3 ? k < slots : index >= 0 && index < slots;
    if (wanted && !UEAborted()) {
      AllocateDeepScan(c, e.slot[k]);
    } else {
      e.slot[k].index = -1;
    }
  }
}

void AllocateDeepScan(ShadeContext& c, EfxChannelSlot& slot) {
  const RenderScene& s = gRenderScene;
  EfxBuffers& e = gEfxBuffers;
  const std::uint64_t W = static_cast<std::uint64_t>(std::max(0, s.options.width));
  const bool colourOption = !s.efxOption && KindHas(s.EfxKind, {6, 7, 8, 11});
  if (!(slot.scanA = NextScanList(c)) || !(slot.scanB = NextScanList(c)) || !(slot.scanC = NextScanList(c))) return;
  if (!(slot.colourLine = Line((colourOption ? 3 : 1) * W))) return;
  if (!(slot.lines[0] = Line(8 * W)) || !(slot.lines[1] = Line(8 * W))) return;
  std::int32_t index = slot.index;
  if (index < 0) {
    index = 1;
  } else if (index >= 3) {
    // Take a set that no other slot has taken.
    auto othersHold = [&](std::int32_t i) {
      for (const EfxChannelSlot& o : e.slot)
        if (&o != &slot && o.index == i) return true;
      return false;
    };
    if (!othersHold(1)) {
      index = 1;
    } else if (e.slot[0].index == 0) {
      index = 2;
    } else if (!othersHold(0)) {
      index = 0;
    } else {
      index = 2;
    }
  }
  slot.index = index;
  e.published[index][0] = slot.colourLine;
  e.published[index][1] = slot.lines[0];
  e.published[index][2] = slot.lines[1];
}

void AllocateBuffers(ShadeContext& c) {
  const RenderScene& s = gRenderScene;
  const std::uint32_t width = FrameWidth();
  c.FacetRowBytes = width * 8;
  c.SlabRowCount = 0;
  c.DeepScanCount = 0;
  c.ColorRowBytes = width * (s.DepthOutput ? 8 : 4);
  c.FacetRows = c.FrontFacetRows = c.ColorRows = c.TransmissionRows = nullptr;

  auto* mask = Block(SampleMaskBytes(), 8);
  if (mask && SubpixelsPerPixel() == 1) mask[0] = 1;
  if (!UEAborted()) c.FacetRows = RowList(3);
  if (s.LayeredTransparency) {
    if (!UEAborted()) c.FrontFacetRows = RowList(4);
    if (!UEAborted()) c.ColorRows = RowList(5);
    if (!s.DepthOutput && !UEAborted()) c.TransmissionRows = RowList(6);
  } else {
    c.FrontFacetRows = c.TransmissionRows = c.FacetRows;
    if (c.ColorRowBytes == c.FacetRowBytes) {
      c.ColorRows = c.FacetRows;
    } else if (!UEAborted()) {
      c.ColorRows = RowList(5);
    }
  }
  if (!UEAborted()) BuildDeepScanList(c);
  if (!UEAborted()) {
    if (s.gActiveGI) {
      if (!AllocateSlabGI(&c)) {
        UEMemoryError(kRenderLoopTag, 7, 0, nullptr);
        return;
      }
    } else {
      AllocateSlabRows(c);
    }
  }
  c.ClearTransmission = s.LayeredTransparency;
  LockCachePages(false);
  InitShadeVars(c, mask);
}

void SetSlabRenderRect(ShadeContext& c, const LRect& r) {
  unsigned char*** others[3] = {&c.FrontFacetRows, &c.ColorRows, &c.TransmissionRows};
  // A list that is FacetRows itself follows FacetRows.
  auto moveLists = [&](std::int32_t by) {
    for (unsigned char*** l : others) {
      if (*l == c.FacetRows) {
        *l = c.FacetRows + by;
      } else if (*l) {
        *l += by;
      }
    }
    c.FacetRows += by;
  };
  const std::int32_t d = r.top - c.SubpixelRect.top;
  if (d < 0) {
    moveLists(d);
    c.SubpixelRect.top = r.top;
  }
  if (r.left != c.SubpixelRect.left) {
    const std::ptrdiff_t dx = r.left - c.SubpixelRect.left;
    const std::ptrdiff_t colourEntry = gRenderScene.DepthOutput ? 8 : 4;
    for (std::uint32_t k = 0; k < c.SlabRowCount; ++k) {
      c.FacetRows[k] += dx * 8;
      if (c.FrontFacetRows != c.FacetRows) c.FrontFacetRows[k] += dx * 8;
      if (SeparateColorRows(c)) c.ColorRows[k] += dx * colourEntry;
      if (SeparateTransmissionRows(c)) c.TransmissionRows[k] += dx * 4;
    }
    c.FacetRowBytes = static_cast<std::uint32_t>(c.FacetRowBytes - dx * 8);
    c.ColorRowBytes = static_cast<std::uint32_t>(c.ColorRowBytes - dx * colourEntry);
  }
  c.SubpixelRect.left = r.left;
  c.SubpixelRect.right = r.right;
  c.SubpixelRect.width = r.width;
  if (d > 0) {
    moveLists(d);
    c.SubpixelRect.top = r.top;
  }
  c.SubpixelRect.bottom = r.bottom;
  c.SubpixelRect.height = r.height;
}

void ReleaseFrameRows(ShadeContext& c) {
  const std::uint32_t n = c.SlabRowCount;
  if (c.FrontFacetRows != c.FacetRows) ReleaseScanList(c.FrontFacetRows, n);
  if (SeparateColorRows(c)) ReleaseScanList(c.ColorRows, n);
  if (SeparateTransmissionRows(c)) ReleaseScanList(c.TransmissionRows, n);
  ReleaseScanList(c.FacetRows, n);
  c.FacetRows = c.FrontFacetRows = c.ColorRows = c.TransmissionRows = nullptr;
}

namespace {

// The row tables handed to the EFX writer, one per layer row, rebuilt for
// every band.
struct EfxRowTables {
  std::vector<float*> value;
  std::vector<std::uint32_t*> coverage[3];
  std::vector<float*> first[3], second[3];
};
EfxRowTables gEfxTables;

// Rows [first, first + n) of a scan list as a table of typed pointers; an
// empty table for a list the frame does not have.
template <class T>
void TableOf(const DeepScanList* list, std::int64_t first, std::int64_t n, std::vector<T*>& table) {
  table.clear();
  if (!list || !list->rows) return;
  table.reserve(static_cast<std::size_t>(n));
  for (std::int64_t r = 0; r < n; ++r) table.push_back(reinterpret_cast<T*>(list->rows[first + r]));
}

template <class T>
T* const* Rows(const std::vector<T*>& table) {
  return table.empty() ? nullptr : table.data();
}

}  // namespace

bool HandOverEfxRows(const ShadeContext& c, std::int32_t first, std::int32_t rows) {
  ClearEfxRows();
  const EfxBuffers& e = gEfxBuffers;
  const std::int32_t N = static_cast<std::int32_t>(SubpixelsPerPixel());
  const std::int32_t border = Supersampling() ? 1 : 0;
  // The scan lists' rows are the slab's sample rows over N, as the shading
  // stage wrote them; the band's first pixel row lies `border` rows into the
  // table.
  const std::int64_t bandSample = std::int64_t(gRenderScene.frameWindow.firstRow) + border * N +
                                  std::int64_t(c.PixelRect.top + first) * N;
  const std::int64_t top = (bandSample - c.vars.slabRect.top) / N - border;
  // The writer reads table rows 0 to rows - 1 + border.
  const std::int64_t n = std::int64_t(rows) + border;
  const auto slabRows = static_cast<std::int64_t>(c.SlabRowCount / SubpixelsPerPixel());
  if (top < 0 || rows < 0 || top + n > slabRows) {
    UEMemoryError(kRenderLoopTag, 9, std::int64_t(first) + rows, nullptr);
    return false;
  }
  EfxRowTables& t = gEfxTables;
  TableOf(e.mask, top, n, t.value);
  for (int k = 0; k < 3; ++k) {
    t.coverage[k].clear(), t.first[k].clear(), t.second[k].clear();
    // Object layer k is the slot published as set k; a slot of index -1 has no layer.
    for (const EfxChannelSlot& slot : e.slot) {
      if (slot.index != k) continue;
      TableOf(slot.scanA, top, n, t.coverage[k]);
      TableOf(slot.scanB, top, n, t.first[k]);
      TableOf(slot.scanC, top, n, t.second[k]);
    }
  }
  EfxLayerRows& out = gEfxLayerRows;
  out.value = Rows(t.value);
  for (int k = 0; k < 3; ++k) {
    out.coverage[k] = Rows(t.coverage[k]);
    out.first[k] = Rows(t.first[k]);
    out.second[k] = Rows(t.second[k]);
  }
  out.border = border != 0;
  return true;
}

void ClearEfxRows() { gEfxLayerRows = EfxLayerRows{}; }
