// In-frame motion blur.  While the frame is rendered the blur buffer
// collects each pixel's colour and screen motion (H + 2 rows of W + 2
// records: colour, motion x, motion y); after the last band every moving
// pixel is smeared along its vector into streaks, what lies behind the
// moving pixels is estimated, and the streaks are laid over it.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "renderer/Source/MotionBlur.h"
#include "renderer/Source/EffectsStage.h"
#include "renderer/Source/FramesFile.h"
#include "renderer/Source/Layers/LayerOutput.h"
#include "renderer/Source/RenderScene.h"
#include "renderer/Source/RendererTables.h"
#include "renderer/Source/StatusReport.h"
#include "renderer/Source/UMemory.h"
#include "renderer/bridge/HostRecord.h"
#include "renderer/services/math/ValueHelpers.h"
#include "renderer/services/text/PString.h"

namespace {

// Colours travel through float slots as raw bit patterns; copying the bytes keeps them exact,
// where a numeric conversion would change them.
std::uint32_t Bits(float f) {
  std::uint32_t w;
  std::memcpy(&w, &f, 4);
  return w;
}
float Real(std::uint32_t w) {
  float f;
  std::memcpy(&f, &w, 4);
  return f;
}

// A collection record: colour bits, motion x, motion y.
struct BlurSample {
  float* p;
  std::uint32_t colour() const { return Bits(p[0]); }
  void setColour(std::uint32_t w) { p[0] = Real(w); }
  float& x() { return p[1]; }
  float& y() { return p[2]; }
};

// Valid only for rows ExpandBlurBuffer has not yet replaced: records here are three floats wide.
BlurSample Collected(std::int32_t r, std::int32_t c) {
  return {gRenderScene.buffers.motionRows[r] + 3 * std::size_t(c)};
}

// The same row table read with the wider record, so valid only for rows ExpandBlurBuffer has
// replaced.
BlurAccumSample& Accum(std::int32_t r, std::int32_t c) {
  return reinterpret_cast<BlurAccumSample*>(gRenderScene.buffers.motionRows[r])[c];
}

// A NaN compares unequal to zero and so counts as moving here, which is why AverageBlurBuffer
// tests Finite as well.
bool Moving(float x, float y) { return x != 0 || y != 0; }
bool Finite(float x, float y) { return std::isfinite(x) && std::isfinite(y); }

// A linear congruential step modulo 2^32. The callers shift the result right and use only its high
// bits, as the low bits of such a generator repeat after short periods.
std::uint32_t Draw(std::uint32_t& state) { return state = state * 1103515245u + 12345u; }

// One scan-line pass's status, its rows and the host's turn after each.
class ScanStatus {
 public:
  ScanStatus(const char* title, std::int32_t rows, std::uint32_t c1, std::uint32_t c2, const char* unit = "Scanline")
      : rows_(std::max(rows, 1)) {
    const auto n = static_cast<std::uint32_t>(rows_);
    StatusSetupH(PS(title), PS(unit), 0, rows_, 0, n, n, 0, 0, 0, n, c1, c2, 0, 255);
  }
  // Completing in the destructor closes the status on every way out of a pass, including an abort
  // or a failed allocation.
  ~ScanStatus() { StatusComplete(); }
  // The status is redrawn only when the tick is set, but the host gets its checkpoint after every
  // row.
  void Row(std::int32_t done) {
    if (HostRecordGet32(kHRStatusTick) != 0) {
      StatusUpdateH(static_cast<std::uint32_t>(done), static_cast<std::uint32_t>(done), done);
      HostRecordSet32(kHRStatusTick, 0);
    }
    HostProgressCheckpoint();
  }

 private:
  std::int32_t rows_;
};

// Each sixteenth from 0 to 15/16 occurs once, so the 16 subsamples of a pixel start at evenly
// spread fractions of a step. The jitter added to them stays below 1/16 and cannot reach the next
// one.
constexpr float kTimeOffsets[16] = {14 / 16.f, 3 / 16.f, 7 / 16.f, 9 / 16.f, 0,         12 / 16.f, 2 / 16.f, 13 / 16.f,
                                    6 / 16.f,  1 / 16.f, 15 / 16.f, 4 / 16.f, 8 / 16.f, 10 / 16.f, 5 / 16.f, 11 / 16.f};

struct Vec {
  double x, y;
};

// The streaks of one moving record; its motion words become its alpha
// floor and background estimate.
void DrawRecord(std::int32_t r, std::int32_t c, std::int32_t W, std::int32_t H, std::uint32_t& state) {
  BlurAccumSample& rec = Accum(r, c);
  const Vec p{rec.motionX, Real(rec.motionY)};
  // A zero component of a neighbour is replaced by the pixel's own, so a streak at an object's
  // edge is not shortened by the still pixels beside it. Right, below and diagonal are drawn later
  // in row order, so their motion words still hold vectors here; column W and row H exist for
  // this.
  auto neighbour = [&](std::int32_t rr, std::int32_t cc) {
    const BlurAccumSample& n = Accum(rr, cc);
    const float y = Real(n.motionY);
    return Vec{n.motionX != 0 ? n.motionX : p.x, y != 0 ? y : p.y};
  };
  const Vec right = neighbour(r, c + 1), down = neighbour(r + 1, c), diag = neighbour(r + 1, c + 1);
  const Vec A{(p.x + right.x + down.x + diag.x) / 4, (p.y + right.y + down.y + diag.y) / 4};
  const double L = std::hypot(A.x, A.y);

  const std::uint32_t first = Draw(state);
  // In 64 bits, and no more pairs than a streak across the whole frame needs:
  // a vector far beyond the frame would otherwise take unbounded steps.
  const double scaled = std::min(16384.0 * L, 4611686018427387904.0);
  // About one pair of steps per four pixels of length, plus two, with the fraction rounded at
  // random. For L = 10 the scaled value is 163840, or 2.5 in units of 65536, so n is 4 or 5 and
  // the streak takes 8 or 10 steps.
  std::int64_t n = ((static_cast<std::int64_t>(scaled) + (first >> 16)) >> 16) + 2;
  n = std::min<std::int64_t>(n, 4 * (std::int64_t(W) + H) + 2);
  const std::int32_t limit = gRenderScene.camera.motionBlurWord;
  if (limit > 0) n = std::min<std::int64_t>(n, limit);
  const std::int64_t I = 2 * n;

  unsigned char own[4];
  std::memcpy(own, &rec.colour, 4);
  const float* tab = ByteToUnitTable;
  const double wa = tab[own[0]] / (16.0 * double(I));
  const double weights[4] = {wa, wa * tab[own[1]], wa * tab[own[2]], wa * tab[own[3]]};
  double s = 0;
  if (L != 0) {
    // How much the vectors differ across the pixel tilts the weight along the streak, from 1 - s
    // at its start to nearly 1 + s at its end. The clamp keeps that factor between 0.5 and 1.5, so
    // no step adds a negative amount. L can be 0 when the four vectors cancel.
    s = ((down.y - p.y - right.y + diag.y) * std::fabs(A.x) + (right.x - p.x - down.x + diag.x) * std::fabs(A.y)) /
        (4 * L);
    s = std::clamp(s, -0.5, 0.5);
  }
  // Half the motion vector, interpolated bilinearly between the four corner vectors at the
  // subsample's place (u, v).
  auto half = [&](double u, double v, double Vec::*k) {
    return p.*k / 2 + (right.*k - p.*k) / 2 * u + ((down.*k - p.*k) / 2 + (diag.*k - right.*k - down.*k + p.*k) / 2 * u) * v;
  };

  std::int64_t inBounds = 32 * n, movingAlpha = 0, backCount = 0, backWeight = 0;
  std::int64_t backSums[3] = {0, 0, 0};
  for (int o = 0; o < 4; ++o)
    for (int k = 0; k < 4; ++k) {
      const std::uint32_t g1 = Draw(state), g2 = Draw(state), g3 = Draw(state);
      // The jitter is below a quarter pixel, so each subsample stays in its own cell of a 4 x 4
      // grid over the pixel.
      const double u = -0.5 + 0.25 * k + (g1 >> 18) * (1.0 / 65536);
      const double v = -0.5 + 0.25 * o + (g2 >> 18) * (1.0 / 65536);
      const double S = kTimeOffsets[o + 4 * k] + (g3 >> 18) * (1.0 / 262144);
      const Vec Y{half(u, v, &Vec::x), half(u, v, &Vec::y)};
      const Vec D{Y.x / double(n), Y.y / double(n)};
      // Starts half a vector behind the subsample; 2n steps of Y / n then end half a vector ahead,
      // which centres the streak on the pixel.
      double x = c + 0.5 - Y.x + u + S * D.x, y = r + 0.5 - Y.y + v + S * D.y;
      double w[4], grow[4];
      for (int q = 0; q < 4; ++q) {
        w[q] = weights[q] * (1 - s);
        grow[q] = weights[q] * s * 2 / double(I);
      }
      for (std::int64_t step = 0; step < I; ++step, x += D.x, y += D.y) {
        const double tx = std::trunc(x), ty = std::trunc(y);
        // Tested as doubles before the conversion, since a position far outside the frame may not
        // fit in 32 bits.
        if (tx < 0 || ty < 0 || tx >= W || ty >= H) {
          --inBounds;
        } else {
          BlurAccumSample& t = Accum(static_cast<std::int32_t>(ty), static_cast<std::int32_t>(tx));
          t.coverage += static_cast<float>(w[0]);
          t.red += static_cast<float>(w[1]);
          t.green += static_cast<float>(w[2]);
          t.blue += static_cast<float>(w[3]);
          unsigned char tc[4];
          std::memcpy(tc, &t.colour, 4);
          // Records already drawn still count as moving here, because their alpha floor is at
          // least 1. The test is on bits because so small an integer is a denormal when read as a
          // float.
          if (tc[0] == 0 || Bits(t.motionX) != 0 || t.motionY != 0) {
            movingAlpha += tc[0];
          } else {
            ++backCount;
            // Weighting by alpha + 1 lets the more opaque still pixels dominate the background
            // colour. Hits of alpha 255 and 127 weigh 256 and 128; with reds of 200 and 80 the
            // estimate is red 61440 / 384 = 160 and alpha 384 / 2 - 1 = 191.
            backWeight += tc[0] + 1;
            for (int q = 0; q < 3; ++q) backSums[q] += std::int64_t(tc[q + 1]) * (tc[0] + 1);
          }
        }
        for (int q = 0; q < 4; ++q) w[q] += grow[q];
      }
    }
  std::uint32_t background = 0;
  if (backCount > 0) {
    const unsigned char b[4] = {static_cast<unsigned char>(backWeight / backCount - 1),
                                static_cast<unsigned char>(backSums[0] / backWeight),
                                static_cast<unsigned char>(backSums[1] / backWeight),
                                static_cast<unsigned char>(backSums[2] / backWeight)};
    std::memcpy(&background, b, 4);
  }
  // The mean alpha of the moving pixels crossed, taken over all steps inside the frame. It is kept
  // at 1 or more because a nonzero value is what marks the record as moving from here on.
  const std::int32_t alphaFloor =
      inBounds > 0 ? static_cast<std::int32_t>(std::max<std::int64_t>(movingAlpha / inBounds, 1)) : 1;
  // Written last: the loop above may cross this very record and must still find it moving.
  rec.motionY = background;
  std::memcpy(&rec.motionX, &alphaFloor, 4);
}

}  // namespace

void AverageBlurBuffer(std::int32_t W, std::int32_t H) {
  ScanStatus status("Computing Motion Blur", H + 1, 192, 255);
  const float factor = 1.0f / static_cast<float>(gRenderScene.SubsampleCount);
  for (std::int32_t r = 0; r <= H && !UEAborted(); ++r) {
    // Row H and column W are averaged too, since DrawRecord reads one record to the right and
    // below. Working in place is sound because the window reaches only forward, to records not yet
    // overwritten.
    for (std::int32_t c = 0; c <= W; ++c) {
      double sx = 0, sy = 0;
      std::int32_t kept = 0;
      for (std::int32_t rr = r; rr <= std::min(r + 2, H + 1); ++rr)
        for (std::int32_t cc = c; cc <= std::min(c + 2, W + 1); ++cc) {
          BlurSample n = Collected(rr, cc);
          // A vector that is not finite counts as no motion.
          if (!Moving(n.x(), n.y()) || !Finite(n.x(), n.y())) continue;
          sx += n.x();
          sy += n.y();
          ++kept;
        }
      BlurSample self = Collected(r, c);
      if (kept == 0) {
        self.x() = self.y() = 0;
        continue;
      }
      // The mean is over the moving vectors alone, not all nine, so a still pixel up to two rows
      // above or two columns left of a lone moving one takes its full vector.
      self.x() = static_cast<float>(sx / kept) * factor;
      self.y() = static_cast<float>(sy / kept) * factor;
      if (!Finite(self.x(), self.y())) {
        self.x() = self.y() = 0;
        continue;
      }
      // Opposite vectors such as (3, 0) and (-3, 0) cancel to zero, yet the pixel must still count
      // as moving; the tiny value keeps it from being taken for still background.
      if (self.x() == 0 && self.y() == 0) self.x() = 1e-10f;
    }
    status.Row(r + 1);
  }
}

bool ExpandBlurBuffer(std::int32_t W, std::int32_t H) {
  ScanStatus status("Expanding Motion Blur", H + 1, 128, 192);
  float** rows = gRenderScene.buffers.motionRows;
  const std::uint64_t size = sizeof(BlurAccumSample) * static_cast<std::uint64_t>(W + 1);
  for (std::int32_t r = 0; r <= H && !UEAborted(); ++r) {
    auto* row = static_cast<BlurAccumSample*>(AllocateMemoryBlock(size));
    if (!row) {
      UEMemoryError(kBlurTag, 1, static_cast<std::int64_t>(size), nullptr);
      return false;
    }
    // The old row is read in full before the table entry is switched. Column W + 1 and row H + 1
    // served only the averaging and are not carried over.
    for (std::int32_t c = 0; c <= W; ++c) {
      BlurSample old = Collected(r, c);
      row[c] = BlurAccumSample{0, 0, 0, 0, old.colour(), old.x(), Bits(old.y())};
    }
    // The collection rows lie in the frame's one block, released with it.
    rows[r] = reinterpret_cast<float*>(row);
    status.Row(r + 1);
  }
  return !UEAborted();
}

void DrawMotionBlur(std::int32_t W, std::int32_t H) {
  ScanStatus status("Drawing Motion Blur", H, 64, 128);
  // One random sequence runs through all records in row order, so the order of the loops is part
  // of the result.
  std::uint32_t state = gFrameSeed;
  for (std::int32_t r = 0; r < H && !UEAborted(); ++r) {
    for (std::int32_t c = 0; c < W; ++c) {
      const BlurAccumSample& rec = Accum(r, c);
      if (Bits(rec.motionX) != 0 || rec.motionY != 0) DrawRecord(r, c, W, H, state);
    }
    status.Row(r + 1);
  }
}

void ConvertBlurBuffer(std::int32_t W, std::int32_t H) {
  ScanStatus status("Converting Motion Blur", H, 32, 64);
  std::uint32_t state = gFrameSeed;
  for (std::int32_t r = 0; r < H && !UEAborted(); ++r) {
    // Must come before the packing below, which overwrites the row's accumulation records.
    if (gRenderScene.LayersOutput) {
      const std::int32_t area[4] = {0, r, W, r + 1};
      AddBlur2Layer(reinterpret_cast<const float*>(&Accum(r, 0)), area, r);
    }
    auto* out = reinterpret_cast<unsigned char*>(gRenderScene.buffers.motionRows[r]);
    for (std::int32_t c = 0; c < W; ++c) {
      const BlurAccumSample rec = Accum(r, c);  // read before its start is overwritten
      std::int32_t l;
      std::memcpy(&l, &rec.motionX, 4);
      unsigned char b[4], result[4];
      // A moving pixel has been smeared away from its place, so what lies under the streaks is its
      // background estimate; a still pixel keeps its own colour.
      const std::uint32_t base = l != 0 ? rec.motionY : rec.colour;
      std::memcpy(b, &base, 4);
      const double o = rec.coverage;
      if (o == 0) {
        std::memcpy(result, b, 4);
      } else {
        const std::int64_t h = Draw(state) >> 16;
        // 255 * 65536 over the coverage: it turns a weighted sum into the streaks' mean colour in
        // 16.16 fixed point. Adding h before the shift rounds at random, so 127.5 becomes 127 or
        // 128 with equal chance.
        const double t = 16711680.0 / o;
        const double sums[3] = {rec.red, rec.green, rec.blue};
        std::int64_t streak[3];
        for (int k = 0; k < 3; ++k)
          streak[k] = std::min<std::int64_t>((static_cast<std::int64_t>(sums[k] * t) + h) >> 16, 255);
        if (o >= 1) {
          result[0] = 255;
          for (int k = 0; k < 3; ++k) result[k + 1] = static_cast<unsigned char>(streak[k]);
        } else {
          const std::int64_t E = (static_cast<std::int64_t>(o * 16711680.0) + h) >> 16;
          const std::int64_t ab = b[0];
          if (ab != 0) {
            // F is the background's share left beside coverage E. With E = 128 and ab = 255, F is
            // 127 and N is 255, so streak 200 over background 100 gives 38300 / 255 = 150. N can
            // be less than E + F (E = ab = 128 gives 160 against 192), hence the limit to 255.
            const std::int64_t F = ab * (256 - E) >> 8, G = std::max(E, ab), N = (G + F + E) >> 1;
            for (int k = 0; k < 3; ++k)
              result[k + 1] = static_cast<unsigned char>(std::min<std::int64_t>((E * streak[k] + F * b[k + 1]) / N, 255));
            result[0] = static_cast<unsigned char>(G);
          } else {
            result[0] = static_cast<unsigned char>(E & 255);
            for (int k = 0; k < 3; ++k) result[k + 1] = result[0] ? static_cast<unsigned char>(streak[k]) : 0;
          }
        }
      }
      // Raises the alpha of a moving pixel to its floor where the streaks and background left it
      // lower; l is 0 for still pixels, which are unaffected.
      if (l > result[0]) result[0] = static_cast<unsigned char>(std::min(l, 255));
      std::memcpy(out + 4 * c, result, 4);
    }
    status.Row(r + 1);
  }
}

// Replaces only the colour word and leaves the collected motion alone. It has to run before
// ExpandBlurBuffer, as it writes the narrow records; rows outside the buffer are skipped.
void ColorBlurBuffer(unsigned char** rows, const LRect* rectangle, bool hasContent) {
  RenderScene& s = gRenderScene;
  if (!hasContent || UEAborted() || !s.buffers.motionRows) return;
  const std::int32_t H = rectangle->bottom - rectangle->top;
  ScanStatus status("Storing Image", H, 0, 64, "Facet");
  for (std::int32_t y = rectangle->top; y < rectangle->bottom && !UEAborted(); ++y) {
    if (y < 0 || y >= s.buffers.motionRowCount) continue;
    for (std::int32_t x = rectangle->left; x < rectangle->right; ++x) {
      std::uint32_t w;
      std::memcpy(&w, rows[y - rectangle->top] + 4 * std::size_t(x - rectangle->left), 4);
      Collected(y, x).setColour(w);
    }
    status.Row(y + 1 - rectangle->top);
  }
}

unsigned char** ProcessMotionBlur() {
  RenderScene& s = gRenderScene;
  const std::int32_t W = s.options.width, H = s.options.height;
  if (UEAborted()) return nullptr;
  // The averaging reads up to row H + 1, so a table of another height is refused before any pass
  // touches it.
  if (!s.buffers.motionRows || s.buffers.motionRowCount != H + 2) {
    UEInternalError(kBlurTag, 2, s.buffers.motionRowCount, nullptr);
    return nullptr;
  }
  AverageBlurBuffer(W, H);
  if (UEAborted() || !ExpandBlurBuffer(W, H)) return nullptr;
  DrawMotionBlur(W, H);
  if (!UEAborted()) ConvertBlurBuffer(W, H);
  // The result is the blur buffer's own row table, not a copy: rows 0 to H - 1 now begin with W
  // packed pixels, and the rows after them hold no pixels.
  return UEAborted() ? nullptr : reinterpret_cast<unsigned char**>(s.buffers.motionRows);
}
