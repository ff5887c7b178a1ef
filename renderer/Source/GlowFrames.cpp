// Glow: the 'GLOW' and 'GLOT' commands.  The glow source streams through a
// window of 2 len + 1 rows; each output row is the base row with the blurred
// source added, written as it is made.
#include "renderer/Source/GlowFrames.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "renderer/Source/EffectsStage.h"
#include "renderer/Source/FrameUtilities.h"
#include "renderer/Source/FramesFile.h"
#include "renderer/Source/Layers/LayerOutput.h"
#include "renderer/Source/OutputStage.h"
#include "renderer/Source/RenderScene.h"
#include "renderer/Source/RendererTables.h"
#include "renderer/Source/StatusReport.h"
#include "renderer/Source/UMemory.h"
#include "renderer/services/files/BufferedFile.h"
#include "renderer/services/math/ValueHelpers.h"
#include "renderer/services/text/PString.h"

namespace {

// The divisor of the averages: the weight sum, or with an intensity other
// than 1 the sum times q / 4096, q = 4096 / sqrt(intensity), so each of the
// two passes multiplies by sqrt(intensity).
struct GlowScale {
  bool plain = true;
  std::int64_t q = 0;
};

GlowScale ScaleOf(float intensity) {
  GlowScale s;
  if (intensity == 1.0f) return s;
  s.plain = false;
  const double q = std::round(4096.0 / std::sqrt(static_cast<double>(intensity)));
  s.q = static_cast<std::int64_t>(std::min(q, 2147483647.0));
  return s;
}

std::uint32_t Draw(std::uint32_t& state) { return state = state * 1103515245u + 12345u; }

// The averaged pixel (alpha 0) of channel sums over a weight sum; 0 when
// nothing contributed or the intensity leaves less than one unit.
void Average(const std::int64_t sum[3], std::int64_t weights, const GlowScale& scale, std::uint32_t& state,
             unsigned char out[4]) {
  std::memset(out, 0, 4);
  if ((sum[0] | sum[1] | sum[2]) == 0 || weights == 0) return;
  const std::uint32_t draw = Draw(state);
  if (!scale.plain && scale.q * weights < 4096) return;
  const std::int64_t g = scale.plain ? weights : (scale.q * weights) >> 12;
  const std::int64_t d = (std::int64_t(draw >> 22) * g) >> 10;
  for (int k = 0; k < 3; ++k) {
    std::int64_t v = (sum[k] + d) / g;
    if (!scale.plain) v = std::min<std::int64_t>(v, 255);
    out[k + 1] = static_cast<unsigned char>(v);
  }
}

bool ColourBits(const unsigned char* p) { return (p[1] | p[2] | p[3]) != 0; }

// Glow row N into window slot 0, through `scratch` for the vertical pass.
void GaussianBlur(unsigned char** window, unsigned char* scratch, const unsigned char* kernel, std::int32_t len,
                  std::int32_t W, std::int32_t H, std::int32_t N, const GlowScale& scale) {
  std::uint32_t state = gFrameSeed;
  const std::int32_t first = std::max(0, N - len), last = std::min(N + len, H - 1);
  for (std::int32_t x = 0; x < W; ++x) {
    std::int64_t sum[3] = {0, 0, 0}, weights = 0;
    for (std::int32_t j = first; j <= last; ++j) {
      const std::int64_t k = kernel[len + N - j];
      const unsigned char* p = window[j - (N - len)] + 4 * x;
      weights += k;
      if (!ColourBits(p) || p[0] == 0) continue;
      for (int c = 0; c < 3; ++c) sum[c] += p[0] == 255 ? p[c + 1] * k : (p[c + 1] * k * (p[0] + 1)) >> 8;
    }
    Average(sum, weights, scale, state, scratch + 4 * x);
  }
  for (std::int32_t x = 0; x < W; ++x) {
    std::int64_t sum[3] = {0, 0, 0}, weights = 0;
    for (std::int32_t col = std::max(0, x - len); col <= std::min(x + len, W - 1); ++col) {
      const std::int64_t k = kernel[len + x - col];
      const unsigned char* p = scratch + 4 * col;
      weights += k;
      if (!ColourBits(p)) continue;
      for (int c = 0; c < 3; ++c) sum[c] += p[c + 1] * k;
    }
    Average(sum, weights, scale, state, window[0] + 4 * x);
  }
}

// Slot k moves to k - 1; slot 0's buffer becomes the last slot.
void RotateGlowScanlines(unsigned char** window, std::int32_t len) {
  unsigned char* first = window[0];
  std::memmove(window, window + 1, sizeof(unsigned char*) * static_cast<std::size_t>(2 * len));
  window[2 * len] = first;
}

// Opens an input of one frame; false after a report.
bool OpenSingleFrame(UFFileRec* file, FramesLayout* layout, std::int32_t countCode) {
  if (!OpenInFile(file)) return false;
  std::int32_t count = 0;
  if (!ReadHeader(file, &count, layout)) return false;
  if (count != 1) {
    UEInternalError(kBlurTag, countCode, count, file);
    return false;
  }
  return true;
}

}  // namespace

unsigned char* GaussianCurve(float radius, std::int32_t limit, std::int32_t* len) {
  const double r = std::isfinite(radius) ? std::fabs(static_cast<double>(radius)) : 0.0;
  const double R = std::max(2.0, r + 1);
  const double sigma2 = R * R / (2 * std::log(255.0));
  const std::int32_t n = static_cast<std::int32_t>(std::min(std::ceil(R), static_cast<double>(std::max(limit, 2))));
  auto* kernel = static_cast<unsigned char*>(AllocateMemoryBlock(static_cast<std::uint64_t>(2 * n + 1)));
  if (!kernel) {
    UEMemoryError(kBlurTag, 25, 2 * std::int64_t(n) + 1, nullptr);
    return nullptr;
  }
  kernel[n] = 255;
  for (std::int32_t i = 1; i <= n; ++i)
    kernel[n - i] = kernel[n + i] =
        static_cast<unsigned char>(std::floor(255.0 * std::exp(-double(i) * i / (2 * sigma2))));
  *len = n;
  return kernel;
}

void GaussianBlurFrames(UFFileRec* base, UFFileRec* glow, UFFileRec* destination, float radius, float intensity) {
  if (UEAborted() || !glow) return;
  FramesLayout source, under;
  bool ok = OpenSingleFrame(glow, &source, 27);
  if (ok && base) {
    under.width = source.width;
    under.height = source.height;
    ok = OpenSingleFrame(base, &under, 28);
  }
  const std::int32_t W = source.width, H = source.height;
  // An intensity of 0 or less, or not finite, adds no glow: the base is
  // written as it is.
  const bool glowing = std::isfinite(intensity) && intensity > 0;
  std::int32_t len = 0;
  unsigned char* kernel = ok ? GaussianCurve(radius, std::max(W, H), &len) : nullptr;
  unsigned char** window = nullptr;
  if (kernel) {
    const std::uint64_t rowBytes = 4 * static_cast<std::uint64_t>(W);
    const std::uint64_t slots = 2 * static_cast<std::uint64_t>(len) + 1;
    const std::uint64_t size = sizeof(unsigned char*) * slots + rowBytes * (slots + 1);
    auto* block = static_cast<unsigned char*>(AllocateMemoryBlock(size));
    if (!block) {
      UEMemoryError(kBlurTag, 29, static_cast<std::int64_t>(size), nullptr);
    } else {
      std::memset(block, 0, size);
      window = reinterpret_cast<unsigned char**>(block);
      for (std::uint64_t k = 0; k <= slots; ++k) window[k] = block + sizeof(unsigned char*) * slots + rowBytes * k;
    }
  }
  if (window) {
    unsigned char* row = window[2 * len + 1];  // the output row lies after the window's slots
    const GlowScale scale = ScaleOf(intensity);
    for (std::int32_t i = 0; i < len && !UEAborted(); ++i) {
      RotateGlowScanlines(window, len);
      if (i < H) ReadFastScan(glow, source, window[2 * len]);
    }
    EffectOutput output(destination, W, H, "Blur.temp");
    StatusSetup(PS("Calculating glow"), PS("Scanline"), 0, H, 0, static_cast<std::uint32_t>(H), 0);
    for (std::int32_t N = 0; N < H && !UEAborted() && output.file(); ++N) {
      RotateGlowScanlines(window, len);
      if (N + len < H) ReadFastScan(glow, source, window[2 * len]);
      if (glowing) GaussianBlur(window, row, kernel, len, W, H, N, scale);
      if (base)
        ReadFastScan(base, under, row);
      else
        std::memset(row, 0, 4 * static_cast<std::size_t>(W));
      if (UEAborted()) break;
      if (glowing)
        for (std::int32_t x = 0; x < W; ++x) AddGlowPixel(row + 4 * x, window[0] + 4 * x);
      if (glowing && gRenderScene.LayersOutput) {
        const std::int32_t area[4] = {0, N, W, N + 1};
        AddGlow2Layer(window[0], area, N);
      }
      LRect line;
      SetLRect(&line, 0, N, W, N + 1);
      WriteImage(output.file(), &row, &line, true, false);
      StatusCheckpoint(static_cast<std::uint32_t>(N + 1), N + 1);
    }
    StatusComplete();
    output.End();
  }
  CloseInFile(glow);
  if (base) CloseInFile(base);
  ReleaseMemoryBlock(window);
  ReleaseMemoryBlock(kernel);
}
