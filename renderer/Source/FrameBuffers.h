#pragma once
// The frame buffers of the render loop: per-subpixel row lists of facets,
// colours and transmissions, as many rows as memory allows (the slab
// height), the per-pixel scan lists and lines of EFX output, and the window
// that a context looks through.  Every failure is a memory error with the
// module tag 'RLOP'.
#include <cstdint>

#include "base/fourcc.h"
#include "renderer/Source/ShadeContext.h"
#include "renderer/services/errors/UError.h"

constexpr ModuleTag kRenderLoopTag = Atlas::MakeFourCC("RLOP");

// One EFX channel slot: three scan lists (entries of the context's
// DeepScanLists), a colour line and two lines of 8 bytes per pixel, and the
// index of the buffer set it is published in (-1: not allocated).
struct EfxChannelSlot {
  DeepScanList* scanA;
  DeepScanList* scanB;
  DeepScanList* scanC;
  unsigned char* colourLine;  // 3 bytes per pixel with the EFX colour option, else 1
  unsigned char* lines[2];    // 8 bytes per pixel each
  std::int32_t index;
};

// The EFX buffers of the frame, read by the EFX writer.
struct EfxBuffers {
  unsigned char* lineA;   // W bytes
  unsigned char* lineB;   // W bytes
  unsigned char* lineC;   // 3 W bytes
  DeepScanList* mask;     // 4 bytes per pixel
  EfxChannelSlot slot[3];
  // The three published sets: colour line, first and second 8-byte line.
  unsigned char* published[3][3];
};
extern EfxBuffers gEfxBuffers;

// Subpixels per pixel edge (N), and the smallest slab: 3N rows with
// supersampling, else one row.
std::uint32_t SubpixelsPerPixel();
bool Supersampling();
std::uint32_t MinimumSlabRows();

// Builds the frame's buffers into the context and sets the slab height;
// failures are reported (the abort flag set).
void AllocateBuffers(ShadeContext& ctx);
// Pixel row `pixelRow` of every per-pixel scan list of the frame; false
// when the budget refuses one (what was had stays for the caller).
bool AllocateFrameLayerLines(ShadeContext& ctx, std::uint32_t pixelRow);
// The budget one such pixel row of all the lists takes, block headers included.
std::uint64_t FrameLayerLineBytes(const ShadeContext& ctx);
// Moves the context's window onto another rectangle inside the allocated rows.
void SetSlabRenderRect(ShadeContext& ctx, const LRect& r);
// The EFX buffers of the frame's EFX kind, and one channel slot of them.
void BuildDeepScanList(ShadeContext& ctx);
void AllocateDeepScan(ShadeContext& ctx, EfxChannelSlot& slot);
// The shading variables of a context at the start of a frame or a band:
// the sample mask given, the frame's constants, the ray state reset.
void InitShadeVars(ShadeContext& ctx, std::uint8_t* sampleMask);
// The sample mask's size: one bit per subpixel of a pixel.
std::uint32_t SampleMaskBytes();
// Points the EFX writer's layer rows (gEfxLayerRows) at the frame's EFX
// buffers for `rows` pixel rows of the slab from its pixel row `first`, and
// clears them again: no band reads another band's rows.  The scan lists are
// indexed by the slab's sample rows (vars.slabRect) over N; with
// supersampling they keep the frame window's border, so the tables start
// one row and one column before the band.  A band the slab's rows cannot
// hold is a memory error ('RLOP' 9, the abort set) and hands no rows over.
bool HandOverEfxRows(const ShadeContext& ctx, std::int32_t first, std::int32_t rows);
void ClearEfxRows();
// Releases the row lists of the frame (their rows and the lists), keeping
// the aliases straight.
void ReleaseFrameRows(ShadeContext& ctx);
