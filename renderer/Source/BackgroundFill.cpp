// The background fill of the frame buffer.
#include "renderer/Source/BackgroundFill.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "renderer/Source/ControlJob.h"
#include "renderer/Source/EffectsStage.h"
#include "renderer/Source/FrameBuffer.h"
#include "renderer/Source/RenderScene.h"
#include "renderer/Source/RendererTables.h"
#include "renderer/Source/UMemory.h"
#include "renderer/bridge/HostRecord.h"
#include "renderer/services/errors/UError.h"
#include "renderer/services/files/BufferedFile.h"

namespace {

struct Pixel {
  std::uint8_t a, r, g, b;
};

// Float colours become bytes: x 4080, rounded, plus a dither value, >> 4.
// The dither is 8, or with random dither the top four bits of the next
// value of the frame's sequence, one value per colour.
class Converter {
 public:
  // The sequence restarts from the frame's seed with each converter, so the same fill repeats its
  // dither within a frame. The offsets the fills pass keep their sequences apart.
  explicit Converter(std::uint32_t seedOffset) : state_(gFrameSeed + seedOffset) {}
  Pixel Convert(const float c[4]) {
    std::uint32_t d = 8;
    if (gRenderScene.randomDither) {
      state_ = state_ * 1103515245u + 12345u;
      d = state_ >> 28;
    }
    auto byte = [d](float v) {
      // 0.5 becomes 2040, plus 8 is 2048, >> 4 is 128. 1.0 gives 255 for every dither value, as
      // 4080 + 15 is still below 4096. The clamp catches colours outside 0 to 1.
      const std::int64_t x = (std::llround(double(v) * 4080) + d) >> 4;
      return static_cast<std::uint8_t>(std::clamp<std::int64_t>(x, 0, 255));
    };
    return {byte(c[0]), byte(c[1]), byte(c[2]), byte(c[3])};
  }

 private:
  std::uint32_t state_;
};

Pixel Load(const unsigned char* p) { return {p[0], p[1], p[2], p[3]}; }
void Store(unsigned char* p, Pixel x) {
  p[0] = x.a;
  p[1] = x.r;
  p[2] = x.g;
  p[3] = x.b;
}

// The backdrop goes behind a pixel that is not opaque.
Pixel Behind(Pixel p, Pixel b) {
  // Alphas that fit together into 255 weigh the two colours by their share: 100 and 100 give the
  // plain average. Otherwise the pixel keeps its full weight and the backdrop gets the rest: at
  // 200 over 100 the weights are 200 and 55. One alpha must be above 0, or the first case divides
  // by zero; the callers check this.
  const int P = p.a, A = b.a;
  auto mix = [&](int pixel, int back) {
    return static_cast<std::uint8_t>(P + A <= 255 ? (back * A + pixel * P) / (P + A)
                                                  : (pixel * P + back * (255 - P)) / 255);
  };
  return {static_cast<std::uint8_t>(std::max(P, A)), mix(p.r, b.r), mix(p.g, b.g), mix(p.b, b.b)};
}


// Multiplies the extra layers at the pixel by the part left uncovered.
void FadeLayers(const FrameBufferRec* f, std::int32_t column, std::int32_t row, float alpha) {
  // With the offset set, plane indices move by one row and one column. Rows count from the band's
  // first row, columns from the frame's left edge.
  const std::int32_t shift = f->layerPlanesOffset ? 1 : 0;
  for (float** plane : f->layerPlanes) {
    if (!plane) continue;
    float& v = plane[row - f->firstRow + shift][column + shift];
    v = alpha > 0.9999f ? 0.0f : v * (1 - alpha);
  }
}

std::uint32_t gForegroundSampling = 0;

// The foreground composite over a pixel.
void Foreground(FrameBufferRec* f, GroupRec* fore, std::int32_t c, std::int32_t r, unsigned char* p,
                Converter& convert) {
  float colour[4] = {0, 0, 0, 0};
  // Byte pixels go into the shading as the colour to composite over. Word pixels start from
  // nothing, and the result replaces them as opaque wherever its alpha is not 0.
  if (!f->wordPixels)
    for (int k = 0; k < 4; ++k) colour[k] = p[k] / 255.0f;
  ShadeSkyScreen(static_cast<float>(c), static_cast<float>(r), fore, colour, 0, &gForegroundSampling);
  if (f->wordPixels) {
    const Pixel x = convert.Convert(colour);
    if (x.a != 0) Store(p, {255, x.r, x.g, x.b});
  } else if (colour[0] > 0) {
    // A small alpha can still round to 0: 0.001 becomes 4, plus 8 is 12, >> 4 is 0. The pixel is
    // then cleared, so no colour stays behind under a zero alpha.
    const Pixel x = convert.Convert(colour);
    Store(p, x.a == 0 ? Pixel{0, 0, 0, 0} : x);
  }
  FadeLayers(f, c, r, colour[0]);
}

GroupRec* ForegroundWithMaps() {
  GroupRec* fore = GetGroupCompositeFore();
  if (!fore || !GetShaderCompositeFore()) return nullptr;
  return fore;
}

}  // namespace

// The last line is one Newton step, r * (3 - l2 * r * r) / 2, which sharpens the float estimate.
// For l2 = 4, r = 0.5 comes back unchanged. l2 must be above 0.
float ReciprocalLength(float l2) {
  const float r = 1.0f / std::sqrt(l2);
  return r * (l2 * r * r - 3.0f) * -0.5f;
}

// t = 0 gives colour2 and t = 1 gives colour2 plus the difference. The colour is always opaque,
// with alpha first.
void GradientColour(const BackgroundGradient& g, float t, float c[4]) {
  if (g.exponent != 1) t = std::pow(t, g.exponent);
  c[0] = 1;
  for (int k = 0; k < 3; ++k) c[k + 1] = g.colour2[k] + g.difference[k] * t;
}

void BackdropColour(std::int32_t column, std::int32_t row, float c[4]) {
  const RenderScene& s = gRenderScene;
  const BackgroundRec& b = s.background;
  c[0] = c[1] = c[2] = c[3] = 0;
  if (b.top.on || b.bottom.on) {
    const Matrix4& m = s.camera.viewMatrix;
    // The pixel becomes a view ray, turned by the matrix's upper 3x3 part. Its y, once normalised,
    // is the sine of the angle above the horizon and picks the gradient.
    const double X = b.a1 * column + b.a0, Y = b.b1 * row + b.b0;
    double v[3];
    for (int i = 0; i < 3; ++i) v[i] = m[i][0] * X + m[i][1] * Y + m[i][2];
    const auto l2 = static_cast<float>(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    const float sv = static_cast<float>(v[1]) * ReciprocalLength(l2);
    if (b.top.on) {
      // t runs from 0 straight up to 1 at the horizon. Below it the horizon colour stays, to be
      // overwritten or mixed with the ground.
      if (sv > 0) {
        GradientColour(b.top, 1 - std::fabs(sv), c);
      } else {
        GradientColour(b.top, 1, c);
      }
    }
    if (b.bottom.on) {
      const std::int32_t n = s.SubsampleCount;
      const double vy = v[1];
      auto sign = [](double x) { return x < 0; };
      // hx and hy are the changes of the ray's y across one pixel, so differing signs at the four
      // corners mean that the horizon cuts the pixel.
      const bool crosses = n >= 2 && !(sign(vy) == sign(vy + b.hx) && sign(vy) == sign(vy + b.hy) &&
                                       sign(vy) == sign(vy + b.hx + b.hy));
      if (!crosses) {
        if (sv < 0) GradientColour(b.bottom, sv + 1, c);
      } else {
        std::int32_t below = 0;
        for (std::int32_t i = 0; i < n; ++i)
          for (std::int32_t j = 0; j < n; ++j)
            if (vy + j * b.hx / n + i * b.hy / n < 0) ++below;
        if (below > 0) {
          // With n = 4 and 6 samples below, m is 0.375. Over an opaque sky the ground gets 0.375
          // and the sky 0.625; without a sky the ground colour stands alone at alpha 0.375.
          const float m = static_cast<float>(below) / n / n;
          float ground[4];
          GradientColour(b.bottom, 1, ground);
          const float alpha = c[0] + m;
          if (alpha <= 1) {
            for (int k = 1; k < 4; ++k) c[k] = (ground[k] * m + c[k] * c[0]) / alpha;
            c[0] = alpha;
          } else {
            for (int k = 1; k < 4; ++k) c[k] = ground[k] * m + c[k] * (1 - m);
            c[0] = 1;
          }
        }
      }
    }
  }
  if (GroupRec* back = GetGroupCompositeBack(); back) {
    static std::uint32_t sampling = 0;
    ShadeSkyScreen(static_cast<float>(column), static_cast<float>(row), back, c, 0, &sampling);
  }
}

bool BackgroundFillsInBands() {
  const RenderScene& s = gRenderScene;
  // The composites shade on the calling thread; rows may be filled on any.
  if (GetGroupCompositeBack() || ForegroundWithMaps()) return false;
  // Random dither draws from one sequence in pixel order, so a frame cut into bands would get
  // other values than one filled in a single run.
  return !s.randomDither || !s.perPixelBackground;
}

void ReadBackground(FrameBufferRec* f) {
  const RenderScene& s = gRenderScene;
  if (UEAborted() || s.options.reducedMode || gJob.glowSource != 0) return;
  GroupRec* fore = ForegroundWithMaps();
  const bool fill = s.perPixelBackground;
  if (!fill && !fore) return;
  if (f->filterRows && fill) {
    ReadTransBackground(f);
    return;
  }
  Converter convert(f->wordPixels ? 19 : 21);
  for (std::int32_t r = f->firstRow; r < f->endRow && !UEAborted(); ++r) {
    unsigned char* row = f->pixelRows[r - f->firstRow];
    for (std::int32_t c = f->firstColumn; c < f->endColumn; ++c) {
      unsigned char* p = row + 4 * c;
      if (fill && !f->wordPixels && p[0] < 255) {
        float colour[4];
        BackdropColour(c, r, colour);
        const Pixel back = convert.Convert(colour);
        // An alpha that rounded to 0 leaves the pixel alone, which also keeps Behind from dividing
        // by zero.
        if (back.a != 0) Store(p, p[0] == 0 ? back : Behind(Load(p), back));
      } else if (fill && f->wordPixels && std::memcmp(p, "\0\0\0\0", 4) == 0) {
        float colour[4];
        BackdropColour(c, r, colour);
        const Pixel back = convert.Convert(colour);
        if (back.a != 0) Store(p, {255, back.r, back.g, back.b});
      }
      // Comes after the backdrop, because the composite shades over the pixel as stored.
      if (fore) Foreground(f, fore, c, r, p, convert);
    }
    HostProgressCheckpoint();
  }
  f->backgroundDone = 1;
}

void ReadTransBackground(FrameBufferRec* f) {
  const RenderScene& s = gRenderScene;
  GroupRec* fore = ForegroundWithMaps();
  Converter convert(13);
  UFFileRec* flares = s.backgroundFlareFile;
  if (flares) {
    if (!OpenInFile(flares)) return;
    // The file is read in sequence, one pixel per column, so only the start needs seeking. With
    // first row 40, flare row 10 and width 100, 30 rows or 12000 bytes are skipped.
    const std::int64_t skipped = std::max<std::int64_t>(0, f->firstRow - s.backgroundFlareFirstRow);
    SetInFilePos(flares, std::int64_t(s.backgroundFlareWidth) * 4 * skipped);
  }
  const std::int32_t* remap = s.gamma.remapOn ? s.gamma.outputReduction : nullptr;
  for (std::int32_t r = f->firstRow; r < f->endRow && !UEAborted(); ++r) {
    unsigned char* row = f->pixelRows[r - f->firstRow];
    unsigned char* filterRow = f->filterRows[r - f->firstRow];
    for (std::int32_t c = f->firstColumn; c < f->endColumn; ++c) {
      unsigned char* pp = row + 4 * c;
      unsigned char* fp = filterRow + 4 * c;
      Pixel P = Load(pp), F = Load(fp);
      if (flares) {
        unsigned char bytes[4];
        ReadBlock(flares, bytes, 4);
        Pixel I = Load(bytes);
        // The table is indexed in sixteenths of a byte step and its entries use the same scale: an
        // entry of 2040 becomes 128. Alpha is not remapped.
        if (remap)
          for (std::uint8_t* ch : {&I.r, &I.g, &I.b})
            *ch = static_cast<std::uint8_t>(std::min((remap[*ch * 16] + 8) >> 4, 255));
        if (I.a || I.r || I.g || I.b) {
          if (F.a == 0) {
            P = {255, I.r, I.g, I.b};
            F = {255, 255, 255, 255};
          } else {
            // The flare shines through the filter over the part Fa and directly over the rest, k.
            // With Fa = 128, a pixel alpha of 100 becomes (12800 + 32640) / 256 = 177.
            const int Fa = F.a, k = 256 - Fa;
            std::uint8_t* pc[3] = {&P.r, &P.g, &P.b};
            std::uint8_t* fc[3] = {&F.r, &F.g, &F.b};
            const std::uint8_t ic[3] = {I.r, I.g, I.b};
            if (Fa == 255) {
              for (int j = 0; j < 3; ++j) *pc[j] = static_cast<std::uint8_t>(std::min(((ic[j] + 1) * *fc[j] >> 8) + *pc[j], 255));
            } else {
              P.a = static_cast<std::uint8_t>((P.a * Fa + 255 * k) / 256);
              for (int j = 0; j < 3; ++j) {
                const int sum = ((ic[j] + 1) * *fc[j] >> 8) + *pc[j];
                *pc[j] = static_cast<std::uint8_t>(std::min(255, (sum * Fa + ic[j] * k) / 256));
                *fc[j] = static_cast<std::uint8_t>((*fc[j] * Fa + 255 * k) / 256);
              }
              F.a = 255;
            }
          }
        }
      }
      float colour[4];
      BackdropColour(c, r, colour);
      const Pixel B = convert.Convert(colour);
      if (P.a == 0) {
        P = B;
      } else {
        const int maxF = std::max({F.r, F.g, F.b});
        // m is the part of the pixel's alpha to give up because the filter lets through a backdrop
        // that is not opaque. With B.a = 100 and maxF = 200 it is 155 * 200 / 255 = 121; an opaque
        // backdrop leaves it at 0.
        int m = 0;
        std::uint8_t* pc[3] = {&P.r, &P.g, &P.b};
        const std::uint8_t fc[3] = {F.r, F.g, F.b}, bc[3] = {B.r, B.g, B.b};
        if (maxF == 0) {
          m = 0;
        } else if (B.a == 0) {
          m = maxF;
        } else if (B.a == 255) {
          for (int j = 0; j < 3; ++j) *pc[j] = static_cast<std::uint8_t>(std::min(*pc[j] + bc[j] * fc[j] / 255, 255));
        } else {
          m = (255 - B.a) * maxF / 255;
          for (int j = 0; j < 3; ++j)
            *pc[j] = static_cast<std::uint8_t>(std::min(*pc[j] + bc[j] * B.a * fc[j] / 65025, 255));
        }
        if (P.a < 255 && B.a > 0) P = Behind(P, B);
        const int M = std::max({P.r, P.g, P.b});
        if (m != 0 && M < 255) {
          // Colours are scaled up by 255 / k to make up for the lower alpha, so m may not push the
          // brightest one past 255. With M = 200 and m = 100, m drops to 55, k is 200 and that
          // channel lands on 255. A black pixel needs no limit, and skipping its scaling avoids
          // dividing by k = 0.
          if (M != 0) m = std::min(m, 255 - M);
          const int k = 255 - m;
          if (M != 0)
            for (int j = 0; j < 3; ++j) *pc[j] = static_cast<std::uint8_t>(std::min(*pc[j] * 255 / k, 255));
          P.a = static_cast<std::uint8_t>(P.a * k / 255);
        }
      }
      Store(pp, P);
      Store(fp, F);
      if (fore) Foreground(f, fore, c, r, pp, convert);
    }
    HostProgressCheckpoint();
  }
  if (flares) CloseInFile(flares);
  f->backgroundDone = 1;
}

bool AllocateLayerBand(FrameBufferRec* f, std::int32_t band) {
  // Negative counts and sizes are taken as 0, and the product is formed in 64 bits so that it
  // cannot wrap at 32. 64 rows with a shift of 2 give 16 rows per band.
  const std::uint64_t rows = static_cast<std::uint64_t>(std::max(f->layerRowCount, 0)) >> f->bandShift;
  for (std::int32_t i = 0; i < f->bandLayerCount; ++i) {
    BandLayerDescriptor& d = f->bandLayers[i];
    void* block = AllocateMemoryBlock(rows * static_cast<std::uint64_t>(std::max(d.elementSize, 0)));
    // Layers before the failing one keep the blocks they got; nothing is released here.
    if (!block) return false;
    d.bandBlocks[band] = block;
  }
  return true;
}
