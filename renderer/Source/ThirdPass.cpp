// The third pass: transparency folded in or kept as a filter image, the
// antialiasing reductions, then the pixel filters.  Everything happens in
// place in the slab's row tables; an output row or sample never lies behind
// the inputs still to be read.
#include "renderer/Source/ThirdPass.h"

#include <algorithm>
#include <cstring>

#include "renderer/Source/CameraMain.h"
#include "renderer/Source/FrameBuffers.h"
#include "renderer/Source/FrameOutput.h"
#include "renderer/Source/FrameUtilities.h"
#include "renderer/Source/OutputStage.h"
#include "renderer/Source/PixelArithmetic.h"
#include "renderer/Source/PixelFilters.h"
#include "renderer/Source/RenderScene.h"
#include "renderer/Source/ShadeContext.h"
#include "renderer/Source/StatusReport.h"
#include "renderer/bridge/HostRecord.h"
#include "renderer/services/errors/UError.h"
#include "renderer/services/text/PString.h"

namespace {

using Sample = const unsigned char*;

using pixel::At;
using pixel::Put;

// n samples equal as words: the first is copied.
template <int n>
bool CopyIfEqual(const Sample* s, unsigned char* out) {
  for (int k = 1; k < n; ++k)
    if (std::memcmp(s[0], s[k], 4) != 0) return false;
  std::memmove(out, s[0], 4);
  return true;
}

template <int n>
void PlainReduce(const Sample* s, unsigned char* out) {
  if (CopyIfEqual<n>(s, out)) return;
  std::int32_t sum = 0;
  for (int k = 0; k < n; ++k) sum += s[k][0];
  std::int32_t c[3] = {0, 0, 0};
  if (sum == 255 * n) {
    for (int k = 0; k < n; ++k)
      for (int ch = 0; ch < 3; ++ch) c[ch] += s[k][1 + ch];
    Put(out, 255, c[0] / n, c[1] / n, c[2] / n);
  } else if (sum / n > 0) {
    for (int k = 0; k < n; ++k)
      for (int ch = 0; ch < 3; ++ch) c[ch] += s[k][1 + ch] * s[k][0];
    Put(out, sum / n, c[0] / sum, c[1] / sum, c[2] / sum);
  } else {
    std::memset(out, 0, 4);
  }
}

template <int n>
void GammaReduce(const Sample* s, unsigned char* out, std::uint32_t& state) {
  if (CopyIfEqual<n>(s, out)) return;
  const GammaTables& t = gRenderScene.gamma;
  pixel::GammaAverage<n>(s, out, t.outputExpansion, t.outputReduction, static_cast<std::int32_t>(NextDither(state) >> 28));
}

struct Samples4 {
  Sample s[4];
  Samples4(const unsigned char* a, const unsigned char* b, std::int32_t j)
      : s{At(a, 2 * j), At(a, 2 * j + 1), At(b, 2 * j), At(b, 2 * j + 1)} {}
};

struct Samples16 {
  Sample s[16];
  Samples16(unsigned char* const* in, std::int32_t j) {
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 4; ++c) s[4 * r + c] = At(in[r], 4 * j + c);
  }
};

std::int32_t Factor() {
  const RenderScene& s = gRenderScene;
  return s.antialiasing && s.SubsampleCount > 1 ? s.SubsampleCount : 1;
}

bool ZBufferFrame() { return gRenderScene.DepthOutput; }
bool OneBitFrame() { return !gRenderScene.DepthOutput && gRenderScene.RenderKind == 0; }

// Folds each covered sample's transparency into its colour; the filter
// value under it is cleared.  The last combination is reused.
void FoldTransparency(ShadeContext& ctx) {
  const std::int32_t rows = std::max(ctx.SubpixelRect.height, 0), width = std::max(ctx.SubpixelRect.width, 0);
  std::uint32_t lastColour = 0, lastFilter = 0, lastResult = 0;
  bool cached = false;
  for (std::int32_t i = 0; i < rows && !UEAborted(); ++i) {
    std::uint32_t* colour = ColorRow(ctx.ColorRows, static_cast<std::uint32_t>(i));
    std::uint32_t* filter = ColorRow(ctx.TransmissionRows, static_cast<std::uint32_t>(i));
    for (std::int32_t j = 0; j < width; ++j) {
      const std::uint32_t c = colour[j];
      if (c == 0) continue;
      const std::uint32_t t = filter[j];
      filter[j] = 0;
      if (!cached || c != lastColour || t != lastFilter) {
        unsigned char p[4], f[4];
        std::memcpy(p, &c, 4);
        std::memcpy(f, &t, 4);
        CalcTransBackground(p, f);
        lastColour = c;
        lastFilter = t;
        std::memcpy(&lastResult, p, 4);
        cached = true;
      }
      colour[j] = lastResult;
    }
    HostProgressCheckpoint();
  }
}

// Half-resolution rows 2k and 2k + 1 from sample rows Nk to Nk + N - 1 (N of
// 8 and more leave passing values in rows 2k + 2 on, which row k + 1 writes).
void ReduceRow(unsigned char** rows, std::int32_t k, std::int32_t N, std::int32_t W, bool gamma,
               std::uint32_t& state) {
  std::int32_t count = N, source = k * N;
  while (count > 4) {
    const std::int32_t b = count / 4;
    for (std::int32_t g = 0; g < b; ++g) {
      unsigned char* const* in = rows + source + 4 * g;
      if (gamma) {
        ReduceBy4GammaPixels(in, rows[2 * k + g], (W + 2) * b, state);
      } else {
        ReduceBy4Pixels(in, rows[2 * k + g], (W + 2) * b);
      }
    }
    source = 2 * k;
    count = b;
  }
  if (count == 4) {
    for (std::int32_t half = 0; half < 2; ++half) {
      const unsigned char* a = rows[source + 2 * half];
      const unsigned char* b = rows[source + 2 * half + 1];
      if (gamma) {
        ReduceBy2GammaPixels(a, b, rows[2 * k + half], 2 * W + 4, state);
      } else {
        ReduceBy2Pixels(a, b, rows[2 * k + half], 2 * W + 4);
      }
    }
  }
}

bool GammaReduction() {
  const GammaTables& g = gRenderScene.gamma;
  return g.outputOn && g.outputExpansion && g.outputReduction;
}

// A pixel row k of the reduction by 2 reads rows 4k to 4k + 3 and writes
// rows 2k and 2k + 1: rows from a to 2a - 1 may run at once.
std::int32_t HalvingWave(std::int32_t a) { return std::max(a + 1, 2 * a); }

// Reductions k from `first` to n - 1 of one table: in waves on the render
// threads when no reduction draws from the state (a factor of 4 without
// gamma; larger factors pass values to the next reduction), else in order.
// poll(reductions done) after each wave or reduction.
void ReduceRows(unsigned char** rows, std::int32_t first, std::int32_t n, std::int32_t N, std::int32_t W, bool gamma,
                std::uint32_t& state, const std::function<void(std::int32_t)>& poll) {
  if (N == 4 && !gamma) {
    InPlaceRows(
        first, n, HalvingWave,
        [&](std::int32_t k) {
          for (std::int32_t half = 0; half < 2; ++half)
            ReduceBy2Pixels(rows[4 * k + 2 * half], rows[4 * k + 2 * half + 1], rows[2 * k + half], 2 * W + 4);
        },
        poll);
    return;
  }
  for (std::int32_t k = first; k < n && !UEAborted(); ++k) {
    ReduceRow(rows, k, N, W, gamma, state);
    poll(k + 1);
  }
}

// The reductions of one table to half-resolution rows.
void Reduce(ShadeContext& ctx, unsigned char** rows, bool gamma) {
  const std::int32_t H = BandPixelRows(ctx), W = BandPixelColumns(ctx);
  std::uint32_t state = DitherSeed() + 5;
  ReduceRows(rows, 0, H + 2, Factor(), W, gamma, state,
             [&](std::int32_t done) { ThirdPassPoll(ctx, static_cast<std::uint32_t>(done / 2)); });
}

// The filter image of the band, left in the transmission rows 0 to H - 1.
void ConvertTransparency(ShadeContext& ctx) {
  Reduce(ctx, ctx.TransmissionRows, false);
  const std::int32_t H = BandPixelRows(ctx), W = BandPixelColumns(ctx);
  const bool dither = gRenderScene.randomDither;
  const bool soft = FramePixelFilter() != PixelFilter::kBox;
  std::uint32_t state = DitherSeed() + 9;
  unsigned char** rows = ctx.TransmissionRows;
  for (std::int32_t i = 0; i < H && !UEAborted(); ++i) {
    if (soft) {
      if (dither) {
        FixDNPixels(rows + 2 * i + 1, rows[i], W, state);
      } else {
        FixDPixels(rows + 2 * i + 1, rows[i], W);
      }
    } else if (dither) {
      FixAPixelsDithered(rows + 2 * i + 2, rows[i], W, state);
    } else {
      FixAPixels(rows + 2 * i + 2, rows[i], W);
    }
    ThirdPassPoll(ctx, static_cast<std::uint32_t>((i + H + 1) / 2));
  }
}

}  // namespace

void ReduceBy2Pixels(const unsigned char* a, const unsigned char* b, unsigned char* out, std::int32_t count) {
  for (std::int32_t j = 0; j < count; ++j) PlainReduce<4>(Samples4(a, b, j).s, out + 4 * j);
}

void ReduceBy4Pixels(unsigned char* const* in, unsigned char* out, std::int32_t count) {
  for (std::int32_t j = 0; j < count; ++j) PlainReduce<16>(Samples16(in, j).s, out + 4 * j);
}

void ReduceBy2GammaPixels(const unsigned char* a, const unsigned char* b, unsigned char* out, std::int32_t count,
                          std::uint32_t& state) {
  for (std::int32_t j = 0; j < count; ++j) GammaReduce<4>(Samples4(a, b, j).s, out + 4 * j, state);
}

void ReduceBy4GammaPixels(unsigned char* const* in, unsigned char* out, std::int32_t count, std::uint32_t& state) {
  for (std::int32_t j = 0; j < count; ++j) GammaReduce<16>(Samples16(in, j).s, out + 4 * j, state);
}

std::int32_t BandPixelRows(const ShadeContext& ctx) {
  const std::int32_t N = Factor();
  const std::int32_t held = N > 1 ? ctx.SubpixelRect.height / N - 2 : ctx.SubpixelRect.height;
  return std::max(0, std::min(ctx.PixelRect.height, held));
}

std::int32_t BandPixelColumns(const ShadeContext& ctx) {
  const std::int32_t N = Factor();
  const std::int32_t held = N > 1 ? ctx.SubpixelRect.width / N - 2 : ctx.SubpixelRect.width;
  return std::max(0, std::min(ctx.PixelRect.width, held));
}

void InPlaceRows(std::int32_t first, std::int32_t n, std::int32_t (*waveEnd)(std::int32_t a),
                 const std::function<void(std::int32_t)>& row, const std::function<void(std::int32_t)>& poll) {
  // A wave runs on the whole team, or on this thread alone when it has fewer
  // rows than the team has threads: a smaller team makes the runtime end the
  // threads it leaves out and start them anew for the next larger wave.
  const std::int32_t threads = std::max(RendererPreferences().threadCount, 1);
  for (std::int32_t a = first; a < n && !UEAborted();) {
    const std::int32_t b = std::min(n, waveEnd(a));
    if (b - a < threads) {
      for (std::int32_t i = a; i < b && !UEAborted(); ++i) row(i);
    } else {
#pragma omp parallel for schedule(static) num_threads(threads)
      for (std::int32_t i = a; i < b; ++i)
        if (!UEAborted()) row(i);
    }
    if (!UEAborted()) poll(b);
    a = b;
  }
}

void ThirdPassPoll(const ShadeContext& ctx, std::uint32_t done) {
  if (HostRecordGet32(kHRStatusTick) != 0) {
    const std::int32_t facets = static_cast<std::int32_t>(gRenderScene.counters.facetTotal);
    StatusUpdateH(static_cast<std::uint32_t>(std::max(ctx.PixelRect.height, 0)), done, facets);
    HostRecordSet32(kHRStatusTick, 0);
  }
  HostProgressCheckpoint();
}

bool ThirdPassReady() {
  if (ZBufferFrame()) return !StageMissing(StageReady(ConvertZBufferPixels));
  if (OneBitFrame()) return !StageMissing(StageReady(ConvertMonoPixels));
  return true;
}

void ThirdPass(ShadeContext* ctx, const unsigned char* titleSuffix) {
  const RenderScene& s = gRenderScene;
  if (ZBufferFrame()) {
    if (ThirdPassReady()) ConvertZBufferPixels(ctx);
    return;
  }
  if (OneBitFrame()) {
    if (ThirdPassReady()) ConvertMonoPixels(ctx);
    return;
  }
  unsigned char title[256];
  PStrCpy(title, PS("Sampling Pixels"));
  if (titleSuffix) PStrAppend(title, titleSuffix);
  const std::uint32_t facets = s.counters.facetTotal;
  const auto H = static_cast<std::uint32_t>(std::max(ctx->PixelRect.height, 0));
  StatusSetupH(title, PS("Facet"), 0, static_cast<std::int32_t>(facets), static_cast<std::int32_t>(facets), H,
               static_cast<std::uint32_t>(std::max(s.options.height, 1)), H, 0,
               static_cast<std::uint32_t>(ctx->PixelRect.top), static_cast<std::uint32_t>(ctx->PixelRect.bottom), 64,
               128, 0, 255);
  if (!UEAborted() && ctx->HasFacets) {
    const bool keep = s.LayeredTransparency;
    if (Factor() == 1) {
      if (keep && !s.SeparateTransparency) FoldTransparency(*ctx);
    } else {
      if (keep && s.SeparateTransparency) ConvertTransparency(*ctx);
      if (keep && !s.SeparateTransparency && !UEAborted()) FoldTransparency(*ctx);
      Reduce(*ctx, ctx->ColorRows, GammaReduction());
      ConvertAntialiasedPixels(ctx);
    }
  }
  StatusComplete();
}

ThirdPassRows::ThirdPassRows(ShadeContext& ctx)
    : rows_(ctx.ColorRows),
      N_(Factor()),
      H_(BandPixelRows(ctx)),
      W_(BandPixelColumns(ctx)),
      gamma_(GammaReduction()),
      reduceState_(DitherSeed() + 5),
      filterState_(DitherSeed() + 7) {}

std::int32_t ThirdPassRows::Advance(std::int32_t shaded, std::int32_t most) {
  const std::int32_t last = std::min(H_, pixels_ + std::max(most, 0));
  if (N_ == 1) return pixels_ = std::max(pixels_, std::min(std::max(shaded, 0), last));
  const std::int32_t reduced = H_ + 2;
  // Reductions write only rows below those they read, and a pixel row only a
  // row every later reduction and pixel row has passed: each in order, and a
  // pixel row once the rows it reads (2i + 1 to 2i + 4) are final, which the
  // reductions up to row i + 2 write.
  while (pixels_ < last && !UEAborted()) {
    if (N_ >= 4) {
      const std::int32_t need = std::min(pixels_ + 3, reduced);
      while (reduced_ < need && N_ * (reduced_ + 1) <= shaded && !UEAborted())
        ReduceRow(rows_, reduced_++, N_, W_, gamma_, reduceState_);
      if (reduced_ < need) break;
    } else if (2 * pixels_ + 5 > shaded && shaded < N_ * reduced) {
      break;
    }
    FilterPixelRow(rows_, pixels_++, W_, filter_, filterState_);
  }
  return pixels_;
}

std::int32_t ThirdPassRows::Rest() {
  if (N_ == 1) return pixels_ = H_;
  const auto none = [](std::int32_t) {};
  if (N_ >= 4) {
    ReduceRows(rows_, reduced_, H_ + 2, N_, W_, gamma_, reduceState_, none);
    if (UEAborted()) return pixels_;
    reduced_ = H_ + 2;
  }
  FilterPixelRows(rows_, pixels_, H_, W_, filter_, filterState_, none);
  if (!UEAborted()) pixels_ = H_;
  return pixels_;
}
