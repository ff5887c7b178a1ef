// The block painters of transparency layers: the first layer fills empty
// cells with the block's colour and transmission; later layers composite
// behind what the cells hold (the transparent block painter).
#include "renderer/Source/BlockWalk.h"
#include "renderer/Source/CalcColor.h"
#include "renderer/Source/FacetPainters.h"
#include "renderer/Source/OutputStage.h"

namespace {

// `deep` builds the block's mask and weight first, copies the layer pixel
// to the further cells and keeps pseudo-transparent groups open.
void PaintFirst(ShadeContext& ctx, bool deep) {
  const std::int32_t b = ctx.group->samplingGrid;
  const float weight = gRenderScene.subsampleWeight;
  const std::uint32_t thread = ctx.vars.threadIndex;
  const bool layers = deep && gRenderScene.LayersOutput;
  const bool pseudo = layers && StageReady(IsPseudoTrans) && IsPseudoTrans(ctx.facet->group);
  WalkBlocks(ctx, b, [&](const PaintBlock& block) {
    if (deep) {
      const std::int32_t n = BuildMask(block, ctx.vars.sampleMask);
      if (n == 0) return;
      ctx.vars.coverage = static_cast<float>(n) * weight;
      std::fill(ctx.vars.transmissionWeights, ctx.vars.transmissionWeights + 3, 1.0f);
    }
    bool shaded = false;
    for (std::int32_t i = block.row->first; i <= block.row->last; ++i) {
      for (std::int32_t j = 0; j < b; ++j) {
        if (!block.Covered(i, j)) continue;
        if (!shaded) {
          CalcColor(&ctx, block.x + j, block.y + i, block.x, block.y);
          shaded = true;
        } else if (layers && !StageMissing(StageReady(CopyLayersPixel))) {
          CopyLayersPixel(block.x + j, block.y + i, thread);
        }
        block.Colour(i, j) = ctx.outColour;
        block.Transmission(i, j) = ctx.outTransmission;
        const bool open = pseudo || StillTransmits(ctx.outColour, ctx.outTransmission);
        block.SetFacetCell(i, j, open ? block.facet | 1 : 0);
      }
    }
  });
}

}  // namespace

void PaintFirstFacet(ShadeContext* ctx) { PaintFirst(*ctx, false); }

void PaintFirstDeepFacet(ShadeContext* ctx) { PaintFirst(*ctx, true); }

void PaintTransFacet(ShadeContext* ctx) { PaintTransDeepFacet(ctx); }
