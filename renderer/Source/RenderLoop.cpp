// The render loop: a frame in slabs of subpixel rows, as tall as memory
// allows, from top to bottom; per slab the hidden surfaces, the shading
// (once, or per transparency layer), the pixel sampling, then the
// background, the foreground flares and the slab's pixel rows written.
#include <algorithm>
#include <atomic>
#include <bit>
#include <mutex>
#include <optional>

#include "renderer/Source/BackgroundFill.h"
#include "renderer/Source/CameraMain.h"
#include "renderer/Source/ControlJob.h"
#include "renderer/Source/EffectsStage.h"
#include "renderer/Source/FrameBuffer.h"
#include "renderer/Source/FrameBuffers.h"
#include "renderer/Source/FrameOutput.h"
#include "renderer/Source/FrameUtilities.h"
#include "renderer/Source/GI/FunctionsGI.h"
#include "renderer/Source/OutputStage.h"
#include "renderer/Source/RenderScene.h"
#include "renderer/Source/ShadingPass.h"
#include "renderer/Source/ShadingStage.h"
#include "renderer/Source/StatusReport.h"
#include "renderer/Source/ThirdPass.h"
#include "renderer/services/errors/UError.h"
#include "renderer/services/text/PString.h"

namespace {

std::uint32_t RowsOf(const ShadeContext& ctx) { return static_cast<std::uint32_t>(std::max(ctx.SubpixelRect.height, 0)); }

// Clears the slab's facet rows.
void ZeroFacetRows(ShadeContext& ctx) { ZeroScanList(ctx.FacetRows, RowsOf(ctx), ctx.FacetRowBytes); }

// Clears the colour rows, the transmission rows when due and the EFX scan lists.
void ZeroSlabColours(ShadeContext& ctx) {
  const RenderScene& s = gRenderScene;
  const std::uint32_t rows = RowsOf(ctx);
  ZeroScanList(ctx.ColorRows, rows, ctx.ColorRowBytes);
  if (ctx.ClearTransmission && !UEAborted()) {
    ZeroScanList(ctx.TransmissionRows, rows, ctx.ColorRowBytes);
    ctx.ClearTransmission = s.ClearTransmissionEachSlab;
  }
  const std::uint32_t N = SubpixelsPerPixel();
  const std::uint32_t pixelWidth = static_cast<std::uint32_t>(ctx.SubpixelRect.width) / N;
  for (std::uint32_t k = 0; k < ctx.DeepScanCount && !UEAborted(); ++k) {
    const DeepScanList& d = ctx.DeepScanLists[k];
    ZeroScanList(d.rows, rows / N, pixelWidth * d.bytesPerPixel);
  }
}

// Shading of one pass over the slab: in the GI buffer pass on this thread.
void ShadeSlab(ShadeContext& ctx, bool first, std::int32_t layer, const RowsShaded* shaded = nullptr) {
  const RenderScene& s = gRenderScene;
  if (s.gGatherGI) {
    StatusSecondPass(ctx);
    if (layer >= 0) SetActLayerGI(layer, false);
    SecondPass(ctx, first);
    StatusComplete();
  } else {
    if (layer >= 0 && s.gActiveGI) SetActLayerGI(layer, true);
    SecondPass_MP(ctx, first, shaded);
  }
}

void Layers(ShadeContext& ctx, std::int32_t layer, bool before, bool last) {
  if (gRenderScene.LayersOutput && !UEAborted() && !StageMissing(StageReady(AddSlab2Layers)))
    AddSlab2Layers(&ctx, layer, before, last);
}

// The slab's pixel rows [first, end) (from its top), as the background fill
// sees them.
void FillBackground(ShadeContext& ctx, std::int32_t first, std::int32_t end) {
  FrameBufferRec frame{};
  frame.firstRow = ctx.PixelRect.top + first;
  frame.firstColumn = ctx.PixelRect.left;
  frame.endRow = ctx.PixelRect.top + end;
  frame.endColumn = ctx.PixelRect.right;
  frame.pixelRows = ctx.ColorRows + first;
  // The filter image the third pass left tints the backdrop.
  frame.filterRows = gRenderScene.SeparateTransparency ? ctx.TransmissionRows + first : nullptr;
  frame.wordPixels = gRenderScene.RenderKind == 0;
  ReadBackground(&frame);
}

// Stops the frame when a service it needs is missing; true then.
bool FrameStagesMissing() {
  const RenderScene& s = gRenderScene;
  if (!FrameOutputReady()) return true;
  bool ready = true;
  if (s.LayersOutput) ready = ready && StageReady(AddSlab2Layers, WriteLayers, LayersWritePSD);
  return StageMissing(ready);
}

// The rows that are new in each slab.
std::int32_t SlabStep(const ShadeContext& ctx) {
  const std::int32_t rows = static_cast<std::int32_t>(ctx.SlabRowCount);
  if (Supersampling()) return rows - 2 * static_cast<std::int32_t>(SubpixelsPerPixel());
  return gRenderScene.RenderKind == 0 ? rows - 1 : rows;
}

// Whether the slab's pixel rows are finished and written while its later rows
// shade: one shading pass, and nothing after it that reads the whole slab or
// draws dither across its rows.
bool WritesWhileShading(bool foregroundFlares) {
  const RenderScene& s = gRenderScene;
  return OutputWritesWhileShading() && RendererPreferences().threadCount > 1 && !s.gActiveGI &&
         !s.LayeredTransparency && !s.LayersOutput && !s.motionBuffer && !foregroundFlares && !s.GlowPass &&
         !s.DepthOutput && s.RenderKind != 0 && !FirstFieldPass() && !SecondFieldPass() && BackgroundFillsInBands();
}

// The slab's third pass and background, then its output, band by band as
// the shading pass finishes its rows from the top.  Called on any render
// thread: each of the two steps runs on one thread at a time, rows in order,
// and a thread that finds a step taken goes back to its bands.  What is left
// when the last band ends waits for End, whose third pass runs on all threads.
class SlabWriter {
 public:
  SlabWriter(ShadeContext& ctx, UFFileRec* output) : ctx_(ctx), output_(output) {}

  void Shaded(std::int32_t rows) {
    // The steps running stop at their next band.
    if (rows >= ctx_.SubpixelRect.height) {
      ended_.store(true);
      return;
    }
    for (std::int32_t was = shaded_.load(); was < rows && !shaded_.compare_exchange_weak(was, rows);) {
    }
    Alone(finishing_, shaded_, [this](std::int32_t shaded) { Finish(shaded, false); });
    Alone(writing_, finished_, [this](std::int32_t finished) { Write(finished, false); });
  }

  // After the pass, on the calling thread.
  void End() {
    Finish(ctx_.SubpixelRect.height, true);
    Write(finished_.load(), true);
  }

 private:
  // Fewer rows wait for more: each band costs the writer a call.
  static constexpr std::int32_t kBandRows = 16;

  // Runs the step while `count` moves and no other thread runs it; a count
  // that moves as the step is let go is taken up again, since the thread
  // that moved it found the step taken.
  template <class Step>
  static void Alone(std::mutex& step, const std::atomic<std::int32_t>& count, Step run) {
    for (std::int32_t seen = -1; seen != count.load() && step.try_lock();) {
      do {
        seen = count.load();
        run(seen);
      } while (seen != count.load());
      step.unlock();
    }
  }

  // The pixel rows the shaded rows allow: sampled, then their background, a
  // band at a time, so that the output can start on the first.
  void Finish(std::int32_t shaded, bool end) {
    // Made once the hidden surfaces have said whether the slab holds facets.
    if (ctx_.HasFacets && !third_) third_.emplace(ctx_);
    while (!UEAborted() && (end || !ended_.load())) {
      std::int32_t ready = !third_ ? 0 : end ? third_->Rest() : third_->Advance(shaded, kBandRows);
      if (UEAborted()) return;
      // Rows past those the samples hold, and those of a slab without facets, take only the background.
      if (end && (!third_ || ready == filled_)) ready = ctx_.PixelRect.height;
      if (ready <= filled_) return;
      FillBackground(ctx_, filled_, ready);
      filled_ = ready;
      if (!UEAborted()) finished_.store(ready);
    }
  }

  void Write(std::int32_t ready, bool end) {
    if (UEAborted() || (!end && ended_.load()) || ready - written_ < (end ? 1 : kBandRows)) return;
    LRect band;
    SetLRect(&band, ctx_.PixelRect.left, ctx_.PixelRect.top + written_, ctx_.PixelRect.right, ctx_.PixelRect.top + ready);
    // The rows left after the pass are written on the host's thread, which
    // shows them and gives the host its turns.
    WriteSlabImage(output_, ctx_, written_, &band, ctx_.HasFacets, end);
    written_ = ready;
  }

  ShadeContext& ctx_;
  UFFileRec* output_;
  std::atomic<std::int32_t> shaded_{0}, finished_{0};
  std::atomic<bool> ended_{false};  // the last band has ended
  std::mutex finishing_, writing_;
  std::optional<ThirdPassRows> third_;  // under finishing_, as is filled_
  std::int32_t filled_ = 0;
  std::int32_t written_ = 0;  // under writing_
};

// The passes of one slab with its rows written as they are finished.
void RenderAndWrite(ShadeContext& ctx, UFFileRec* output) {
  SlabWriter writer(ctx, output);
  const RowsShaded shaded = [&writer](std::int32_t rows) { writer.Shaded(rows); };
  ShadeProcess(ctx, &shaded);
  if (!UEAborted()) writer.End();
}

void RenderGISlab(ShadeContext& ctx, std::int32_t* f) {
  RenderScene& s = gRenderScene;
  ctx.PixelRect.top = *f;
  FirstPass2GI(&ctx);
  *f = ctx.PixelRect.bottom;
  SecondPass2GI(&ctx, true);
  const bool layers = s.LayersOutput;
  s.LayersOutput = false;
  // Refractive surfaces are hidden from the gather pass for the secondary
  // cache, and shown again whatever the pass's outcome.
  HideParticlesGI(true);
  HideRefractionGI(true);
  s.gGatherGI = true;
  ctx.vars.slabRect = ctx.SubpixelRect;
  RenderProcess(ctx);
  HideRefractionGI(false);
  if (UEAborted()) return;
  s.gGatherGI = false;
  HideParticlesGI(false);
  s.LayersOutput = layers;
  SecondPass2GI(&ctx, false);
  ctx.vars.slabRect = ctx.SubpixelRect;
  RenderProcess(ctx);
}

}  // namespace

void StatusSecondPass(ShadeContext& ctx) {
  const RenderScene& s = gRenderScene;
  gShadedRows.store(0, std::memory_order_relaxed);
  const char* title = s.GlowPass ? "Shading Glows" : s.gGatherGI ? "Shading GI Buffer" : "Shading Surfaces";
  const std::uint32_t total = s.counters.facetTotal;
  const std::uint32_t rows = RowsOf(ctx);
  StatusSetupH(PS(title), PS("Facet"), 0, static_cast<std::int32_t>(total), static_cast<std::int32_t>(total), rows,
               static_cast<std::uint32_t>(s.options.height), rows, 0, static_cast<std::uint32_t>(ctx.PixelRect.top),
               static_cast<std::uint32_t>(ctx.PixelRect.bottom), s.GlowPass ? 160 : 128, 192, 0, 255);
}

void ShadeProcess(ShadeContext& ctx, const RowsShaded* shaded) {
  RenderScene& s = gRenderScene;
  ctx.HasFacets = false;
  if (!s.LayeredTransparency) {
    ZeroFacetRows(ctx);
    if (!UEAborted()) ZeroSlabColours(ctx);
    if (!UEAborted()) FirstPass(ctx, true);
    Layers(ctx, 0, true, true);
    if (!UEAborted()) {
      if (s.gGatherGI) SecondPass2GI(&ctx, true);
      ShadeSlab(ctx, true, -1, shaded);
    }
    Layers(ctx, 0, false, true);
  } else {
    ZeroSlabColours(ctx);
    bool more = true;
    for (std::uint32_t layer = 0; layer < s.MaxTransparencyLayers && more && !UEAborted(); ++layer) {
      const bool first = layer == 0;
      ZeroFacetRows(ctx);
      more = !UEAborted() && FirstPass(ctx, first);
      Layers(ctx, static_cast<std::int32_t>(layer), true, !more);
      if (!UEAborted()) ShadeSlab(ctx, first, static_cast<std::int32_t>(layer));
      Layers(ctx, static_cast<std::int32_t>(layer), false, !more);
      if (!UEAborted()) std::swap(ctx.FacetRows, ctx.FrontFacetRows);
    }
  }
}

void RenderProcess(ShadeContext& ctx) {
  RenderScene& s = gRenderScene;
  ShadeProcess(ctx);
  if (UEAborted()) return;
  if (s.gGatherGI) {
    s.gGatherGI = false;
    EvalSlabGI(&ctx);
    s.gGatherGI = true;
  } else {
    ThirdPass(&ctx, nullptr);
  }
}

void RenderFrame(UFFileRec* output) {
  RenderScene& s = gRenderScene;
  if (FrameStagesMissing()) return;
  // Every kept flare is drawn, whatever its occlusion test found: a hidden
  // one draws nothing.
  if (s.BackgroundFlareCount > 0 && !UEAborted()) DrawFlares(true);
  const bool foregroundFlares = s.BackgroundFlareCount < static_cast<std::int32_t>(s.counters.flares);
  if (foregroundFlares && !UEAborted()) DrawFlares(false);
  if (UEAborted()) return;

  OpenOutput(output);
  ShadeContext ctx{};
  if (!UEAborted()) AllocateBuffers(ctx);
  // A one-bit frame steps one row less than its slab: one row would never advance.
  if (!UEAborted() && !Supersampling() && s.RenderKind == 0 && ctx.SlabRowCount < 2)
    UEMemoryError(kRenderLoopTag, 7, 0, nullptr);
  if (!UEAborted() && gJob.display) SetStatusPhase(6);

  const FrameWindow& w = s.frameWindow;
  const std::int32_t imageBottom = s.options.height;
  const std::int32_t step = SlabStep(ctx);
  const std::int32_t shift = std::countr_zero(SubpixelsPerPixel());
  const bool writeWhileShading = WritesWhileShading(foregroundFlares);
  std::int32_t d = w.firstRow, f = 0;
  bool last = false;
  while (!last && !UEAborted()) {
    if (s.gActiveGI) {
      RenderGISlab(ctx, &f);
    } else {
      const std::int32_t bottom = static_cast<std::int32_t>(std::min<std::int64_t>(std::int64_t(d) + ctx.SlabRowCount, w.endRow));
      SetLRect(&ctx.SubpixelRect, w.firstColumn, d, w.endColumn, bottom);
      const std::int32_t pixelBottom = bottom >= w.endRow ? imageBottom : std::min(f + (step >> shift), imageBottom);
      SetLRect(&ctx.PixelRect, 0, f, s.options.width, pixelBottom);
      ctx.vars.slabRect = ctx.SubpixelRect;
      if (writeWhileShading) {
        RenderAndWrite(ctx, output);
      } else {
        RenderProcess(ctx);
      }
      d += step;
      f = ctx.PixelRect.bottom;
    }
    if (!UEAborted() && !writeWhileShading) FillBackground(ctx, 0, ctx.PixelRect.height);
    if (!UEAborted() && !writeWhileShading) {
      if (s.motionBuffer) {
        ColorBlurBuffer(ctx.ColorRows, &ctx.PixelRect, ctx.HasFacets);
      } else {
        if (foregroundFlares) {
          ApplyForegroundFlares(ctx.ColorRows, &ctx.PixelRect);
          ctx.HasFacets = true;
        }
        if (!UEAborted()) WriteSlabImage(output, ctx, 0, &ctx.PixelRect, ctx.HasFacets, true);
      }
    }
    if (UEAborted()) break;
    last = ctx.PixelRect.bottom >= imageBottom;
    if (!last) PollHost();
    if (s.LayersOutput && !UEAborted()) WriteLayers(&ctx);
  }

  if (s.motionBuffer && !UEAborted()) {
    if (s.gActiveGI) RestoreSlabGI(&ctx);
    ReleaseFrameRows(ctx);
    unsigned char** image = ProcessMotionBlur();
    LRect whole;
    SetLRect(&whole, 0, 0, s.options.width, imageBottom);
    if (!UEAborted() && foregroundFlares) ApplyForegroundFlares(image, &whole);
    if (!UEAborted() && image) WriteImage(output, image, &whole, true, true);
  }
  CloseOutput(output);
  if (s.LayersOutput) {
    if (!s.motionBuffer) {
      if (s.gActiveGI) RestoreSlabGI(&ctx);
      ReleaseFrameRows(ctx);
    }
    LayersWritePSD();
  }
}
