// The light glow pass: the glow of the frame's glowing lights along each
// view ray, from the eye (or the previous layer's surface) to the subpixel's
// facet (or far away), turned into packed words and written (first layer)
// or composited behind what the cells hold (later layers).
#include "renderer/Source/GlowPass.h"

#include <algorithm>
#include <cstring>

#include "renderer/Source/FacetPainters.h"
#include "renderer/Source/FacetParams.h"
#include "renderer/Source/FrameBuffers.h"
#include "renderer/Source/FrameUtilities.h"
#include "renderer/Source/LightRec.h"
#include "renderer/Source/PackedWords.h"
#include "renderer/Source/RayTracer/LightEvaluation.h"
#include "renderer/Source/RayTracer/SegmentVolumes.h"
#include "renderer/Source/RenderScene.h"
#include "renderer/Source/RendererTables.h"
#include "renderer/Source/ShadeContext.h"
#include "renderer/Source/ShadingPass.h"
#include "renderer/services/errors/UError.h"

namespace {

// Only the z of an open-ended ray takes this value. EndPoint scales x and y by the camera's far
// scales, so those have to belong to this same depth for the end point to lie on the subpixel's
// ray.
constexpr double kFarAway = 1e100;

// The eye-space point of subpixel (x, y) on the facet, or the far end of
// its view ray.
void EndPoint(const Facet* f, std::int32_t x, std::int32_t y, double p[3]) {
  if (f) {
    CalcPos(f, &p[0], &p[1], &p[2], x, y);
    return;
  }
  const CameraProjection& c = gRenderScene.camera.projection;
  double h = x, g = y;
  if (c.offsetOn) {
    h -= c.offsetX;
    g -= c.offsetY;
  }
  p[0] = h * c.farScale;
  p[1] = g * c.farScaleAspect;
  p[2] = kFarAway;
}

// The glow of the frame's lights on the segment, packed.
bool SegmentGlow(const double start[3], const double end[3], std::uint32_t* colour, std::uint32_t* transmission,
                 std::uint32_t* seed) {
  // Exactly one of the two flags passed to AddSegmentVolumes is true, because the second is the
  // negation of the first.
  const RenderScene& s = gRenderScene;
  SegmentVolumeSum sum;
  const bool found = AddSegmentVolumes(s.lights, start, end, 0, s.GlowOpacityOnly, !s.GlowOpacityOnly, seed, &sum);
  if (!found) {
    *colour = *transmission = 0;
    return false;
  }
  // One dither value serves the three colour bytes and the transmission byte, so this step takes a
  // single value from the seed whatever the number of channels.
  const std::uint32_t d = NextDither(seed);
  // Byte 0 is 255 for any glow found, which keeps the colour word apart from the 0 of "no glow"
  // even where the glow is black. CompositeGlow tests this byte and PaintFirstGlow tests the whole
  // word.
  std::uint8_t cb[4] = {255, 0, 0, 0};
  // The volume's colour counts in proportion to its amount, the glow in full: glow 0.1, colour 0.5
  // and amount 0.4 give 0.1 + 0.2 = 0.3 before the gamma step. The transmission below is 1 - 0.4 =
  // 0.6 and takes no gamma.
  for (int k = 0; k < 3; ++k) cb[1 + k] = DitherByte(Gamma12(To12Bit(sum.glow[k] + sum.colour[k] * sum.amount)), d);
  const std::uint8_t through = DitherByte(To12Bit(1 - sum.amount), d);
  const std::uint8_t tb[4] = {255, through, through, through};
  *colour = PackedWord(cb);
  *transmission = PackedWord(tb);
  return true;
}

// The four painters ask this before anything else and leave their cells untouched when it is
// false.
bool GlowsReady() {
  return !StageMissing(StageReady(CalcLightVolume));
}

// Each painter call starts again from the frame seed and advances its own local copy cell by cell,
// so the dither depends on the order in which cells are visited. The offsets 1 and 2 give the two
// multi-subpixel painters different starts.
std::uint32_t PassSeed(std::uint32_t offset) { return gFrameSeed + offset; }

// Cells of band row k.
struct Cells {
  // The four pointers are indexed by the column within the rectangle, from 0. The rectangle's left
  // and top are added only to the coordinates passed to the glow calculation.
  std::uintptr_t* facets;
  std::uintptr_t* fronts;
  std::uint32_t* colours;
  std::uint32_t* transmissions;
};
Cells RowCells(const ShadeContext& ctx, std::uint32_t k) {
  return {FacetRow(ctx.FacetRows, k), FacetRow(ctx.FrontFacetRows, k), ColorRow(ctx.ColorRows, k),
          ColorRow(ctx.TransmissionRows, k)};
}

// Composites a glow behind a cell.
void CompositeGlow(std::uint32_t* c, std::uint32_t* t, std::uint32_t colour, std::uint32_t transmission) {
  // No light on the segment gives a colour word of 0, and the cell then keeps its words.
  if (gRenderScene.gGatherGI || WordByte(colour, 0) == 0) return;
  ApplyTransColor(c, t, colour, transmission);
}

// The first-layer cache of a pixel block: the last two facets met and their glows.
struct FirstEntry {
  // A null facet is a real key here, standing for a ray that meets nothing, so an empty entry
  // needs its own mark; without it a fresh entry would match the first open cell and supply a glow
  // never calculated.
  bool valid = false;
  const Facet* facet = nullptr;
  std::uint32_t colour = 0, transmission = 0;
};

// The later-layer cache: keyed by the facet and the front entry, with the
// glow and the words its last application produced.
struct TransEntry {
  bool valid = false;
  const Facet* facet = nullptr;
  // The segment starts on the front surface, so the same facet seen behind two different front
  // entries has two different glows.
  std::uintptr_t front = 0;
  std::uint32_t colour = 0, transmission = 0;
  std::uint32_t producedC = 0, producedT = 0;
};

}  // namespace

bool CalcFirstGlow(const Facet* facet, std::int32_t x, std::int32_t y, std::uint32_t* colour,
                   std::uint32_t* transmission, std::uint32_t* seed) {
  // Points are in eye space, so the eye is the origin.
  const double eye[3] = {0, 0, 0};
  double end[3];
  EndPoint(facet, x, y, end);
  return SegmentGlow(eye, end, colour, transmission, seed);
}

bool CalcTransGlow(const Facet* facet, std::uintptr_t frontEntry, std::int32_t x, std::int32_t y,
                   std::uint32_t* colour, std::uint32_t* transmission, std::uint32_t* seed) {
  double start[3], end[3];
  // An entry that yields no facet starts the segment at the eye, which makes the result that of
  // CalcFirstGlow.
  const Facet* front = EntryFacet(frontEntry);
  if (front) {
    CalcPos(front, &start[0], &start[1], &start[2], x, y);
  } else {
    start[0] = start[1] = start[2] = 0;
  }
  EndPoint(facet, x, y, end);
  return SegmentGlow(start, end, colour, transmission, seed);
}

// Each cell is calculated on its own and always written: where no light contributes, both words
// become 0. PaintFirstGlow differs in leaving such cells as they were.
void PaintFirstGlow1(ShadeContext* ctx) {
  if (!GlowsReady()) return;
  std::uint32_t seed = PassSeed(0);
  const LRect& r = ctx->SubpixelRect;
  for (std::int32_t i = 0; i < r.height && !UEAborted(); ++i) {
    const Cells row = RowCells(*ctx, static_cast<std::uint32_t>(i));
    for (std::int32_t j = 0; j < r.width; ++j)
      CalcFirstGlow(EntryFacet(row.facets[j]), r.left + j, r.top + i, &row.colours[j], &row.transmissions[j], &seed);
    PollHost(gShadedRows.load(std::memory_order_relaxed));
  }
}

void PaintTransGlow1(ShadeContext* ctx) {
  if (!GlowsReady()) return;
  std::uint32_t seed = PassSeed(0);
  const LRect& r = ctx->SubpixelRect;
  for (std::int32_t i = 0; i < r.height && !UEAborted(); ++i) {
    const Cells row = RowCells(*ctx, static_cast<std::uint32_t>(i));
    for (std::int32_t j = 0; j < r.width; ++j) {
      // Without a front entry there is no earlier surface for the segment to start from, so the
      // cell is passed over.
      if (row.fronts[j] == 0) continue;
      std::uint32_t c, t;
      if (CalcTransGlow(EntryFacet(row.facets[j]), row.fronts[j], r.left + j, r.top + i, &c, &t, &seed))
        CompositeGlow(&row.colours[j], &row.transmissions[j], c, t);
    }
    PollHost(gShadedRows.load(std::memory_order_relaxed));
  }
}

// The glow is calculated once per facet and pixel where possible, at the first subpixel that meets
// the facet, and reused for the pixel's others. With N = 4 and two facets in a pixel, 16 subpixels
// need two calculations.
void PaintFirstGlow(ShadeContext* ctx) {
  if (!GlowsReady()) return;
  std::uint32_t seed = PassSeed(1);
  const LRect& r = ctx->SubpixelRect;
  const auto N = static_cast<std::int32_t>(SubpixelsPerPixel());
  for (std::int32_t top = 0; top < r.height && !UEAborted(); top += N) {
    // The last block may be cut short: a height of 10 with N = 4 gives blocks of 4, 4 and 2 rows.
    const std::int32_t rows = std::min(N, r.height - top);
    for (std::int32_t left = 0; left < r.width; left += N) {
      // The entries are made anew for each pixel, so no glow is carried from one pixel to its
      // neighbour.
      FirstEntry last, before;
      for (std::int32_t i = top; i < top + rows; ++i) {
        const Cells row = RowCells(*ctx, static_cast<std::uint32_t>(i));
        for (std::int32_t j = left; j < std::min(left + N, r.width); ++j) {
          const Facet* f = EntryFacet(row.facets[j]);
          // A hit in the older entry does not make it the newer one. For facets A, B, A, C the
          // third cell hits A, but C then pushes A out, and a further A is calculated again.
          const FirstEntry* hit = last.valid && last.facet == f ? &last : before.valid && before.facet == f ? &before : nullptr;
          if (!hit) {
            // The newer entry must be saved before it is overwritten below.
            before = last;
            last.valid = true;
            last.facet = f;
            CalcFirstGlow(f, r.left + j, r.top + i, &last.colour, &last.transmission, &seed);
            hit = &last;
          }
          // A result of "no glow" is cached like any other, which saves asking the lights again,
          // but it writes nothing.
          if (hit->colour != 0) {
            row.colours[j] = hit->colour;
            row.transmissions[j] = hit->transmission;
          }
        }
      }
    }
    PollHost(gShadedRows.load(std::memory_order_relaxed));
  }
}

void PaintTransGlow(ShadeContext* ctx) {
  if (!GlowsReady()) return;
  std::uint32_t seed = PassSeed(2);
  const LRect& r = ctx->SubpixelRect;
  const auto N = static_cast<std::int32_t>(SubpixelsPerPixel());
  for (std::int32_t top = 0; top < r.height && !UEAborted(); top += N) {
    const std::int32_t rows = std::min(N, r.height - top);
    for (std::int32_t left = 0; left < r.width; left += N) {
      TransEntry last, before;
      for (std::int32_t i = top; i < top + rows; ++i) {
        const Cells row = RowCells(*ctx, static_cast<std::uint32_t>(i));
        for (std::int32_t j = left; j < std::min(left + N, r.width); ++j) {
          const std::uintptr_t front = row.fronts[j];
          if (front == 0) continue;
          const Facet* f = EntryFacet(row.facets[j]);
          // Both parts of the key must agree, and the raw front entry is compared rather than the
          // facet it leads to.
          auto matches = [&](const TransEntry& e) { return e.valid && e.facet == f && e.front == front; };
          TransEntry* e = matches(last) ? &last : matches(before) ? &before : nullptr;
          if (!e) {
            before = last;
            // Building a whole new entry also sets its produced words to 0, so nothing of the
            // evicted key remains.
            last = TransEntry{true, f, front};
            CalcTransGlow(f, front, r.left + j, r.top + i, &last.colour, &last.transmission, &seed);
            e = &last;
          } else if (row.colours[j] == 0 && row.transmissions[j] == 0 && (e->producedC | e->producedT) != 0) {
            row.colours[j] = e->producedC;
            row.transmissions[j] = e->producedT;
            continue;
          }
          CompositeGlow(&row.colours[j], &row.transmissions[j], e->colour, e->transmission);
          e->producedC = row.colours[j];
          e->producedT = row.transmissions[j];
        }
      }
    }
    PollHost(gShadedRows.load(std::memory_order_relaxed));
  }
}
