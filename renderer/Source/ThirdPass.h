#pragma once
// The third pass: the samples a shaded slab holds become its output pixels,
// in place in the slab's rows.  An antialiased band of H pixel rows and W
// columns at N samples per pixel edge holds N(H + 2) rows of N(W + 2)
// samples (a border of one pixel on every side); the reductions below bring
// them to 2(H + 2) half-resolution rows of 2W + 4 samples, and the pixel
// filters to H rows of W pixels at the start of the colour rows.
#include <cstdint>
#include <functional>

#include "renderer/Source/LaterStage.h"
#include "renderer/Source/PixelFilters.h"

struct ShadeContext;

// Z-buffer and one-bit frames take their own roads: facet slots become
// depths, or pixels become black or white (the error carry in gOutput).
void ConvertZBufferPixels(ShadeContext* ctx);
void ConvertMonoPixels(ShadeContext* ctx);

// Whether the frame's third pass has what it needs; reports 'CTRL' 51 when not.
bool ThirdPassReady();

// The band's pixel rows and columns that its sample rows can hold.
std::int32_t BandPixelRows(const ShadeContext& ctx);
std::int32_t BandPixelColumns(const ShadeContext& ctx);
// The host poll of the third pass's loops: the status bar moved to `done`
// when the host asks for it, then the host's turn.
void ThirdPassPoll(const ShadeContext& ctx, std::uint32_t done);

// Runs row(i) for i in [first, n) in place on the render threads, in waves
// [a, waveEnd(a)): a row's writes may reach only rows that no row of its wave
// or of a later wave reads (the caller's waveEnd says how far that holds).
// Rows that draw dither from a state in order cannot run so.  After each
// wave, poll(end of the wave) on the calling thread; none after an abort.
void InPlaceRows(std::int32_t first, std::int32_t n, std::int32_t (*waveEnd)(std::int32_t a),
                 const std::function<void(std::int32_t)>& row, const std::function<void(std::int32_t)>& poll);

// One output sample from two samples of each of two rows (output j reads 2j
// and 2j + 1), and from four samples of each of four rows (output j reads 4j
// to 4j + 3).  The linear-light forms go through the frame's gamma tables and
// draw dither from `state`.  Rows may be the output row itself.
void ReduceBy2Pixels(const unsigned char* a, const unsigned char* b, unsigned char* out, std::int32_t count);
void ReduceBy4Pixels(unsigned char* const* in, unsigned char* out, std::int32_t count);
void ReduceBy2GammaPixels(const unsigned char* a, const unsigned char* b, unsigned char* out, std::int32_t count,
                          std::uint32_t& state);
void ReduceBy4GammaPixels(unsigned char* const* in, unsigned char* out, std::int32_t count, std::uint32_t& state);

// The third pass of a slab without transparency layers, row by row while its
// later rows are still being shaded: every reduction and pixel row in the
// order the whole pass takes them, each dither state drawn in the same order,
// so the pixels are the same.  No host poll; on one thread at a time.
class ThirdPassRows {
 public:
  explicit ThirdPassRows(ShadeContext& ctx);
  // The slab's first `shaded` sample rows are final (all of them at the end):
  // makes the pixel rows they allow, `most` of them at a time; the pixel rows
  // done from the top.
  std::int32_t Advance(std::int32_t shaded, std::int32_t most);
  // Once the whole slab is shaded: every row left, the reductions and then
  // the pixel rows each on the render threads when none draws from its state
  // (as the whole pass takes them), else in order.  Called from outside the
  // render threads' regions, after the last Advance; the pixel rows done
  // (all of them unless aborted).
  std::int32_t Rest();

 private:
  unsigned char** rows_;
  std::int32_t N_, H_, W_;
  bool gamma_;
  FramePixelRowFilter filter_;
  std::uint32_t reduceState_, filterState_;
  std::int32_t reduced_ = 0, pixels_ = 0;
};
