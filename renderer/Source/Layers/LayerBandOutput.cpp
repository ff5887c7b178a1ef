// A finished band's output layers: unpacked from the page grid into sample
// rows, sampled to pixels by the third pass and stored as planes.
#include <algorithm>
#include <cstring>
#include <memory>

#include "base/fourcc.h"
#include "renderer/Source/EffectsStage.h"
#include "renderer/Source/FrameUtilities.h"
#include "renderer/Source/Layers/LayerBandOutput.h"
#include "renderer/Source/Layers/LayerBands.h"
#include "renderer/Source/OutputStage.h"
#include "renderer/Source/RenderScene.h"
#include "renderer/Source/ShadeContext.h"
#include "renderer/services/errors/UError.h"

namespace {

constexpr std::uint32_t kLayr = Atlas::MakeFourCC("LAYR");


bool EnsureBandRows(CLayersManager& m, std::uint32_t count, std::uint32_t bytes, bool trans) {
  if (m.bandColour && m.bandRowCount >= count && m.bandRowBytes >= bytes && (!trans || m.bandTrans)) return true;
  ReleaseLayerBandRows(m);
  m.bandColour = AllocateScanList(count, bytes);
  if (m.bandColour && trans) m.bandTrans = AllocateScanList(count, bytes);
  if (!m.bandColour || (trans && !m.bandTrans)) {
    ReleaseLayerBandRows(m);
    SetMemError(std::int64_t(count) * bytes * (trans ? 2 : 1));
    return false;
  }
  m.bandRowCount = count, m.bandRowBytes = bytes;
  return true;
}

// Clears the band rows before a layer is unpacked into them.  Where the page
// grid sets every sample of the window, only the rows and row ends outside
// it are zeroed: the rows then hold what zeroing them whole and unpacking
// would leave, without clearing the whole band twice per layer.
void ClearBandRows(const CLayersManager& m, const LayerRecord& layer, std::uint8_t** rows, std::uint32_t count,
                   std::uint32_t bytes, bool transparency) {
  if (!m.pageTable || !Write1PageFills(m, layer, transparency)) return ZeroScanList(rows, count, bytes);
  const std::uint32_t words = bytes / 4;
  const std::uint32_t height = std::min<std::uint32_t>(std::uint32_t(std::max(m.band[5], 0)), count);
  const std::uint32_t filled = std::min<std::uint32_t>(std::uint32_t(std::max(m.band[4], 0)), words);
  for (std::uint32_t i = 0; i < count && !UEAborted(); ++i) {
    const std::uint32_t from = i < height ? filled : 0;
    if (from < words) ZeroMemoryBlock(rows[i] + 4 * std::uint64_t(from), words - from);
  }
}

}  // namespace

void LayerTitleSuffix(const LayerRecord& layer, unsigned char out[256]) {
  const std::uint8_t n = std::min<std::uint8_t>(layer.info.name[0], 63);
  out[0] = std::uint8_t(n + 3);
  out[1] = ' ';
  out[2] = '(';
  std::memcpy(out + 3, layer.info.name + 1, n);
  out[3 + n] = ')';
}

void ReleaseLayerBandRows(CLayersManager& m) {
  if (m.bandColour) ReleaseScanList(m.bandColour, m.bandRowCount);
  if (m.bandTrans) ReleaseScanList(m.bandTrans, m.bandRowCount);
  m.bandColour = m.bandTrans = nullptr;
  m.bandRowCount = m.bandRowBytes = 0;
}

bool WriteBandLayers(CLayersManager& m, const ShadeContext& band) {
  if (!m.states.Count() || m.states[0].recordSize == 0) return true;
  RenderScene& s = gRenderScene;
  LayerPixelState& master = m.states[0];
  const std::uint32_t rows = std::uint32_t(std::max(band.SubpixelRect.height, 1));
  const std::uint32_t bytes = std::max<std::uint32_t>(band.ColorRowBytes, 4u * std::uint32_t(std::max(band.SubpixelRect.width, 1)));
  // The transparency of a layer matters only where the third pass folds it in.
  const bool trans = s.LayeredTransparency;
  if (!EnsureBandRows(m, rows, bytes, trans)) return false;
  auto ctx = std::make_unique<ShadeContext>();
  ctx->SubpixelRect = band.SubpixelRect;
  ctx->PixelRect = band.PixelRect;
  ctx->ColorRowBytes = bytes;
  ctx->ColorRows = m.bandColour;
  ctx->TransmissionRows = trans ? m.bandTrans : m.bandColour;
  ctx->HasFacets = true;
  const LayerBandPixels pixels{m.bandColour, band.PixelRect.top, band.PixelRect.left, band.PixelRect.bottom,
                               band.PixelRect.right, band.HasFacets};
  for (LayerSet& set : master.sets) {
    m.currentMask = LookGrpMask(set);
    for (LayerRecord& layer : set.layers) {
      if (!IsOutputLayer(layer)) continue;
      if (band.HasFacets) {
        ClearBandRows(m, layer, m.bandColour, rows, bytes, false);
        if (trans) ClearBandRows(m, layer, m.bandTrans, rows, bytes, true);
        if (!UnpackLayerPages(m, layer, m.bandColour, trans ? m.bandTrans : nullptr)) return false;
        unsigned char suffix[256];
        LayerTitleSuffix(layer, suffix);
        const bool separate = s.SeparateTransparency;
        s.SeparateTransparency = false;
        ThirdPass(ctx.get(), suffix);
        s.SeparateTransparency = separate;
        if (UEAborted()) return false;
      }
      if (!Write1Layer(m, set, layer, pixels)) return false;
    }
    m.edgeMask.SetCapacity(0);
  }
  m.currentMask = nullptr;
  ShadeSky2Layers(&band.PixelRect);
  return !UEAborted();
}

void WriteLayers(ShadeContext* band) {
  if (!gRenderScene.LayersOutput || UEAborted() || !theLM.initialised || !band) return;
  // A band that could not be stored stops the frame: its PSD would lack it.
  if (!WriteBandLayers(theLM, *band) && !UEAborted()) UEInternalError(kLayr, 25, 0, nullptr);
}
