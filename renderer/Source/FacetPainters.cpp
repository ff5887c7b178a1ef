// The block painters of opaque frames and of the later transparency layers
// with extra outputs, and the compositing rule of layered transparency.
#include "renderer/Source/FacetPainters.h"

#include <algorithm>

#include "renderer/Source/BlockWalk.h"
#include "renderer/Source/CalcColor.h"
#include "renderer/Source/OutputStage.h"
#include "renderer/Source/PackedWords.h"
#include "renderer/Source/RendererTables.h"

namespace {

bool PseudoTransparent(const ShadeContext& ctx) {
  return gRenderScene.LayersOutput && StageReady(IsPseudoTrans) && IsPseudoTrans(ctx.facet->group);
}

// A subpixel's facet entry after compositing: marked while more can show behind it.
std::uintptr_t LayerMark(std::uintptr_t facet, bool pseudo, std::uint32_t colour, std::uint32_t transmission) {
  return pseudo || StillTransmits(colour, transmission) ? facet | 1 : 0;
}

// What lies in front of a subpixel lets through its transmission, or all.
void TransmissionWeights(float w[3], std::uint32_t colour, std::uint32_t transmission) {
  for (int k = 0; k < 3; ++k)
    w[k] = WordByte(colour, 0) != 0 ? ByteToUnitTable[WordByte(transmission, 1 + k)] : 1.0f;
}

void CopyLayers(std::int32_t x, std::int32_t y, std::uint32_t thread) {
  if (gRenderScene.LayersOutput && !StageMissing(StageReady(CopyLayersPixel))) CopyLayersPixel(x, y, thread);
}

// The opaque block painters: one CalcColor at the first covered subpixel,
// the marked colour spread over the covered ones.  `deep` builds the mask
// and weight first and copies the layer pixel; `keepZero` marks the facet
// painted also where the colour is 0.
template <std::int32_t kFixed>
void PaintOpaque(ShadeContext& ctx, bool deep, bool keepZero) {
  const std::int32_t b = kFixed > 0 ? kFixed : ctx.group->samplingGrid;
  const float weight = gRenderScene.subsampleWeight;
  const std::uint32_t thread = ctx.vars.threadIndex;
  WalkBlocks(ctx, b, [&](const PaintBlock& block) {
    if (deep) {
      const std::int32_t n = BuildMask(block, ctx.vars.sampleMask);
      if (n == 0) return;
      ctx.vars.coverage = static_cast<float>(n) * weight;
      std::fill(ctx.vars.transmissionWeights, ctx.vars.transmissionWeights + 3, 1.0f);
    } else if (b > 1 && gRenderScene.rayShadowSources > 0) {
      // Antialiased shadows sample the sub-samples the facet covers.
      BuildMask(block, ctx.vars.sampleMask);
    }
    bool shaded = false;
    std::uint32_t c = 0;
    const std::uintptr_t marked = block.facet | 1;
    for (std::int32_t i = block.row->first; i <= block.row->last; ++i) {
      for (std::int32_t j = 0; j < b; ++j) {
        if (!block.Covered(i, j)) continue;
        if (!shaded) {
          CalcColor(&ctx, block.x + j, block.y + i, block.x, block.y);
          c = ctx.outColour;
          shaded = true;
        } else if (deep) {
          CopyLayers(block.x + j, block.y + i, thread);
        }
        block.Colour(i, j) = MarkedColour(c, j);
        block.SetFacetCell(i, j, c != 0 || keepZero ? marked : 0);
      }
    }
  });
}

// The transparent block painter: each covered subpixel composites the
// block's sample behind what it holds; a subpixel whose words equal those
// the previous one had takes that one's result.
void PaintTransBlocks(ShadeContext& ctx, std::int32_t b) {
  const float weight = gRenderScene.subsampleWeight;
  const std::uint32_t thread = ctx.vars.threadIndex;
  const bool pseudo = PseudoTransparent(ctx);
  WalkBlocks(ctx, b, [&](const PaintBlock& block) {
    const std::int32_t n = BuildMask(block, ctx.vars.sampleMask);
    if (n == 0) return;
    bool shaded = false;
    std::uint32_t beforeC = 0, beforeT = 0, afterC = 0, afterT = 0;
    std::uintptr_t afterMark = 0;
    for (std::int32_t i = block.row->first; i <= block.row->last; ++i) {
      for (std::int32_t j = 0; j < b; ++j) {
        if (!block.Covered(i, j)) continue;
        std::uint32_t& C = block.Colour(i, j);
        std::uint32_t& T = block.Transmission(i, j);
        if (!shaded) {
          ctx.vars.coverage = static_cast<float>(n) * weight;
          TransmissionWeights(ctx.vars.transmissionWeights, C, T);
          CalcColor(&ctx, block.x + j, block.y + i, block.x, block.y);
          shaded = true;
        } else {
          CopyLayers(block.x + j, block.y + i, thread);
          if (C == beforeC && T == beforeT) {
            C = afterC;
            T = afterT;
            block.SetFacetCell(i, j, afterMark);
            continue;
          }
        }
        beforeC = C;
        beforeT = T;
        ApplyTransColor(&C, &T, ctx.outColour, ctx.outTransmission);
        afterC = C;
        afterT = T;
        afterMark = LayerMark(block.facet, pseudo, C, T);
        block.SetFacetCell(i, j, afterMark);
      }
    }
  });
}

}  // namespace

void ApplyTransColor(std::uint32_t* c, std::uint32_t* T, std::uint32_t a, std::uint32_t t) {
  if (gRenderScene.gGatherGI || WordByte(a, 0) == 0) return;
  if (WordByte(*c, 0) == 0) {
    *c = a;
    *T = t;
    return;
  }
  std::uint8_t C[4], X[4], A[4], N[4];
  std::memcpy(C, c, 4);
  std::memcpy(X, T, 4);
  std::memcpy(A, &a, 4);
  std::memcpy(N, &t, 4);
  const std::uint32_t m = std::max({X[1], X[2], X[3]});
  for (int i = 1; i < 4; ++i) {
    C[i] = static_cast<std::uint8_t>(std::min<std::uint32_t>(255, C[i] + ((X[i] + A[i] * std::uint32_t(X[i])) >> 8)));
    X[i] = static_cast<std::uint8_t>((X[i] + N[i] * std::uint32_t(X[i])) >> 8);
  }
  if (A[0] + C[0] < 510) C[0] = static_cast<std::uint8_t>((A[0] + A[0] * m + C[0] * (255 - m)) >> 8);
  std::memcpy(c, C, 4);
  std::memcpy(T, X, 4);
}

bool StillTransmits(std::uint32_t colour, std::uint32_t transmission) {
  if (transmission == OpaqueTransmission()) return false;
  return !(WordByte(transmission, 0) == 255 && WordByte(colour, 1) == 255 && WordByte(colour, 2) == 255 &&
           WordByte(colour, 3) == 255);
}

void PaintFacet(ShadeContext* ctx) { PaintOpaque<0>(*ctx, false, false); }

void PaintFacet4(ShadeContext* ctx) { PaintOpaque<4>(*ctx, false, true); }

void PaintDeepFacet(ShadeContext* ctx) { PaintOpaque<0>(*ctx, true, false); }

void PaintTransDeepFacet(ShadeContext* ctx) { PaintTransBlocks(*ctx, ctx->group->samplingGrid); }

void PaintTransFacet1(ShadeContext* ctx) { PaintTransBlocks(*ctx, 1); }
