// The pixel filters of the third pass.  All arithmetic is integer with
// truncating division; every divisor is guarded by the test before it.
#include "renderer/Source/PixelFilters.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "renderer/Source/FrameOutput.h"
#include "renderer/Source/PixelArithmetic.h"
#include "renderer/Source/RenderScene.h"
#include "renderer/Source/ShadeContext.h"
#include "renderer/Source/ThirdPass.h"
#include "renderer/services/errors/UError.h"

namespace {

using Sample = const unsigned char*;

using pixel::At;
using pixel::Put;
using pixel::PutEmpty;

// Turns half-resolution sample rows into pixel rows, written over the same row buffers.
// ConvertAntialiasedPixels reads the frame's filter and parameters once, FilterPixelRows visits
// the rows, and FilterPixelRow picks a row filter, which gathers pointers to a pixel's samples and
// hands them to an averaging or threshold routine. Two things tie the rows together: output row i
// replaces a sample row that an earlier pixel row may read, and the dithering forms share one
// running state. Rows therefore go in ascending order, or in waves when nothing is drawn from the
// state.
inline bool Empty(Sample s) { return s[0] == 0 && s[1] == 0 && s[2] == 0 && s[3] == 0; }

// The sixteen samples of a 4x4 window, row by row.
struct Window16 {
  Sample s[16];
  // Windows of neighbouring pixels overlap by two samples: j = 0 takes samples 1 to 4 and j = 1
  // takes 3 to 6. A row of W pixels thus needs at least 2W + 3 samples. The window holds pointers
  // into the rows, not copies.
  Window16(unsigned char* const* in, std::int32_t j) {
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 4; ++c) s[4 * r + c] = At(in[r], 2 * j + 1 + c);
  }
};

// The four samples of the 2x2 box.
struct Window4 {
  Sample s[4];
  Window4(unsigned char* const* in, std::int32_t j)
      : s{At(in[0], 2 * j + 2), At(in[0], 2 * j + 3), At(in[1], 2 * j + 2), At(in[1], 2 * j + 3)} {}
};

// Plain weighted average of n samples; `dither` draws d from the state's top
// bits (shift 30 for n = 4, 28 for n = 16) when any sample is covered.
template <int n>
void PlainAverage(const Sample* s, unsigned char* out, std::uint32_t* state) {
  constexpr std::int32_t opaque = 255 * n;
  constexpr int shift = n == 4 ? 30 : 28;
  std::int32_t sum = 0;
  for (int k = 0; k < n; ++k) sum += s[k][0];
  // Returning before the draw leaves the dither state untouched, so the number of draws in a row
  // depends on its content.
  if (sum == 0) {
    PutEmpty(out);
    return;
  }
  std::int32_t d = 0;
  // The top bits give d from 0 to n - 1, less than one step of the division by n. Without a state
  // d stays 0 and the averages truncate.
  if (state) d = static_cast<std::int32_t>(NextDither(*state) >> shift);
  std::int32_t c[3] = {0, 0, 0};
  if (sum == opaque) {
    for (int k = 0; k < n; ++k)
      for (int ch = 0; ch < 3; ++ch) c[ch] += s[k][1 + ch];
    Put(out, 255, (c[0] + d) / n, (c[1] + d) / n, (c[2] + d) / n);
    return;
  }
  // A sum under one alpha step becomes an empty pixel: with n = 16, sum 5 and d 4 give 9 / 16 = 0.
  if ((sum + d) / n <= 0) {
    PutEmpty(out);
    return;
  }
  // Colours are weighted by alpha so that transparent samples do not tint the result. For n = 4
  // with alphas 255, 255, 0, 0 and reds 200 and 100, c[0] is 76500 and the sum 510, which gives
  // red 150 and alpha 127 undithered.
  for (int k = 0; k < n; ++k)
    for (int ch = 0; ch < 3; ++ch) c[ch] += s[k][1 + ch] * s[k][0];
  // Scales d to the divisor used for the colours, since extra / sum is about d / n; alpha and
  // colours get the same fraction of a step.
  const std::int32_t extra = d * sum / n;
  Put(out, (sum + d) / n, (c[0] + extra) / sum, (c[1] + extra) / sum, (c[2] + extra) / sum);
}

template <int n>
void GammaAverage(const Sample* s, unsigned char* out, const FilterParams& p, std::int32_t d) {
  pixel::GammaAverage<n>(s, out, p.gammaToLinear, p.linearToGamma, d);
}

// The threshold filter's running sums.
struct Sums {
  std::int64_t A = 0, S[3] = {0, 0, 0};
};

// Alpha takes no part: t is the largest of the three colour differences, 0 to 255.
inline std::int32_t LargestDifference(Sample s, const std::int32_t centre[3]) {
  return std::max({std::abs(s[1] - centre[0]), std::abs(s[2] - centre[1]), std::abs(s[3] - centre[2])});
}

// The twelve outer samples of the window, in the order of the filter.
constexpr int kOuter[12] = {4, 0, 1, 2, 3, 7, 11, 15, 14, 13, 12, 8};
// Rows 1 and 2, columns 1 and 2 of the window: the same samples as the 2x2 box.
constexpr int kCentre[4] = {5, 6, 9, 10};

// Adds one outer sample, pulled towards the centre colour when it is close to it. Up to p.low it
// counts as the centre colour, from p.high on as its own colour, and between them as a mix of the
// two.
void AddSlowThreshold(Sums& z, Sample s, const std::int32_t centre[3], const FilterParams& p) {
  const std::int32_t t = LargestDifference(s, centre);
  const bool opaque = s[0] == 255;
  const std::int32_t a = s[0];
  if (t <= p.low) {
    const std::int32_t w = opaque ? 256 : a + 1;
    z.A += w;
    for (int ch = 0; ch < 3; ++ch) z.S[ch] += std::int64_t(centre[ch]) * w;
  } else if (t < p.high) {
    const std::int32_t x = t - p.low;
    const std::int32_t w = opaque ? 256 : a;
    z.A += w;
    for (int ch = 0; ch < 3; ++ch) {
      // With low 10, high 30, range 20, centre 85 and sample 100, t is 15 and x is 5, so the mix
      // is (100 x 5 + 85 x 15) / 20 = 88.
      const std::int64_t mixed = (std::int64_t(s[1 + ch]) * x + std::int64_t(centre[ch]) * (p.range - x)) / p.range;
      z.S[ch] += mixed * w;
    }
  } else {
    const std::int32_t w = opaque ? 256 : a;
    z.A += w;
    for (int ch = 0; ch < 3; ++ch) z.S[ch] += std::int64_t(s[1 + ch]) * w;
  }
}

// The form without thresholds: the sample's own share is t / 256, so a sample near the centre
// colour adds mostly the centre colour.
void AddFastThreshold(Sums& z, Sample s, const std::int32_t centre[3]) {
  const std::int32_t t = LargestDifference(s, centre);
  const bool opaque = s[0] == 255;
  const std::int32_t w = opaque ? 256 : s[0] + 1;
  z.A += w;
  for (int ch = 0; ch < 3; ++ch) {
    const std::int64_t blend = std::int64_t(s[1 + ch]) * t + std::int64_t(centre[ch]) * (256 - t);
    // For an opaque sample the blend already carries its weight of 256. Centre 100 and sample 164
    // give t = 64 and a blend of 29696, which is 116 x 256.
    z.S[ch] += opaque ? blend : w * blend / 256;
  }
}

void ThresholdPixel(const Window16& win, unsigned char* out, const FilterParams& p, std::uint32_t& state) {
  auto weight = [](Sample s) { return s[0] == 255 ? 256 : s[0] + 1; };
  Sums z;
  for (int k : kCentre) {
    Sample s = win.s[k];
    if (Empty(s)) continue;
    const std::int32_t w = weight(s);
    z.A += w;
    for (int ch = 0; ch < 3; ++ch) z.S[ch] += std::int64_t(w) * s[1 + ch];
  }
  // With an empty centre there is no reference colour, and no divisor for one, so the outer
  // samples are averaged by weight alone.
  if (z.A == 0) {
    for (int k : kOuter) {
      Sample s = win.s[k];
      if (Empty(s)) continue;
      const std::int32_t w = weight(s);
      z.A += w;
      for (int ch = 0; ch < 3; ++ch) z.S[ch] += std::int64_t(w) * s[1 + ch];
    }
  } else {
    // The reference is fixed before any outer sample is added, so it does not drift as the sums
    // grow. The centre samples stay in the sums with their own colours.
    const std::int32_t centre[3] = {static_cast<std::int32_t>(z.S[0] / z.A), static_cast<std::int32_t>(z.S[1] / z.A),
                                    static_cast<std::int32_t>(z.S[2] / z.A)};
    for (int k : kOuter) {
      Sample s = win.s[k];
      if (Empty(s)) continue;
      if (p.fullRange) {
        AddFastThreshold(z, s, centre);
      } else {
        AddSlowThreshold(z, s, centre, p);
      }
    }
  }
  if (z.A == 0) {
    PutEmpty(out);
    return;
  }
  // One draw for each pixel that is not empty; both branches below read their bits from this same
  // state.
  if (p.dither) NextDither(state);
  // 4096 is 16 x 256. A sample that is not opaque weighs at most 255, so only sixteen opaque
  // samples reach it. The top 12 bits, 0 to 4095, dither the division; 2048 rounds to nearest.
  if (z.A == 4096) {
    const std::int64_t r = p.dither ? state >> 20 : 2048;
    Put(out, 255, static_cast<std::int32_t>((z.S[0] + r) / 4096), static_cast<std::int32_t>((z.S[1] + r) / 4096),
        static_cast<std::int32_t>((z.S[2] + r) / 4096));
    return;
  }
  const std::int64_t u = p.dither ? state >> 28 : 8;
  if (z.A + u < 17) {
    PutEmpty(out);
    return;
  }
  const std::int64_t extra = z.A * u / 16;
  // Taking off 15 offsets the + 1 in the weights: sixteen samples of alpha 100 sum to 1616, and
  // with u = 8 the alpha is 1609 / 16 = 100. The largest sum here, 4095 with u = 15, gives 255, so
  // the byte does not overflow.
  Put(out, static_cast<std::int32_t>((z.A + u - 15) / 16), static_cast<std::int32_t>((z.S[0] + extra) / z.A),
      static_cast<std::int32_t>((z.S[1] + extra) / z.A), static_cast<std::int32_t>((z.S[2] + extra) / z.A));
}

// The linear-light threshold filter: weights 4096 for an opaque sample, else
// linear alpha + 16; thresholds on the x16 scale.
void GammaThresholdPixel(const Window16& win, unsigned char* out, const FilterParams& p, std::uint32_t& state) {
  const std::int32_t* lin = p.gammaToLinear;
  const std::int32_t* gam = p.linearToGamma;
  auto weight = [&](Sample s) { return s[0] == 255 ? 4096 : lin[s[0]] + 16; };
  Sums z;
  for (int k : kCentre) {
    Sample s = win.s[k];
    if (Empty(s)) continue;
    const std::int64_t w = weight(s);
    z.A += w;
    for (int ch = 0; ch < 3; ++ch) z.S[ch] += w * lin[s[1 + ch]];
  }
  if (z.A == 0) {
    for (int k : kOuter) {
      Sample s = win.s[k];
      if (Empty(s)) continue;
      const std::int64_t w = weight(s);
      z.A += w;
      for (int ch = 0; ch < 3; ++ch) z.S[ch] += w * lin[s[1 + ch]];
    }
  } else {
    // As in ThresholdPixel, the reference is taken before the outer samples join the sums, here
    // from linear values.
    const std::int64_t centre[3] = {z.S[0] / z.A, z.S[1] / z.A, z.S[2] / z.A};
    for (int k : kOuter) {
      Sample s = win.s[k];
      if (Empty(s)) continue;
      const std::int64_t c[3] = {lin[s[1]], lin[s[2]], lin[s[3]]};
      const std::int64_t t =
          std::max({std::abs(c[0] - centre[0]), std::abs(c[1] - centre[1]), std::abs(c[2] - centre[2])});
      const bool opaque = s[0] == 255;
      const std::int64_t w = weight(s);
      z.A += w;
      for (int ch = 0; ch < 3; ++ch) {
        if (p.fullRange) {
          const std::int64_t blend = c[ch] * t + centre[ch] * (4080 - t);
          z.S[ch] += opaque ? blend : w * (blend / 4096);
        } else if (t <= p.low) {
          z.S[ch] += centre[ch] * w;
        } else if (t < p.high) {
          const std::int64_t x = t - p.low;
          z.S[ch] += (c[ch] * x + centre[ch] * (p.range - x)) / p.range * w;
        } else {
          z.S[ch] += c[ch] * w;
        }
      }
    }
  }
  if (z.A == 0) {
    PutEmpty(out);
    return;
  }
  // A draw gives 0 to 15; the fixed 8 is half of the 16 that the table values are divided by, so
  // it rounds to nearest.
  const std::int32_t e = p.dither ? static_cast<std::int32_t>(NextDither(state) >> 28) : 8;
  // Sixteen opaque samples at 4096 each; alpha is then exactly 255 and needs no table.
  if (z.A == 65536) {
    Put(out, 255, (e + gam[z.S[0] / 65536]) / 16, (e + gam[z.S[1] / 65536]) / 16, (e + gam[z.S[2] / 65536]) / 16);
    return;
  }
  // Dividing by 16 samples brings the weight sum to the table's index range, and the minimum keeps
  // the index within its last entry, 4096.
  const std::int32_t g = e + gam[std::min<std::int64_t>(z.A / 16, 4096)];
  if (g < 16) {
    PutEmpty(out);
    return;
  }
  Put(out, g / 16, (e + gam[z.S[0] / z.A]) / 16, (e + gam[z.S[1] / z.A]) / 16, (e + gam[z.S[2] / z.A]) / 16);
}

}  // namespace

void FixAPixels(unsigned char* const* in, unsigned char* out, std::int32_t width) {
  for (std::int32_t j = 0; j < width; ++j) PlainAverage<4>(Window4(in, j).s, out + 4 * j, nullptr);
}

void FixAPixelsDithered(unsigned char* const* in, unsigned char* out, std::int32_t width, std::uint32_t& state) {
  for (std::int32_t j = 0; j < width; ++j) PlainAverage<4>(Window4(in, j).s, out + 4 * j, &state);
}

void FixAGPixels(unsigned char* const* in, unsigned char* out, std::int32_t width, const FilterParams& p,
                 std::uint32_t& state) {
  for (std::int32_t j = 0; j < width; ++j) {
    const Window4 w(in, j);
    // Four identical samples are copied as they are, which avoids rounding through the tables and
    // draws nothing from the state.
    if (std::memcmp(w.s[0], w.s[1], 4) == 0 && std::memcmp(w.s[0], w.s[2], 4) == 0 &&
        std::memcmp(w.s[0], w.s[3], 4) == 0) {
      std::memmove(out + 4 * j, w.s[0], 4);
      continue;
    }
    GammaAverage<4>(w.s, out + 4 * j, p, static_cast<std::int32_t>(NextDither(state) >> 28));
  }
}

void FixDPixels(unsigned char* const* in, unsigned char* out, std::int32_t width) {
  for (std::int32_t j = 0; j < width; ++j) PlainAverage<16>(Window16(in, j).s, out + 4 * j, nullptr);
}

void FixDNPixels(unsigned char* const* in, unsigned char* out, std::int32_t width, std::uint32_t& state) {
  for (std::int32_t j = 0; j < width; ++j) PlainAverage<16>(Window16(in, j).s, out + 4 * j, &state);
}

void FixDGPixels(unsigned char* const* in, unsigned char* out, std::int32_t width, const FilterParams& p,
                 std::uint32_t& state) {
  for (std::int32_t j = 0; j < width; ++j) {
    const Window16 w(in, j);
    std::int32_t alpha = 0;
    for (Sample s : w.s) alpha += s[0];
    // A window without alpha is settled before the draw, so it does not advance the state.
    if (alpha == 0) {
      PutEmpty(out + 4 * j);
      continue;
    }
    GammaAverage<16>(w.s, out + 4 * j, p, static_cast<std::int32_t>(NextDither(state) >> 28));
  }
}

void FixXPixels(unsigned char* const* in, unsigned char* out, std::int32_t width, const FilterParams& p,
                std::uint32_t& state) {
  for (std::int32_t j = 0; j < width; ++j) ThresholdPixel(Window16(in, j), out + 4 * j, p, state);
}

void FixXGPixels(unsigned char* const* in, unsigned char* out, std::int32_t width, const FilterParams& p,
                 std::uint32_t& state) {
  for (std::int32_t j = 0; j < width; ++j) GammaThresholdPixel(Window16(in, j), out + 4 * j, p, state);
}

PixelFilter FramePixelFilter() {
  const RenderScene& s = gRenderScene;
  const FrameOptions& o = s.options;
  if (o.antialiasFilter == 1) return PixelFilter::kBox;
  if (o.antialiasFilter != 3) return PixelFilter::kSoft;
  // The thresholds as the record gives them (the gamma tables scale them by 16).
  const std::int32_t scale = s.gamma.outputOn ? 16 : 1;
  // No difference exceeds 255, so at such a low level the outer samples could only repeat the
  // centre colour. With output gamma the level is on the x16 scale: 4080 / 16 = 255.
  if (o.levelLow / scale >= 255) return PixelFilter::kBox;
  // With no positive high level the outer samples would count with their own colours, which is
  // what the soft filter does.
  if (o.levelHigh / scale <= 0) return PixelFilter::kSoft;
  return PixelFilter::kThreshold;
}

FilterParams FrameFilterParams() {
  const RenderScene& s = gRenderScene;
  FilterParams p;
  if (s.gamma.outputOn) {
    // These point into the scene's tables and stay null without output gamma; the row filters
    // choose linear light by that.
    p.gammaToLinear = s.gamma.outputExpansion;
    p.linearToGamma = s.gamma.outputReduction;
  }
  p.low = s.options.levelLow;
  p.high = s.options.levelHigh;
  p.range = s.options.levelRange;
  p.fullRange = s.options.fullRange;
  p.dither = s.randomDither;
  return p;
}

// gamma is computed from params, so params must stay declared before it: members are initialised
// in declaration order.
FramePixelRowFilter::FramePixelRowFilter()
    : filter(FramePixelFilter()), params(FrameFilterParams()), gamma(params.gammaToLinear && params.linearToGamma) {}

void FilterPixelRow(unsigned char** rows, std::int32_t i, std::int32_t W, const FramePixelRowFilter& f,
                    std::uint32_t& state) {
  const FilterParams& p = f.params;
  unsigned char* out = rows[i];
  switch (f.filter) {
    case PixelFilter::kThreshold:
      if (f.gamma) {
        // For i = 3 the 4x4 filters start at row 7 and the box at row 8, both beyond the output
        // row 3. The last row, H - 1, reads up to row 2H + 2.
        FixXGPixels(rows + 2 * i + 1, out, W, p, state);
      } else {
        FixXPixels(rows + 2 * i + 1, out, W, p, state);
      }
      break;
    case PixelFilter::kSoft:
      if (f.gamma) {
        FixDGPixels(rows + 2 * i + 1, out, W, p, state);
      } else if (p.dither) {
        FixDNPixels(rows + 2 * i + 1, out, W, state);
      } else {
        FixDPixels(rows + 2 * i + 1, out, W);
      }
      break;
    case PixelFilter::kBox:
      if (f.gamma) {
        FixAGPixels(rows + 2 * i + 2, out, W, p, state);
      } else if (p.dither) {
        FixAPixelsDithered(rows + 2 * i + 2, out, W, state);
      } else {
        FixAPixels(rows + 2 * i + 2, out, W);
      }
      break;
  }
}

// Leaves just the two undithered 8-bit averages. The threshold filter is kept in order even when
// it does not dither.
bool FramePixelRowFilter::AnyOrder() const { return !gamma && !params.dither && filter != PixelFilter::kThreshold; }

void FilterPixelRows(unsigned char** rows, std::int32_t first, std::int32_t H, std::int32_t W,
                     const FramePixelRowFilter& f, std::uint32_t& state,
                     const std::function<void(std::int32_t)>& poll) {
  // Pixel row i reads rows 2i + 1 to 2i + 4 (or 2i + 2 and 2i + 3) and
  // writes row i: rows a to 2a may run at once.
  if (f.AnyOrder()) {
    // 2a + 1 is the first row that must wait, because pixel row a still reads it. From a = 3, rows
    // 3 to 6 are written while reading starts at row 7.
    InPlaceRows(
        first, H, [](std::int32_t a) { return 2 * a + 1; }, [&](std::int32_t i) { FilterPixelRow(rows, i, W, f, state); },
        poll);
    return;
  }
  // Ascending order keeps the dither sequence repeatable and overwrites a row only after its
  // readers are done. An abort leaves the remaining rows unconverted.
  for (std::int32_t i = first; i < H && !UEAborted(); ++i) {
    FilterPixelRow(rows, i, W, f, state);
    poll(i + 1);
  }
}

void ConvertAntialiasedPixels(ShadeContext* ctx) {
  const FramePixelRowFilter f;
  const std::int32_t H = BandPixelRows(*ctx), W = BandPixelColumns(*ctx);
  std::uint32_t state = DitherSeed() + 7;
  // Progress runs over the second half of H: with H = 100 and 50 rows done it reports 75.
  FilterPixelRows(ctx->ColorRows, 0, H, W, f, state,
                  [&](std::int32_t done) { ThirdPassPoll(*ctx, static_cast<std::uint32_t>((H + done) / 2)); });
}
