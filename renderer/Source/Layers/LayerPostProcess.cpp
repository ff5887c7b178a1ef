/*
 * Renders the post-processed layers again at the end of the frame. ExecPostProcess takes as many
 * sample lines as memory allows, lets PostProcessLines settle the band height, and walks the frame
 * with NextPostBand. For each band and layer it clears the lines, has the layer's shader fill
 * them, runs ThirdPass over them and stores the pixels with Write1Layer. All layers share the same
 * lines, so one layer must be written before the next is rendered. An abort or a failed step ends
 * the whole run.
 */
#include "renderer/Source/Layers/LayerPostProcess.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "base/fourcc.h"
#include "renderer/Source/FrameBuffers.h"
#include "renderer/Source/FrameUtilities.h"
#include "renderer/Source/Layers/LayerBandOutput.h"
#include "renderer/Source/Layers/LayerBands.h"
#include "renderer/Source/Layers/LayerShaderBlocks.h"
#include "renderer/Source/Layers/LayerShaderLists.h"
#include "renderer/Source/OutputStage.h"
#include "renderer/Source/RenderScene.h"
#include "renderer/Source/ShadeContext.h"
#include "renderer/Source/ShaderConnection.h"
#include "renderer/Source/ShaderLifecycle.h"
#include "renderer/Source/StatusReport.h"
#include "renderer/Source/UMemory.h"
#include "renderer/services/errors/UError.h"
#include "renderer/services/text/PString.h"

namespace {

constexpr std::uint32_t kLayr = Atlas::MakeFourCC("LAYR");

// The sample lines: both tables of `count` pointers, lines taken one by one
// while memory lasts.
struct PostLines {
  unsigned char** colour = nullptr;
  unsigned char** trans = nullptr;
  // Lines below count are complete: colour is there, and trans too if it is kept. The destructor
  // frees just these and the tables, so Allocate has to release a half-made pair itself.
  std::uint32_t count = 0;

  ~PostLines() {
    for (std::uint32_t i = 0; i < count; ++i) {
      if (colour && colour[i]) ReleaseMemoryBlock(colour[i]);
      if (trans && trans[i]) ReleaseMemoryBlock(trans[i]);
    }
    if (colour) ReleaseMemoryBlock(colour);
    if (trans) ReleaseMemoryBlock(trans);
  }

  // True means only that the tables exist; count may be below height, even 0, and the caller must
  // judge whether that is enough.
  bool Allocate(std::uint32_t height, std::uint32_t bytes, bool keep) {
    const std::uint64_t table = std::uint64_t(height) * sizeof(unsigned char*);
    colour = static_cast<unsigned char**>(AllocateMemoryBlock(table));
    if (!colour) return UEMemoryError(kLayr, 5, std::int64_t(table), nullptr), false;
    std::memset(colour, 0, table);
    if (keep) {
      trans = static_cast<unsigned char**>(AllocateMemoryBlock(table));
      if (!trans) return UEMemoryError(kLayr, 6, std::int64_t(table), nullptr), false;
      std::memset(trans, 0, table);
    }
    for (; count < height; ++count) {
      colour[count] = static_cast<unsigned char*>(AllocateMemoryBlock(bytes));
      if (keep && colour[count]) trans[count] = static_cast<unsigned char*>(AllocateMemoryBlock(bytes));
      if (!colour[count] || (keep && !trans[count])) {
        if (colour[count]) ReleaseMemoryBlock(colour[count]);
        colour[count] = nullptr;
        break;
      }
    }
    return true;
  }

  // Gives back the lines from n upwards; an n above count changes nothing.
  void Keep(std::uint32_t n) {
    for (std::uint32_t i = n; i < count; ++i) {
      ReleaseMemoryBlock(colour[i]);
      colour[i] = nullptr;
      if (trans) {
        ReleaseMemoryBlock(trans[i]);
        trans[i] = nullptr;
      }
    }
    count = std::min(count, n);
  }
};


}  // namespace

std::int32_t PostProcessLines(std::int32_t available, std::int32_t F) {
  F = std::max(F, 1);
  // With F > 1 two pixel rows of each band are overlap, so 3F lines are the least that still gain
  // a row. For F 4, 11 lines give 0 and 103 give 100.
  if (available < (F == 1 ? 1 : 3 * F)) return 0;
  return F * (available / F);
}

// With F 4, 40 lines and both ranges starting at 0, samples 0 to 40 give pixel rows 0 to 8, then
// samples 32 to 72 give rows 8 to 16. Sample rows overlap while pixel rows join without a gap.
bool NextPostBand(PostBand& b, const std::int32_t S[2], const std::int32_t P[2], std::int32_t F, std::int32_t L) {
  F = std::max(F, 1);
  const std::int32_t overlap = F > 1 ? 2 : 0;
  std::int32_t E, H, Lb;
  if (!b.started) {
    E = S[0], H = P[0], Lb = L;
  } else {
    if (b.pixelBottom >= P[1]) return false;
    E = b.sampleBottom - overlap * F;
    H = b.pixelBottom;
    // The height carries over from the previous band, so L counts only for the first one.
    Lb = b.sampleBottom - b.sampleTop;
  }
  const std::int32_t G = std::min(E + Lb, S[1]);
  // The overlap rows are taken off the yield: 40 samples at F 4 are 10 pixel rows, of which 8 are
  // output.
  const std::int32_t K = std::min(P[1], H + (G - E) / F - overlap);
  // Lines that hold no further pixel row would repeat the band for ever.
  if (H >= P[1] || K <= H) return false;
  b.sampleTop = E, b.sampleBottom = G, b.pixelTop = H, b.pixelBottom = K;
  b.started = true;
  return true;
}

void ExecPostProcess() {
  RenderScene& s = gRenderScene;
  LayerOutputState& o = gLayerOutput;
  if (!theLM.states.Count()) return;
  LayerPixelState& master = theLM.states[0];
  const FrameWindow& w = s.frameWindow;
  const std::int32_t S[2] = {w.firstRow, w.endRow}, P[2] = {0, s.options.height};
  const std::int32_t width = w.endColumn - w.firstColumn, height = w.endRow - w.firstRow;
  const std::int32_t F = Supersampling() ? std::int32_t(SubpixelsPerPixel()) : 1;
  if (width <= 0 || height <= 0) return;
  const bool keep = s.LayeredTransparency;
  PostLines lines;
  if (!lines.Allocate(std::uint32_t(height), 4u * std::uint32_t(width), keep)) return;
  const std::int32_t L = PostProcessLines(std::int32_t(lines.count), F);
  if (L == 0) return void(UEMemoryError(kLayr, 7, 0, nullptr));
  // Lines beyond a whole number of pixel rows are freed before any shader runs.
  lines.Keep(std::uint32_t(L));

  TVector<std::int32_t> ids;
  if (!GetProcessVec(master, &ids)) return void(SetMemError(std::int64_t(NumPostProc(theLM)) * 4));
  auto band = std::make_unique<ShadeContext>();
  band->ColorRowBytes = 4u * std::uint32_t(width);
  band->ColorRows = lines.colour;
  // Without kept transparency both tables are the colour lines, so TransmissionRows is never null.
  band->TransmissionRows = keep ? lines.trans : lines.colour;
  band->HasFacets = true;
  ProcLayerBlock block{};
  block.keepTransparency = keep ? 1 : 0;
  PStrCpy(block.status, PS("Post processing"));
  block.writeSlabLine = TWLayersWriteSlabLine;
  PostBand b;
  while (!UEAborted() && NextPostBand(b, S, P, F, L)) {
    SetLRect(&band->SubpixelRect, w.firstColumn, b.sampleTop, w.endColumn, b.sampleBottom);
    SetLRect(&band->PixelRect, 0, b.pixelTop, s.options.width, b.pixelBottom);
    const std::int32_t samples[4] = {b.sampleTop, w.firstColumn, b.sampleBottom, w.endColumn};
    const std::int32_t pixels[4] = {b.pixelTop, 0, b.pixelBottom, s.options.width};
    FillLayerGeometry(&block.geometry, samples, pixels);
    for (std::uint32_t k = 0; k < ids.Count() && !UEAborted(); ++k) {
      LayerRecord* layer = ID2Layer(master, ids[k]);
      ShaderInstance* shader = layer ? layer->shader : nullptr;
      // Layers without a connected shader that can process layers are passed over; the thread
      // record is needed for the instance data below.
      if (!shader || !shader->connection || !shader->connection->procLayers || !shader->threadRecords) continue;
      for (std::uint32_t i = 0; i < lines.count; ++i) {
        // The lines still hold the previous layer or band, and a shader need not write every
        // sample.
        std::memset(lines.colour[i], 0, band->ColorRowBytes);
        if (keep) std::memset(lines.trans[i], 0, band->ColorRowBytes);
      }
      o.currentShader = shader;
      o.band = band.get();
      block.instanceData = shader->threadRecords[0].instanceData;
      block.layerId = ids[k];
      PStrCpy(o.statusText, PS("Post processing"));
      o.statusPending = true;
      const auto entry = reinterpret_cast<TWShaderProcLayersProc>(reinterpret_cast<void*>(shader->connection->procLayers));
      const std::int32_t result = entry(&block, shader->connection);
      // Cleared before the result is checked, so that an error return leaves no pointer to the
      // band, which is freed when this function ends.
      o.band = nullptr;
      o.currentShader = nullptr;
      if (result != 0) return void(UEMemoryError(kLayr, 22, 0, nullptr));
      StatusComplete();
      unsigned char suffix[256];
      LayerTitleSuffix(*layer, suffix);
      ThirdPass(band.get(), suffix);
      if (UEAborted()) return;
      // The upper half of an ID is the set number counted from 1: ID 0x20003 belongs to sets[1].
      LayerSet& set = master.sets[(std::uint32_t(ids[k]) >> 16) - 1];
      const LayerBandPixels px{band->ColorRows, b.pixelTop, 0, b.pixelBottom, s.options.width, true};
      if (!Write1Layer(theLM, set, *layer, px)) {
        // A write stopped by an abort is not reported as an internal error.
        if (!UEAborted()) UEInternalError(kLayr, 25, 0, nullptr);
        return;
      }
    }
  }
}
