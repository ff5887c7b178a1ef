#include "renderer/Source/MonoConversion.h"

#include <cstring>

#include "renderer/Source/FrameOutput.h"
#include "renderer/Source/RenderScene.h"
#include "renderer/Source/RendererTables.h"
#include "renderer/Source/ShadeContext.h"
#include "renderer/Source/ThirdPass.h"
#include "renderer/services/errors/UError.h"

namespace {

constexpr unsigned char kBlack[4] = {255, 0, 0, 0};
constexpr unsigned char kWhite[4] = {255, 255, 255, 255};

std::int32_t Grey(std::uint8_t r, std::uint8_t g, std::uint8_t b) { return (r * 1225 + g * 2404 + b * 467) / 4096; }

// The slot's facet; none for an empty slot or one tagged by the shading pass.
const Facet* SlotFacet(unsigned char** facetRows, std::int32_t k, std::int32_t i) {
  std::uintptr_t slot;
  std::memcpy(&slot, facetRows[k] + 8 * i, 8);
  return slot == 0 || (slot & 1) ? nullptr : EntryFacet(slot);
}

// Points and lines are drawn in the ink shade whatever their level.
bool InkFacet(const Facet* f) { return (f->flags & kFacetVertexMask) <= 1; }

// Whether a neighbour continues the pixel's object: the same facet (or
// background on both sides), a point or line, or a facet of the same group.
bool NeighbourPasses(const Facet* f, const Facet* n) {
  if (n == f) return true;
  if (!n) return false;
  return InkFacet(n) || (f && n->group == f->group);
}

}  // namespace

void ConvertMonoRows(unsigned char** colourRows, unsigned char** facetRows, const LRect& band,
                     const MonoSettings& settings, std::uint32_t* carry) {
  const std::int32_t source = settings.mode & 3;
  const bool outlines = (settings.mode & 4) != 0;
  const bool inkBlack = settings.backgroundGrey >= 128;
  for (std::int32_t k = 0; k + 1 < band.height; ++k) {
    const std::int32_t y = band.top + k;
    for (std::int32_t i = 0; i + 1 < band.width; ++i) {
      const std::int32_t x = band.left + i;
      unsigned char* word = colourRows[k] + 4 * i;
      const Facet* f = nullptr;
      std::int32_t level;
      if (source <= 1) {
        f = SlotFacet(facetRows, k, i);
        level = source == 0 ? settings.backgroundGrey : 128;
      } else {
        std::uint32_t w;
        std::memcpy(&w, word, 4);
        if (w & 1) {
          level = Grey(word[1], word[2], word[3]);
        } else {
          f = SlotFacet(facetRows, k, i);
          level = f ? Grey(f->color.red, f->color.green, f->color.blue) : settings.backgroundGrey;
        }
      }
      bool black;
      if (source == 3) {
        const std::uint32_t acc = *carry + static_cast<std::uint32_t>(level);
        black = acc < 255;
        *carry = black ? acc : acc - 255;
      } else {
        // Negative coordinates wrap as the table's period does.
        black = static_cast<std::uint32_t>(level) < DitherMatrix[x & 7][y & 7];
      }
      bool store = black;
      if (black != inkBlack) {
        if (f && InkFacet(f)) {
          store = inkBlack;
        } else if (outlines) {
          const bool right = NeighbourPasses(f, SlotFacet(facetRows, k, i + 1));
          const bool below = NeighbourPasses(f, SlotFacet(facetRows, k + 1, i));
          if (!right || !below) store = inkBlack;
        }
      }
      std::memcpy(word, store ? kBlack : kWhite, 4);
    }
  }
}

void ConvertMonoPixels(ShadeContext* ctx) {
  if (UEAborted()) return;
  const MonoSettings settings{gRenderScene.options.imageKind, BackgroundGrey()};
  ConvertMonoRows(ctx->ColorRows, ctx->FacetRows, ctx->SubpixelRect, settings, &gOutput.MonoCarry);
}
