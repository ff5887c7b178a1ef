#pragma once
// The walk that every block painter shares: the context's facet over the
// band in blocks of b x b subpixels on the band's block grid, each block
// with the facet's spans of its rows and the row pointers of the buffers.
#include <algorithm>
#include <cstdint>

#include "renderer/Source/FrameBuffers.h"
#include "renderer/Source/FrameUtilities.h"
#include "renderer/Source/RenderScene.h"
#include "renderer/Source/ScanConvert.h"
#include "renderer/Source/ShadeContext.h"
#include "renderer/Source/ShadingPass.h"
#include "renderer/Source/StepperOrder.h"
#include "renderer/services/errors/UError.h"

constexpr std::int32_t kMaxBlock = 64;  // N is at most 2^6

// One row of blocks: the facet's span on each of its rows.
struct BlockRow {
  std::int32_t top;          // first subpixel row
  std::int32_t rows;         // b, or fewer at the band's bottom
  std::int32_t first, last;  // rows (from 0) with a span
  std::int32_t left, right;  // first and last block's left column
  std::int32_t x0[kMaxBlock], x1[kMaxBlock];
  bool spans[kMaxBlock];
  // Band-relative row k: pointers at column 0 of the band.
  std::uintptr_t* facets[kMaxBlock];
  std::uint32_t* colours[kMaxBlock];
  std::uint32_t* transmissions[kMaxBlock];
};

// The painter's view of one block.
struct PaintBlock {
  const BlockRow* row;
  std::int32_t x, y;  // origin
  std::int32_t b;
  std::int32_t columnBase;  // band column of x
  std::uintptr_t facet;
  // Whether subpixel (i, j) of the block (row i, column j) is the facet's.
  bool Covered(std::int32_t i, std::int32_t j) const {
    const std::int32_t x1 = x + j;
    return row->spans[i] && x1 >= row->x0[i] && x1 <= row->x1[i] && LoadFacetCell(row->facets[i][columnBase + j]) == facet;
  }
  void SetFacetCell(std::int32_t i, std::int32_t j, std::uintptr_t entry) const {
    StoreFacetCell(row->facets[i][columnBase + j], entry);
  }
  std::uint32_t& Colour(std::int32_t i, std::int32_t j) const { return row->colours[i][columnBase + j]; }
  std::uint32_t& Transmission(std::int32_t i, std::int32_t j) const { return row->transmissions[i][columnBase + j]; }
};

// Calls paint(block) for every block of the facet that holds a span, from
// the top block row down and left to right; the motion row follows the
// block rows, and the master polls the host after each block row.
template <class Paint>
void WalkBlocks(ShadeContext& ctx, std::int32_t b, Paint paint) {
  const RenderScene& s = gRenderScene;
  const LRect& band = ctx.SubpixelRect;
  b = std::clamp(b, 1, kMaxBlock);
  std::int32_t top = std::max(ctx.facet->firstRow, band.top);
  top -= (top - band.top) % b;
  const std::int32_t bottom = std::min(ctx.facet->lastRow, band.bottom - 1);
  const bool motion = WritesMotionVectors(ctx.group) && !s.gGatherGI && s.buffers.motionRows;
  BlockRow r;
  PaintBlock block{&r, 0, 0, b, 0, reinterpret_cast<std::uintptr_t>(ctx.facet)};
  for (std::int32_t y = top; y <= bottom && !UEAborted(); y += b) {
    r.top = y;
    r.rows = std::min(b, band.bottom - y);
    r.first = -1;
    std::int32_t lo = INT32_MAX, hi = INT32_MIN;
    for (std::int32_t i = 0; i < r.rows; ++i) {
      r.spans[i] = y + i <= bottom && SliceEdges(&ctx.screenFacet, y + i, &r.x0[i], &r.x1[i]);
      if (!r.spans[i]) continue;
      if (r.first < 0) r.first = i;
      r.last = i;
      lo = std::min(lo, r.x0[i]);
      hi = std::max(hi, r.x1[i]);
    }
    if (r.first >= 0) {
      for (std::int32_t i = 0; i < r.rows; ++i) {
        const auto k = static_cast<std::uint32_t>(y + i - band.top);
        r.facets[i] = FacetRow(ctx.FacetRows, k);
        r.colours[i] = ColorRow(ctx.ColorRows, k);
        r.transmissions[i] = ctx.TransmissionRows ? ColorRow(ctx.TransmissionRows, k) : nullptr;
      }
      r.left = lo - (lo - band.left) % b;
      r.right = hi - (hi - band.left) % b;
      if (motion) {
        const std::int32_t m = (y - s.frameWindow.firstRow) >> s.subsampleShift;
        ctx.motionRow = m >= 0 && m < s.buffers.motionRowCount ? s.buffers.motionRows[m] : nullptr;
      }
      block.y = y;
      for (std::int32_t x = r.left; x <= r.right && !UEAborted(); x += b) {
        block.x = x;
        block.columnBase = x - band.left;
        paint(block);
      }
    }
    PollHost(gShadedRows.load(std::memory_order_relaxed));
  }
}

// The coverage mask of a block into the sample record (bit k of byte j for
// cell 8j + k, rows one after the other) and the number of covered cells.
inline std::int32_t BuildMask(const PaintBlock& block, std::uint8_t* mask) {
  const std::int32_t b = block.b;
  std::fill(mask, mask + (b * b + 7) / 8, 0);
  std::int32_t n = 0;
  for (std::int32_t i = 0; i < block.row->rows; ++i)
    for (std::int32_t j = 0; j < b; ++j)
      if (block.Covered(i, j)) {
        const std::int32_t cell = i * b + j;
        mask[cell >> 3] = static_cast<std::uint8_t>(mask[cell >> 3] | (1u << (cell & 7)));
        ++n;
      }
  return n;
}
