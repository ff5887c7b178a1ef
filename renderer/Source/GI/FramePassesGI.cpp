// The render loop's side of the GI: the slab rows over the GI window, the
// slab windows of the gather and final passes, and the evaluation of each
// slab between them.
#include <algorithm>
#include <cstring>

#include "base/fourcc.h"
#include "renderer/Source/FrameBuffers.h"
#include "renderer/Source/GI/BufferGI.h"
#include "renderer/Source/GI/FunctionsGI.h"
#include "renderer/Source/GI/GILightsGI.h"
#include "renderer/Source/lights/SoftShadowPoint.h"
#include "renderer/Source/GI/SlabWindows.h"
#include "renderer/Source/RenderScene.h"
#include "renderer/Source/ShadeContext.h"
#include "renderer/Source/UMemory.h"
#include "renderer/Source/lights/LightFunctions.h"
#include "renderer/services/errors/UError.h"

namespace {

// The frame's row lists as the buffer lends and sizes them.
GILineBuffers LinesOf(ShadeContext* c, std::int32_t count) {
  GILineBuffers b{};
  b.lineCount = count;
  b.firstSize = c->FacetRowBytes;
  b.secondSize = c->ColorRowBytes;
  b.wide = gRenderScene.LayeredTransparency;
  b.arrays[0] = c->FacetRows;
  b.arrays[1] = c->FrontFacetRows != c->FacetRows ? c->FrontFacetRows : nullptr;
  b.arrays[2] = c->ColorRows;
  b.arrays[3] = c->TransmissionRows != c->FacetRows ? c->TransmissionRows : nullptr;
  if (!b.wide) b.arrays[1] = b.arrays[3] = nullptr;
  return b;
}

GISlabWindows WindowsOf(ShadeContext* c) {
  const RenderScene& s = gRenderScene;
  GISlabWindows w{};
  w.window = &c->SubpixelRect;
  w.band = &c->PixelRect;
  SetLRect(&w.frame, 0, 0, s.options.width, s.options.height);
  SetLRect(&w.image, s.frameWindow.firstColumn, s.frameWindow.firstRow, s.frameWindow.endColumn, s.frameWindow.endRow);
  w.oversampling = std::max(1, s.SubsampleCount);
  w.extraLines = Supersampling();
  w.setLineWindow = [c](const LRect& r) { SetSlabRenderRect(*c, r); };
  return w;
}

// A row list of n zeroed entries in place of the frame's.
bool Relist(unsigned char*** list, std::uint64_t n) {
  auto* fresh = static_cast<unsigned char**>(AllocateMemoryBlock(n * sizeof(unsigned char*)));
  if (!fresh) return false;
  std::memset(fresh, 0, n * sizeof(unsigned char*));
  if (*list) ReleaseMemoryBlock(*list);
  *list = fresh;
  return true;
}

}  // namespace

bool InitArraysGI() { return theBufferGI.InitArrays(); }

bool AllocateSlabGI(ShadeContext* c) {
  // The GI lights are sampled with their soft shadows, a stage of its own.
  if ((gGILights || gGIAreaLights) && !gSoftShadowGI.Ready()) {
    UEInternalError(Atlas::MakeFourCC("CTRL"), 51, 0, nullptr);
    return false;
  }
  if ((gGILights || gGIAreaLights) && !SetupLightShaderVars()) return false;
  if (!InitArraysGI()) return false;
  CBufferGI& b = theBufferGI;
  const RenderScene& s = gRenderScene;
  const std::int32_t o = std::max(1, s.SubsampleCount);
  const GIWindow& g = gGIWindow;
  // The rows span the GI window, which reaches a quad beyond the image on
  // every side; the lists hold a whole frame's grid lines.
  const std::uint64_t rows = std::uint64_t(std::max(b.mNumLines, 1)) * std::uint64_t(o);
  unsigned char** facets = c->FacetRows;
  const bool front = c->FrontFacetRows != facets, colour = c->ColorRows != facets;
  const bool transmission = c->TransmissionRows && c->TransmissionRows != facets;
  // The lists that are the facet list itself follow it at once, so that a
  // failure below leaves no list aiming at a released one.
  if (!Relist(&c->FacetRows, rows)) return false;
  if (!front) c->FrontFacetRows = c->FacetRows;
  if (!colour) c->ColorRows = c->FacetRows;
  if (c->TransmissionRows && !transmission) c->TransmissionRows = c->FacetRows;
  if ((front && !Relist(&c->FrontFacetRows, rows)) || (colour && !Relist(&c->ColorRows, rows)) ||
      (transmission && !Relist(&c->TransmissionRows, rows)))
    return false;
  // The per-pixel scan lists hold a pixel row of every grid line.
  for (std::uint32_t k = 0; k < c->DeepScanCount; ++k)
    if (!Relist(&c->DeepScanLists[k].rows, std::uint64_t(std::max(b.mNumLines, 1)))) return false;
  c->FacetRowBytes = std::uint32_t(g.width) * 8;
  c->ColorRowBytes = std::uint32_t(g.width) * (s.DepthOutput ? 8 : 4);
  GILineBuffers lines = LinesOf(c, std::int32_t(rows));
  lines.layerLines = [c](std::int32_t row) { return AllocateFrameLayerLines(*c, std::uint32_t(row)); };
  lines.layerBytes = std::int64_t(FrameLayerLineBytes(*c));
  if (!b.AllocateSlab(&lines)) return false;
  c->SlabRowCount = std::uint32_t(lines.lineCount);
  c->SubpixelRect = LRect{g.top, g.left, g.top + lines.lineCount, g.right, g.width, lines.lineCount};
  return true;
}

void FirstPass2GI(ShadeContext* c) {
  GISlabWindows w = WindowsOf(c);
  theBufferGI.InitFirstP(&w);
}

void SecondPass2GI(ShadeContext* c, bool gather) {
  GISlabWindows w = WindowsOf(c);
  theBufferGI.InitSecondP(&w, gather);
}

bool EvalSlabGI(ShadeContext* c) {
  CBufferGI& b = theBufferGI;
  // The swap lends the rows from the top of the slab's window.
  SetSlabRenderRect(*c, LRect{b.mWindow.top, b.mWindow.left, b.mWindow.bottom, b.mWindow.right, b.mWindow.width,
                              b.mWindow.height});
  GILineBuffers lines = LinesOf(c, std::int32_t(c->SlabRowCount));
  return b.EvalBuffer(&lines);
}

void RestoreSlabGI(ShadeContext* c) {
  // Without a slab (the frame stopped before or while its buffers were
  // made) the lists were never moved: moving them now would hand the
  // release pointers it never allocated.
  if (c->SlabRowCount == 0) return;
  const GIWindow& m = theBufferGI.mWindow;
  SetSlabRenderRect(*c, LRect{m.top, m.left, m.bottom, m.right, m.width, m.height});
}

// Facets carry no switch that keeps them out of the GI, so the gather pass
// has no facets to hide.
std::int32_t HideParticlesGI(bool) { return 0; }

void SetActLayerGI(std::int32_t layer, bool all) { theBufferGI.SetActLayer(layer, all); }
